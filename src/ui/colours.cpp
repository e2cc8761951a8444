// The colour named values of every screen. The workstation chooses the
// colour or the monochrome palette (XSZIN) and, for the colour palette, how
// input fields stand out (XKIEMEL: on bright backgrounds; XSZINSZ: yellow,
// white or dark text).
#include <array>
#include <string_view>

#include "ui/dialogs.h"
#include "ui/named_values.h"
#include "xbase/memvar.h"

namespace ui {

namespace {

struct PaletteRow {
  std::string_view name;
  std::string_view colour;
  std::string_view mono;
};

// SZING and SZINKIIR of the colour palette are chosen separately below.
constexpr std::array<PaletteRow, 22> kPalette{{
    {"SZINK", "gr/n,n/gr,n,n", "w/n,i,n,n,w/n"},
    {"SZING", "", "gr+/n,i,n,n,gr+/n"},
    {"SZINKIIR", "", "gr+/w"},
    {"SZINM1", "+g/n,w+/gr,n,n,g+/gr", "+g/n,i,n,n,i"},
    {"SZINM2", "+gr/n,w+/gr,n,n,g+/gr", "+gr/n,i,n,n,i"},
    {"SZINM3", "+bg/n,w+/gr,n,n,+bg/n", "+bg/n,i,n,n,i"},
    {"SZINHELP", "n/bg,bg+/b,n,n,n+/bg", "i,bg/n,n,n,gr/n"},
    {"SZINDBE", "w/b,n/bg,n,n,n/bg", "w/n,i,n,n,w/n"},
    {"SZINDBE2", "w/n,n/bg,n,n,n/bg*", "w/n,i,n,n,w/n"},
    {"SZINDBE3", "w/n*,w/bg,n*,n*,w/bg*", "w/n,i,n,n,w/n"},
    {"SZINLI", "n/gr", "i"},
    {"SZININF", "n/g,w/b,n,n,w/b", "i,w/n,n,n,w/n"},
    {"SZINBE", "n/g", "i"},
    {"SZINKERD", "n/n*,w+/gr,n,n,n/n*", "gr+/n,i,n,n,gr+/n"},
    {"SZINALMENU", "gr+/n,bg+/gr,n,n,gr+/n", "gr+/n,i,n,n,gr+/n"},
    {"SZINALAP", "w/n*", "w/n"},
    {"SZINKERET", "g/n", "w/n"},
    {"SZININVKER", "n/g", "n/w"},
    {"SZINTABLA", "bg/n", "bg/n"},
    {"SZINFF", "w/n", "w/n"},
    {"SZINURES", "n/n", "n/n"},
    {"SZINUZEN", "gr+/n", "gr+/n"},
}};

struct InputColours {
  std::string_view field;     // SZING
  std::string_view computed;  // SZINKIIR
};

// By XSZINSZ "1", "2", "3"; the first set when XKIEMEL is "I".
constexpr std::array<InputColours, 3> kBrightInput{{
    {"gr+/n,n/g*,n,n,gr+/n*", "gr+/n*"},
    {"w+/n*,n/g*,n,n,w+/n*", "w+/n*"},
    {"n/n+,n/g*,n,n,n/n*", "n/n*"},
}};
constexpr std::array<InputColours, 3> kPlainInput{{
    {"gr+/n,n/g,n,n,gr+/n", "gr+/n"},
    {"w+/n,n/g,n,n,w+/n", "w+/n"},
    {"w/n,n/g,n,n,w/n", "w/n"},
}};

}  // namespace

void SZINEK() {
  const bool colour = named_text("XSZIN") == "S";
  for (const PaletteRow& r : kPalette) {
    if (colour && r.colour.empty()) continue;
    set_named_text(r.name, colour ? r.colour : r.mono);
  }
  set_named_text("ISZINK", "n/w");
  if (!colour) return;
  const std::string shade = named_text("XSZINSZ");
  const bool known = shade == "1" || shade == "2" || shade == "3";
  // An unknown shade keeps the input colours already set; a first run with
  // one takes the yellow set rather than leaving the input fields unnamed.
  if (!known && xbase::Memvars::global().defined("SZING") && xbase::Memvars::global().defined("SZINKIIR")) return;
  const auto& table = named_text("XKIEMEL") == "I" ? kBrightInput : kPlainInput;
  const InputColours& c = table[known ? static_cast<std::size_t>(shade[0] - '1') : 0];
  set_named_text("SZING", c.field);
  set_named_text("SZINKIIR", c.computed);
}

}  // namespace ui
