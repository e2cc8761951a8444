#include "term/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace terminfo {

int colours() {
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) return -1;
  int n = tigetnum(const_cast<char*>("colors"));
  del_curterm(cur_term);
  return n;
}

}  // namespace terminfo
