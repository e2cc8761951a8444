#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "codes/hungord.h"
#include "xbase/codepage.h"
#include "xbase/expr.h"

using namespace xbase::literals;
using codes::HUNGORD;

TEST(Hungord, NamesSortInHungarianOrder) {
  // Each name must sort before the next one.
  std::vector<std::string_view> names = {
      "Azur"_852, "ábel"_852, "Béla"_852, "Csaba", "Éva"_852, "Ida",
      "Íves"_852, "Oszkár"_852, "Ödön"_852, "Őze"_852, "Ubul",
      "Úri"_852,  "Üveg"_852, "Űr"_852,   "Vilma", "Zoé"_852,
  };
  for (std::size_t i = 1; i < names.size(); ++i) {
    EXPECT_LT(HUNGORD(names[i - 1]), HUNGORD(names[i]))
        << xbase::cp852_to_utf8(names[i - 1]) << " < " << xbase::cp852_to_utf8(names[i]);
  }
  EXPECT_EQ(HUNGORD("KOVÁCS"_852), HUNGORD("kovács"_852));  // case is ignored
}

TEST(Hungord, KeyKeepsTheLengthAndTheTrailingBlanks) {
  EXPECT_EQ(HUNGORD("Kiss 2.  "), "KHVV 2   ");
  EXPECT_EQ(HUNGORD("Nagy-Tóth Éva   "_852).size(), 16u);
  EXPECT_EQ(HUNGORD("a-b"), "= ?");  // punctuation is a blank, below the digits
  EXPECT_LT(HUNGORD("a b"), HUNGORD("a0"));
  EXPECT_EQ(HUNGORD(""), "");
  EXPECT_EQ(HUNGORD("\x8F"), ">");  // the old code of Á
}

TEST(Hungord, CallableFromIndexKeys) {
  xbase::Functions f;
  xbase::register_builtins(f);
  codes::register_functions(f);
  xbase::CompileOptions o;
  o.functions = &f;
  xbase::CompileError err;
  auto e = xbase::Expression::compile("HUNGORD('Ödön ')+'|'"_852, o, &err);
  ASSERT_TRUE(e) << err.what();
  EXPECT_EQ(e->eval().str, "QBQN |");
}
