/*
 * Checks how transform renders numbers, texts, dates and logicals through picture strings, and how
 * parse_picture splits a picture into its @ function flags and its template. Each table row pairs
 * a value and a picture with the exact expected text, and a failed row names its value and
 * picture. The last test runs every listed numeric mask and checks the width, zero blanking, and
 * that the shown digits read back as the rounded value.
 */
#include <gtest/gtest.h>

#include "xbase/date.h"
#include "xbase/number.h"
#include "xbase/picture.h"

using namespace xbase;

// One numeric row holds the input, the picture as written and the exact expected output, leading
// blanks included.
struct NumCase {
  double x;
  const char* pic;
  const char* want;
};

TEST(Transform, NumbersUnderTheProgramsMasks) {
  // Overflow fills each digit position with '*' and keeps the '.', so 123 in "99" gives "**", and
  // -5 in "9" gives "*" because the sign needs a position. @E swaps comma and point, @Z blanks a
  // zero, @B left-aligns, and rounding goes half away from zero: 7.25 under "@E 99.9" gives "
  // 7,3".
  const NumCase cases[] = {
      {1234567.5, "@E 9,999,999.99", "1.234.567,50"},
      {0, "@Z 999", "   "},
      {5, "@Z 999", "  5"},
      {12, "99", "12"},
      {123, "99", "**"},
      {-5, "9", "*"},
      {-5, "99", "-5"},
      {-1234.5, "@E 99,999.99", "-1.234,50"},
      {-123, "9,999", " -123"},
      {1234, "9,999", "1,234"},
      {12, "9,999", "   12"},
      {12345.678, "99999.99", "12345.68"},
      {0.5, "999.99", "  0.50"},
      {0, "@EZ 99.9", "    "},
      {7.25, "@E 99.9", " 7,3"},   // P21
      {1234567, "9 999 999", "1 234 567"},  // PE7
      {1234, "999 999", "  1 234"},         // PE6
      {1234567, "@EZ 99,999,999", " 1.234.567"},  // PV8
      {0, "@E 99,999,999", "         0"},         // PV08
      {12345, "999.99", "***.**"},
      {42, "@B 9999", "42  "},
      {42, "", "        42"},
      {0, "@Z", "          "},
      {2.5, "@E", "         2,50"},
      {12, "*****", "***12"},
  };
  for (const auto& c : cases) {
    // Only 2.5 is built with two decimals. A picture without a template gives the whole part a
    // width of ten, so "@E" yields nine blanks, '2', ',' and "50".
    Value v = Value::number(c.x, c.x == 2.5 ? 2 : 0);
    EXPECT_EQ(transform(v, c.pic), c.want) << c.x << " with \"" << c.pic << "\"";
  }
}

TEST(Transform, TextsUnderTheProgramsMasks) {
  // With @R, literals go between text characters and a short text is padded with blanks ("ab"
  // under "@R XX-XX" gives "ab-  "). '!' uppercases only its own position, '#' takes a digit, and
  // @S4 cuts the shown text to four characters.
  struct {
    const char* s;
    const char* pic;
    const char* want;
  } cases[] = {
      {"12345678912", "@R 99999999-9-99", "12345678-9-12"},          // PADO
      {"123456789012", "@KR 9-999999-9999#", "1-234567-89012"},      // PSZ
      {"1234567812345678", "@R 99999999-99999999", "12345678-12345678"},  // PBSZ16
      {"0830", "@R 99.99", "08.30"},
      {"abc", "@!", "ABC"},
      {"abcdef", "!!X", "ABc"},
      {"abcdef", "XX-XX", "ab-de"},  // without @R a literal takes the place
      {"ab", "@R XX-XX", "ab-  "},
      {"abcdefgh", "@S4", "abcd"},
      {"   ", "@Z XXX", "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(transform(Value::text(c.s), c.pic), c.want) << c.s << " " << c.pic;
}

TEST(Transform, DatesAndLogicals) {
  EXPECT_EQ(transform(Value::day(make_date(2025, 3, 1)), ""), "2025.03.01");
  // A zero day is the empty date and shows only the separators of the yyyy.mm.dd layout.
  EXPECT_EQ(transform(Value::day(0), ""), "    .  .  ");
  // A logical renders as one letter: true under "Y" gives Y, and false with an empty picture gives
  // F.
  EXPECT_EQ(transform(Value::logical(true), "Y"), "Y");
  EXPECT_EQ(transform(Value::logical(false), ""), "F");
}

TEST(Picture, ParsesFunctionsAndTemplate) {
  // Function letters follow @ up to the first blank, and the rest is the template; K sets
  // clear_on_type and R sets insert_literals.
  Picture p = parse_picture("@KR 9-999999-9999#");
  EXPECT_TRUE(p.clear_on_type);
  EXPECT_TRUE(p.insert_literals);
  EXPECT_FALSE(p.zero_blank);
  EXPECT_EQ(p.tmpl, "9-999999-9999#");
  // With no blank, S reads its digits as the scroll width, and the trailing '!' still counts as a
  // function that sets upper.
  Picture s = parse_picture("@S20!");
  EXPECT_EQ(s.scroll_width, 20);
  EXPECT_TRUE(s.upper);
  // A picture of functions alone has an empty template.
  EXPECT_EQ(parse_picture("@EZ").tmpl, "");
  EXPECT_TRUE(is_template_char('9', Type::Char));
  EXPECT_FALSE(is_template_char('-', Type::Char));
}

TEST(Transform, EveryNumericMaskOfTheProgramKeepsItsWidth) {
  // The masks every screen and list uses; a value always takes the width of
  // its template, so columns line up, and @Z shows zero as blanks.
  const char* masks[] = {
      "99",          "@Z 9",          "@Z 99",           "@K 99",           "@E 99.9",         "@EZ 99.9",
      "999",         "@Z 999",        "@K 999",          "@E 999.9",        "@EZ 999.9",       "@E 999.99",
      "@EZ 999.99",  "9999",          "@Z 9999",         "@E 9999.9",       "@EZ 9999.9",      "@EZ 9999.99",
      "99999",       "@Z 99999",      "@E 99999.9",      "@EZ 99999.9",     "@E 99999.99",     "@EZ 99999.99",
      "999999",      "@Z 999999",     "@E 999999.9",     "@EZ 999999.9",    "@E 999999.99",    "@EZ 999999.99",
      "999 999",     "9999999",       "9 999 999",       "@Z 9999999",      "@E 9999999.9",    "@EZ 9999999.9",
      "99999999",    "@Z 99999999",   "@E 99999999.9",   "@EZ 99999999.9",  "99 999 999",      "@EZ 99,999,999",
      "@E 99,999,999", "999999999",   "@Z 999999999",    "999 999 999",     "@EZ 999,999,999", "@E 999,999,999",
      "9999999999",  "@Z 9999999999", "9 999 999 999",  "99999999999",
  };
  for (const char* mask : masks) {
    Picture p = parse_picture(mask);
    // Each mask gets a zero, small, fractional, negative and too large value, all with one
    // decimal; overflowing values must still fill the template width.
    for (double x : {0.0, 7.0, 1234.5, -12.0, 123456789.0}) {
      std::string s = transform(Value::number(x, 1), p);
      EXPECT_EQ(s.size(), p.tmpl.size()) << mask << " " << x;
      if (x == 0 && p.zero_blank) {
        EXPECT_EQ(s, std::string(p.tmpl.size(), ' ')) << mask;
      }
      // Outputs with '*' overflowed and are skipped. For the rest, the digits and decimal mark are
      // gathered and compared with the value rounded to the template's decimals.
      if ((x == 7 || x == 1234.5) && s.find('*') == std::string::npos) {
        // Read back (with the European separators undone) it is the value.
        std::string plain;
        for (char c : s) {
          // Under @E the comma is the decimal mark and points are thousands separators; other
          // separators and blanks are dropped, so "1234,5" from "@E 9999.9" reads back as 1234.5.
          if (p.european ? c == ',' : c == '.') plain += '.';
          else if (c >= '0' && c <= '9') plain += c;
        }
        std::size_t point = p.tmpl.find('.');
        // Decimals are the template characters after the point: in "999.99" the point sits at
        // index 3 of 6, so dec is 2.
        int dec = point == std::string::npos ? 0 : static_cast<int>(p.tmpl.size() - point - 1);
        EXPECT_EQ(val(plain).num, round_half_away(x, dec)) << mask << " gave '" << s << "'";
      }
    }
  }
}
