// DBT memo files from hostile bytes: reading the memos a table points at
// and adding one must end with text or a clear error, never a crash or a
// hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    std::string d = (scratch_root() / ("fuzz-dbt-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(d);
    std::atexit([] { std::filesystem::remove_all(scratch()); });
    // The table every input is tried with: without it there is nothing to fuzz.
    std::string err;
    auto need = [&err](bool ok) {
      if (ok) return;
      std::fprintf(stderr, "fuzz_dbt: cannot make the table: %s\n", err.c_str());
      std::abort();
    };
    need(dbf::Table::create(d + "/m", {{"N", 'N', 3, 0, 0}, {"MEGJ", 'M', 10, 0, 0}}, &err) == dbf::Status::kOk);
    dbf::Status s;
    auto t = dbf::Table::open(d + "/m", {false, false}, &s, &err);
    need(t != nullptr);
    for (int i = 0; i < 5; ++i) {
      need(t->append_blank() == dbf::Status::kOk);
      need(t->put(0, xbase::Value::number(i)) == dbf::Status::kOk);
    }
    t.reset();
    // Memo fields pointing at the first blocks, and one far beyond any file.
    std::fstream f(d + "/m.dbf", std::ios::in | std::ios::out | std::ios::binary);
    const int header = 32 + 2 * 32 + 1, recsize = 1 + 3 + 10;
    const char* blocks[] = {"         1", "         2", "         3", "         7", "4000000000"};
    for (int i = 0; i < 5; ++i) {
      f.seekp(header + i * recsize + 4);
      f.write(blocks[i], 10);
    }
    return d;
  }());
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = scratch();
  {
    std::ofstream out(dir + "/m.dbt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  dbf::Status s;
  std::string err;
  // A fresh copy of the table each time: the append below changes it.
  static const std::string table = [&] {
    std::ifstream in(dir + "/m.dbf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  {
    std::ofstream out(dir + "/m.dbf", std::ios::binary | std::ios::trunc);
    out << table;
  }
  auto t = dbf::Table::open(dir + "/m", {false, false}, &s, &err);
  if (!t) return 0;
  xbase::Value v;
  // The memo file is damaged input: any of these may fail, the statuses are
  // ignored, only a crash or a hang counts.
  for ((void)t->go_top(); !t->eof(); (void)t->skip()) (void)t->get(1, v);
  if (t->append_blank() == dbf::Status::kOk) {
    (void)t->put(1, xbase::Value::text(std::string(600, 'm')));
    (void)t->flush();
    (void)t->get(1, v);
  }
  return 0;
}
