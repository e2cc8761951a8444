#include "app/error_handler.h"

#include <fstream>
#include <iostream>

#include "app/crash_marker.h"
#include "ui/session.h"
#include "xbase/codepage.h"
#include "xbase/value.h"

namespace app {

std::string ERRORMESSAGE(const std::exception& e) {
  if (const auto* x = dynamic_cast<const xbase::Error*>(&e)) {
    std::string text = "Error BASE/" + std::to_string(static_cast<int>(x->code()));
    if (!x->description().empty()) text += "  " + x->description();
    if (!x->operation().empty()) text += ": " + x->operation();
    return text;
  }
  const std::string unknown(3, '?');  // no subsystem, no subcode
  return "Error " + unknown + "/" + unknown + "  " + e.what();
}

int DEFERROR(const std::exception& e, const std::string& where) {
  const std::string text = ERRORMESSAGE(e);
  {
    std::ofstream out("hiba.prn", std::ios::binary | std::ios::trunc);
    out << text << "\r\n";
    out << "Called from  " << (where.empty() ? "???" : where) << " (0)\r\n";
  }
  std::cerr << xbase::cp852_to_utf8(text) << "\n";
  if (ui::has_console()) {
    term::Console& con = ui::console();
    con.say(28, 0, "hiba.prn");
    con.refresh();
  }
  release_crash_marker();
  return 1;
}

}  // namespace app
