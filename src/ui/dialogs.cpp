// The row-29 dialogues: choice questions, messages, yes/no and line input.
#include "ui/dialogs.h"

#include "term/screen.h"
#include "ui/choice.h"
#include "ui/line_input.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/codepage.h"

namespace ui {

using namespace term;
using namespace xbase::literals;

namespace {

constexpr int kMessageRow = 29;

Attr standard_of(const std::string& colour) { return parse_colors(colour)[ColorSlot::Standard]; }

// Waits for a key or a click, then drops whatever else is waiting, so that
// a key pressed twice does not answer the next question too.
void wait_and_drain(Console& con) {
  con.wait_key();
  con.drain();
}

void message_on_row(std::string_view text, Attr text_attr) {
  Console& con = console();
  Screen& scr = con.screen();
  const Attr blank = standard_of(named_colour("SZINK"));
  con.tone(70, 4);
  con.keyboard().flush();
  scr.fill(kMessageRow, 0, kMessageRow, Screen::kCols - 1, ' ', blank);
  scr.put(kMessageRow, 0, text, text_attr);
  wait_and_drain(con);
  scr.fill(kMessageRow, 0, kMessageRow, Screen::kCols - 1, ' ', blank);
}

}  // namespace

int ALKERD(int column, std::string_view text, const std::vector<std::string>& choices) {
  Console& con = console();
  const ColorSet saved = con.colors();
  RowChoice c;
  c.row = kMessageRow;
  c.col = column;
  c.text = std::string(text);
  c.choices = choices;
  c.start = named_int("MFEL", 1);
  c.text_attr = make_attr(7, 0);
  c.colors = parse_colors(named_colour("SZINKERD"));
  const int answer = choose_on_row(con, c);
  set_named_int("MFEL", answer);
  con.set_colors(saved);
  return answer;
}

void ALU(std::string_view text) { message_on_row(text, standard_of(named_colour("SZINKERET"))); }

// Printer output goes to a print file here, never over the screen, so
// there is no output to switch over and back: the message shows like
// ALU's, in the warning colour.
void NYALU(std::string_view text) { message_on_row(text, standard_of(named_colour("SZINUZEN"))); }

int INEM(std::string_view text) {
  return ALKERD(0, std::string(text) + ":", {std::string("Igen"), std::string("Nem")});
}

std::string ACCEPTAT(int row, int column, int length, std::string_view prompt, std::string_view default_text) {
  return ACCEPTAT(row, column, length, prompt, default_text, nullptr);
}

std::string ACCEPTAT(int row, int column, int length, std::string_view prompt, std::string_view default_text,
                     bool* escaped) {
  LineInput in;
  in.row = row;
  in.col = column;
  in.length = length;
  in.prompt = std::string(prompt);
  in.initial = std::string(default_text);
  in.attr = standard_of(named_colour("SZINBE"));
  return line_input(console(), in, escaped);
}

}  // namespace ui
