#include "app/crash_marker.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace app {
namespace {

constexpr const char* kMarker = "gond.baj";
int g_fd = -1;

bool lock(int fd, short type, int cmd) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  return fcntl(fd, cmd, &fl) == 0;
}

}  // namespace

MarkerState crash_marker_state() {
  const int fd = open(kMarker, O_RDWR | O_CLOEXEC);
  if (fd < 0) return MarkerState::kAbsent;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  const bool held = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  close(fd);
  return held ? MarkerState::kHeldByRunningInstance : MarkerState::kLeftByCrash;
}

bool hold_crash_marker() {
  if (g_fd >= 0) return true;
  const int fd = open(kMarker, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A shared lock: two runs in one directory may both hold it, and it still
  // shows that somebody is running.
  if (!lock(fd, F_RDLCK, F_OFD_SETLK)) {
    close(fd);
    return false;
  }
  g_fd = fd;
  return true;
}

void remove_crash_marker() {
  std::error_code ec;
  if (g_fd >= 0) {
    // Only the last run in the directory deletes it.
    if (lock(g_fd, F_WRLCK, F_OFD_SETLK)) std::filesystem::remove(kMarker, ec);
  } else {
    std::filesystem::remove(kMarker, ec);
  }
  release_crash_marker();
}

void release_crash_marker() {
  if (g_fd >= 0) close(g_fd);
  g_fd = -1;
}

void delete_index_files_here() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
    const std::string ext = e.path().extension().string();
    if (ext.size() == 4 && (ext[3] == 'x' || ext[3] == 'X') && e.is_regular_file(ec))
      std::filesystem::remove(e.path(), ec);
  }
}

}  // namespace app
