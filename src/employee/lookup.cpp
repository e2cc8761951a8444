#include "employee/lookup.h"

#include <optional>
#include <string>

#include "codes/hungord.h"
#include "dbf/table.h"
#include "store/session.h"
#include "ui/dialogs.h"
#include "ui/named_values.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/strings.h"

namespace employee {

using namespace xbase::literals;

namespace {

constexpr int kNameOrder = 1, kNumberOrder = 2;

std::string field(dbf::Table& t, std::string_view name) {
  const int i = t.field_index(name);
  xbase::Value v;
  if (i < 0 || t.get(i, v) != dbf::Status::kOk) return {};
  return v.str;
}

std::int32_t date_field(dbf::Table& t, std::string_view name) {
  const int i = t.field_index(name);
  xbase::Value v;
  if (i < 0 || t.get(i, v) != dbf::Status::kOk) return 0;
  return v.date;
}

bool in_set(std::string_view set, std::string_view code) {
  return !code.empty() && set.find(code) != std::string_view::npos;
}

// The relationship counts for the screen: the payroll, brought-forward and
// benefit screens take only FOFOGL.
bool counts(dbf::Table& t, LookupFor screen) {
  if (t.eof() || t.deleted()) return false;
  if (screen == LookupFor::kAdHoc) return true;
  return in_set(ui::named_text("FOFOGL"), xbase::alltrim(field(t, "FOGVISZ")));
}

bool left_before_month(dbf::Table& t) {
  if (xbase::alltrim(field(t, "ELK")) == "E") return true;
  const std::int32_t end = date_field(t, "JMVVEG");
  if (end == 0) return false;
  const int year = std::stoi("0" + ui::named_text("MUEV", "2025"));
  const int month = std::stoi("0" + ui::named_text("HO", "01"));
  return end < xbase::make_date(year, month, 1);
}

// The employee the last lookup went on with: an empty header moves past
// it, but takes a record the table was merely positioned on.
std::uint32_t g_taken = 0;

// The searches below give nothing, with the table's error shown, when the
// table cannot be read: that is not "no such employee".
std::nullopt_t read_failed(const dbf::Table& t) {
  ui::ALU(xbase::utf8_to_cp852(t.last_error()).substr(0, 94));
  return std::nullopt;
}

// Step 1: the next employee who has not left and counts for the screen,
// from the current record (`include_current`) or the one after it.
std::optional<bool> next_employee(dbf::Table& t, LookupFor screen, bool include_current) {
  if (t.eof()) return false;
  if (include_current && counts(t, screen) && !left_before_month(t)) return true;
  dbf::Status s = t.skip(1);
  for (; s == dbf::Status::kOk && !t.eof(); s = t.skip(1))
    if (counts(t, screen) && !left_before_month(t)) return true;
  if (s != dbf::Status::kOk) return read_failed(t);
  return false;
}

std::optional<bool> find_by_number(dbf::Table& t, std::string_view number) {
  if (t.set_order(kNumberOrder) != dbf::Status::kOk) return read_failed(t);
  const dbf::Status sought = t.seek(xbase::Value::text(number), true);
  const bool found = sought == dbf::Status::kOk && !t.eof() && xbase::alltrim(field(t, "SZEMSZAM")) == number;
  // The name order is the screen's: put back whatever the seek gave.
  const dbf::Status back = t.set_order(kNameOrder);
  if (sought != dbf::Status::kOk || back != dbf::Status::kOk) return read_failed(t);
  return found;
}

std::optional<bool> find_by_name(dbf::Table& t, std::string_view name) {
  if (t.set_order(kNameOrder) != dbf::Status::kOk) return read_failed(t);
  const std::string wanted = xbase::upper(name);
  auto begins = [&] { return xbase::upper(field(t, "NEV")).compare(0, wanted.size(), wanted) == 0; };
  if (t.seek(xbase::Value::text(codes::HUNGORD(name)), true) != dbf::Status::kOk) return read_failed(t);
  return !t.eof() && begins();
}

// Step 5: an employee paid through the payroll is taken for an intra-month
// payment only with a reason that holds.
bool adhoc_allowed(dbf::Table& t) {
  const std::string regular = ui::named_text("MVISZ") + ui::named_text("TVALLF") + "K";
  if (!in_set(regular, xbase::alltrim(field(t, "FOGVISZ")))) return true;
  ui::set_named_int("MFEL", 2);
  if (ui::INEM("Használja a bérszámfejtés menüpontot! Mégis folytatja"_852) != 1) return false;
  const std::string reason = ui::ACCEPTAT(29, 0, 30, "Mondjon egy indokot, hogy nem csak megszokásból kavar itt:"_852, "");
  const std::string lower = xbase::lower(reason);
  if (lower.find(xbase::lower("eltérő idő"_852)) != std::string::npos ||
      lower.find(xbase::lower("külön adózó"_852)) != std::string::npos)
    return true;
  ui::ALU("Ez kevés!"_852);
  return false;
}

}  // namespace

bool has_left() {
  dbf::Table* t = store::areas().find_alias("dolgozo");
  return t && !t->eof() && left_before_month(*t);
}

bool DOLGKERES(std::string_view name, std::string_view szemszam, LookupFor screen) {
  dbf::Table* t = store::areas().find_alias("dolgozo");
  if (!t) return false;
  const std::string number(xbase::alltrim(szemszam)), nev(xbase::alltrim(name));
  bool by_header = !number.empty() || !nev.empty();
  bool include_current = t->recno() != g_taken;
  if (by_header) {
    const std::optional<bool> found = number.empty() ? find_by_name(*t, nev) : find_by_number(*t, number);
    if (!found) return false;  // the table's error is shown
    if (!*found || !counts(*t, screen)) {
      ui::ALU("Nincs ilyen dolgozó !"_852);
      return false;
    }
  }
  for (;;) {
    if (!by_header) {
      const std::optional<bool> next = next_employee(*t, screen, include_current);
      if (!next) return false;  // the table's error is shown
      if (!*next) {
        ui::ALU("Nincs több dolgozó !"_852);
        return false;
      }
    }
    const bool leaver = left_before_month(*t);
    if (by_header && !leaver) break;
    // An employee the header did not name, or a leaver: go on, the next
    // one, or back.
    ui::set_named_int("MFEL", 1);
    const int answer = ui::ALKERD(0, leaver ? "Kilépett! "_852 : "",
                                  {std::string("Számfejtés"_852), std::string("Következő dolgozó"_852),
                                   std::string("Vissza a menühöz"_852)});
    if (answer == 1) break;
    if (answer != 2) return false;
    by_header = false;
    include_current = false;
  }
  if (screen == LookupFor::kAdHoc && !adhoc_allowed(*t)) return false;
  g_taken = t->recno();
  return true;
}

}  // namespace employee
