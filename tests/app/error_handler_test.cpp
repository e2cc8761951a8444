// The error handler: the report in hiba.prn and on standard error, exit
// code 1.
#include "app/error_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "xbase/value.h"

namespace {

TEST(ErrorHandler, MessageNamesTheCodeTheDescriptionAndTheOperation) {
  EXPECT_EQ(app::ERRORMESSAGE(xbase::Error(xbase::Error::kNoVar, "Variable does not exist", "XNEV")),
            "Error BASE/14  Variable does not exist: XNEV");
  EXPECT_EQ(app::ERRORMESSAGE(xbase::Error(xbase::Error::kArgument, "Argument error", "")),
            "Error BASE/1  Argument error");
  const std::string unknown(3, '?');
  EXPECT_EQ(app::ERRORMESSAGE(std::runtime_error("disk full")), "Error " + unknown + "/" + unknown + "  disk full");
}

TEST(ErrorHandler, WritesHibaPrnAndEndsWithOne) {
  const auto old = std::filesystem::current_path();
  const std::string dir = (std::filesystem::temp_directory_path() / "hibatest").string();
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  testing::internal::CaptureStderr();
  const int code = app::DEFERROR(xbase::Error(xbase::Error::kBound, "Bound error", "array access"), "RENDSZFEL");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  std::ifstream in("hiba.prn", std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(report, "Error BASE/2  Bound error: array access\r\nCalled from  RENDSZFEL (0)\r\n");
  EXPECT_NE(err.find("Bound error"), std::string::npos);
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
