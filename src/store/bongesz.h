// The general table browser: any open table of the run's work areas in a
// full-screen grid, with in-place editing of the columns that may be
// corrected, new records where a table takes them, and deletion.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "dbf/workareas.h"
#include "ui/browse.h"
#include "ui/row_source.h"

namespace store {

// The rows of the table in one work area, in its current order, deleted
// records hidden as the work areas say. Changes go through the store's
// write pattern (record lock, change, commit, unlock).
class TableRowSource : public ui::RowSource {
 public:
  TableRowSource(dbf::WorkAreas& areas, int area) : areas_(areas), area_(area) {}

  void go_top() override;
  void go_bottom() override;
  long skip(long n) override;
  bool empty() const override;
  long bookmark() const override;
  void go_to(long bookmark) override;
  long count() const override;
  int field_count() const override;
  std::string field_name(int i) const override;
  xbase::Value field(int i) const override;
  bool set_field(int i, const xbase::Value& v) override;
  bool append() override;

  dbf::Table& table() const { return *areas_.table(area_); }
  int area() const { return area_; }
  // Whether a move or read of the table failed (a damaged file): the first
  // such failure was shown, the rows stop moving, and the browse's key
  // handlers end the browse.
  bool failed() const { return failed_; }
  // Whether the last set_field() or append() was refused by the table
  // (its error shown) rather than by another workstation's lock.
  bool write_failed() const { return write_failed_; }
  // True when `s`, the result of a move or read of the table, is kOk;
  // otherwise marks the source failed and shows the table's error, the
  // first time only (a browse redraws many rows).
  bool check(dbf::Status s) const;

 private:

  dbf::WorkAreas& areas_;
  int area_;
  mutable bool failed_ = false;
  bool write_failed_ = false;
};

// The table's name as the browser's rules know it: the alias in lower case
// without the year's two digits ("kiesok25" is "kiesok").
std::string bongesz_name(std::string_view alias);
// May the cell of `field` be edited in place in the browse of `name`?
bool bongesz_editable(std::string_view name, std::string_view field);
// Does moving past the last row offer a new record?
bool bongesz_appends(std::string_view name);
// Does Ctrl+T delete (every table but the intra-month payments)?
bool bongesz_deletes(std::string_view name);
// Is the table packed at once after a deletion?
bool bongesz_packs(std::string_view name);

// Is "MMDD" (blank allowed) a day of the year `year`? The check of the
// absence periods' start and end.
bool valid_mmdd(std::string_view mmdd, int year);

// Deletes the current record of the table in `area` and packs the table.
// A shared table is packed only when nobody else has it open: otherwise
// nothing is deleted and false is returned with the message shown. The
// table is left open as it was (shared, same indexes and order).
bool delete_and_pack(dbf::WorkAreas& areas, int area);

// The key handler of the browse of `name`; `first_employee` is the
// personal number a new record gets.
ui::BrowseAction VALTFUNC(ui::Browse& b, ui::BrowseEvent ev, term::Key k, const std::string& name,
                          const std::string& first_employee);

// Browses the open table `alias` until Esc; false when no table has that
// alias.
bool BONGESZ(std::string_view alias);

// How a picker browse answers keys (DBFUNC).
struct PickerKeys {
  enum class Jump { None, Seek, Scan };
  // A typed letter or digit: sought in the browse's order (Seek; with
  // `hungord` as the HUNGORD key of the letter), looked for from the top in
  // the first field (Scan), or ignored (None).
  Jump jump = Jump::None;
  bool hungord = false;
  // The table field whose value the field being read receives on Enter;
  // empty: the field of the variable's name, else the first field.
  std::string into;
};

// The picker browse's key handler. Esc ends the browse. Enter ends it and
// copies the first field into X + its name (editing XVEZNEV: XVEZNEV and
// XSZEMSZAM from the record); while ALLOMANY is 4 XSZEMSZAM gets the
// record's SZEMSZAM; the field being read shows the value picked. A letter
// (code page 852 accented letters too) or digit jumps to the first record
// whose key begins with it; without one the browse stays where it was.
ui::BrowseAction DBFUNC(ui::Browse& b, ui::BrowseEvent ev, term::Key k, const PickerKeys& keys);

// F1 on the fields whose help is a table (the variable with its X): the
// fund code NYPKOD (mnypenz, or nypsz while SZUKIT), the occupation code
// FEOR (feor11 in code order), HVEGDAT (a small browse of the current
// table), JOVED of the flat-rate table (less the employee's cost ratio),
// and the cost-allocation forms on LEORA and ALAPBER. False when the field
// is none of them or its table is not there.
bool table_help(std::string_view field, std::string_view variable);

// F1 on an employee-name field (variable X...NEV): a browse of the employee
// table at the right edge, positioned on the name typed so far; Enter puts
// the employee's name into the field. The employee table keeps its record
// and order. False when the field is not such a field or the table is not
// open.
bool employee_picker(std::string_view field, std::string_view variable);

// Shift+F1 on a payment field of an employee (XESEDAT, XESETI, XAH,
// XHJVKEZD, XHJVVEG with XSZEMSZAM set): the employee's other payments of
// the intra-month payment table in a box until a key. False when not such a
// field or the table is not open.
bool EDESET();
// Binds Shift+F1 to EDESET.
void bind_edeset(term::Keyboard& kb);

// Registers the menu operation BONGESZ (the alias in the named value OPARG).
void register_bongesz();
// Gives the F1 help its table pickers (employee_picker, table_help).
void register_help_browsers();

}  // namespace store
