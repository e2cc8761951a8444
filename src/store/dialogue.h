// The two generic record dialogues every master table shares: FELVITEL
// (entry of new records, page by page) and KERESES (search, browse, modify,
// delete). They work on the current table of the table list (ALLOMANY,
// ui/table_list.h); what is particular to a table - its pages, its search
// key, its extra choices and keys, what guards a deletion and how a record
// is written - comes from the Subject registered for its row.
//
// How a subsystem plugs a table in:
//
//   store::Subject s;
//   s.table_row = 5;                       // ALLOM row: 5 cost centres
//   s.pages = [] { return 1; };
//   s.draw_page = [](store::PageContext& p) {
//     p.con.say(4, 3, "Ktg.hely:");        // texts of page p.page
//     p.form.add(4, 14, "XBKTGH", store::buffer("XBKTGH"), "@!")
//         .post([](ui::Form&) { ... return true; });
//   };
//   s.search_keys = {{"BKTGH"}};            // the page's first field, exact
//   store::register_subject(std::move(s));
//
// The engine opens nothing: the subject's table (ALLOM(row).alias) must be
// open in the run's work areas when the dialogue starts (the menus open
// the code tables with NYAKTALL; dolgozo stays open for the whole run).
// The record buffer is the run's X + field named values (store/buffer.h):
// FELVITEL blanks it with INI, KERESES loads each shown record with BEOLV,
// and nothing reaches the table before the final acceptance, which writes
// under a record lock (store/access.h). A lock that cannot be had shows
// "Más matat itt!" and the record stays as it was.
//
// Pages. The page callbacks draw on a cleared page (rows 1..28 inside the
// frame; row 0 is the top line with the subject, year, month, dialogue
// name, company name, page indicator and record count; row 29 is the
// message line). Field validations ("valid") run in screen order and may
// show messages on row 29; a refusal (false) keeps the cursor in the field.
// A page that is shown again (a page revisited with " Előző kép " /
// " Következő kép ", a record shown by the search, a page read with
// changes) is passed through once with every field accepted, so that its
// validations and derived displays run again; callbacks tell a pass from
// typing with PageContext::passing() / passing_through().
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/table.h"
#include "term/console.h"
#include "term/keys.h"
#include "ui/form.h"
#include "xbase/value.h"

namespace store {

// What the dialogue is doing; page callbacks ask it to choose between
// checks of a new record, of a changed one and of a search header.
enum class Mode { None, Entry, Search, Modify, Print };
// "Felvitel", "Keresés", "Módosítás", "Nyomtatás" (code page 852; "" for None).
std::string_view mode_name(Mode m);
// The mode of the innermost dialogue running now (None outside one).
Mode dialogue_mode();
// The page being shown (SCRNNUM) and the page count (MAXSCRN) of it.
int dialogue_page();
int dialogue_pages();
// True while the engine passes a page through with every field accepted.
bool passing_through();

// The slot of a record-buffer (or any) named value, created empty when
// missing: what page callbacks hand to Form::add.
xbase::Value& buffer(std::string_view name);

struct PageContext {
  term::Console& con;
  ui::Form& form;
  int page;   // 1 .. pages()
  Mode mode;  // Entry, Search (a record shown) or Modify
  bool passing() const { return passing_through(); }
};

// One key of the search. The header asks the keys in order; the first one
// typed decides the search (all empty: every record). A key with a label
// gets a header field of its own ("Név:", "Sz.szám:"); a subject whose
// keys have no label is searched by the first field of its page 1, read in
// place on the drawn page (the code tables).
struct SearchKey {
  std::string field;  // the table field, upper case ("SZEMSZAM", "NEV")
  std::string label;  // code page 852; empty: the first field of page 1
  int width = 0;      // header field width (0: the field's width)
  std::string picture;
  // The index order (1-based) to seek; 0: the table's current order.
  int order = 0;
  // True: the field equals the trimmed input. False: the field's text,
  // upper-cased, begins with the upper-cased input (a case-insensitive
  // prefix).
  bool exact = true;
  // The index key for a seek from the trimmed input (HUNGORD for a name
  // index); empty: the input as typed, upper-cased when not exact.
  std::function<std::string(std::string_view)> seek_key;
};

// A choice of the search's bottom line after the standard ones
// (" Következő ", " Előző ", " Módosítás ", " Törlés "), before " Vissza ".
struct ExtraChoice {
  std::string label;  // code page 852, without the blanks ALKERD adds: "Nyomtatás"
  // Shown for the current record only when this says so (empty: always).
  std::function<bool()> shown;
  // Runs with the record shown and loaded into the buffer. The page is
  // drawn and passed through again afterwards; the action may move to
  // another record of the table (KORABBI shows the new one).
  std::function<void()> action;
};

// A hot key armed while the subject's dialogue runs: while a new record is
// entered, while a found record is shown, while it is modified. The screen
// is restored after the action; an action that changed the current record
// (or moved to another one) calls request_redisplay().
struct HotKey {
  term::Key key = 0;
  int page = 0;  // 0: on every page, otherwise only on that page
  bool in_entry = true;
  bool in_browse = true;
  bool in_modify = true;
  std::function<void()> action;
};

// From a hot key's action while a found record is shown: the search loads
// the current record of the table again and shows it from its first page
// (KORABBI shows the copy it appended).
void request_redisplay();

// What a deletion may do. `allowed` false: `refusal` is shown (when not
// empty) and nothing is deleted. Otherwise `question` (empty: the standard
// "Nem volt még ezzel számfejtés? Biztosan törölni akarja") is asked with
// " Igen " / " Nem ", default " Nem ".
struct DeletionCheck {
  bool allowed = true;
  std::string refusal;
  std::string question;
};

struct Subject {
  int table_row = 0;  // the ALLOMANY row
  // The page count (MAXSCRN); employees 4, or 5 with the benefits.
  std::function<int()> pages = [] { return 1; };
  // Draws the texts of page `p.page` and adds its fields to `p.form`.
  std::function<void(PageContext& p)> draw_page;

  // After INI of a new record (argument of FELVITEL already in place):
  // derived defaults. May be empty.
  std::function<void()> prepare_new;
  // Entry only: a header read before page 1 of a new record (the
  // brought-forward sheet's name and personal number); false (Esc, no
  // such employee) ends the dialogue. May be empty.
  std::function<bool()> entry_header;
  // Entry with an argument makes one record and ends (a brought-forward
  // sheet exists once per personal number); false: entry goes on with a
  // new record after each one written.
  bool single_with_argument = false;
  // Search keys (at least one for KERESES).
  std::vector<SearchKey> search_keys;
  // True: the search offers "Feltételes keresés" (the conditional query
  // of store/feltker.h) between "Keresés" and "Vissza a menühöz".
  bool conditional_search = false;

  std::vector<ExtraChoice> extra_choices;
  std::vector<HotKey> hot_keys;

  // Asked before a deletion; empty: the standard question.
  std::function<DeletionCheck()> deletion;
  // Writes the buffer: `is_new` appends a record. Empty: the engine's
  // write (append_locked / write_locked with CSERE). It shows its own
  // message when it refuses ("Más matat itt!", a duplicate key) and
  // returns false; the dialogue then stays on the pages with the buffer
  // as typed.
  std::function<bool(dbf::Table& t, bool is_new)> write;
  // After a record was written or deleted (reload code tables ...).
  std::function<void()> after_change;
};

// Registers (or replaces) the subject of its table row.
void register_subject(Subject s);
const Subject* find_subject(int table_row);

// FELVITEL([personal number]) on the current table (ALLOMANY). With an
// argument the buffer's XSZEMSZAM is preset. Returns true when at least
// one record was written. A table row without a registered subject says
// so on screen and returns false.
bool FELVITEL(std::string_view szemszam = {});
// KERESES([personal number]): without an argument the search header is
// asked; with one the records of that person are shown at once and
// " Vissza " returns to the caller. True when the dialogue ran.
bool KERESES(std::string_view szemszam = {});

// The standard write of the buffer into `t`: a new record appended under
// lock, or the current record rewritten under lock, through CSERE. False
// (after "Más matat itt!") when the lock could not be had, and (after the
// table's error) when the write failed; a new record that could not be
// filled is deleted again.
bool write_buffer(dbf::Table& t, bool is_new);

// Registers the operations "FELVITEL" and "KERESES" of the menus (without
// an argument: a caller with a personal number calls the functions).
void register_dialogue_operations();

}  // namespace store
