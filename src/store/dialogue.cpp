#include "store/dialogue.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "store/access.h"
#include "store/buffer.h"
#include "store/failure.h"
#include "store/feltker.h"
#include "store/messages.h"
#include "store/session.h"
#include "term/screen.h"
#include "ui/dialogs.h"
#include "ui/message_box.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "ui/table_list.h"
#include "xbase/codepage.h"
#include "xbase/memvar.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace store {

using namespace xbase::literals;

namespace {

std::map<int, Subject>& subjects() {
  static std::map<int, Subject> s;
  return s;
}

// One running dialogue; a nested one (the brought-forward sheet opened
// from the employee search) stands above its caller.
struct Run {
  const Subject* subject = nullptr;
  Mode mode = Mode::None;
  int page = 1;
  int pages = 1;
  bool passing = false;
  bool redisplay = false;
};
// A deque: a run stays where it is while a nested one is pushed above it.
std::deque<Run>& runs() {
  static std::deque<Run> r;
  return r;
}
Run* top() { return runs().empty() ? nullptr : &runs().back(); }

// Pushes a run for the dialogue's life and gives the caller's page values
// back when it ends.
class RunScope {
 public:
  RunScope(const Subject& s, Mode m, int pages)
      : scrnnum_(ui::named_int("SCRNNUM", 1)), maxscrn_(ui::named_int("MAXSCRN", 1)) {
    Run r;
    r.subject = &s;
    r.mode = m;
    r.pages = pages;
    runs().push_back(r);
    ui::set_named_int("MAXSCRN", pages);
    ui::set_named_int("SCRNNUM", 1);
  }
  ~RunScope() {
    runs().pop_back();
    ui::set_named_int("SCRNNUM", scrnnum_);
    ui::set_named_int("MAXSCRN", maxscrn_);
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  int scrnnum_, maxscrn_;
};

void set_page(int page) {
  if (Run* r = top()) r->page = page;
  ui::set_named_int("SCRNNUM", page);
}

void set_mode(Mode m) {
  if (Run* r = top()) r->mode = m;
}

// The subject's table selected in the run's work areas; the caller's area
// is selected again when the scope ends.
class AreaScope {
 public:
  explicit AreaScope(dbf::Table* t) : before_(areas().current()) {
    if (t) areas().select(area_of(t));
  }
  ~AreaScope() { areas().select(before_); }
  AreaScope(const AreaScope&) = delete;
  AreaScope& operator=(const AreaScope&) = delete;
  static int area_of(const dbf::Table* t) {
    for (int a = 1; a < 256; ++a)
      if (areas().table(a) == t) return a;
    return 0;
  }

 private:
  int before_;
};

// The hot keys of the subject bound for the dialogue's life.
class HotKeyScope {
 public:
  explicit HotKeyScope(const Subject& s) {
    term::Keyboard& kb = ui::console().keyboard();
    kb.push_bindings();
    for (const HotKey& hk : s.hot_keys) {
      kb.bind(hk.key, [hk, subject = &s](term::Key) {
        const Run* r = top();
        // A dialogue opened above this one (the brought-forward sheet) has
        // keys of its own.
        if (!r || r->subject != subject) return;
        if (hk.page != 0 && r->page != hk.page) return;
        const bool on = (r->mode == Mode::Entry && hk.in_entry) || (r->mode == Mode::Search && hk.in_browse) ||
                        (r->mode == Mode::Modify && hk.in_modify);
        if (!on || !hk.action) return;
        term::Screen& scr = ui::console().screen();
        const term::SavedRegion under = scr.save_all();
        hk.action();
        scr.restore(under);
      });
    }
  }
  ~HotKeyScope() { ui::console().keyboard().restore_bindings(); }
  HotKeyScope(const HotKeyScope&) = delete;
  HotKeyScope& operator=(const HotKeyScope&) = delete;
};

dbf::Table* subject_table(int row) {
  const std::string& alias = ui::ALLOM(row).alias;
  if (alias.empty()) return nullptr;
  return areas().find_alias(alias);
}

// Row 0: subject, year and month, the dialogue, the company, the page
// indicator and the record count.
void top_line(dbf::Table& t, Mode m, int page, int pages) {
  term::Screen& scr = ui::console().screen();
  const term::Attr header = term::make_attr(0, 7);  // "n/w"
  scr.fill(0, 0, 0, term::Screen::kCols - 1, ' ', header);
  const std::string left = " " + std::string(xbase::rtrim(ui::named_text("AKTNEV"))) + "  " +
                           ui::named_text("MUEV", "2025") + "." + ui::named_text("HO", "01") + ".  " +
                           std::string(mode_name(m));
  scr.put(0, 0, left, header);
  const std::string company(xbase::rtrim(ui::named_text("CN")));
  const int ccol = std::max(static_cast<int>(left.size()) + 2, (96 - static_cast<int>(company.size())) / 2);
  scr.put(0, ccol, xbase::left(company, std::max(0, 74 - ccol)), header);
  scr.put(0, 76, " " + std::to_string(page) + "/" + std::to_string(pages) + " ", header);
  const std::string count = std::to_string(t.reccount());
  scr.put(0, 95 - static_cast<int>(count.size()), count, header);
}

void clear_page(dbf::Table& t, Mode m, int page, int pages) {
  ui::KEPALAP(ui::named_colour("SZINALAP"));
  top_line(t, m, page, pages);
}

// Runs the form once with every field accepted: its validations and
// derived displays run again. A value a validation refuses stops the pass
// there, and the clerk edits it as on any read. True when left by a
// confirmed Esc.
bool pass_through(ui::Form& form) {
  if (form.size() == 0) return false;
  Run* r = top();
  if (r) r->passing = true;
  ui::console().keyboard().stuff(term::K_PGDN);
  const bool esc = ui::READE(form);
  if (r) r->passing = false;
  return esc;
}

enum class PagesEnd { Finished, Escaped };

// The page loop of entry and modification: draws, passes through the pages
// seen before, reads, and moves by the bottom-line choice until " Tovább "
// (Finished) or a confirmed Esc. `changed` tells whether any page was
// changed.
PagesEnd run_pages(const Subject& s, dbf::Table& t, Mode m, int start, bool* changed) {
  const int pages = std::max(1, top() ? top()->pages : 1);
  std::set<int> visited;
  int page = std::clamp(start, 1, pages);
  if (m == Mode::Modify) {
    // The shown record's pages were all passed through by the search.
    for (int p = 1; p <= pages; ++p) visited.insert(p);
  }
  for (;;) {
    set_mode(m);
    set_page(page);
    clear_page(t, m, page, pages);
    ui::Form form(ui::console());
    PageContext ctx{ui::console(), form, page, m};
    if (s.draw_page) s.draw_page(ctx);
    if (visited.count(page) && pass_through(form)) return PagesEnd::Escaped;
    status(m == Mode::Modify && pages == 1 ? "Adat módosítása ..."_852 : "Adat bevitele ..."_852);
    const bool esc = ui::READE(form);
    status("");
    if (esc) return PagesEnd::Escaped;
    if (form.updated()) {
      *changed = true;
      if (pass_through(form)) return PagesEnd::Escaped;
    }
    visited.insert(page);
    // The bottom line: what each answer means on this page.
    enum Act { Again, Back, Forward, Done };
    std::vector<std::string> labels{std::string("Javít"_852)};
    std::vector<Act> acts{Again};
    if (pages > 1 && page > 1) {
      labels.push_back(std::string("Előző kép"_852));
      acts.push_back(Back);
    }
    if (pages > 1 && page < pages) {
      labels.push_back(std::string("Következő kép"_852));
      acts.push_back(Forward);
    }
    if (page == pages) {
      labels.push_back(std::string("Tovább"_852));
      acts.push_back(Done);
    }
    ui::set_named_int("MFEL", static_cast<int>(labels.size()));
    const int answer = ui::ALKERD(0, "", labels);
    const Act act = answer >= 1 ? acts[static_cast<std::size_t>(answer - 1)] : Again;
    switch (act) {
      case Again: break;
      case Back: page = std::max(1, page - 1); break;
      case Forward: page = std::min(pages, page + 1); break;
      case Done: return PagesEnd::Finished;
    }
  }
}

bool store_record(const Subject& s, dbf::Table& t, bool is_new) {
  return s.write ? s.write(t, is_new) : write_buffer(t, is_new);
}

// A table whose dialogue is not built yet says so, as a menu item of an
// unbuilt operation does.
void not_available(std::string_view dialogue) {
  ui::message_box(ui::console(), {std::string("Ez a funkció még nem érhető el."_852),
                                  std::string(xbase::rtrim(ui::named_text("AKTNEV"))) + ": " + std::string(dialogue)});
}

// --- the search -------------------------------------------------------------

struct Condition {
  const SearchKey* key = nullptr;  // nullptr: every record, or `terms`
  std::string input;               // trimmed
  std::vector<QueryTerm> terms;
};

std::string field_text(dbf::Table& t, std::string_view field) {
  const int i = t.field_index(field);
  if (i < 0) return {};
  xbase::Value v;
  if (t.get(i, v) != dbf::Status::kOk) return {};
  return v.str;
}

bool meets(dbf::Table& t, const Condition& c) {
  if (t.eof() || t.deleted()) return false;
  if (!c.terms.empty()) return query_matches(t, c.terms);
  if (!c.key) return true;
  const std::string value = field_text(t, c.key->field);
  if (c.key->exact) return xbase::rtrim(value) == c.input;
  const std::string u = xbase::upper(value), in = xbase::upper(c.input);
  return u.compare(0, in.size(), in) == 0;
}

// What a search came to. A table that could not be read is not a table
// without a match: its error has been shown, and the search says no more.
enum class Match { kFound, kNone, kFailed };

// From the current record on, in `dir`, the first record meeting the
// condition becomes current; kNone (the position lost) when none does.
Match step_to_match(dbf::Table& t, const Condition& c, int dir) {
  while (!t.eof() && !t.bof()) {
    if (meets(t, c)) return Match::kFound;
    if (report_failure(t, t.skip(dir))) return Match::kFailed;
    if (dir < 0 && t.bof()) return Match::kNone;
  }
  return Match::kNone;
}

// The first record meeting the condition: a seek on the key's index, and
// when that lands elsewhere (a key the index orders differently) a walk
// from the top.
Match find_first(dbf::Table& t, const Condition& c) {
  if (c.key && c.key->order > 0 && report_failure(t, t.set_order(c.key->order))) return Match::kFailed;
  if (c.key && !c.input.empty() && t.order() > 0) {
    const std::string k = c.key->seek_key ? c.key->seek_key(c.input)
                                          : (c.key->exact ? c.input : xbase::upper(c.input));
    if (report_failure(t, t.seek(xbase::Value::text(k), true))) return Match::kFailed;
    if (meets(t, c)) return Match::kFound;
  }
  if (report_failure(t, t.go_top())) return Match::kFailed;
  return step_to_match(t, c, 1);
}

// Next or previous match; the record stays where it was when there is none.
Match move_match(dbf::Table& t, const Condition& c, int dir) {
  const std::uint32_t here = t.recno();
  const dbf::Status s = t.skip(dir);
  if (report_failure(t, s)) return Match::kFailed;
  if (!t.eof() && !(dir < 0 && t.bof())) {
    const Match m = step_to_match(t, c, dir);
    if (m != Match::kNone) return m;
  }
  return report_failure(t, t.go_to(here)) ? Match::kFailed : Match::kNone;
}

// The search header of keys with labels: a box in the middle of the page.
// False on a confirmed Esc.
bool read_labelled_header(const Subject& s, dbf::Table& t, Condition* c) {
  clear_page(t, Mode::Search, 1, top() ? top()->pages : 1);
  term::Screen& scr = ui::console().screen();
  const int rows = static_cast<int>(s.search_keys.size());
  const int top_row = 10, left = 20, right = 75;
  const term::Attr box = term::parse_colors(ui::named_colour("SZINKERET"))[term::ColorSlot::Standard];
  scr.fill(top_row, left, top_row + rows * 2 + 1, right, ' ', box);
  scr.box(top_row, left, top_row + rows * 2 + 1, right, term::frame_single(), box);
  ui::Form form(ui::console());
  std::vector<xbase::Value> values(s.search_keys.size());
  for (int i = 0; i < rows; ++i) {
    const SearchKey& k = s.search_keys[static_cast<std::size_t>(i)];
    int width = k.width;
    if (width <= 0) {
      const int fi = t.field_index(k.field);
      width = fi >= 0 ? t.fields()[static_cast<std::size_t>(fi)].len : 10;
    }
    values[static_cast<std::size_t>(i)] = xbase::Value::text(std::string(static_cast<std::size_t>(width), ' '));
    const int row = top_row + 1 + i * 2;
    const int col = ui::console().say(row, left + 3, k.label, box) + 1;
    form.add(row, col, "X" + k.field, values[static_cast<std::size_t>(i)], k.picture);
  }
  status("Keresendö adatok bevitele ..."_852);
  const bool esc = ui::READE(form);
  status("");
  if (esc) return false;
  *c = Condition{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string in(xbase::alltrim(values[i].str));
    if (in.empty()) continue;
    c->key = &s.search_keys[i];
    c->input = in;
    break;
  }
  return true;
}

// The search key of a subject without labels: the first field of page 1,
// read in place.
bool read_page_header(const Subject& s, dbf::Table& t, Condition* c) {
  INI(t);
  set_page(1);
  clear_page(t, Mode::Search, 1, top() ? top()->pages : 1);
  ui::Form page(ui::console());
  PageContext ctx{ui::console(), page, 1, Mode::Search};
  if (s.draw_page) s.draw_page(ctx);
  if (page.size() == 0) return false;
  ui::Field& f0 = page.field(0);
  ui::Form form(ui::console());
  form.add(f0.row, f0.col, f0.name, *f0.var, f0.picture);
  status("Keresendö adatok bevitele ..."_852);
  const bool esc = ui::READE(form);
  status("");
  if (esc) return false;
  *c = Condition{};
  const std::string in(xbase::alltrim(f0.var->is_text() ? f0.var->str : xbase::str(*f0.var)));
  if (!in.empty()) {
    c->key = &s.search_keys.front();
    c->input = in;
  }
  return true;
}

// The shown record: drawn on its page and passed through. False on a
// confirmed Esc during the pass.
bool show_record(const Subject& s, dbf::Table& t, int page) {
  const int pages = top() ? top()->pages : 1;
  BEOLV(t);
  set_mode(Mode::Search);
  set_page(page);
  clear_page(t, Mode::Search, page, pages);
  ui::Form form(ui::console());
  PageContext ctx{ui::console(), form, page, Mode::Search};
  if (s.draw_page) s.draw_page(ctx);
  return !pass_through(form);
}

// Modification of the shown record: the pages, then "Jó:" and the write.
// True when the record was written.
bool modify_record(const Subject& s, dbf::Table& t) {
  const int start = top() ? top()->page : 1;
  bool changed = false;
  for (;;) {
    if (run_pages(s, t, Mode::Modify, start, &changed) == PagesEnd::Escaped) break;
    if (!changed) break;
    ui::set_named_int("MFEL", 1);
    const int ok = ui::ALKERD(0, "Jó:"_852, {"Igen", "Nem"});
    if (ok == 2) continue;
    if (ok == 0) break;
    status("Rekord mentése ..."_852);
    const bool written = store_record(s, t, false);
    status("");
    if (!written) continue;
    if (s.after_change) s.after_change();
    return true;
  }
  return false;
}

// "Törlés": the check, the question and the deletion under lock.
bool delete_record(const Subject& s, dbf::Table& t) {
  DeletionCheck check;
  if (s.deletion) check = s.deletion();
  if (!check.allowed) {
    if (!check.refusal.empty()) ui::ALU(check.refusal);
    return false;
  }
  const std::string question =
      check.question.empty() ? std::string("Nem volt még ezzel számfejtés? Biztosan törölni akarja"_852) : check.question;
  ui::set_named_int("MFEL", 2);
  if (ui::INEM(question) != 1) return false;
  areas().select(AreaScope::area_of(&t));
  dbf::Status deleted = dbf::Status::kOk;
  const bool locked = write_locked([&](dbf::Table& tt) {
    deleted = tt.delete_record();
    if (deleted == dbf::Status::kOk) deleted = tt.commit();
  });
  if (!locked) return false;
  if (report_failure(t, deleted)) {
    reread_record(t);
    return false;
  }
  if (s.after_change) s.after_change();
  return true;
}

// Off the network the records deleted during the search leave the table
// when it ends; on a network drive they wait for the next maintenance.
void remove_deleted(dbf::Table& t) {
  if (logical_value("HALO") || t.shared()) return;
  status("Törölt rekordok eltávolítása ..."_852);
  const dbf::Status packed = t.pack();
  status("");
  report_failure(t, packed);
}

}  // namespace

std::string_view mode_name(Mode m) {
  switch (m) {
    case Mode::Entry: return "Felvitel";
    case Mode::Search: return "Keresés"_852;
    case Mode::Modify: return "Módosítás"_852;
    case Mode::Print: return "Nyomtatás"_852;
    case Mode::None: break;
  }
  return {};
}

Mode dialogue_mode() { return top() ? top()->mode : Mode::None; }
int dialogue_page() { return top() ? top()->page : ui::named_int("SCRNNUM", 1); }
int dialogue_pages() { return top() ? top()->pages : ui::named_int("MAXSCRN", 1); }
bool passing_through() { return top() && top()->passing; }
void request_redisplay() {
  if (Run* r = top()) {
    r->redisplay = true;
    // The bottom-line question waiting now ends, and the search shows
    // the record again.
    if (r->mode == Mode::Search) ui::console().keyboard().stuff(term::K_ESC);
  }
}

xbase::Value& buffer(std::string_view name) {
  xbase::Memvars::Slot& s = xbase::Memvars::global().slot(name);
  s.defined = true;  // a value handed out to be filled is a declared one
  return s.value;
}

void register_subject(Subject s) {
  const int row = s.table_row;
  subjects()[row] = std::move(s);
}

const Subject* find_subject(int table_row) {
  auto it = subjects().find(table_row);
  return it == subjects().end() ? nullptr : &it->second;
}

bool write_buffer(dbf::Table& t, bool is_new) {
  const int area = AreaScope::area_of(&t);
  areas().select(area);  // the lock primitives work on the current area
  dbf::Status stored = dbf::Status::kOk;
  std::string why;
  auto fill = [&](dbf::Table& tt) {
    stored = CSERE(tt, area);
    if (stored == dbf::Status::kOk) return;
    why = tt.last_error();
    // A new record whose fields could not be written does not stay as a
    // live blank one. Best effort: the write's own error is what is shown.
    if (is_new) (void)tt.delete_record();
  };
  if (!(is_new ? append_locked(fill) : write_locked(fill))) return false;
  if (stored == dbf::Status::kOk) return true;
  message(without_directory(why.empty() ? t.path() + ": " + dbf::status_name(stored) : why, t.path()));
  reread_record(t);
  return false;
}

bool FELVITEL(std::string_view szemszam) {
  const int row = ui::named_int("ALLOMANY", 0);
  const Subject* s = find_subject(row);
  dbf::Table* t = subject_table(row);
  if (!s || !t) {
    not_available("Felvitel");
    return false;
  }
  AreaScope area(t);
  RunScope run(*s, Mode::Entry, s->pages ? std::max(1, s->pages()) : 1);
  HotKeyScope keys(*s);
  term::Screen& scr = ui::console().screen();
  const term::SavedRegion under = scr.save_all();
  bool wrote = false;
  PUBI(*t);
  INI(*t);
  clear_page(*t, Mode::Entry, 1, dialogue_pages());
  ui::set_named_int("MFEL", 1);
  if (ui::ALKERD(0, "", {"Felvitel", std::string("Vissza a menühöz"_852)}) == 1) {
    for (bool more = true; more;) {
      INI(*t);
      if (!szemszam.empty()) buffer("XSZEMSZAM") = xbase::Value::text(std::string(szemszam));
      if (s->prepare_new) s->prepare_new();
      if (s->entry_header && !s->entry_header()) break;
      bool changed = false;
      bool written = false;
      for (;;) {
        if (run_pages(*s, *t, Mode::Entry, 1, &changed) == PagesEnd::Escaped) break;
        if (store_record(*s, *t, true)) {
          written = true;
          break;
        }
      }
      if (!written) break;
      wrote = true;
      if (s->after_change) s->after_change();
      if (!szemszam.empty() && s->single_with_argument) more = false;
    }
  }
  scr.restore(under);
  status("");
  return wrote;
}

bool KERESES(std::string_view szemszam) {
  const int row = ui::named_int("ALLOMANY", 0);
  const Subject* s = find_subject(row);
  dbf::Table* t = subject_table(row);
  if (!s || !t || s->search_keys.empty()) {
    not_available(mode_name(Mode::Search));
    return false;
  }
  AreaScope area(t);
  RunScope run(*s, Mode::Search, s->pages ? std::max(1, s->pages()) : 1);
  HotKeyScope keys(*s);
  term::Screen& scr = ui::console().screen();
  const term::SavedRegion under = scr.save_all();
  PUBI(*t);
  const int order_before = t->order();
  bool deleted_any = false;
  const bool labelled = !s->search_keys.front().label.empty();
  // A search for one person: the personal-number key, exact.
  SearchKey person;
  person.field = "SZEMSZAM";
  person.exact = true;
  for (const SearchKey& k : s->search_keys)
    if (k.field == "SZEMSZAM") person = k;
  person.exact = true;

  const Match any = find_first(*t, Condition{});
  if (any != Match::kFound) {
    clear_page(*t, Mode::Search, 1, dialogue_pages());
    if (any == Match::kNone) ui::ALU("Üres az állomány !"_852);
    scr.restore(under);
    return true;
  }
  for (bool searching = true; searching;) {
    Condition cond;
    if (!szemszam.empty()) {
      cond.key = &person;
      cond.input = std::string(xbase::alltrim(szemszam));
      searching = false;  // one person: back to the caller afterwards
    } else {
      set_mode(Mode::Search);
      clear_page(*t, Mode::Search, 1, dialogue_pages());
      std::vector<std::string> how{std::string("Keresés"_852)};
      if (s->conditional_search) how.push_back(std::string("Feltételes keresés"_852));
      how.push_back(std::string("Vissza a menühöz"_852));
      ui::set_named_int("MFEL", 1);
      const int answer = ui::ALKERD(0, "", how);
      if (answer == 0 || answer == static_cast<int>(how.size())) break;
      if (s->conditional_search && answer == 2) {
        if (!FELTKER(ui::ALLOM(row).alias, false, &cond.terms) || cond.terms.empty()) continue;
        if (!meets(*t, cond) && find_first(*t, cond) != Match::kFound) continue;
      } else {
        const bool read = labelled ? read_labelled_header(*s, *t, &cond) : read_page_header(*s, *t, &cond);
        if (!read) continue;
      }
    }
    if (cond.terms.empty()) {
      const Match first = find_first(*t, cond);
      if (first == Match::kNone) ui::ALU("Nincs ilyen rekord!");
      if (first != Match::kFound) continue;
    }
    // The browse over the matching records.
    int page = 1;
    bool show = true;
    for (bool browsing = true; browsing;) {
      if (show) {
        if (!show_record(*s, *t, page)) break;
        show = false;
      }
      std::vector<std::string> labels{std::string("Következő"_852), std::string("Előző"_852),
                                      std::string("Módosítás"_852), std::string("Törlés"_852)};
      std::vector<const ExtraChoice*> extra;
      for (const ExtraChoice& e : s->extra_choices) {
        if (e.shown && !e.shown()) continue;
        labels.push_back(e.label);
        extra.push_back(&e);
      }
      labels.push_back("Vissza");
      set_mode(Mode::Search);
      ui::set_named_int("MFEL", 1);
      top()->redisplay = false;
      const int answer = ui::ALKERD(0, "", labels);
      if (top()->redisplay) {
        page = 1;
        show = true;
        continue;
      }
      const int n_extra = static_cast<int>(extra.size());
      if (answer == 0 || answer == 5 + n_extra) break;
      switch (answer) {
        case 1:
        case 2:
          switch (move_match(*t, cond, answer == 1 ? 1 : -1)) {
            case Match::kFound: show = true; break;
            case Match::kNone:
              ui::ALU("Nincs több ilyen rekord !"_852);
              BEOLV(*t);
              break;
            case Match::kFailed: browsing = false; break;
          }
          break;
        case 3:
          modify_record(*s, *t);
          page = dialogue_page();
          show = true;
          break;
        case 4:
          if (delete_record(*s, *t)) {
            deleted_any = true;
            Match next = move_match(*t, cond, 1);
            if (next == Match::kNone) next = move_match(*t, cond, -1);
            if (next != Match::kFound) {
              // The last match is gone (or the table failed): the search
              // starts again.
              browsing = false;
              break;
            }
            page = 1;
          }
          show = true;
          break;
        default: {
          const ExtraChoice* e = extra[static_cast<std::size_t>(answer - 5)];
          if (e->action) e->action();
          set_page(page);
          show = true;
          break;
        }
      }
    }
  }
  report_failure(*t, t->set_order(order_before));
  if (deleted_any) remove_deleted(*t);
  scr.restore(under);
  status("");
  return true;
}

void register_dialogue_operations() {
  ui::register_operation("FELVITEL", [] {
    FELVITEL();
    return true;
  });
  ui::register_operation("KERESES", [] { return KERESES(); });
}

}  // namespace store
