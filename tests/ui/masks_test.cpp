#include <gtest/gtest.h>

#include "harness.h"
#include "ui/form.h"
#include "xbase/date.h"
#include "xbase/number.h"

using xbase::Value;

namespace {

struct MaskCase {
  const char* what;
  Value initial;
  const char* picture;
  const char* keys;     // typed, then Enter
  const char* value;    // the variable afterwards (numbers and dates as shown by display())
  const char* shown;    // the field on screen afterwards
};

std::string as_text(const Value& v) {
  if (v.type == xbase::Type::Date) return xbase::dtoc(v.date);
  if (v.type == xbase::Type::Num) return xbase::str(v.num, 12, v.dec);
  return utf(v.str);
}

}  // namespace

TEST(Masks, FormatAndLimitWhatIsTyped) {
  const MaskCase cases[] = {
      {"@! upper-cases Hungarian letters", Value::text("     "), "@!", "árvíz", "ÁRVÍZ", "ÁRVÍZ"},
      {"9 takes digits only", Value::text("    "), "9999", "1a2b3", "123 ", "123 "},
      {"A takes letters only", Value::text("    "), "AAAA", "ő1ű.", "őű  ", "őű  "},
      {"@R shows literals, stores without", Value::text("    "), "@R 99-99", "1234", "1234", "12-34"},
      {"literal without @R is stored", Value::text("     "), "99/99", "1234", "12/34", "12/34"},
      {"@K clears on the first key", Value::text("hello"), "@K", "x", "x    ", "x    "},
      {"without @K typing overwrites", Value::text("hello"), "", "j", "jello", "jello"},
      {"@S scrolls a long field", Value::text("          "), "@S4", "abcdefg", "abcdefg   ", "abcd"},
      {"Ctrl+Y clears to the end", Value::text("abcdef"), "", "{Right}{Right}{Ctrl+Y}", "ab    ", "ab    "},
      {"Ctrl+U undoes the field", Value::text("abc"), "", "xy{Ctrl+U}", "abc", "abc"},
      {"Home, End and insert mode", Value::text("abc   "), "", "{End}d{Home}{Ins}x{Ins}", "xabcd ", "xabcd "},
      {"Backspace and Del", Value::text("abcdef"), "", "{End}{BS}{Home}{Del}", "bcdf  ", "bcdf  "},
      {"@E number: comma decimal, point thousands", Value::number(0, 2, 12), "@E 9,999,999.99", "1234,5",
       "     1234.50", "    1.234,50"},
      {"number: decimal point right-aligns", Value::number(7, 2, 9), "999999.99", "12.5", "       12.50",
       "    12.50"},
      {"number: first key clears", Value::number(98765, 0, 8), "99999999", "5", "           5", "       5"},
      {"number: minus sign", Value::number(0, 0, 6), "999999", "-42", "         -42", "   -42"},
      {"number refuses letters", Value::number(0, 0, 4), "9999", "1x2", "          12", "  12"},
      {"@Z shows zero as blanks", Value::number(0, 0, 6), "@Z 999999", "", "           0", "      "},
      {"number without a mask uses its width", Value::number(0, 0, 5), "", "123456", "       12345", "12345"},
      {"date", Value::day(0), "", "20250301", "2025.03.01", "2025.03.01"},
      {"date: blank stays empty", Value::day(0), "", "", "    .  .  ", "    .  .  "},
      {"logical", Value::logical(false), "", "i", ".T.", "T"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Form::set_insert_mode(false);
    Harness h(std::string(c.keys) + "{Enter}");
    Value v = c.initial;
    if (v.is_text()) v.str = cp(v.str);
    ui::Form form(h.con);
    form.add(3, 5, "X", v, cp(c.picture));
    form.read();
    std::string got = v.type == xbase::Type::Logical ? (v.log ? ".T." : ".F.") : as_text(v);
    EXPECT_EQ(got, c.value);
    std::string shown = c.shown;
    EXPECT_EQ(h.text(3, 5, static_cast<int>(cp(shown).size())), shown);
  }
}

TEST(Masks, AnInvalidDateKeepsTheCursorInTheField) {
  Harness h("20251399{Enter}{Home}20251231{Enter}");
  Value d = Value::day(0);
  ui::Form form(h.con);
  form.add(1, 1, "XDAT", d);
  form.read();
  EXPECT_EQ(xbase::dtoc(d.date), "2025.12.31");
}
