#include "app/console_setup.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "term/headless.h"
#include "term/terminal.h"
#include "ui/session.h"

namespace app {

std::unique_ptr<RunConsole> RunConsole::open(std::string* error) {
  std::unique_ptr<RunConsole> rc(new RunConsole);
  const char* mode = std::getenv("BER_CONSOLE");
  if (mode && std::string(mode) == "headless") {
    std::string script;
    if (const char* keys = std::getenv("BER_KEYS"); keys && *keys) {
      std::ifstream in(keys, std::ios::binary);
      if (!in) {
        *error = std::string("cannot read the key script ") + keys;
        return nullptr;
      }
      script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    term::KeyScript parsed = term::parse_key_script(script);
    if (!parsed.ok()) {
      *error = "key script: " + parsed.error;
      return nullptr;
    }
    rc->backend_ = std::make_unique<term::HeadlessBackend>(std::move(parsed.keys));
    if (const char* dump = std::getenv("BER_SCREEN_DUMP")) rc->dump_path_ = dump;
  } else {
    auto terminal = term::TerminalBackend::open(error);
    if (!terminal) return nullptr;
    rc->backend_ = std::move(terminal);
  }
  rc->console_ = std::make_unique<term::Console>(*rc->backend_);
  ui::set_console(rc->console_.get());
  return rc;
}

RunConsole::~RunConsole() {
  if (!dump_path_.empty()) {
    if (auto* h = dynamic_cast<term::HeadlessBackend*>(backend_.get())) {
      console_->refresh();
      std::ofstream out(dump_path_, std::ios::binary | std::ios::trunc);
      out << term::dump_screen(h->shown());
    }
  }
  ui::set_console(nullptr);
  console_.reset();
  backend_.reset();
}

}  // namespace app
