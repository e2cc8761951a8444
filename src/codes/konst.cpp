/*
 * Reads the single record of the year's konst table into global named values, named "K" plus the
 * upper-cased field name, and writes them back under a record lock. KONSTBE opens the table, shows
 * a frame of fixed figures, edits the company rates and options through a form bound directly to
 * those named values, then asks for confirmation. Confirmation stores the record, "Nem" edits
 * again, and Esc reloads the values from the record. On every exit path KONSTBE closes the table
 * and selects the previous work area again. Afterwards it derives CTBKH and CTBS from KTBKH.
 */
#include "codes/konst.h"

#include <string>
#include <vector>

#include "store/access.h"
#include "store/failure.h"
#include "store/session.h"
#include "term/color.h"
#include "term/screen.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/session.h"
#include "xbase/codepage.h"
#include "xbase/memvar.h"
#include "xbase/number.h"
#include "xbase/picture.h"
#include "xbase/strings.h"

namespace codes {

using namespace xbase::literals;

namespace {

xbase::Memvars& mv() { return xbase::Memvars::global(); }

// For example, field "tbj" becomes "KTBJ"; read_constants and write_constants both use this rule,
// so they always agree on the names.
std::string key(const dbf::Field& f) { return "K" + xbase::upper(f.name); }

term::Attr colour(std::string_view name, term::Attr fallback) {
  // Starts from the fallback, so the fallback remains the result if the parser leaves `a`
  // untouched.
  term::Attr a = fallback;
  term::parse_color_pair(store::text_value(name), fallback, &a);
  return a;
}

bool month_or_empty(const std::string& s) {
  const std::string_view t = xbase::alltrim(s);
  // The length check is on the trimmed text, but the range check compares the untrimmed string:
  // "07" passes, "13" fails, "7 " fails because it trims to one character, and a blank value
  // passes as empty.
  return t.empty() || (t.size() == 2 && s >= "01" && s <= "12");
}

}  // namespace

// Stops at the first field that cannot be read; the named values set before that field keep their
// new values.
bool read_constants(dbf::Table& t) {
  for (int i = 0; i < t.field_count(); ++i) {
    xbase::Value v;
    if (store::report_failure(t, t.get(i, v))) return false;
    mv().set(key(t.fields()[static_cast<std::size_t>(i)]), v);
  }
  return true;
}

// Fields that have no named value keep the record's own content; `was` is a raw snapshot used for
// the rollback below.
bool write_constants(dbf::Table& t) {
  dbf::Status s = dbf::Status::kOk;
  const bool locked = store::write_locked([&](dbf::Table& r) {
    const std::string was(r.raw_record());
    int i = 0;
    // After a refusal, ++i still runs before the condition fails, so i ends one past the refusing
    // field and the rollback restores that field too.
    for (; i < r.field_count() && s == dbf::Status::kOk; ++i)
      if (const xbase::Value* v = mv().find(key(r.fields()[static_cast<std::size_t>(i)]))) s = r.put(i, *v);
    if (s == dbf::Status::kOk) {
      s = r.commit();
      return;
    }
    // A field that refuses its value (a value of another type) refuses the
    // record: the fields put before it get their values back, so that the
    // write under the lock stores the record as it was. The constants have
    // no memo field; a memo would need its text, not its block number.
    for (int k = 0; k < i; ++k) {
      const dbf::Field& f = r.fields()[static_cast<std::size_t>(k)];
      if (f.type == 'M') continue;
      xbase::Value old;
      // The old value is decoded from the snapshot bytes, not from the record, which the failed
      // puts have already changed.
      dbf::decode_field(f, was.data(), old);
      // Taken from this record, the value fits its field.
      (void)r.put(k, old);
    }
  });
  // Success needs both the lock and a clean status; report_failure returns true when it has shown
  // an error.
  const bool ok = locked && !store::report_failure(t, s);
  // The named values show what the record holds on disk.
  if (!ok && store::reread_record(t)) read_constants(t);
  return ok;
}

// The year's table comes from the company directory under the name "konst" plus EV; `before` is
// remembered so that each return selects it again.
bool KONSTBE() {
  const std::string path = store::file_in(store::dirs().company, "konst" + store::text_value("EV"));
  dbf::WorkAreas& wa = store::areas();
  const int before = wa.current();
  wa.select(0);
  if (!store::NETUSE(path, "konst", store::logical_value("HALO"), 5)) {
    store::message(store::open_failure_message(path));
    wa.select(before);
    return false;
  }
  dbf::Table& t = *wa.table();
  // The table holds one record, so go_top positions on it before the values are loaded.
  if (store::report_failure(t, t.go_top()) || !read_constants(t)) {
    wa.close();
    wa.select(before);
    return false;
  }

  term::Console& con = ui::console();
  const term::Attr frame = colour("SZINKERET", term::make_attr(7, 1));
  const term::Attr label = colour("SZINK", term::make_attr(15, 1));
  const term::Attr value = colour("SZINFF", term::make_attr(14, 1));
  // Redraws the whole screen; it runs at the start of each pass and again after the form is read,
  // so the edited values appear on a clean frame.
  auto draw = [&] {
    con.screen().fill(0, 0, 28, 95, ' ', frame);
    const std::string head = store::text_value("MUEV") + "." + store::text_value("HO");
    con.say(0, 1, head, frame);
    const std::string cn(xbase::alltrim(store::text_value("CN")));
    // Centres the company name in 96 columns: a 20-character name starts at column 38, and a name
    // longer than 96 starts at 0.
    con.say(0, std::max(0, (96 - static_cast<int>(cn.size())) / 2), cn, frame);
    con.screen().box(1, 0, 28, 95, term::frame_single(), frame);
    // Gives a right-aligned number of the given width and decimals, or blanks of that width when
    // the named value is absent.
    auto num = [&](const char* n, int width, int dec) {
      const xbase::Value* v = mv().find(n);
      return xbase::padl(v ? xbase::str(v->num, width, dec) : "", width);
    };
    con.say(3, 3, "Társadalombizt. jár %"_852, label);
    con.say(3, 26, num("KTBJSZ", 5, 1), value);
    con.say(4, 3, "Nyugdíjjárulék:"_852, label);
    con.say(4, 26, num("KNYJSZ", 5, 1), value);
    con.say(5, 3, "Egészségbizt. jár %"_852, label);
    con.say(5, 26, num("KBTEJ", 5, 1) + " +" + num("KBPEJ", 5, 1), value);
    con.say(6, 3, "Szoc.hoz.jár adó %"_852, label);
    con.say(6, 26, num("KSZHASZ", 5, 1), value);
    con.say(7, 3, "Minimális bér:"_852, label);
    con.say(7, 26, num("KMINBER", 8, 0), value);
    con.say(7, 38, "Gbm:", label);
    con.say(7, 43, num("KGBERMIN", 8, 0), value);
    con.say(8, 3, "25 alatti szja kedv.határ:"_852, label);
    con.say(8, 30, num("KF25KH", 8, 0), value);
  };
  struct Rate {
    const char* name;
    std::string_view text;
  };
  // The thirteen rates take rows 10 to 22 of the left column, each edited at column 30 with
  // picture "999".
  const Rate rates[] = {
      {"KBETSZ", "Betegszabadságra a %"_852},          {"KVASARN", "Vasárnapi 50% (+50%)   VA"_852},
      {"KMSZUNI", "Munkaszünet nap 100%   MS"_852},        {"KMUSZAK3", "Müszakpótlék 30%       MP"_852},
      {"KEJSZAKA", "Éjszakai pótlék 15%    EJ"_852},       {"KTUL2", "Rk (túlóra 50%) %      TP"_852},
      {"KTUL3", "Rk pihenö/msz nap 100% TP"_852},          {"KTUL4", "Rk p/msz nap kiad  50% TP"_852},
      {"KTULM1", "Rk túlmunka (a+p) 150% TM"_852},         {"KTULM2", "Rk túlmunka (a+p) 200% TM"_852},
      {"KKESZEN", "Készenlét 20%          KE"_852},        {"KUGYEL1", "Ügyelet 40%            UG"_852},
      {"KUGYEL2", "mv 50%"},
  };
  bool stored = false;
  for (;;) {
    draw();
    ui::Form form(con);
    int row = 10;
    for (const Rate& r : rates) {
      con.say(row, 3, r.text, label);
      form.add(row++, 30, r.name, mv().slot(r.name).value, "999");
    }
    // The option column starts again at row 10, with its labels at column 40 and its inputs at
    // column 70.
    row = 10;
    // Builds a post-check that reads the slot when the check runs and accepts at most one
    // character, checking the first character (a blank when empty) against `allowed`. For KTBKH,
    // "I" passes, "X" fails, and empty passes because the blank is in " IN".
    auto one_of = [](const char* name, std::string_view allowed) {
      return [name, allowed](ui::Form&) {
        const std::string& s = xbase::Memvars::global().slot(name).value.str;
        const char c = s.empty() ? ' ' : s[0];
        return s.size() <= 1 && allowed.find(c) != std::string_view::npos;
      };
    };
    if (store::logical_value("CTELJ")) {
      con.say(row, 40, "Diff.bér kódja"_852, label);
      // Right-aligns the trimmed code within the field's current width, so "12  " becomes "  12";
      // this check never refuses.
      form.add(row++, 70, "KDIBK", mv().slot("KDIBK").value).post([](ui::Form&) {
        xbase::Value& v = xbase::Memvars::global().slot("KDIBK").value;
        v.str = xbase::padl(xbase::alltrim(v.str), static_cast<long>(v.str.size()));
        return true;
      });
      con.say(row, 40, "Területi kat."_852, label);
      form.add(row, 70, "KMINTERKAT", mv().slot("KMINTERKAT").value, "9");
      form.add(row++, 73, "KMAXTERKAT", mv().slot("KMAXTERKAT").value, "9");
    }
    con.say(row, 40, "TB kifizetőhely:"_852, label);
    form.add(row++, 70, "KTBKH", mv().slot("KTBKH").value, "!").post(one_of("KTBKH", " IN"));  // "N" is found in older records
    con.say(row, 40, "KIVA idöszak:    -"_852, label);
    form.add(row, 70, "KIVK", mv().slot("KIVK").value, "99").post([](ui::Form&) {
      return month_or_empty(xbase::Memvars::global().slot("KIVK").value.str);
    });
    // The end month must also be no earlier, as a string, than the start: KIVK "03" with KIVV "02"
    // fails. A blank end after a set start also fails, because a blank sorts below the digits.
    form.add(row++, 74, "KIVV", mv().slot("KIVV").value, "99").post([](ui::Form&) {
      const std::string& k = xbase::Memvars::global().slot("KIVK").value.str;
      const std::string& v = xbase::Memvars::global().slot("KIVV").value.str;
      return month_or_empty(v) && v >= k;
    });
    con.say(row, 40, "Szocho tv 36/D (1) b:", label);
    form.add(row++, 70, "KC36D1B", mv().slot("KC36D1B").value, "!").post(one_of("KC36D1B", " I"));
    con.say(row, 40, "Feladás, utalás egy lapra:"_852, label);
    form.add(row++, 70, "KFU1", mv().slot("KFU1").value, "!").post(one_of("KFU1", " NI"));
    if (store::logical_value("IDOKRS")) {
      con.say(row, 40, "Időker.rögz.kezdő hó:"_852, label);
      form.add(row++, 70, "KIKKEHO", mv().slot("KIKKEHO").value, "@R 9999.99");
      con.say(row, 40, "Napi kezdési időpont:"_852, label);
      form.add(row++, 70, "KNKEZ", mv().slot("KNKEZ").value, "!").post(one_of("KNKEZ", "IN "));
    }
    form.read();
    draw();
    form.show_all();
    mv().set("MFEL", xbase::Value::number(1));
    // 1 stores the record; 2 runs the loop again, and because the form edits the named values
    // directly, the edited values carry over into the next pass.
    const int answer = ui::ALKERD(0, "Jó:"_852, {"Igen", "Nem"});
    if (answer == 2) continue;
    if (answer == 0) {  // Esc: nothing is stored, the values stay the record's
      read_constants(t);
      break;
    }
    stored = write_constants(t);
    break;
  }
  // Runs on every outcome, including Esc and a failed write.
  wa.close();
  wa.select(before);
  // Worked out from the named values as they were left, so after Esc or a failed write they are
  // the record's values; CTBS can stay true only when CTBKH is true.
  const bool ctbkh = xbase::alltrim(store::text_value("KTBKH")) == "I";
  mv().set("CTBKH", xbase::Value::logical(ctbkh));
  mv().set("CTBS", xbase::Value::logical(store::logical_value("CTBS") && ctbkh));
  return stored;
}

void register_constant_operations() {
  ui::register_operation("KONSTBE", [] { return KONSTBE(); });
}

}  // namespace codes
