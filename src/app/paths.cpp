#include "app/paths.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "dbf/names.h"

namespace app {

std::string drive_root(char letter) {
  const std::string var =
      std::string("BER_DRIVE_") + static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (const char* v = std::getenv(var.c_str()); v && *v) return v;
  if (const char* v = std::getenv("BER_DRIVE"); v && *v) return v;
  return "/";
}

std::string dos_path(std::string_view dos) {
  std::filesystem::path out;
  std::string_view rest = dos;
  bool has_drive = false;
  char drive = kCurrentDrive;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    has_drive = true;
    drive = rest[0];
    rest.remove_prefix(2);
  }
  const bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  if (has_drive || rooted)
    out = drive_root(drive);
  else
    out = ".";
  std::size_t i = 0;
  while (i < rest.size()) {
    std::size_t j = rest.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = rest.size();
    if (j > i) out /= std::string(rest.substr(i, j - i));
    i = j + 1;
  }
  const std::string joined = out.lexically_normal().string();
  std::string p = joined.size() > 1 && joined.back() == '/' ? joined.substr(0, joined.size() - 1) : joined;
  if (p.empty()) p = ".";
  const std::string found = dbf::find_existing(p);
  return found.empty() ? p : found;
}

std::string component_problem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name == "." || name == "..") return "the name is \"" + std::string(name) + "\"";
  if (name.find("..") != std::string_view::npos) return "the name contains \"..\"";
  for (unsigned char c : name) {
    if (c == '/' || c == '\\') return "the name contains a path separator";
    if (c == ':') return "the name contains a drive colon";
    if (c < 32 || c == 127) return "the name contains a control character";
  }
  return {};
}

}  // namespace app
