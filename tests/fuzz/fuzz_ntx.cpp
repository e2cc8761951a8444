// NTX files from hostile bytes: opening, walking, seeking, verifying and
// changing must end with a result or a clear error, never a crash or hang.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "dbf/ntx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int fd = ::memfd_create("ntx", 0);
  if (fd < 0) return 0;
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    return 0;
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  dbf::NtxStatus st;
  std::string err;
  auto f = dbf::NtxFile::open(path, false, &st, &err);
  if (f) {
    int steps = 0;
    for (std::uint32_t r = f->first(); r != 0 && steps < 100000; r = f->next()) ++steps;
    steps = 0;
    for (std::uint32_t r = f->last(); r != 0 && steps < 100000; r = f->prev()) ++steps;
    bool found;
    f->seek("0", &found);
    f->seek(std::string(300, 'z'), &found);
    f->verify(&err);
    if (f->begin_change(&err)) {
      f->insert("000000000123", 5, &err);
      f->remove("000000000123", 5, &err);
      f->end_change(&err);
    }
  }
  ::close(fd);
  return 0;
}
