#include <gtest/gtest.h>

#include <vector>

#include "term/key_decoder.h"
#include "xbase/codepage.h"

using namespace term;

namespace {

std::vector<Key> decode(std::string_view bytes) {
  KeyDecoder d;
  d.feed(bytes);
  std::vector<Key> out;
  for (Key k = d.next(); k != K_NONE; k = d.next()) out.push_back(k);
  for (Key k = d.flush(); k != K_NONE; k = d.flush()) out.push_back(k);
  return out;
}

}  // namespace

TEST(KeyDecoder, TerminalSequencesBecomeKeys) {
  struct {
    const char* bytes;
    Key key;
  } cases[] = {
      {"\x1bOP", K_F1},           {"\x1b[11~", K_F1},          {"\x1b[[A", K_F1},
      {"\x1b[15~", fkey(5)},      {"\x1b[24~", fkey(12)},      {"\x1b[1;2P", K_SH_F1},
      {"\x1b[1;5R", ctrl_fkey(3)}, {"\x1b[20;5~", ctrl_fkey(9)}, {"\x1b[21;5~", ctrl_fkey(10)},
      {"\x1b[17;2~", shift_fkey(6)}, {"\x1b[21;2~", shift_fkey(10)}, {"\x1b[15;5~", ctrl_fkey(5)},
      {"\x1b[1;3P", alt_fkey(1)}, {"\x1b[A", K_UP},            {"\x1bOB", K_DOWN},
      {"\x1b[H", K_HOME},         {"\x1b[4~", K_END},          {"\x1b[5~", K_PGUP},
      {"\x1b[6~", K_PGDN},        {"\x1b[5;5~", K_CTRL_PGUP},  {"\x1b[2~", K_INS},
      {"\x1b[3~", K_DEL},         {"\x1b[Z", K_SH_TAB},        {"\x1b[1;5H", K_CTRL_HOME},
      {"\x1b" "c", K_ALT_C},      {"\x1b" "V", K_ALT_V},       {"\x1b" "5", alt_key('5')},
      {"\r", K_ENTER},            {"\x7f", K_BS},              {"\x15", K_CTRL_U},
      {"\x1b[<0;11;6M", mouse_key(MouseButton::Left, 5, 10)},
      {"\x1b[<2;1;1M", mouse_key(MouseButton::Right, 0, 0)},
      {"\x1b[M !&", mouse_key(MouseButton::Left, 5, 0)},
  };
  for (const auto& c : cases) {
    auto keys = decode(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << describe_bytes(c.bytes);
    EXPECT_EQ(keys[0], c.key) << describe_bytes(c.bytes) << " gave " << key_name(keys[0]);
  }
}

TEST(KeyDecoder, HungarianLettersArriveAsCodePage852Bytes) {
  using namespace xbase::literals;
  std::string_view letters = "áéíóöőúüűÁÉÍÓÖŐÚÜŰ"_852;
  auto keys = decode("áéíóöőúüűÁÉÍÓÖŐÚÜŰ");
  ASSERT_EQ(keys.size(), letters.size());
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], static_cast<unsigned char>(letters[i]));
}

TEST(KeyNames, EveryNamedKeyReadsBack) {
  std::vector<Key> keys = {K_ENTER, K_ESC, K_TAB, K_SH_TAB, K_BS, K_UP, K_DOWN, K_LEFT, K_RIGHT, K_HOME,
                           K_END, K_PGUP, K_PGDN, K_INS, K_DEL, K_CTRL_PGUP, K_CTRL_U, K_CTRL_W, K_CTRL_Y};
  for (int n = 1; n <= 12; ++n)
    for (Key k : {fkey(n), shift_fkey(n), ctrl_fkey(n), alt_fkey(n)}) keys.push_back(k);
  for (char c = 'a'; c <= 'z'; ++c) keys.push_back(alt_key(c));
  for (Key k : keys) {
    std::string name = key_name(k);
    ASSERT_GE(name.size(), 3u);
    EXPECT_EQ(key_from_name(name.substr(1, name.size() - 2)), k) << name;
  }
}

TEST(KeyDecoder, ReleasesWheelsAndMotionAreNotClicks) {
  EXPECT_TRUE(decode("\x1b[<0;11;6m").empty());   // release
  EXPECT_TRUE(decode("\x1b[<64;11;6M").empty());  // wheel
  EXPECT_TRUE(decode("\x1b[<32;11;6M").empty());  // motion
  EXPECT_TRUE(decode("\x1b[M#!!").empty());       // X10 release
  EXPECT_TRUE(decode("\x1b[<0;300;6M").empty());  // far right of a huge terminal
}

TEST(KeyDecoder, UnknownInputIsReportedNotGuessed) {
  struct {
    const char* bytes;
    const char* described;
  } cases[] = {
      {"\x1b[99~", "ESC [ 9 9 ~"},
      {"\x1b[1;5X", "ESC [ 1 ; 5 X"},
      {"\x1b\x01", "ESC x01"},
      {"\xff", "xFF"},
      {"\xe2\x82\xac", "xE2 x82 xAC"},  // the euro sign: not in code page 852
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    d.feed(c.bytes);
    Key k = d.next();
    if (k == K_NONE) k = d.flush();
    EXPECT_EQ(k, K_UNKNOWN) << c.described;
    EXPECT_EQ(d.last_unknown(), c.described);
  }
  // What follows an unknown sequence still decodes.
  auto keys = decode("\x1b[99~a\x1b[A");
  EXPECT_EQ(keys, (std::vector<Key>{K_UNKNOWN, 'a', K_UP}));
}

TEST(KeyDecoder, SequencesSplitAcrossReadsAndALoneEsc) {
  KeyDecoder d;
  d.feed("\x1b[1");
  EXPECT_EQ(d.next(), K_NONE);
  d.feed("5~\xc3");
  EXPECT_EQ(d.next(), fkey(5));
  EXPECT_EQ(d.next(), K_NONE);  // half a UTF-8 letter
  d.feed("\xa1");
  EXPECT_EQ(d.next(), static_cast<unsigned char>(xbase::unicode_to_cp852(U'á')));
  d.feed("\x1b");
  EXPECT_EQ(d.next(), K_NONE);
  EXPECT_EQ(d.flush(), K_ESC);
  EXPECT_EQ(decode("\x1b\x1b"), (std::vector<Key>{K_ESC, K_ESC}));
  // An endless parameter list is given up rather than buffered forever.
  KeyDecoder e;
  e.feed("\x1b[" + std::string(100, '1'));
  EXPECT_EQ(e.next(), K_UNKNOWN);
}
