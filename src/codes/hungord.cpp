/*
 * Builds, on first use, a 256-entry table that maps each byte to a sort-key character, then maps
 * text through it into a key of the same length. It also registers HUNGORD, UNNEP and BANKNAP as
 * expression functions. The table is a function-local static, so every call shares one instance
 * and later calls do not build it again.
 */
#include "codes/hungord.h"

#include <array>

#include "codes/calendar.h"
#include "xbase/codepage.h"

namespace codes {

namespace {

using namespace xbase::literals;

// Key characters in the order of the Hungarian alphabet; a letter and its
// upper case share one.
struct KeyTable {
  // Indexed by the byte's unsigned value; each byte with no row below keeps the blank from fill,
  // including the blank itself.
  std::array<char, 256> key{};
  KeyTable() {
    key.fill(' ');
    // Digits keep their own codes, 48..57, which lie below the first letter key '=' (61), so
    // digits sort before any letter.
    for (char d = '0'; d <= '9'; ++d) key[static_cast<unsigned char>(d)] = d;
    struct Row {
      std::string_view letters;  // code page 852
      char k;
    };
    // The keys rise in row order, so A gets '=' and Á gets '>', and Ö gets 'Q' before Ő gets 'R'.
    // Every byte of a row's letters gets that row's key, so upper and lower case compare equal.
    const Row rows[] = {
        {"Aa", '='},       {"Áá"_852, '>'},   {"Bb", '?'},
        {"Cc", 'A'},       {"Dd", 'B'},       {"Ee", 'C'},       {"Éé"_852, 'D'}, {"Ff", 'E'},
        {"Gg", 'F'},       {"Hh", 'G'},       {"Ii", 'H'},       {"Íí"_852, 'I'}, {"Jj", 'J'},
        {"Kk", 'K'},       {"Ll", 'L'},       {"Mm", 'M'},       {"Nn", 'N'},     {"Oo", 'O'},
        {"Óó"_852, 'P'},   {"Öö"_852, 'Q'},   {"Őő"_852, 'R'},   {"Pp", 'S'},     {"Qq", 'T'},
        {"Rr", 'U'},       {"Ss", 'V'},       {"Tt", 'W'},       {"Uu", 'X'},     {"Úú"_852, 'Y'},
        {"Üü"_852, 'Z'},   {"Űű"_852, '['},   {"Vv", '\\'},      {"Ww", ']'},     {"Xx", '^'},
        {"Yy", '_'},       {"Zz", '`'},
    };
    for (const Row& r : rows)
      for (char c : r.letters) key[static_cast<unsigned char>(c)] = r.k;
    // The character of code 143 has always sorted with Á.
    key[143] = '>';
  }
};

const KeyTable& table() {
  // Initialised once, on the first call; C++ guarantees that this initialisation is thread-safe.
  static const KeyTable t;
  return t;
}

}  // namespace

std::string HUNGORD(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  // The output is pre-filled with blanks, so trailing blanks stay blanks and the key keeps the
  // input's length; for example "Ab  " gives "=?  ".
  std::string out(text.size(), ' ');
  const auto& k = table().key;
  for (std::size_t i = 0; i < end; ++i) out[i] = k[static_cast<unsigned char>(text[i])];
  return out;
}

void register_functions(xbase::Functions& f) {
  f.add(xbase::FunctionDef{"HUNGORD", 1, 1,
                           [](const xbase::Args& a, xbase::Value& out) { out.set_text(HUNGORD(a.text(0))); }, true});
  f.add(xbase::FunctionDef{"UNNEP", 1, 1,
                           [](const xbase::Args& a, xbase::Value& out) { out = xbase::Value::logical(UNNEP(a.date(0))); },
                           true});
  f.add(xbase::FunctionDef{"BANKNAP", 2, 2,
                           [](const xbase::Args& a, xbase::Value& out) {
                             // A count beyond a century of days is a typing error, not a payment term.
                             const long n = a.integer(1);
                             if (n > 36600) a.fail();
                             out = xbase::Value::number(BANKNAP(a.date(0), n));
                           },
                           true});
}

}  // namespace codes
