#include "print/layout.h"

#include <cmath>
#include <cstdlib>

namespace print {

namespace {

constexpr char kEsc = 0x1B;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 0x60 && c <= 0x7E; }
bool is_upper_terminator(char c) { return c >= 0x40 && c <= 0x5E; }

class Layouter {
 public:
  explicit Layouter(LayoutSink& sink) : sink_(sink) {}

  LayoutInfo run(std::string_view b) {
    std::size_t i = 0;
    while (i < b.size()) {
      const char c = b[i];
      const auto u = static_cast<unsigned char>(c);
      if (c == kEsc) {
        flush();
        i = escape(b, i);
        continue;
      }
      ++i;
      if (u >= 0x20 && u != 0x7F) {
        if (c == ' ' || u == 0xFF) {
          flush();
          x_ += width();
        } else {
          put(c);
        }
        continue;
      }
      flush();
      switch (c) {
        case '\r': x_ = 0; break;
        case '\n':
        case '\v': line_feed(); break;
        case '\f': form_feed(); break;
        case '\b': x_ = std::max(0.0, x_ - width()); break;
        case '\t': {
          const double w = width();
          const long col = std::lround(std::floor(x_ / w + 1e-6));
          x_ = static_cast<double>((col / 8 + 1) * 8) * w;
          break;
        }
        case 0x0F: condensed_ = true; break;   // SI
        case 0x12: condensed_ = false; break;  // DC2
        case 0x00:
        case 0x0E:  // SO, DC4: double width for a line; widths stay
        case 0x14:
        case 0x07:
        case 0x7F: break;
        default: ++info_.skipped_sequences; break;
      }
    }
    flush();
    if (open_) {
      sink_.page_end();
      ++info_.pages;
    } else if (info_.pages == 0) {
      sink_.page_begin();
      sink_.page_end();
      info_.pages = 1;
    }
    return info_;
  }

 private:
  double width() const {
    if (pcl_cpi_ > 0) return 72.0 / pcl_cpi_;
    if (!condensed_) return 72.0 / base_cpi_;
    if (base_cpi_ == 10) return kCondensed;
    if (base_cpi_ == 12) return kCondensedElite;
    return 72.0 / base_cpi_;  // 15 cpi has no condensed form
  }

  void put(char c) {
    const double w = width();
    if (!run_.text.empty() && (run_.advance != w || std::abs(run_.x + run_.advance * run_.text.size() - x_) > 1e-6))
      flush();
    if (run_.text.empty()) {
      run_.x = x_;
      run_.advance = w;
      run_.line = line_;
    }
    run_.text.push_back(c);
    x_ += w;
  }

  void flush() {
    if (run_.text.empty()) return;
    if (!open_) {
      for (; blank_pages_ > 0; --blank_pages_) {
        sink_.page_begin();
        sink_.page_end();
        ++info_.pages;
      }
      sink_.page_begin();
      open_ = true;
    }
    sink_.run(run_);
    run_.text.clear();
  }

  void line_feed() {
    if (++line_ >= kLinesPerPage) {
      end_page();
      explicit_break_ = false;
    }
  }

  void form_feed() {
    if (!open_ && explicit_break_) ++blank_pages_;
    end_page();
    explicit_break_ = true;
  }

  void end_page() {
    if (open_) {
      sink_.page_end();
      ++info_.pages;
      open_ = false;
    }
    line_ = 0;
    x_ = 0;
  }

  // Reads the control sequence at b[i] (ESC) and returns the index after it.
  std::size_t escape(std::string_view b, std::size_t i) {
    const std::size_t n = b.size();
    if (i + 1 >= n) return n;
    const char c = b[i + 1];
    auto arg = [&](std::size_t k) -> int {
      return i + 1 + k < n ? static_cast<unsigned char>(b[i + 1 + k]) : 0;
    };
    auto skip = [&](std::size_t args) { return std::min(n, i + 2 + args); };
    switch (c) {
      // Sequences that take the parameterised PCL form.
      case '&':
      case ')':
      case '%':
        return pcl(b, i);
      case '(':
        if (i + 2 < n && (b[i + 2] == 's' || is_digit(b[i + 2]))) return pcl(b, i);
        // ESC/P2 extended command: ESC ( X nL nH data.
        return std::min(n, i + 5 + static_cast<std::size_t>(arg(2) + 256 * arg(3)));
      case '*':
        if (i + 2 < n && is_lower(b[i + 2])) return pcl(b, i);
        {  // ESC/P bit image: ESC * m nL nH and the columns
          const int m = arg(1);
          const std::size_t cols = static_cast<std::size_t>(arg(2) + 256 * arg(3));
          return std::min(n, i + 5 + cols * (m >= 32 ? 3 : 1));
        }
      case 'P':
        base_cpi_ = 10;
        pcl_cpi_ = 0;
        return i + 2;
      case 'M':
        base_cpi_ = 12;
        pcl_cpi_ = 0;
        return i + 2;
      case 'g':
        base_cpi_ = 15;
        pcl_cpi_ = 0;
        return i + 2;
      case 0x0F:
        condensed_ = true;
        pcl_cpi_ = 0;
        return i + 2;
      case '@':  // printer initialisation
        base_cpi_ = 10;
        pcl_cpi_ = 0;
        condensed_ = false;
        return i + 2;
      case 'o':  // the duplex commands of the Windows printing
        if (arg(1) == 'V') info_.duplex = true;
        else if (arg(1) == 'S') info_.duplex = false;
        else ++info_.skipped_sequences;
        return skip(1);
      // ESC/P commands without parameters.
      case 'E': case 'F': case 'G': case 'H': case '4': case '5': case '0': case '1': case '2':
      case '8': case '9': case '<': case 'T': case 'O': case '=': case 'Y': case 'Z': case 0x0E:
      case 0x12: case 0x14:
        return i + 2;
      // ESC/P commands with one parameter byte.
      case '!': case '-': case 'W': case 'x': case 'k': case 't': case 'R': case '3': case 'A':
      case 'J': case 'l': case 'Q': case 'N': case 'S': case 'p': case 'U': case 'q': case 'w':
      case 'a': case ' ': case 'j': case 'r': case 'I': case '6': case '7':
        return skip(1);
      case 'C':  // page length in lines, or ESC C NUL n in inches
        return skip(arg(1) == 0 ? 2 : 1);
      case '$': case '\\': case 'e': case 'f': case 'c':
        return skip(2);
      case 'D': case 'B': {  // tab stops up to NUL
        std::size_t j = i + 2;
        while (j < n && b[j] != 0) ++j;
        return std::min(n, j + 1);
      }
      default:
        ++info_.skipped_sequences;
        return i + 2;
    }
  }

  // ESC, a parameter character, an optional group character, then groups
  // of a value and a parameter letter: lower case goes on, upper case ends.
  std::size_t pcl(std::string_view b, std::size_t i) {
    const std::size_t n = b.size();
    const char param = b[i + 1];
    std::size_t j = i + 2;
    char group = 0;
    if (j < n && is_lower(b[j])) group = b[j++];
    while (j < n) {
      const std::size_t start = j;
      if (b[j] == '+' || b[j] == '-') ++j;
      while (j < n && (is_digit(b[j]) || b[j] == '.')) ++j;
      if (j >= n) return n;
      const char letter = b[j];
      if (!is_lower(letter) && !is_upper_terminator(letter)) {
        ++info_.skipped_sequences;
        return j;  // not a PCL sequence after all; the rest is text
      }
      const double value = std::atof(std::string(b.substr(start, j - start)).c_str());
      const char up = static_cast<char>(letter & ~0x20);
      pcl_command(param, group, up, value);
      ++j;
      if (is_upper_terminator(letter)) break;
    }
    return j;
  }

  void pcl_command(char param, char group, char letter, double value) {
    if (param == '(' && group == 's' && letter == 'H' && value > 0) {
      pcl_cpi_ = value;
      condensed_ = false;
    } else if (param == '&' && group == 'k' && letter == 'S') {
      pcl_cpi_ = value == 2 ? 16.67 : value == 4 ? 12 : 10;
      condensed_ = false;
    } else if (param == '&' && group == 'l' && letter == 'S') {
      info_.duplex = value != 0;
    }
  }

  LayoutSink& sink_;
  LayoutInfo info_;
  Run run_;
  int line_ = 0;
  double x_ = 0;
  int base_cpi_ = 10;
  double pcl_cpi_ = 0;  // > 0 while a PCL pitch is in force
  bool condensed_ = false;
  bool open_ = false;
  bool explicit_break_ = false;
  int blank_pages_ = 0;
};

}  // namespace

LayoutInfo lay_out(std::string_view bytes, LayoutSink& sink) { return Layouter(sink).run(bytes); }

}  // namespace print
