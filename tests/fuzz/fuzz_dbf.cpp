// DBF files from hostile bytes: opening, walking, reading every field,
// filtering and writing must end with data or a clear error, never a crash
// or a hang.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "dbf/table.h"

namespace {

// Memory-backed when the system has it: every input is a few file writes.
std::filesystem::path scratch_root() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

const std::string& scratch() {
  // Never destroyed: the exit handler below still needs it.
  static const std::string& dir = *new std::string([] {
    std::string d = (scratch_root() / ("fuzz-dbf-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(d);
    std::atexit([] { std::filesystem::remove_all(scratch()); });
    return d;
  }());
  return dir;
}

void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = scratch() + "/f.dbf";
  write_file(path, data, size);
  // A small valid memo file beside it, so memo fields are followed too.
  static const std::string memo = [] {
    std::string m(1024, '\0');
    m[0] = 2;
    m.replace(512, 7, "memo\x1A\x1A");
    return m;
  }();
  write_file(scratch() + "/f.dbt", reinterpret_cast<const std::uint8_t*>(memo.data()), memo.size());

  dbf::Status s;
  std::string err;
  auto t = dbf::Table::open(path, dbf::OpenOptions{false, false}, &s, &err);
  if (!t) return 0;
  // On damaged input any of these may fail: the statuses are ignored, only a
  // crash or a hang counts.
  xbase::Value v;
  int n = 0;
  for ((void)t->go_top(); !t->eof() && n < 200; (void)t->skip(), ++n)
    for (int i = 0; i < t->field_count(); ++i) (void)t->get(i, v);
  if (t->set_filter("DELETED() .OR. RECNO() > 1", &err) == dbf::Status::kOk) {
    (void)t->go_bottom();
    (void)t->skip(-2);
  }
  if (t->append_blank() == dbf::Status::kOk && t->field_count() > 0) {
    (void)t->put(0, xbase::Value::text("x"));
    (void)t->put(0, xbase::Value::number(12345.678));
    (void)t->flush();
  }
  (void)t->go_to(1);
  (void)t->delete_record();
  // Packing syncs its new file to disk: only for some inputs.
  if (size % 4 == 0 && t->reccount() < 500) (void)t->pack();
  return 0;
}
