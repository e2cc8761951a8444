// The statutory constants of 2025, the derived ones included, at the
// amounts the law gives for the year.
#include "app/statutory.h"

#include <gtest/gtest.h>

#include "xbase/memvar.h"

namespace {

TEST(Statutory, ConstantsOf2025) {
  app::set_statutory_constants();
  const std::pair<const char*, double> expected[] = {
      {"KMINBER", 290800}, {"KGBERMIN", 348800}, {"KSZJASZ", 15},   {"KTBJSZ", 18.5},    {"KSZHASZ", 13},
      {"KSZHK17", 13},     {"KSZHK41", 6.5},     {"KSZHK10", 19.5}, {"KFGBMIN", 191840}, {"KGYEDMAX", 407120},
      {"KROK", 96900},     {"KF25KH", 656785},   {"KEFO103", 1500}, {"KEFO105", 1500},   {"KEFO106", 2900},
      {"KEFO203", 2200},   {"KEFO205", 2200},    {"KEFO206", 4400}, {"KEKHOM2", 9.5},    {"KLEVHAT", 60000},
  };
  for (const auto& [name, value] : expected) EXPECT_DOUBLE_EQ(xbase::Memvars::global().get(name).num, value) << name;
  EXPECT_EQ(xbase::Memvars::global().get("NETAKS3").str, "0308,0309,0310,0311,");
}

}  // namespace
