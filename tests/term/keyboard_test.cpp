#include <gtest/gtest.h>

#include <vector>

#include "term/keyboard.h"

using namespace term;

TEST(Keyboard, QueueKeepsOrderAndFlushEmptiesIt) {
  Keyboard kb;
  kb.stuff(K_ENTER, 3);
  kb.stuff_text("\xa0z");  // á in code page 852
  EXPECT_EQ(kb.queued(), 5u);
  EXPECT_EQ(kb.pop(), K_ENTER);
  kb.pop();
  kb.pop();
  EXPECT_EQ(kb.pop(), 0xA0);
  EXPECT_EQ(kb.pop(), 'z');
  EXPECT_EQ(kb.pop(), K_NONE);
  kb.stuff(K_ESC);
  kb.flush();
  EXPECT_FALSE(kb.has_queued());
}

TEST(Keyboard, BindingsArePushedAndRestoredAsAWhole) {
  Keyboard kb;
  std::vector<Key> ran;
  kb.bind(K_PGDN, [&](Key k) { ran.push_back(k); });
  kb.bind(K_F1, [&](Key k) { ran.push_back(k); });
  kb.push_bindings();
  kb.unbind(K_PGDN);
  kb.bind(K_F1, [&](Key) { ran.push_back(0); });
  EXPECT_FALSE(kb.run_binding(K_PGDN));
  EXPECT_TRUE(kb.run_binding(K_F1));
  kb.restore_bindings();
  EXPECT_TRUE(kb.run_binding(K_PGDN));
  EXPECT_TRUE(kb.run_binding(K_F1));
  EXPECT_EQ(ran, (std::vector<Key>{0, K_PGDN, K_F1}));
  kb.restore_bindings();  // nothing saved: bindings stay
  EXPECT_TRUE(kb.bound(K_F1));
}

TEST(Keyboard, AHandlerMayUnbindItself) {
  Keyboard kb;
  int calls = 0;
  kb.bind(K_ESC, [&](Key) {
    ++calls;
    kb.unbind(K_ESC);
    kb.stuff(K_ESC);
  });
  EXPECT_TRUE(kb.run_binding(K_ESC));
  EXPECT_FALSE(kb.run_binding(K_ESC));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(kb.pop(), K_ESC);
}
