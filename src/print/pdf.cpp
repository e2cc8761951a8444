#include "print/pdf.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <regex>
#include <map>
#include <memory>
#include <vector>

#include "print/files.h"
#include "print/layout.h"
#include "xbase/codepage.h"

namespace print {

namespace {

constexpr const char* kFamily = "DejaVu Sans Mono";

// The font face, found once through fontconfig. Another family standing in
// for a missing DejaVu Sans Mono would shift columns and lose glyphs, so a
// stand-in is refused.
struct Face {
  cairo_font_face_t* face = nullptr;
  std::string error;
};

const Face& dejavu() {
  static const Face f = [] {
    Face r;
    if (!FcInit()) {
      r.error = "a fontconfig nem indul";
      return r;
    }
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult res;
    FcPattern* got = FcFontMatch(nullptr, want, &res);
    FcPatternDestroy(want);
    FcChar8* family = nullptr;
    if (!got || FcPatternGetString(got, FC_FAMILY, 0, &family) != FcResultMatch ||
        std::string(reinterpret_cast<const char*>(family)) != kFamily) {
      r.error = std::string("hiányzik a(z) ") + kFamily + " betűtípus (fonts-dejavu-core)";
      if (got) FcPatternDestroy(got);
      return r;
    }
    r.face = cairo_ft_font_face_create_for_pattern(got);
    FcPatternDestroy(got);
    return r;
  }();
  return f;
}

struct Metrics {
  double advance = 0.6;  // per unit of font size
  double ascent = 0.9, descent = 0.25;
  std::array<unsigned long, 256> glyph{};  // glyph index of each code page 852 byte
  std::array<std::string, 256> utf8;
};

// Cairo writes through this.
cairo_status_t write_piece(void* closure, const unsigned char* data, unsigned int length) {
  auto* w = static_cast<const PdfWriter*>(closure);
  return (*w)(std::string_view(reinterpret_cast<const char*>(data), length)) ? CAIRO_STATUS_SUCCESS
                                                                             : CAIRO_STATUS_WRITE_ERROR;
}

class Painter : public LayoutSink {
 public:
  Painter(cairo_t* cr, const Metrics& m) : cr_(cr), m_(m) {}

  void page_begin() override {}
  void page_end() override {
    flush_line();
    cairo_show_page(cr_);
  }

  void run(const Run& r) override {
    if (r.line != line_ || r.advance != advance_) flush_line();
    line_ = r.line;
    advance_ = r.advance;
    const double y = kTopMargin + r.line * kLineHeight + m_.ascent * font_height();
    for (std::size_t k = 0; k < r.text.size(); ++k) {
      const double x = kLeftMargin + r.x + r.advance * static_cast<double>(k);
      if (x > kPageWidth) break;  // past the paper's edge, as on a printer
      const auto b = static_cast<unsigned char>(r.text[k]);
      glyphs_.push_back({m_.glyph[b], x, y});
      const std::string& u = m_.utf8[b];
      clusters_.push_back({static_cast<int>(u.size()), 1});
      text_ += u;
    }
  }

 private:
  double font_height() const { return kLineHeight / (m_.ascent + m_.descent); }

  void flush_line() {
    if (glyphs_.empty()) return;
    cairo_matrix_t fm;
    cairo_matrix_init_scale(&fm, advance_ / m_.advance, font_height());
    cairo_set_font_matrix(cr_, &fm);
    cairo_show_text_glyphs(cr_, text_.data(), static_cast<int>(text_.size()), glyphs_.data(),
                           static_cast<int>(glyphs_.size()), clusters_.data(), static_cast<int>(clusters_.size()),
                           cairo_text_cluster_flags_t(0));
    glyphs_.clear();
    clusters_.clear();
    text_.clear();
  }

  cairo_t* cr_;
  const Metrics& m_;
  int line_ = -1;
  double advance_ = 0;
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
  std::string text_;
};

Metrics measure(cairo_t* cr) {
  Metrics m;
  cairo_set_font_size(cr, 1.0);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  m.ascent = fe.ascent;
  m.descent = fe.descent;
  cairo_scaled_font_t* sf = cairo_get_scaled_font(cr);
  for (int b = 0; b < 256; ++b) {
    // Control bytes never reach the painter; the rest are printable.
    std::string u;
    xbase::append_utf8(u, b == 0xFF ? U' ' : xbase::cp852_to_unicode(static_cast<unsigned char>(b)));
    m.utf8[static_cast<std::size_t>(b)] = u;
    cairo_glyph_t* gl = nullptr;
    int n = 0;
    if (cairo_scaled_font_text_to_glyphs(sf, 0, 0, u.data(), static_cast<int>(u.size()), &gl, &n, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS &&
        n == 1)
      m.glyph[static_cast<std::size_t>(b)] = gl[0].index;
    cairo_glyph_free(gl);
  }
  cairo_text_extents_t te;
  cairo_text_extents(cr, "M", &te);
  if (te.x_advance > 0) m.advance = te.x_advance;
  return m;
}

// The list's duplex command goes into the PDF as the viewer preference
// that print dialogs take for one or two sides. Cairo has no call for it,
// so an incremental update is appended: the catalogue again with
// /ViewerPreferences, a one-entry cross-reference section and a trailer
// pointing back to Cairo's. The pieces are picked from the stream as it
// passes; when one is missing the PDF stays as Cairo wrote it.
class DuplexUpdate {
 public:
  explicit DuplexUpdate(const PdfWriter& out) : out_(out) {}

  bool write(std::string_view b) {
    offset_ += b.size();
    window_.append(b);
    if (catalog_.empty()) find_catalog();
    if (window_.size() > 8192) window_.erase(0, window_.size() - 4096);
    return out_(b);
  }

  bool finish(bool duplex) {
    if (catalog_.empty()) return true;
    std::smatch m;
    std::size_t prev = 0, size = 0;
    if (!std::regex_search(window_, m, std::regex("startxref\\s+(\\d+)\\s+%%EOF\\s*$"))) return true;
    prev = std::stoul(m[1]);
    if (!std::regex_search(window_, m, std::regex("/Size\\s+(\\d+)"))) return true;
    size = std::stoul(m[1]);
    std::string info;
    if (std::regex_search(window_, m, std::regex("/Info\\s+(\\d+\\s+\\d+\\s+R)"))) info = " /Info " + m[1].str();
    const std::size_t close = catalog_.rfind(">>");
    std::string body = catalog_.substr(0, close) + "/ViewerPreferences << /Duplex " +
                       (duplex ? "/DuplexFlipLongEdge" : "/Simplex") + " >>\n>>";
    std::string update = "\n";
    const std::size_t obj_at = offset_ + update.size();
    update += std::to_string(catalog_obj_) + " 0 obj\n" + body + "\nendobj\n";
    const std::size_t xref_at = offset_ + update.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", obj_at);
    update += "xref\n" + std::to_string(catalog_obj_) + " 1\n" + entry + "trailer\n<< /Size " +
              std::to_string(size) + " /Root " + std::to_string(catalog_obj_) + " 0 R" + info + " /Prev " +
              std::to_string(prev) + " >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
    return out_(update);
  }

 private:
  void find_catalog() {
    const std::size_t type = window_.find("/Type /Catalog");
    if (type == std::string::npos) return;
    const std::size_t obj = window_.rfind(" 0 obj", type);
    const std::size_t end = window_.find("endobj", type);
    if (obj == std::string::npos || end == std::string::npos) return;
    std::size_t num = obj;
    while (num > 0 && std::isdigit(static_cast<unsigned char>(window_[num - 1]))) --num;
    const std::size_t open = window_.find("<<", obj);
    if (num == obj || open == std::string::npos || open > type) return;
    catalog_obj_ = std::stoi(window_.substr(num, obj - num));
    catalog_ = window_.substr(open, end - open);
    while (!catalog_.empty() && std::isspace(static_cast<unsigned char>(catalog_.back()))) catalog_.pop_back();
  }

  const PdfWriter& out_;
  std::size_t offset_ = 0;
  std::string window_;
  std::string catalog_;
  int catalog_obj_ = 0;
};

}  // namespace

PdfResult render_pdf(std::string_view print_bytes, const PdfWriter& out, std::string_view title) {
  PdfResult r;
  const Face& face = dejavu();
  if (!face.face) {
    r.error = face.error;
    return r;
  }
  DuplexUpdate update(out);
  const PdfWriter through = [&update](std::string_view b) { return update.write(b); };
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write_piece, const_cast<PdfWriter*>(&through),
                                                                 kPageWidth, kPageHeight);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Bér");
  if (!title.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, std::string(title).c_str());
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, face.face);
  cairo_set_source_rgb(cr, 0, 0, 0);
  const Metrics m = measure(cr);
  Painter painter(cr, m);
  const LayoutInfo info = lay_out(print_bytes, painter);
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t finished = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  r.pages = info.pages;
  r.duplex = info.duplex;
  const cairo_status_t st = drawn != CAIRO_STATUS_SUCCESS ? drawn : finished;
  if (st != CAIRO_STATUS_SUCCESS) {
    r.error = std::string("a PDF nem készült el: ") + cairo_status_to_string(st);
    return r;
  }
  if (info.duplex && !update.finish(*info.duplex)) {
    r.error = "a PDF nem készült el: írási hiba";
    return r;
  }
  r.ok = true;
  return r;
}

PdfResult render_pdf(std::string_view print_bytes, std::string* pdf, std::string_view title) {
  pdf->clear();
  return render_pdf(
      print_bytes,
      [pdf](std::string_view b) {
        pdf->append(b);
        return true;
      },
      title);
}

PdfResult render_pdf_file(const std::string& in, const std::string& out) {
  PdfResult r;
  std::string bytes;
  if (!read_file(in, &bytes, &r.error)) return r;
  const int fd = open_private(out, &r.error);
  if (fd < 0) return r;
  std::string write_error;
  const std::size_t slash = in.find_last_of('/');
  const std::string title = slash == std::string::npos ? in : in.substr(slash + 1);
  r = render_pdf(
      bytes, [&](std::string_view b) { return write_all(fd, b, out, &write_error); }, title);
  if (!write_error.empty()) r.error = write_error, r.ok = false;
  // A failed rendering leaves the file that was there.
  if (!r.ok) {
    discard_file(fd);
    return r;
  }
  std::string close_error;
  if (!close_file(fd, out, &close_error)) r.error = close_error, r.ok = false;
  return r;
}

}  // namespace print
