// Moving through a table: record numbers, the controlling index, filter and
// hidden deleted records, locate, and the relations that follow each move.
#include <algorithm>

#include "dbf/table.h"
#include "xbase/strings.h"

namespace dbf {

// ---- Moving ----------------------------------------------------------------------

Status Table::go_to(std::uint32_t n) {
  // Pending changes are written before the record is left.
  Status s = flush();
  if (s != Status::kOk) return s;
  bof_ = false;
  found_ = false;
  // A number outside the known count re-reads the count, because another process may have
  // appended. Number 0 always ends at EOF, which locate and after_move use to move there.
  if ((n < 1 || n > count_) && (s = refresh_count()) != Status::kOk) return s;
  if (n < 1 || n > count_) {
    set_eof();
  } else if ((s = load(n, false)) != Status::kOk) {
    set_eof();
    return s;
  }
  return after_move();
}

// Gives the number of the neighbouring record in direction dir without loading it; 0 means there
// is none. In natural order, a forward step at the known end refreshes the count first.
Status Table::step(int dir, std::uint32_t* next) {
  *next = 0;
  if (order_ == 0) {
    if (dir > 0) {
      if (recno_ >= count_) {
        if (Status s = refresh_count(); s != Status::kOk) return s;
      }
      if (recno_ < count_) *next = recno_ + 1;
    } else if (recno_ > 1) {
      *next = std::min(recno_ - 1, count_);
    }
    return Status::kOk;
  }
  Index& ix = *indexes_[static_cast<std::size_t>(order_ - 1)];
  // The index cursor can be elsewhere, after a go_to by number or a move under another order. It
  // is put back on this record by the key evaluated from the record buffer.
  if (ix.file->current_recno() != recno_) {
    std::string key, err;
    bool in = true;
    if (!eval_key(ix, &key, &in, &err)) return fail(Status::kInvalid, err);
    if (!ix.file->go_to(key, recno_)) {
      // The record is not in the index (a condition left it out, or another
      // process changed its key): continue from where its key would be.
      bool hit = false;
      std::uint32_t r = ix.file->seek(key, &hit);
      if (dir > 0) {
        while (r != 0 && ix.file->current_key() == key && r <= recno_) r = ix.file->next();
        *next = r;
      } else {
        r = r == 0 ? ix.file->last() : ix.file->prev();
        *next = r;
      }
      if (Status e = index_status(ix.file->last_status()); e != Status::kOk)
        return fail(e, ix.file->last_error());
      return Status::kOk;
    }
  }
  *next = dir > 0 ? ix.file->next() : ix.file->prev();
  if (Status e = index_status(ix.file->last_status()); e != Status::kOk)
    return fail(e, ix.file->last_error());
  return Status::kOk;
}

// Moves from the current record in direction dir until a visible one.
Status Table::settle(int dir) {
  // The current record counts when it is visible, so on a visible record settle does nothing.
  while (!eof_ && !visible()) {
    std::uint32_t n = 0;
    Status s = step(dir, &n);
    if (s != Status::kOk) return s;
    if (n == 0) {
      set_eof();
      return Status::kOk;
    }
    if ((s = load(n, order_ == 0)) != Status::kOk) return s;
  }
  return Status::kOk;
}

Status Table::go_top() {
  Status s = flush();
  if (s != Status::kOk) return s;
  if ((s = refresh_count()) != Status::kOk) return s;
  bof_ = false;
  found_ = false;
  std::uint32_t n = 0;
  if (opt_.shared) block_n_ = 0;  // a new scan reads afresh
  if (order_ == 0) {
    // Record 1 is taken without checking visibility; settle then moves forward to the first
    // visible record or to EOF.
    n = count_ > 0 ? 1 : 0;
  } else {
    NtxFile* f = indexes_[static_cast<std::size_t>(order_ - 1)]->file.get();
    n = f->first();
    if (Status e = index_status(f->last_status()); e != Status::kOk)
      return fail(e, f->last_error());
  }
  // An index entry naming a record beyond the freshly read count is treated as the end.
  if (n == 0 || n > count_) {
    set_eof();
  } else {
    if ((s = load(n, order_ == 0)) != Status::kOk) return s;
    if ((s = settle(+1)) != Status::kOk) return s;
  }
  return after_move();
}

Status Table::go_bottom() {
  Status s = flush();
  if (s != Status::kOk) return s;
  if ((s = refresh_count()) != Status::kOk) return s;
  bof_ = false;
  found_ = false;
  std::uint32_t n = 0;
  if (order_ == 0) {
    n = count_;
  } else {
    NtxFile* f = indexes_[static_cast<std::size_t>(order_ - 1)]->file.get();
    n = f->last();
    if (Status e = index_status(f->last_status()); e != Status::kOk)
      return fail(e, f->last_error());
  }
  if (n == 0 || n > count_) {
    set_eof();
  } else {
    if ((s = load(n, false)) != Status::kOk) return s;
    if ((s = settle(-1)) != Status::kOk) return s;
  }
  return after_move();
}

Status Table::skip(long n) {
  Status s = flush();
  if (s != Status::kOk) return s;
  found_ = false;
  bof_ = false;
  // skip(0) re-reads the current record from disk and repositions the related tables.
  if (n == 0) {
    if (!eof_ && (s = load(recno_, false)) != Status::kOk) return s;
    return after_move();
  }
  int dir = n > 0 ? 1 : -1;
  if (eof_ && dir < 0) {
    // Backwards from the end starts at the last record.
    if ((s = go_bottom()) != Status::kOk) return s;
    if (eof_) {
      // No visible record at all: BOF and EOF are both set.
      bof_ = true;
      return Status::kOk;
    }
    // go_bottom has already made one step back. For example, skip(-3) from EOF lands on the last
    // visible record, then n becomes -2 and two more steps follow.
    n += 1;
  }
  for (long k = 0; k < (n > 0 ? n : -n) && !eof_; ++k) {
    std::uint32_t from = recno_;
    std::uint32_t next = 0;
    bool moved = false;
    // The inner loop passes over records that are deleted-and-hidden or filtered out, until a
    // visible one or the end.
    while (true) {
      if ((s = step(dir, &next)) != Status::kOk) return s;
      if (next == 0) break;
      if ((s = load(next, order_ == 0 && dir > 0)) != Status::kOk) return s;
      if (visible()) {
        moved = true;
        break;
      }
    }
    if (!moved) {
      if (dir > 0) {
        set_eof();
      } else {
        // Before the first record: stay on the first visible one, BOF set.
        if ((s = load(from, false)) != Status::kOk) return s;
        bof_ = true;
        break;
      }
    }
  }
  return after_move();
}

// ---- Filter and locate -------------------------------------------------------------

bool Table::visible() {
  if (eof_) return false;
  // The first byte of the record is its deleted flag. A filter that fails to evaluate hides the
  // record and leaves its message in error_.
  if (hide_deleted_ && rec_[0] == kDeletedFlag) return false;
  if (!filter_) return true;
  try {
    const xbase::Value& v = filter_->eval();
    return v.type == xbase::Type::Logical && v.log;
  } catch (const xbase::Error& e) {
    error_ = path() + ": filter: " + e.what();
    return false;
  }
}

Status Table::set_filter(std::string_view condition, std::string* error) {
  // A blank condition removes the filter. A condition that does not compile leaves the previous
  // filter in place.
  if (xbase::alltrim(condition).empty()) {
    filter_.reset();
    return Status::kOk;
  }
  auto e = compile(condition, error);
  if (!e) return Status::kInvalid;
  filter_ = std::move(e);
  return Status::kOk;
}

const std::string& Table::filter_text() const {
  // A static empty string lets a reference be returned when no filter is set.
  static const std::string kNone;
  return filter_ ? filter_->source() : kNone;
}

namespace {

// A condition's truth; an evaluation error counts as false and is kept.
bool holds(xbase::Expression& e, std::string* error) {
  try {
    const xbase::Value& v = e.eval();
    return v.type == xbase::Type::Logical && v.log;
  } catch (const xbase::Error& err) {
    *error = err.what();
    return false;
  }
}

}  // namespace

Status Table::locate(std::string_view condition, std::string_view while_condition, std::string* error) {
  locate_for_ = compile(condition, error);
  if (!locate_for_) return Status::kInvalid;
  locate_while_.reset();
  if (!xbase::alltrim(while_condition).empty()) {
    locate_while_ = compile(while_condition, error);
    if (!locate_while_) return Status::kInvalid;
  } else {
    Status s = go_top();
    if (s != Status::kOk) return s;
  }
  // With a WHILE condition the search starts at the current record.
  while (!eof_) {
    // An evaluation error counts as false, so the search goes on past that record while the
    // message is kept in error_.
    if (locate_while_ && !holds(*locate_while_, &error_)) break;
    if (holds(*locate_for_, &error_)) {
      found_ = true;
      return Status::kOk;
    }
    Status s = skip(1);
    if (s != Status::kOk) return s;
  }
  // When the WHILE condition stops the search a record is still current. go_to(0) moves to EOF, so
  // every failed locate ends at EOF.
  if (!eof_) {
    Status s = go_to(0);
    if (s != Status::kOk) return s;
  }
  found_ = false;
  return Status::kNotFound;
}

Status Table::continue_locate() {
  // The conditions of the last locate are reused, starting from the record after the current one.
  if (!locate_for_) return fail(Status::kInvalid, path() + ": continue without locate");
  Status s = skip(1);
  if (s != Status::kOk) return s;
  while (!eof_) {
    if (locate_while_ && !holds(*locate_while_, &error_)) break;
    if (holds(*locate_for_, &error_)) {
      found_ = true;
      return Status::kOk;
    }
    if ((s = skip(1)) != Status::kOk) return s;
  }
  if (!eof_ && (s = go_to(0)) != Status::kOk) return s;
  found_ = false;
  return Status::kNotFound;
}

// ---- Relations -------------------------------------------------------------------------

Status Table::set_relation(Table* child, std::string_view key, std::string* error) {
  auto e = compile(key, error);
  if (!e) return Status::kInvalid;
  // A second relation to the same child is added beside the first, not in place of it. after_move
  // positions the child at once.
  relations_.push_back(Relation{child, std::move(e)});
  return after_move();
}

void Table::clear_relations() { relations_.clear(); }

void Table::clear_relations_to(const Table* child) {
  std::erase_if(relations_, [child](const Relation& r) { return r.child == child; });
}

// Positions every related child; a child that cannot follow (its index or
// file cannot be read) makes the move fail with the child's error.
Status Table::after_move() {
  // Only the first failure is returned, but every later child is still positioned.
  Status result = Status::kOk;
  auto follow = [&](Table* child, Status s) {
    if (s != Status::kOk && result == Status::kOk) result = fail(s, child->last_error());
  };
  for (Relation& r : relations_) {
    try {
      const xbase::Value& v = r.key->eval();
      if (eof_) {
        follow(r.child, r.child->go_to(0));
      } else if (r.child->order() > 0) {
        follow(r.child, r.child->seek(v, false));
      } else if (v.type == xbase::Type::Num) {
        follow(r.child, r.child->go_to(v.num > 0 ? static_cast<std::uint32_t>(v.num) : 0));
      } else {
        follow(r.child, r.child->go_to(0));
      }
    } catch (const xbase::Error& e) {
      // An error in the key sends the child to EOF. It is reported only when no earlier child has
      // failed.
      follow(r.child, r.child->go_to(0));
      if (result == Status::kOk) result = fail(Status::kInvalid, path() + ": relation: " + e.what());
    }
  }
  return result;
}

}  // namespace dbf
