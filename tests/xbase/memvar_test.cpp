#include <gtest/gtest.h>

#include "xbase/memvar.h"

using namespace xbase;

TEST(Memvars, SlotsAreStableAndNamesCaseInsensitive) {
  Memvars m;
  Memvars::Slot& ho = m.slot("HO");
  EXPECT_FALSE(ho.defined);
  m.set("ho", Value::text("03"));
  EXPECT_TRUE(ho.defined);
  EXPECT_EQ(ho.value.str, "03");
  // Many later names do not move an earlier slot.
  for (int i = 0; i < 10000; ++i) m.set("KEFO" + std::to_string(i), Value::number(i));
  EXPECT_EQ(&m.slot("Ho"), &ho);
  EXPECT_EQ(m.get("kefo77").num, 77);
  m.release("HO");
  EXPECT_EQ(m.find("HO"), nullptr);
  EXPECT_THROW(m.get("HO"), Error);
}
