/*
 * Maps a path the program is given to the file actually on disk when the installed files differ
 * from it only in letter case. resolve_dir walks up the path recursively until it reaches a
 * directory that exists, then matches each missing component against directory entries, ignoring
 * ASCII case. find_existing, path_for_create and sibling all try the exact path first and only
 * then scan directories. with_extension, stem and sibling split at the last '/' so that a dot in a
 * directory name is not taken for an extension.
 */
#include "dbf/names.h"

#include <dirent.h>
#include <sys/stat.h>


namespace dbf {

namespace {

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The entry of `dir` named `name` ignoring case; empty when none.
std::string match_in(const std::string& dir, std::string_view name) {
  // An empty dir means the current directory. The first matching entry that readdir yields wins,
  // so when two entries differ only in case, the one returned depends on directory order.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string want = ascii_lower(name), found;
  while (dirent* e = ::readdir(d)) {
    if (ascii_lower(e->d_name) == want) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::string join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir == "/") return "/" + std::string(name);
  return dir + "/" + std::string(name);
}

// Resolves every component but the last; false when a directory is missing.
bool resolve_dir(std::string_view path, std::string* dir, std::string* last) {
  std::size_t slash = path.rfind('/');
  std::string parent = slash == std::string_view::npos ? "" : std::string(path.substr(0, slash));
  *last = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // A slash at position 0 means the file sits in the root directory, so the parent is "/" rather
  // than empty.
  if (slash == 0) parent = "/";
  if (parent.empty() || exists(parent)) {
    *dir = parent;
    return true;
  }
  std::string pdir, plast;
  // Example: for "/x/Data/T.DBF" where only "/x/data" exists, the recursion on "/x/Data" finds
  // that "/x" exists, and match_in("/x", "Data") gives "data", so dir becomes "/x/data" and last
  // is "T.DBF".
  if (!resolve_dir(parent, &pdir, &plast)) return false;
  std::string m = match_in(pdir, plast);
  if (m.empty()) return false;
  *dir = join(pdir, m);
  return true;
}

}  // namespace

std::string with_extension(std::string_view path, std::string_view ext) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "old.v1/table" gets ext added, while
  // "table.dbf" is returned unchanged.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) return std::string(path);
  return std::string(path) + std::string(ext);
}

std::string find_existing(const std::string& path) {
  if (exists(path)) return path;
  std::string dir, last;
  if (!resolve_dir(path, &dir, &last)) return {};
  std::string m = match_in(dir, last);
  return m.empty() ? std::string() : join(dir, m);
}

std::string path_for_create(const std::string& path) {
  if (exists(path)) return path;
  std::string dir, last;
  if (!resolve_dir(path, &dir, &last)) {
    // With no directory to resolve, the path is kept as given, apart from lowering the case of its
    // last component.
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? ascii_lower(path) : path.substr(0, slash + 1) + ascii_lower(path.substr(slash + 1));
  }
  std::string m = match_in(dir, last);
  return join(dir, m.empty() ? ascii_lower(last) : m);
}

std::string stem(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = last.rfind('.');
  return std::string(dot == std::string_view::npos ? last : last.substr(0, dot));
}

std::string sibling(const std::string& path, std::string_view ext) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  std::string want = base + std::string(ext);
  std::string found = find_existing(want);
  // When no file exists, the constructed name is returned so that the caller can create it.
  return found.empty() ? want : found;
}

}  // namespace dbf
