// File names of tables, memos and indexes. The installed tables arrive in
// any letter case, so an existing file is found case-insensitively; a file
// the program creates gets a lower-case name.
#pragma once

#include <string>
#include <string_view>

namespace dbf {

// `path` with `ext` (".dbf", ".ntx" ...) added when its last component has
// no extension.
std::string with_extension(std::string_view path, std::string_view ext);
// The existing file whose path equals `path` ignoring letter case (each
// component compared case-insensitively where the exact one is missing);
// empty when there is none.
std::string find_existing(const std::string& path);
// The path under which a new file is created: the existing directory found
// case-insensitively, the last component in lower case. An existing file of
// the same name in another case is reused, so that no second copy appears.
std::string path_for_create(const std::string& path);
// The last component without its extension ("dolgoz25" for
// "/x/DOLGOZ25.DBF").
std::string stem(std::string_view path);
// A sibling file: the same directory and stem with another extension
// (the memo file of a table).
std::string sibling(const std::string& path, std::string_view ext);

}  // namespace dbf
