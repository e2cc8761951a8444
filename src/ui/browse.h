// The browse grid (TBROWSE/DBEDIT): rows of a RowSource in a window, one
// column per field with its mask, the current cell highlighted. The browse
// moves by itself (arrows, PgUp/PgDn, Ctrl+PgUp/PgDn, Home/End for columns,
// clicks on a cell) and hands every other key, and the moments when the
// cursor runs into the top or the bottom, to its key handler, which answers
// Stop, Continue or Redraw. The handler may edit the current cell in place
// or append a row. PgUp/PgDn lose their hot-key bindings while a browse
// runs and get them back afterwards.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "term/console.h"
#include "ui/form.h"
#include "ui/row_source.h"

namespace ui {

struct BrowseColumn {
  int field = 0;        // index in the row source
  std::string heading;  // empty: the field's name
  std::string picture;  // for showing and editing the cell
};

enum class BrowseEvent { Key, HitTop, HitBottom, Empty };
enum class BrowseAction { Stop = 0, Continue = 1, Redraw = 2 };

class Browse;
using BrowseHandler = std::function<BrowseAction(Browse&, BrowseEvent, term::Key)>;

enum class CellEdit { Stored, Unchanged, Cancelled, NotStored };

class Browse {
 public:
  Browse(term::Console& console, RowSource& source, int top, int left, int bottom, int right);

  void add_column(BrowseColumn c) { columns_.push_back(std::move(c)); }
  // Without a handler Esc and Enter stop the browse.
  void set_handler(BrowseHandler h) { handler_ = std::move(h); }
  void set_colors(const term::ColorSet& c) { colors_ = c; }

  // Runs until the handler says Stop. Without columns every field is one.
  void run();

  // For the handler:
  RowSource& source() { return source_; }
  term::Console& console() { return console_; }
  int column() const { return col_ + 1; }  // 1-based
  // Only while run() runs (the columns are known then).
  const BrowseColumn& current_column() const { return columns_[static_cast<std::size_t>(col_)]; }
  int cursor_row() const { return top_ + 2 + row_; }  // screen row of the current row
  void move_right();
  // Edits the current cell where it stands (black on light grey, confirm
  // mode, the column's mask). A typed character starts the edit; K_NONE
  // starts with the cell as it is. The value is stored through the source.
  CellEdit edit_cell(term::Key first, const Check& valid = {});
  // Appends a row and moves the cursor onto it. False when the source
  // could not append.
  bool append_row();
  // Re-reads the rows (after a deletion, say) and redraws.
  void refresh();

 private:
  void layout();
  void draw();
  void settle(int preferred_row);
  int column_x(int c) const;
  void make_visible();

  term::Console& console_;
  RowSource& source_;
  int top_, left_, bottom_, right_;
  std::vector<BrowseColumn> columns_;
  std::vector<int> widths_;
  bool sized_without_rows_ = false;  // laid out while the source was empty
  BrowseHandler handler_;
  term::ColorSet colors_;
  long top_bookmark_ = 0;
  int row_ = 0;        // the current row's offset in the window
  int col_ = 0;        // current column
  int first_col_ = 0;  // leftmost column shown
};

}  // namespace ui
