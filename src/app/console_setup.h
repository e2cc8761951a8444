// The run's console: the real terminal, or with BER_CONSOLE=headless the
// headless device reading keys from the script in BER_KEYS and writing the
// last screen to BER_SCREEN_DUMP when the program ends.
#pragma once

#include <memory>
#include <string>

#include "term/backend.h"
#include "term/console.h"

namespace app {

class RunConsole {
 public:
  // nullptr with *error (UTF-8, one line) when there is no usable console.
  static std::unique_ptr<RunConsole> open(std::string* error);
  ~RunConsole();
  term::Console& console() { return *console_; }

 private:
  RunConsole() = default;
  std::unique_ptr<term::Backend> backend_;
  std::unique_ptr<term::Console> console_;
  std::string dump_path_;
};

}  // namespace app
