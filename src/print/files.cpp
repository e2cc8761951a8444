#include "print/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/session.h"
#include "xbase/strings.h"

namespace print {

namespace {

std::string failure(std::string_view what, const std::string& path) {
  return std::string(what) + ": " + path + " (" + std::strerror(errno) + ")";
}

}  // namespace

int open_private(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0640);
  if (fd < 0) {
    if (error) *error = failure("A fájl nem írható", path);
    return -1;
  }
  // An older file keeps its mode through O_TRUNC; the umask may have
  // widened nothing but narrowed the group bits.
  if (::fchmod(fd, 0640) != 0) {
    if (error) *error = failure("A fájl jogai nem állíthatók", path);
    ::close(fd);
    return -1;
  }
  return fd;
}

bool write_all(int fd, std::string_view bytes, const std::string& path, std::string* error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = failure("A fájl írása nem sikerült", path);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool close_file(int fd, const std::string& path, std::string* error) {
  if (::close(fd) != 0) {
    if (error) *error = failure("A fájl lezárása nem sikerült", path);
    return false;
  }
  return true;
}

bool read_file(const std::string& path, std::string* bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = failure("A fájl nem olvasható", path);
    return false;
  }
  bytes->clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = failure("A fájl nem olvasható", path);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes->append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

std::string workstation() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  std::string out;
  for (const char* p = host; *p && out.size() < 24; ++p) {
    const char c = *p;
    if (c >= 'A' && c <= 'Z') out.push_back(static_cast<char>(c - 'A' + 'a'));
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') out.push_back(c);
    else if (c == '.') break;  // the domain is not part of the name
  }
  return out.empty() ? "ws" : out;
}

std::string print_file_path(std::string_view prefix) {
  std::string name(prefix);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  name += "00_" + workstation() + ".prn";
  const std::string& dir = store::dirs().current;
  return dir.empty() || dir == "." ? name : dir + "/" + name;
}

std::string without_extension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

}  // namespace print
