// The background, box shadows and the main screen's frame.
#include <string>

#include "term/screen.h"
#include "ui/dialogs.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/memvar.h"
#include "xbase/strings.h"

namespace ui {

using namespace term;
using namespace xbase::literals;

namespace {

Attr standard_of(std::string_view colour) {
  return parse_colors(colour)[ColorSlot::Standard];
}

std::string processing_date() {
  const xbase::Value* v = xbase::Memvars::global().find("KDATE");
  if (v && v->type == xbase::Type::Date) return xbase::dtoc(v->date);
  if (v && v->is_text()) return v->str;
  return xbase::dtoc(xbase::today());
}

}  // namespace

void KEPALAP(std::string_view colour) {
  Screen& scr = console().screen();
  const Attr a = standard_of(colour);
  scr.clear(make_attr(7, 0));
  const std::string_view dot = "˙"_852;
  for (int r = 0; r <= 28; ++r)
    for (int c = 0; c < Screen::kCols; c += 2) scr.put(r, c, dot, a);
  scr.box(0, 0, 28, Screen::kCols - 1, frame_single(), a);
}

void BOXSHADOW(int top, int left, int bottom, int right) { console().screen().shadow(top, left, bottom, right); }

void FRAME() {
  const std::string alap = named_colour("SZINALAP");
  KEPALAP(alap);
  Screen& scr = console().screen();
  const Attr a = standard_of(alap);
  scr.box(0, 0, 28, Screen::kCols - 1, frame_double(), a);

  const Attr header = make_attr(0, 7);  // "n/w"
  const std::string who(xbase::rtrim(named_text("XAZON")));
  const std::string company = named_text("CN");
  scr.fill(0, 0, 0, Screen::kCols - 1, ' ', header);
  scr.put(0, 0,
          std::string("Bér "_852) + named_text("MUEV", "2025") + "." + named_text("HO", "01") + ". " + who, header);
  const int company_col = (95 - static_cast<int>(company.size()) + static_cast<int>(who.size())) / 2;
  scr.put(0, company_col < 0 ? 0 : company_col, company, header);
  scr.put(0, 85, processing_date(), header);
  scr.put(28, 1, named_text("VERZIO", "V03."), a);
}

}  // namespace ui
