#include "tools/install/feor.h"

#include <fstream>
#include <set>

#include "tools/install/supplied.h"
#include "tools/install/table_writer.h"
#include "xbase/codepage.h"
#include "xbase/strings.h"

namespace install {

namespace {

constexpr std::size_t kNameWidth = 50;  // MUNKAKOR, continued in MUNKAK2

bool four_digits(std::string_view s) {
  if (s.size() != 4) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string unquote(std::string_view s) {
  s = xbase::alltrim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
      out += s[i];
      if (s[i] == '"' && i + 2 < s.size() && s[i + 1] == '"') ++i;
    }
    return out;
  }
  return std::string(s);
}

bool check_entry(const std::string& where, FeorEntry e, std::set<std::string>* seen, std::vector<FeorEntry>* out,
                 std::string* error) {
  if (!four_digits(e.code)) {
    *error = where + ": the occupation code must be four digits: \"" + e.code + "\"";
    return false;
  }
  if (xbase::alltrim(e.name).empty()) {
    *error = where + ": code " + e.code + " has no name";
    return false;
  }
  if (e.name.size() > 2 * kNameWidth) {
    *error = where + ": the name of " + e.code + " is longer than " + std::to_string(2 * kNameWidth) + " characters";
    return false;
  }
  if (!seen->insert(e.code).second) {
    *error = where + ": code " + e.code + " appears twice";
    return false;
  }
  out->push_back(std::move(e));
  return true;
}

}  // namespace

bool read_feor_list(const std::string& path, std::vector<FeorEntry>* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  out->clear();
  std::set<std::string> seen;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (n == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (xbase::alltrim(line).empty()) continue;
    std::string where = path + ":" + std::to_string(n);
    std::size_t sep = line.find_first_of(";,\t");
    std::string code = unquote(line.substr(0, sep));
    if (n == 1 && !code.empty() && (code[0] < '0' || code[0] > '9')) continue;  // a header line
    if (sep == std::string::npos) {
      *error = where + ": no separator (; , or tab) between the code and the name";
      return false;
    }
    bool lossless = true;
    std::string name = xbase::utf8_to_cp852(unquote(line.substr(sep + 1)), &lossless);
    if (!lossless) {
      *error = where + ": a character that code page 852 lacks (or bytes that are not UTF-8)";
      return false;
    }
    if (!check_entry(where, {code, name}, &seen, out, error)) return false;
  }
  if (out->empty()) {
    *error = path + ": no occupation codes in the file";
    return false;
  }
  return true;
}

bool feor_from_csv(const CsvFile& csv, std::vector<FeorEntry>* out, std::string* error) {
  out->clear();
  std::set<std::string> seen;
  for (const CsvRow& r : csv.rows) {
    std::string where = csv.path + ":" + std::to_string(r.line);
    if (!check_entry(where, {std::string(xbase::alltrim(csv.cell(r, "FEOR"))), csv.cell(r, "MUNKAKOR")}, &seen, out,
                     error))
      return false;
  }
  return true;
}

bool write_feor_table(const std::string& path, const std::vector<FeorEntry>& list, std::string* error) {
  auto w = TableWriter::create(path, feor_fields(), error);
  if (!w) return false;
  for (const FeorEntry& e : list) {
    std::string name(xbase::alltrim(e.name));
    if (!w->append(error) || !w->set_text("FEOR", e.code, error) ||
        !w->set_text("MUNKAKOR", name.substr(0, std::min(name.size(), kNameWidth)), error) ||
        !w->set_text("MUNKAK2", name.size() > kNameWidth ? name.substr(kNameWidth) : "", error))
      return false;
  }
  return w->finish(error);
}

}  // namespace install
