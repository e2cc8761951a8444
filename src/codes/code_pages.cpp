#include "codes/code_pages.h"

#include <initializer_list>

#include "codes/table_use.h"
#include "codes/tables.h"
#include "store/failure.h"
#include "store/session.h"
#include "term/color.h"
#include "ui/named_values.h"
#include "ui/table_list.h"
#include "xbase/codepage.h"
#include "xbase/strings.h"

namespace codes {

using namespace xbase::literals;

namespace {

constexpr int kCostCentres = 5, kPayTitles = 6, kDeductions = 7, kUnits = 8;

std::string trimmed(std::string_view s) { return std::string(xbase::alltrim(s)); }

// The buffer's text of a field ("X" + field).
std::string buf(std::string_view field) { return store::buffer("X" + std::string(field)).str; }

bool begins_with_any(std::string_view value, std::string_view comma_list) {
  for (std::size_t at = 0; at < comma_list.size();) {
    std::size_t end = comma_list.find(',', at);
    if (end == std::string_view::npos) end = comma_list.size();
    const std::string_view code = xbase::alltrim(comma_list.substr(at, end - at));
    if (!code.empty() && value.substr(0, code.size()) == code) return true;
    at = end + 1;
  }
  return false;
}

// The table the dialogue of a table-list row works on.
dbf::Table* subject_table(int row) { return store::areas().find_alias(ui::ALLOM(row).alias); }

// A field of the page: its label (when any) to the left of it.
ui::Field& field(store::PageContext& p, int row, int col, std::string_view name, std::string picture = {},
                 std::string_view label = {}) {
  if (!label.empty()) p.con.say(row, std::max(1, col - static_cast<int>(label.size()) - 1), label);
  const std::string var = "X" + std::string(name);
  return p.form.add(row, col, var, store::buffer(var), std::move(picture));
}

// The field's value right-justified in its width.
void right_justify(ui::Form& f) {
  xbase::Value& v = *f.current()->var;
  if (v.type != xbase::Type::Char) return;
  const std::size_t width = v.str.size();
  v = xbase::Value::text(xbase::padl(xbase::alltrim(v.str), static_cast<long>(width)));
}

std::string current(ui::Form& f) { return f.current()->var->str; }

bool one_of(std::string_view v, std::initializer_list<std::string_view> allowed) {
  for (std::string_view a : allowed)
    if (v == a) return true;
  return false;
}

// A check that the field holds one of the given one-character values.
ui::Check one_of_check(std::initializer_list<std::string_view> allowed) {
  std::vector<std::string> a(allowed.begin(), allowed.end());
  return [a](ui::Form& f) {
    const std::string v = current(f);
    for (const std::string& x : a)
      if (v == x) return true;
    return false;
  };
}

// The key check of a page's code field, right-justified first when asked.
ui::Check key_check(store::PageContext& p, int row, std::string_view key_field, bool justify) {
  const store::Mode mode = p.mode;
  const std::string field(key_field);
  return [mode, row, field, justify](ui::Form& f) {
    if (justify && mode != store::Mode::Search) right_justify(f);
    dbf::Table* t = subject_table(row);
    if (t == nullptr) return true;
    const std::uint32_t own = mode == store::Mode::Modify && !t->eof() ? t->recno() : 0;
    return IDXJO(*t, field, current(f), false, mode, own);
  };
}

}  // namespace

bool IDXJO(dbf::Table& t, std::string_view field, std::string_view key, bool optional, store::Mode mode,
           std::uint32_t own_record) {
  if (mode == store::Mode::Search) return true;
  if (xbase::alltrim(key).empty()) return optional;
  const int fi = t.field_index(field);
  if (fi < 0) return true;
  const std::string wanted = xbase::padr(xbase::rtrim(key), t.fields()[static_cast<std::size_t>(fi)].len);
  const std::uint32_t was = t.recno();
  const bool was_eof = t.eof();
  std::uint32_t found = 0;
  std::string upper_field = xbase::upper(field);
  std::string index_key = t.order() > 0 ? xbase::upper(t.index_key(t.order() - 1)) : std::string();
  std::erase(index_key, ' ');
  dbf::Status s = dbf::Status::kOk;
  if (index_key == upper_field) {
    // Equal keys follow one another in the index.
    s = t.seek(xbase::Value::text(wanted));
    if (s == dbf::Status::kOk && t.found()) {
      while (!t.eof() && raw_text(t, field) == wanted) {
        if (t.recno() != own_record) {
          found = t.recno();
          break;
        }
        if ((s = t.skip(1)) != dbf::Status::kOk) break;
      }
    }
  } else {
    for (s = t.go_top(); s == dbf::Status::kOk && !t.eof(); s = t.skip(1))
      if (t.recno() != own_record && raw_text(t, field) == wanted) {
        found = t.recno();
        break;
      }
  }
  dbf::Status back = dbf::Status::kOk;
  if (was_eof || was == 0) {
    back = t.go_bottom();
    if (back == dbf::Status::kOk) back = t.skip(1);
  } else {
    back = t.go_to(was);
  }
  // A key whose uniqueness could not be checked is not taken.
  if (store::report_failure(t, s != dbf::Status::kOk ? s : back)) return false;
  if (found == 0) return true;
  store::message("Ez már volt. Nem lehet újra felvinni!"_852);
  return false;
}

bool IDXJO(std::string_view key, bool optional) {
  const int row = ui::named_int("ALLOMANY", 0);
  dbf::Table* t = subject_table(row);
  if (t == nullptr) return true;
  const store::Mode mode = store::dialogue_mode();
  const std::uint32_t own = mode == store::Mode::Modify && !t->eof() ? t->recno() : 0;
  return IDXJO(*t, xbase::upper(ui::ALLOM(row).key), key, optional, mode, own);
}

bool return_row_ok(int which, std::string_view value, std::string_view aszo1, std::string* row_text) {
  row_text->clear();
  if (which > 1 && xbase::alltrim(value).empty()) return true;
  const std::string v = xbase::padr(value, 5);
  const Entries* rows = list("KASZO");
  if (rows == nullptr) return false;
  for (const std::string& e : *rows) {
    if (e.size() < 7 || e.compare(0, 4, v, 0, 4) != 0 || e[5] != v[4]) continue;
    const bool total_row = e[6] == '.';
    if (which == 1 ? total_row && xbase::alltrim(value) != "NEM" : !total_row) continue;
    if (which == 2 && xbase::padr(aszo1, 3).compare(0, 3, v, 0, 3) != 0) continue;
    *row_text = e.size() > 10 ? e.substr(10, 64) : std::string();
    return true;
  }
  return false;
}

bool calculation_method_ok(std::string_view jell, std::string_view kez) {
  const std::string j = trimmed(jell);
  const std::string k = xbase::padl(xbase::alltrim(kez), 2);
  if (j == "5") return one_of(k, {" 5", " 6", " 7", " 9", "11", "18"});
  if (j == "3" || j == "4") return k != "  ";
  if (j == "1" || j == "2" || j == "6") return k == "  ";
  return true;
}

bool ntak_ok(std::string_view ntak, std::string_view aszo1, std::string_view aszo2, std::string_view aszo3) {
  if (xbase::alltrim(ntak).empty()) return true;
  if (ntak != "I") return false;
  const std::string s1 = store::text_value("NETAKS1", "0300,0301,0302,0303,0304,0305,0314,0315,");
  const std::string s3 = store::text_value("NETAKS3", "0308,0309,0310,0311,");
  return begins_with_any(aszo1, s1) || begins_with_any(aszo2, s1) || begins_with_any(aszo3, s3);
}

std::string deduction_side_text(std::string_view levkod) {
  const std::string c = trimmed(levkod);
  if (c == "1" || c == "2" || c == "3") return "33 %      ";
  if (c == "4" || c == "5" || c == "6") return "50 %      ";
  if (c == "8") return std::string("utalás    "_852);
  if (c == "10") return std::string("kontírozás"_852);
  return std::string(10, ' ');
}

bool in_code_list(std::string_view name, std::string_view value) {
  const Entries* entries = list(name);
  if (entries == nullptr) return false;
  for (const std::string& e : *entries)
    if (pick_value(e, value.size()) == value) return true;
  return false;
}

void cost_centre_page(store::PageContext& p) {
  field(p, 7, 30, "BKTGH", {}, "Fk.szám, ktghely:"_852).post(key_check(p, kCostCentres, "BKTGH", false));
  field(p, 9, 30, "BKTGHNEV", {}, "megnevezés:"_852);
}

void paying_unit_page(store::PageContext& p) {
  field(p, 7, 25, "EGYSEG", {}, "Egység:"_852).post(key_check(p, kUnits, "EGYSEG", false));
  field(p, 9, 25, "EGYSEGNEV", {}, "Megnevezés:"_852);
  field(p, 11, 25, "EGYSEGCIM", {}, "Egység címe:"_852);
}

void deduction_page(store::PageContext& p) {
  const store::Mode mode = p.mode;
  term::Console* con = &p.con;
  const ui::Check unique = key_check(p, kDeductions, "LEVKOD", true);
  auto side = [con](std::string_view code) { con->say(7, 31, deduction_side_text(code)); };
  side(buf("LEVKOD"));
  field(p, 7, 25, "LEVKOD", ui::named_text("P2", "99"), "Levonás kódja:"_852).post([unique, side](ui::Form& f) {
    if (!unique(f)) return false;
    side(current(f));
    return true;
  });
  field(p, 9, 25, "LEVNEV", {}, "Megnevezés:"_852);
  field(p, 11, 25, "LEVPRI", ui::named_text("PZ2", "@Z 99"), "Levonási sorrend:"_852).post([mode](ui::Form& f) {
    const xbase::Value& v = *f.current()->var;
    return mode == store::Mode::Search || (v.type == xbase::Type::Num ? v.num != 0 : !xbase::alltrim(v.str).empty());
  });
  field(p, 13, 25, "PPAR", ui::named_text("PK3", "@K 999"), "Pótlék párja:"_852).post([mode](ui::Form& f) {
    if (mode != store::Mode::Search) right_justify(f);
    return true;
  });
  field(p, 15, 25, "JEL", "!", "Kontírozás:"_852).post(one_of_check({" ", "T", "K"}));
  field(p, 15, 27, "FKSZAM");
  field(p, 15, 37, "ELLENSZLA");
}

void pay_title_page(store::PageContext& p) {
  const store::Mode mode = p.mode;
  term::Console* con = &p.con;
  const bool search = mode == store::Mode::Search;
  // Every field below the name belongs to the codes below 900 only; the
  // rest are the program's own titles.
  const ui::Check own_code = [](ui::Form&) { return buf("JOGCIM") < std::string("900"); };

  field(p, 2, 11, "JOGCIM", ui::named_text("PK3", "@K 999"), "Jogcím:"_852).post(key_check(p, kPayTitles, "JOGCIM", true));
  field(p, 2, 16, "JCNEV").post([search](ui::Form& f) { return search || !xbase::alltrim(current(f)).empty(); });
  con->say(3, 46, "Kontírozása:"_852);
  field(p, 3, 59, "JEL", "!").post(one_of_check({" ", "T", "K"}));
  const std::string p8 = ui::named_text("P8", "99999999");
  field(p, 3, 61, "KTGNEM", p8);
  field(p, 3, 71, "ELLENSZLA", p8);

  const term::Attr row_colour = [] {
    term::Attr a = term::make_attr(0, 7);
    term::parse_color_pair(store::text_value("SZINTABLA"), a, &a);
    return a;
  }();
  const char* aszo[] = {"ASZO1", "ASZO2", "ASZO3"};
  for (int i = 0; i < 3; ++i) {
    const int row = 6 + i, which = i + 1;
    field(p, row, 8, aszo[i], i == 0 ? "@R! XXX# !" : "@R! #### !", aszo[i])
        .pre(own_code)
        .post([con, row, which, row_colour, search](ui::Form& f) {
          std::string text;
          const bool ok = return_row_ok(which, current(f), buf("ASZO1"), &text);
          if (ok || search) con->say(row, 15, xbase::padr(text, 64), row_colour);
          return ok || search;
        });
  }
  field(p, 10, 36, "NTAK", "!", "Négy v több gyermekes anya kedv:"_852).pre(own_code).post([search](ui::Form& f) {
    return search || ntak_ok(current(f), buf("ASZO1"), buf("ASZO2"), buf("ASZO3"));
  });
  field(p, 10, 58, "SZEP", "!", "SZÉP kártya:"_852)
      .pre([own_code](ui::Form& f) { return own_code(f) && buf("ASZO1") == "0003C"; })
      .post(one_of_check({" ", "I", "N"}));
  auto listed = [search](const char* list_name) {
    return [search, list_name](ui::Form& f) { return search || in_code_list(list_name, current(f)); };
  };
  field(p, 12, 12, "JELL", "!", "Jellege:"_852).pre(own_code).post(listed("KJELL"));
  // A blank kind of supplement and a blank method are "none".
  field(p, 14, 36, "TVD", "!!", "Távolléti díjhoz bérpót. számít:"_852).pre(own_code).post([search](ui::Form& f) {
    return search || xbase::alltrim(current(f)).empty() || in_code_list("KTVD", current(f));
  });
  field(p, 14, 61, "KEZ", "!!", "Pótlékszámítás:"_852).pre(own_code).post([search](ui::Form& f) {
    if (search) return true;
    right_justify(f);
    const std::string v = current(f);
    return (xbase::alltrim(v).empty() || in_code_list("KKEZ", v)) && calculation_method_ok(buf("JELL"), v);
  });
  field(p, 14, 74, "PSP", "!!", "spec:").pre(own_code).post([search](ui::Form& f) {
    if (search) return true;
    const std::string v = current(f);
    if (trimmed(buf("JELL")) != "3") return xbase::alltrim(v).empty();
    return in_code_list("KPSP", v) && xbase::padl(xbase::alltrim(buf("KEZ")), 2) == " 1";
  });
  const ui::Check i_n = one_of_check({"I", "N"});
  const ui::Check i_n_e = one_of_check({"I", "N", "E"});
  const ui::Check i_n_blank = one_of_check({"I", "N", " "});
  field(p, 17, 36, "TBJ", "!", "Társadalombiztosítási járulék:"_852).pre(own_code).post(i_n);
  field(p, 17, 75, "SZHA", "!", "Szociális hozzájárulási adó:"_852).pre(own_code).post(i_n);
  field(p, 18, 36, "NYUJ", "!", "Nyugdíjjárulék:"_852).pre(own_code).post(i_n);
  field(p, 19, 36, "TEBJ", "!", "Term.beni egészségbizt. járulék:"_852).pre(own_code).post(i_n_e);
  field(p, 20, 36, "PEBJ", "!", "Pénzbeli  egészségbizt. járulék:"_852).pre(own_code).post(i_n_e);
  field(p, 22, 36, "LSZHA", "!", "Levonandó szoc.hozzájárulás adó:"_852).pre(own_code).post(i_n);
  if (store::logical_value("FSZOS")) field(p, 23, 36, "FSZTJ", "!", "Felszolg. díj tb-járulék:"_852).pre(own_code).post(i_n_blank);
  if (store::logical_value("EKHOS")) {
    field(p, 24, 36, "LEKHOC", "!", "Ekho:").pre(own_code).post(i_n_blank);
    field(p, 24, 75, "FEKHO", "!", "Ekho:").pre(own_code).post(i_n_blank);
  }
  field(p, 25, 27, "NPKIF", "!", "Nem pénzbeli kifizetés:"_852).pre(own_code).post(i_n_blank);
  field(p, 26, 27, "TBCSOP", "!", "NYENYI besor. csoport:").pre(own_code).post([search](ui::Form& f) {
    if (search) return true;
    const std::string v = current(f);
    if (buf("NYUJ") == "I" || buf("TBJ") == "I") return !xbase::alltrim(v).empty() && in_code_list("KTBCSOP", v);
    return xbase::alltrim(v).empty();
  });
  field(p, 26, 75, "ST", "!", "Munkaügyi statisztika:"_852).pre(own_code).post(listed("KST"));
}

void register_code_pages() {
  auto subject = [](int row, const char* key, void (*page)(store::PageContext&)) {
    store::Subject s;
    s.table_row = row;
    s.pages = [] { return 1; };
    s.draw_page = page;
    s.search_keys = {store::SearchKey{key, {}, 0, {}, 0, true, {}}};
    store::register_subject(std::move(s));
  };
  subject(kCostCentres, "BKTGH", cost_centre_page);
  subject(kPayTitles, "JOGCIM", pay_title_page);
  subject(kDeductions, "LEVKOD", deduction_page);
  subject(kUnits, "EGYSEG", paying_unit_page);
}

}  // namespace codes
