// berctl ui-demo: one screen with boxes, colours, a form and a menu, on the
// real terminal or, with --keys, on the headless console driven by a key
// script (--dump writes the final screen as text). The end-to-end tests
// drive it before the real start-up screen exists.
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "term/console.h"
#include "term/headless.h"
#include "term/terminal.h"
#include "tools/command.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/mainmenu.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/memvar.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace {

using namespace term;
using namespace xbase::literals;

struct DemoOptions {
  std::string keys;
  std::string dump;
  int validation_delay_ms = 0;
  bool main_menu = false;
};

void draw_background(Console& con) {
  con.backend().set_title(std::string("Orvanek_Bér_2025"_852));
  Screen& s = con.screen();
  s.clear(make_attr(7, 0));
  const Attr back = make_attr(7, 8);  // "w/n*"
  for (int r = 0; r <= 28; ++r)
    for (int c = 0; c < Screen::kCols; c += 2) s.put(r, c, "˙ "_852, back);
  s.box(0, 0, 28, 95, frame_double(), back);
  s.fill(0, 0, 0, 95, ' ', make_attr(0, 7));
  s.put(0, 0, "Bér 2025.01. Bemutató képernyő"_852, make_attr(0, 7));
  s.put(0, 85, xbase::dtoc(xbase::make_date(2025, 1, 31)), make_attr(0, 7));
  s.put(28, 1, "V03."_852, back);
}

void draw_colours(Console& con) {
  Screen& s = con.screen();
  const Attr frame = parse_colors("g/n")[ColorSlot::Standard];
  s.box(3, 3, 21, 42, std::string(frame_single()) + " ", frame);
  s.shadow(3, 3, 21, 42);
  s.put(3, 15, " Színek "_852, frame);
  static const char* const kSpecs[] = {"W+/B", "N/W*", "GR+/N", "i", "N/G", "W+/R", "BG+/B", "RB/W",
                                       "+gr/n", "n/bg", "w/n*", "GR+/RB*", "N/GR*", "x"};
  int row = 5;
  for (const char* spec : kSpecs) {
    Attr a = parse_colors(spec)[ColorSlot::Standard];
    s.put(row, 5, std::string("Árvíztűrő ÁÉÍÓÖŐÚÜŰ "_852) + spec, a);
    ++row;
  }
  s.box(19, 5, 20, 12, "╔═╗║╝═╚║"_852, frame);
  s.box(19, 14, 20, 21, "┌─┐│┘─└│"_852, frame);
  s.box(19, 23, 20, 30, "▄▄▄█▀▀▀█"_852, frame);
}

struct Record {
  xbase::Value& nev = xbase::Memvars::global().set("XNEV", xbase::Value::text(std::string(30, ' ')));
  xbase::Value& szuldat = xbase::Memvars::global().set("XSZULDAT", xbase::Value::day(0));
  xbase::Value& alapber = xbase::Memvars::global().set("XALAPBER", xbase::Value::number(0, 0, 8));
  xbase::Value& feor = xbase::Memvars::global().set("XFEOR", xbase::Value::text("    "));
  xbase::Value& megj = xbase::Memvars::global().set("XMEGJ", xbase::Value::text(std::string(40, ' ')));
};

void message_row(Console& con, std::string_view text) {
  con.screen().fill(29, 0, 29, 95, ' ', make_attr(7, 0));
  con.screen().put(29, 0, text, make_attr(14, 0));
}

ui::ReadResult run_form(Console& con, Record& rec, const DemoOptions& opt) {
  Screen& s = con.screen();
  const Attr frame = parse_colors("n/bg")[ColorSlot::Standard];
  s.box(4, 46, 15, 92, std::string(frame_double()) + " ", frame);
  s.shadow(4, 46, 15, 92);
  s.put(4, 58, " Dolgozó adatai "_852, frame);
  s.put(6, 48, "Név:"_852, frame);
  s.put(8, 48, "Születési dátum:"_852, frame);
  s.put(10, 48, "Alapbér:"_852, frame);
  s.put(12, 48, "FEOR:"_852, frame);
  s.put(14, 48, "Megjegyzés:"_852, frame);
  con.set_color("gr+/n,n/g,n,n,gr+/n");
  ui::Form form(con);
  form.add(6, 60, "XNEV", rec.nev).post([&](ui::Form&) {
    // A slow check stands for the calculations entry screens run here.
    if (opt.validation_delay_ms > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(opt.validation_delay_ms));
    if (xbase::rtrim(rec.nev.str).empty()) {
      message_row(con, "A név nem lehet üres!"_852);
      return false;
    }
    message_row(con, "");
    return true;
  });
  form.add(8, 65, "XSZULDAT", rec.szuldat).post([&](ui::Form&) {
    if (rec.szuldat.date == 0) {
      message_row(con, "Adja meg a születési dátumot!"_852);
      return false;
    }
    message_row(con, "");
    return true;
  });
  form.add(10, 65, "XALAPBER", rec.alapber, "@E 99,999,999").post([&](ui::Form&) {
    if (rec.alapber.num < 290800) {
      message_row(con, "Az alapbér kisebb a minimálbérnél (290 800 Ft)!"_852);
      return false;
    }
    message_row(con, "");
    return true;
  });
  form.add(12, 65, "XFEOR", rec.feor, "9999");
  form.add(14, 60, "XMEGJ", rec.megj, "@S30");
  ui::ReadResult r = form.read();
  form.show_all();
  return r;
}

void bind_hot_keys(Console& con, std::string& clipboard) {
  Keyboard& kb = con.keyboard();
  // PgUp/PgDn confirm a form: Enter through every remaining field.
  auto confirm = [&con](Key) { con.keyboard().stuff(K_ENTER, 83); };
  kb.bind(K_PGDN, confirm);
  kb.bind(K_PGUP, confirm);
  kb.bind(K_ALT_C, [&con, &clipboard](Key) {
    ui::Form* f = ui::Form::active();
    if (!f || !f->current()) return;
    clipboard = f->current_text();
    message_row(con, std::string("A vágólap:"_852) + clipboard);
  });
  kb.bind(K_ALT_V, [&con, &clipboard](Key) { con.keyboard().stuff_text(clipboard); });
  kb.bind(K_F1, [&con](Key) {
    ui::Form* f = ui::Form::active();
    if (!f || !f->current()) return;
    const ui::Field* fld = f->current();
    ui::message_box(con, {std::string("Mező: "_852) + fld->name,
                          "Sor: " + std::to_string(fld->row) + "  oszlop: " + std::to_string(fld->col) +
                              "  hossz: " + std::to_string(f->current_width())});
  });
}

int run_menu(Console& con) {
  const ColorSet c = parse_colors("+gr/n,w+/gr,n,n,g+/gr");
  Screen& s = con.screen();
  s.box(17, 46, 25, 70, std::string(frame_single()) + " ", c[ColorSlot::Standard]);
  s.shadow(17, 46, 25, 70);
  auto item = [](int row, std::string_view label, std::string_view message, bool enabled) {
    return ui::MenuItem{row, 48, std::string(label), std::string(message), enabled};
  };
  std::vector<ui::MenuItem> items;
  items = {
      item(18, " 1  Mentés           "_852, "Az adatok rögzítése"_852, true),
      item(20, " 2  Módosítás        "_852, "Vissza a képernyőre"_852, true),
      item(22, " 3  Nem választható  "_852, "", false),
      item(24, " 0  Kilépés          "_852, "Vége"_852, true),
  };
  ui::MenuOptions o;
  o.colors = c;
  o.mouse_top = 17;
  o.mouse_left = 46;
  o.mouse_bottom = 25;
  o.mouse_right = 70;
  return ui::run_menu(con, items, 1, o).choice;
}

void report(std::ostream& out, const Record& rec, const std::string& outcome) {
  out << "outcome=" << outcome << "\n";
  out << "XNEV=" << xbase::cp852_to_utf8_text(xbase::rtrim(rec.nev.str)) << "\n";
  out << "XSZULDAT=" << xbase::dtoc(rec.szuldat.date) << "\n";
  out << "XALAPBER=" << xbase::str(rec.alapber.num, 8, 0) << "\n";
  out << "XFEOR=" << rec.feor.str << "\n";
  out << "XMEGJ=" << xbase::cp852_to_utf8_text(xbase::rtrim(rec.megj.str)) << "\n";
}

// The program's frame and main menu tree on a demonstration company, with
// every switch on. No operation is registered: each item says so.
std::string main_menu_demo(Console& con) {
  ui::set_console(&con);
  ui::set_named_text("XSZIN", "S");
  ui::set_named_text("XKIEMEL", "I");
  ui::set_named_text("XSZINSZ", "1");
  ui::SZINEK();
  ui::set_named_text("MUEV", "2025");
  ui::set_named_text("EV", "25");
  ui::set_named_text("HO", "03");
  ui::set_named_text("XAZON", "DEMO");
  ui::set_named_text("CN", "Bemutató Kft."_852);
  ui::set_named_text("VERZIO", "V03.");
  xbase::Memvars::global().set("KDATE", xbase::Value::day(xbase::today()));
  for (const char* flag : {"CTBS", "IKRS", "VEVALL", "CAEVES", "PRMS", "EFOBEJ", "EFOBEJT", "UTALOS", "SZKUTAL", "VILONYP"})
    ui::set_named_flag(flag, true);
  ui::FRAME();
  ui::MAINMENU();
  ui::set_console(nullptr);
  return "main-menu";
}

std::string demo(Console& con, Record& rec, const DemoOptions& opt) {
  if (opt.main_menu) return main_menu_demo(con);
  std::string clipboard;
  bind_hot_keys(con, clipboard);
  draw_background(con);
  draw_colours(con);
  for (;;) {
    if (run_form(con, rec, opt) == ui::ReadResult::Escaped) return "escaped";
    switch (run_menu(con)) {
      case 1:
        ui::message_box(con, {std::string("Mentve: "_852) + std::string(xbase::rtrim(rec.nev.str))});
        return "saved";
      case 2: continue;
      default: return "quit";
    }
  }
}

int run_demo(const DemoOptions& opt) {
  Record rec;
  if (!opt.keys.empty()) {
    std::ifstream in(opt.keys, std::ios::binary);
    if (!in) {
      std::cerr << "berctl ui-demo: cannot read the key script " << opt.keys << "\n";
      return 2;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KeyScript script = parse_key_script(text);
    if (!script.ok()) {
      std::cerr << "berctl ui-demo: " << opt.keys << ": " << script.error << "\n";
      return 2;
    }
    HeadlessBackend dev(script.keys);
    Console con(dev);
    std::string outcome;
    try {
      outcome = demo(con, rec, opt);
    } catch (const InputEnded&) {
      outcome = "script-exhausted";
    }
    con.refresh();
    if (!opt.dump.empty()) {
      std::ofstream d(opt.dump, std::ios::binary);
      d << dump_screen(dev.shown());
      if (!d) {
        std::cerr << "berctl ui-demo: cannot write " << opt.dump << "\n";
        return 2;
      }
    }
    report(std::cout, rec, outcome);
    return outcome == "script-exhausted" ? 3 : 0;
  }
  std::string error;
  auto dev = TerminalBackend::open(&error);
  if (!dev) {
    std::cerr << "berctl ui-demo: " << error << "\n";
    return 1;
  }
  std::string outcome;
  try {
    Console con(*dev);
    outcome = demo(con, rec, opt);
  } catch (const InputEnded& e) {
    dev.reset();
    std::cerr << "berctl ui-demo: " << e.what() << "\n";
    return 1;
  }
  dev.reset();  // gives the terminal back before printing
  report(std::cout, rec, outcome);
  return 0;
}

tools::Registrar reg([](CLI::App& app) {
  auto* cmd = app.add_subcommand("ui-demo", "Show a demonstration screen: boxes, colours, a form and a menu");
  static DemoOptions opt;
  auto* keys = cmd->add_option("--keys", opt.keys, "run headless from this key script");
  cmd->add_option("--dump", opt.dump, "with --keys: write the final screen to this file")->needs(keys);
  cmd->add_option("--validation-delay", opt.validation_delay_ms, "milliseconds the name check takes");
  cmd->add_flag("--main-menu", opt.main_menu, "show the program's frame and main menu tree instead");
  cmd->callback([] { tools::exit_status = run_demo(opt); });
});

}  // namespace
