#include "print/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "store/session.h"
#include "xbase/strings.h"

namespace print {

namespace {

std::string failure(std::string_view what, const std::string& path) {
  return std::string(what) + ": " + path + " (" + std::strerror(errno) + ")";
}

// A target the program will not write over, and why.
std::string refusal(const std::string& path, std::string_view why) {
  return "A fájl nem írható: " + path + " (" + std::string(why) + ")";
}

// The files open_private() has opened and close_file() puts in place: the
// temporary name each is written under, and whether a write failed.
struct Pending {
  std::string temp;
  bool failed = false;
};
std::mutex g_pending_mutex;
std::map<int, Pending> g_pending;

bool take_pending(int fd, Pending* out) {
  std::lock_guard<std::mutex> lock(g_pending_mutex);
  const auto it = g_pending.find(fd);
  if (it == g_pending.end()) return false;
  *out = std::move(it->second);
  g_pending.erase(it);
  return true;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

int open_private(const std::string& path, std::string* error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISLNK(st.st_mode) ? ELOOP : EISDIR;
    if (error) *error = failure("A fájl nem írható", path);
    return -1;
  }
  // Beside the target, so that the rename stays within one file system.
  const std::size_t slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = directory_of(path) + "/." + base + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = failure("A fájl nem írható", path);
    return -1;
  }
  // mkostemp makes it 0600; the umask must not narrow the group bits.
  if (::fchmod(fd, 0640) != 0) {
    if (error) *error = failure("A fájl jogai nem állíthatók", path);
    ::close(fd);
    ::unlink(temp.c_str());
    return -1;
  }
  std::lock_guard<std::mutex> lock(g_pending_mutex);
  g_pending[fd] = Pending{temp, false};
  return fd;
}

bool write_all(int fd, std::string_view bytes, const std::string& path, std::string* error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error) *error = failure("A fájl írása nem sikerült", path);
      std::lock_guard<std::mutex> lock(g_pending_mutex);
      const auto it = g_pending.find(fd);
      if (it != g_pending.end()) it->second.failed = true;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool close_file(int fd, const std::string& path, std::string* error) {
  Pending p;
  const bool pending = take_pending(fd, &p);
  // The data on disk before the name: a crash must not leave an empty file
  // where the old one was.
  const bool synced = !pending || p.failed || ::fdatasync(fd) == 0;
  if (!synced && error) *error = failure("A fájl írása nem sikerült", path);
  if (::close(fd) != 0 && synced) {
    if (error) *error = failure("A fájl lezárása nem sikerült", path);
    if (pending) ::unlink(p.temp.c_str());
    return false;
  }
  if (!pending) return true;
  if (p.failed || !synced) {
    ::unlink(p.temp.c_str());
    return false;
  }
  if (::rename(p.temp.c_str(), path.c_str()) != 0) {
    if (error) *error = failure("A fájl nem írható", path);
    ::unlink(p.temp.c_str());
    return false;
  }
  return true;
}

void discard_file(int fd) {
  Pending p;
  const bool pending = take_pending(fd, &p);
  ::close(fd);
  if (pending) ::unlink(p.temp.c_str());
}

bool check_output_target(const std::string& path, Output kind, std::string* error) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                              ? std::string()
                              : lower(path.substr(dot));
  if (ext == ".dbf" || ext == ".dbt" || ext == ".ntx") {
    *error = refusal(path, "a program táblája, memója vagy indexe");
    return false;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    *error = failure("A fájl nem vizsgálható", path);
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    *error = refusal(path, "szimbolikus link");
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = refusal(path, "nem közönséges fájl");
    return false;
  }
  if (st.st_size == 0) return true;
  std::string head(4096, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    *error = failure("A fájl nem olvasható", path);
    return false;
  }
  const ssize_t n = ::read(fd, head.data(), head.size());
  ::close(fd);
  head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  const bool pdf = head.compare(0, 4, "%PDF") == 0;
  if (kind == Output::kPdf && !pdf) {
    *error = refusal(path, "nem PDF, felülírná");
    return false;
  }
  if (kind == Output::kPrintFile && (pdf || head.find('\0') != std::string::npos)) {
    *error = refusal(path, "nem nyomtatási fájl, felülírná");
    return false;
  }
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return a == b;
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
