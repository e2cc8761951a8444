// " Időkeret ": working-time frames and attendance, on the employees who
// work in a time frame.
#include "ui/dialogs.h"
#include "ui/menu_tree.h"
#include "ui/named_values.h"
#include "ui/session.h"
#include "ui/table_list.h"
#include "xbase/codepage.h"

namespace ui::tree {

using namespace xbase::literals;

namespace {

constexpr int kPayroll = 2, kTimeFrame = 12, kAttendance = 13;
constexpr int kNameLength = 34;

// The frame and the attendance are kept for one employee at a time: the
// clerk names the employee first.
std::function<After()> for_named_employee(int table, std::string operation) {
  return [table, operation] {
    const auto name = ask_name(0, "Név:"_852, kNameLength);
    if (!name) return After::Stay;
    const auto found = seek_employee(*name);
    if (!found) return After::Stay;
    if (!*found) {
      ALU(*name + std::string(" nincs!"));
      return After::Stay;
    }
    select_table(table);
    run_operation(operation);
    select_table(kTimeFrame);
    return After::Stay;
  };
}

std::function<After()> browse(int table, std::string alias) {
  return [table, alias] {
    select_table(table);
    set_named_text("OPARG", alias);
    run_operation("IKBONGESZ");
    select_table(kTimeFrame);
    return After::Stay;
  };
}

After frame_lists() {
  drop_down(3, 'V', 'V',
            {
                {std::string(" 1  Időszak   "_852), "", true, call("IKLIST")},
                {std::string(" 2  Halmozott "), "", true, call("HIKLIST")},
            });
  return After::Stay;
}

After attendance_lists() {
  auto list = [](bool one_employee, bool cumulated) {
    return [one_employee, cumulated] {
      set_named_flag("EGYD", one_employee);
      set_named_flag("HALM", cumulated);
      run_operation("JELENLIST");
      return After::Stay;
    };
  };
  drop_down(3, 'V', 'V',
            {
                {std::string(" 1  Időszak   "_852), "", true, list(false, false)},
                {std::string(" 2  Dolgozó   "_852), "", true, list(true, false)},
                {std::string(" 3  Halmozott "), "", true, list(false, true)},
            });
  return After::Stay;
}

}  // namespace

void time_frame_menu() {
  if (!run_operation("IKJELNYIT")) return;
  select_table(kTimeFrame);
  if (run_operation("IKSZUR")) {
    drop_down(2, 'B', 'J',
              {
                  {std::string(" 1  Időkeret beosztás  "_852), "", true, for_named_employee(kTimeFrame, "IKERET")},
                  {std::string(" 2  Időkeret lista    \x10"_852), "", true, frame_lists},
                  {std::string(" 3  Időkeret böngészés "_852), "", true, browse(kTimeFrame, "idoker")},
                  {std::string(" 4  Jelenlét adatok    "_852), std::string("Jelenlét adatok rögzítése"_852), true,
                   for_named_employee(kAttendance, "JELENA")},
                  {std::string(" 5  Jelenlét lista    \x10"_852), "", true, attendance_lists},
                  {std::string(" 6  Jelenlét böngészés "_852), "", true, browse(kAttendance, "jelenl")},
                  {std::string(" 0  Előző menü         "_852), "", true, {}},
              },
              4);
    QueuedKeysAside for_the_top_menu;
    run_operation("IKSZURKI");
  }
  QueuedKeysAside for_the_top_menu;
  run_operation("IKJELZAR");
  select_table(kPayroll);
}

}  // namespace ui::tree
