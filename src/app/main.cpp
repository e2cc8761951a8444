// ber WHERE ATEV: the payroll program.
//
// Exit status: 0 after an orderly end (or without arguments), 1 after a
// fatal point or a run-time error, 2 for a malformed selector, 3 when the
// terminal or the key script ended. The reason of a fatal point is written
// to standard error once the console is gone: the last screen does not keep
// the message the clerk was shown.
#include <iostream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "store/session.h"
#include "xbase/codepage.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const int code = app::run(args);
  if (code == store::kFatalExit && !store::fatal_message().empty())
    std::cerr << "ber: " << xbase::cp852_to_utf8(store::fatal_message()) << "\n";
  return code;
}
