#include <gtest/gtest.h>

#include "common/run_command.h"

#include <string>

using testing_support::berctl;
using CmdResult = testing_support::CommandResult;

TEST(BerctlEval, PrintsEachTypeOnOneLine) {
  struct {
    const char* expr;
    const char* out;
  } cases[] = {
      {"'ROUND(1024.36*12.5,0)'", "12805\n"},
      {"'ROUND(2.675,2)'", "2.68\n"},
      {"'JARSZ(500100,18.5)'", "92519\n"},
      {"'UPPER(\"árvíztűrő\")'", "ÁRVÍZTŰRŐ\n"},
      {"'CTOD(\"2025.03.01\")+1'", "2025.03.02\n"},
      {"'1<2'", ".T.\n"},
      {"'TRANSFORM(1234567.5,\"@E 9,999,999.99\")'", "1.234.567,50\n"},
  };
  for (const auto& c : cases) {
    CmdResult r = berctl(std::string("eval ") + c.expr);
    EXPECT_EQ(r.status, 0) << c.expr;
    EXPECT_EQ(r.out, c.out) << c.expr;
  }
}

TEST(BerctlEval, MalformedExpressionNamesThePositionAndFails) {
  CmdResult r = berctl("eval '1 + (2 *'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("position 9"), std::string::npos) << r.out;
  CmdResult t = berctl("eval \"'a'+1\"");
  EXPECT_EQ(t.status, 1);
  EXPECT_NE(t.out.find("Argument error"), std::string::npos) << t.out;
}
