#include "app/hotkeys.h"

#include "store/bongesz.h"
#include "ui/help.h"

#include <chrono>
#include <thread>

#include "app/usage_log.h"
#include "term/keys.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/session.h"
#include "xbase/codepage.h"
#include "xbase/memvar.h"
#include "xbase/number.h"

namespace app {
namespace {

using namespace xbase::literals;

std::string g_clipboard;

void SMITC(term::Key) {
  ui::Form* form = ui::Form::active();
  if (!form) return;
  g_clipboard = form->current_text();
  term::Console& con = ui::console();
  const term::SavedRegion saved = con.screen().save(29, 0, 29, 95);
  con.screen().fill(29, 0, 29, 95, ' ', term::make_attr(7, 0));
  con.say(29, 0, std::string("A vágólap:"_852) + g_clipboard);
  con.refresh();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  con.screen().restore(saved);
}

void SMITV(term::Key) { ui::console().keyboard().stuff_text(g_clipboard); }

// Confirms the form being read: Enter through every remaining field.
void PGDN(term::Key) { ui::console().keyboard().stuff(term::K_ENTER, 83); }

void ELTNAP(term::Key) {
  term::Console& con = ui::console();
  const term::SavedRegion saved = con.screen().save(29, 0, 29, 95);
  con.screen().fill(29, 0, 29, 95, ' ', term::make_attr(7, 0));
  con.say(29, 0, "Eltelt napok:");
  xbase::Value from = xbase::Value::day(0), to = xbase::Value::day(0);
  {
    ui::Form form(con);
    form.set_escape(true);
    form.add(29, 15, "XELTTOL", from);
    form.add(29, 27, "XELTIG", to);
    if (form.read() == ui::ReadResult::Accepted && from.date && to.date) {
      con.say(29, 39, "= " + std::to_string(elapsed_days(from.date, to.date)));
      con.wait_key();
    }
  }
  con.screen().restore(saved);
}

}  // namespace

const std::string& clipboard() { return g_clipboard; }

long elapsed_days(std::int32_t from, std::int32_t to) { return static_cast<long>(to) - from + 1; }

void set_clipboard_keys() {
  term::Keyboard& kb = ui::console().keyboard();
  kb.bind(term::K_ALT_C, SMITC);
  kb.bind(term::K_ALT_V, SMITV);
}

void set_run_hot_keys(bool network) {
  term::Keyboard& kb = ui::console().keyboard();
  kb.bind(term::K_PGUP, PGDN);
  kb.bind(term::K_PGDN, PGDN);
  kb.bind(term::ctrl_fkey(3), ELTNAP);
  kb.bind(term::ctrl_fkey(9), [](term::Key) { LOGNEZ(); });
  // F1: the pickers and help of the field being edited; Shift+F1: the
  // employee's other intra-month payments.
  ui::bind_help(kb);
  store::bind_edeset(kb);
  if (network)
    kb.bind(term::ctrl_fkey(10), [](term::Key) { BELEPETT(); });
  else
    kb.unbind(term::ctrl_fkey(10));
}

}  // namespace app
