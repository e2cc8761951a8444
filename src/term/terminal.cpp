#include "term/terminal.h"

#include "term/terminfo.h"
#include "xbase/codepage.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace term {

namespace {

// How long the rest of an escape sequence may take to arrive before a lone
// Esc counts as the Esc key.
constexpr int kEscapeDelayMs = 40;
// How long the terminal gets to follow the resize request.
constexpr int kResizeWaitMs = 600;
// Two left presses on one cell within this time are a double click.
constexpr int kDoubleClickMs = 400;

volatile std::sig_atomic_t g_resized = 0;
void on_winch(int) { g_resized = 1; }

}  // namespace

TermSize terminal_size(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row, ws.ws_col};
}

std::unique_ptr<TerminalBackend> TerminalBackend::open(std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "A program terminált igényel (a szabványos bemenet vagy kimenet nem terminál).";
    return nullptr;
  }
  int colours = terminfo::colours();
  if (colours < 0) {
    const char* t = std::getenv("TERM");
    *error = std::string("Ismeretlen terminál típus (TERM=") + (t ? t : "") + ").";
    return nullptr;
  }
  if (colours < 8) {
    *error = "A terminál nem színes (TERM nem ismer legalább 8 színt).";
    return nullptr;
  }

  std::unique_ptr<TerminalBackend> t(new TerminalBackend());
  TermSize size = terminal_size(STDOUT_FILENO);
  if (size.rows < Screen::kRows || size.cols < Screen::kCols) {
    // xterm's window operation: resize the text area to 30 x 96.
    t->write_all("\x1b[8;30;96t");
    for (int waited = 0; waited < kResizeWaitMs; waited += 50) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      size = terminal_size(STDOUT_FILENO);
      if (size.rows >= Screen::kRows && size.cols >= Screen::kCols) break;
    }
    if (size.rows < Screen::kRows || size.cols < Screen::kCols) {
      *error = "A terminál " + std::to_string(size.cols) + " x " + std::to_string(size.rows) +
               " méretű, legalább 96 x 30 kell.";
      return nullptr;
    }
  }

  if (tcgetattr(STDIN_FILENO, &t->saved_) != 0) {
    *error = "A terminál beállításai nem olvashatók.";
    return nullptr;
  }
  termios raw = t->saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  t->raw_ = true;
  struct sigaction sa {};
  sa.sa_handler = on_winch;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  // Alternate screen, no autowrap, mouse button reports in SGR form.
  t->write_all("\x1b[?1049h\x1b[?7l\x1b[?1000h\x1b[?1006h\x1b[2J");
  return t;
}

TerminalBackend::~TerminalBackend() {
  if (!raw_) return;
  signal(SIGWINCH, SIG_DFL);
  write_all("\x1b[?1006l\x1b[?1000l\x1b[?7h\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l");
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
}

void TerminalBackend::write_all(const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(STDOUT_FILENO, s.data() + done, s.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; nothing sensible is left to do
    }
    done += static_cast<std::size_t>(n);
  }
}

void TerminalBackend::present(const Screen& screen) {
  if (g_resized) {
    // The terminal may have reflowed or cleared what it showed: draw it all.
    g_resized = 0;
    write_all("\x1b[0m\x1b[2J");
    renderer_.invalidate();
  }
  write_all(renderer_.frame(screen));
}

bool TerminalBackend::fill_decoder(int timeout_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int r = ::poll(&p, 1, timeout_ms);
  if (r <= 0) return false;
  char buf[256];
  ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    hung_up_ = true;
    return false;
  }
  if (n < 0) return false;
  decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
  return true;
}

Key TerminalBackend::read_key(int timeout_ms) {
  using clock = std::chrono::steady_clock;
  if (hung_up_) {
    if (++reads_after_hangup_ > 1000) throw InputEnded("the terminal hung up");
    return timeout_ms >= 0 ? K_NONE : K_ESC;
  }
  auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    Key k = decoder_.next();
    if (k != K_NONE) {
      if (k == K_UNKNOWN) notice_ = decoder_.last_unknown();
      return double_click(k);
    }
    if (decoder_.pending()) {
      // Inside a sequence: wait briefly for the rest, else take what came.
      if (!fill_decoder(kEscapeDelayMs)) {
        k = decoder_.flush();
        if (k == K_UNKNOWN) notice_ = decoder_.last_unknown();
        if (k != K_NONE) return k;
      }
      continue;
    }
    int wait = -1;
    if (timeout_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
      if (left < 0) left = 0;
      wait = static_cast<int>(left);
    }
    if (!fill_decoder(wait)) {
      if (hung_up_) return read_key(timeout_ms);
      if (timeout_ms >= 0 || g_resized) return K_NONE;
    }
  }
}

Key TerminalBackend::double_click(Key k) {
  if (!is_mouse(k) || mouse_button(k) != MouseButton::Left) return k;
  auto now = std::chrono::steady_clock::now();
  bool twice = k == last_click_ && now - last_click_at_ < std::chrono::milliseconds(kDoubleClickMs);
  last_click_ = twice ? K_NONE : k;
  last_click_at_ = now;
  return twice ? mouse_key(MouseButton::LeftDouble, mouse_row(k), mouse_col(k)) : k;
}

void TerminalBackend::set_title(const std::string& cp852) {
  Backend::set_title(cp852);
  // OSC 0; control characters would end the sequence early, so they go.
  std::string clean;
  for (char c : cp852)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) clean.push_back(c);
  write_all("\x1b]0;" + xbase::cp852_to_utf8_text(clean) + "\x07");
}

std::string TerminalBackend::take_notice() {
  std::string n;
  n.swap(notice_);
  return n;
}

}  // namespace term
