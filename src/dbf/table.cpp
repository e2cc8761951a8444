#include "dbf/table.h"

#include <cstdio>
#include <cstring>

#include "dbf/names.h"
#include "xbase/date.h"
#include "xbase/strings.h"

namespace dbf {

namespace {

// A positioning call that could not be trusted: a damaged page, a read
// error, or an index another process left half-changed (to be rebuilt).
bool index_failed(NtxStatus s) {
  return s == NtxStatus::kCorrupt || s == NtxStatus::kIo || s == NtxStatus::kStale;
}

// Records read at once by natural-order scans.
constexpr std::uint32_t kReadAhead = 64;

class FieldReader final : public xbase::FieldRef {
 public:
  FieldReader(Table* t, int i) : t_(t), i_(i) {}
  void read(xbase::Value& out) override { t_->get(i_, out); }

 private:
  Table* t_;
  int i_;
};

class Binder final : public xbase::FieldBinder {
 public:
  explicit Binder(Table* self) : self_(self) {}
  std::unique_ptr<xbase::FieldRef> bind(std::string_view alias, std::string_view field,
                                        std::string* error) override {
    Table* t = self_;
    if (!alias.empty() && xbase::upper(alias) != xbase::upper(self_->alias)) {
      t = self_->resolver() ? self_->resolver()->find_alias(alias) : nullptr;
      if (!t) {
        *error = "unknown alias " + std::string(alias);
        return nullptr;
      }
    }
    int i = t->field_index(field);
    if (i < 0) return nullptr;
    return std::make_unique<FieldReader>(t, i);
  }

 private:
  Table* self_;
};

}  // namespace

const char* status_name(Status s) {
  switch (s) {
    case Status::kOk: return "ok";
    case Status::kNotFound: return "not found";
    case Status::kLocked: return "locked by another user";
    case Status::kNotLocked: return "record not locked";
    case Status::kExclusive: return "needs exclusive use";
    case Status::kReadOnly: return "read only";
    case Status::kCorrupt: return "corrupt file";
    case Status::kIo: return "input/output error";
    case Status::kInvalid: return "invalid request";
  }
  return "?";
}

Table::~Table() {
  if (file_.is_open() && !opt_.read_only) flush();
  unlock_all();
}

Status Table::fail(Status s, std::string message) {
  error_ = std::move(message);
  return s;
}

std::unique_ptr<Table> Table::open(const std::string& path, const OpenOptions& opt, Status* status,
                                   std::string* error) {
  std::string name = with_extension(path, ".dbf");
  std::string real = find_existing(name);
  if (real.empty()) {
    *status = Status::kNotFound;
    *error = name + ": no such table";
    return nullptr;
  }
  std::unique_ptr<Table> t(new Table);
  t->opt_ = opt;
  if (!opt.shared && opt.read_only) t->opt_.read_only = false;  // an exclusive open needs a write lock
  if (!t->file_.open(real, !t->opt_.read_only, error)) {
    *status = Status::kIo;
    return nullptr;
  }
  LockResult lr = t->file_.lock(kOpenLockByte, 1, !opt.shared);
  if (lr != LockResult::kOk) {
    *status = lr == LockResult::kHeld ? Status::kLocked : Status::kIo;
    *error = real + (lr == LockResult::kHeld ? ": in use by another user" : ": cannot lock");
    return nullptr;
  }
  std::string bytes(4096, '\0');
  long n = t->file_.read_at(0, bytes.data(), bytes.size());
  if (n < 0) {
    *status = Status::kIo;
    *error = real + ": cannot read the header";
    return nullptr;
  }
  bytes.resize(static_cast<std::size_t>(n));
  std::uint32_t need = 0;
  if (!decode_header(bytes, real, &t->head_, &need, error)) {
    if (need == 0) {
      *status = Status::kCorrupt;
      return nullptr;
    }
    bytes.resize(need);
    n = t->file_.read_at(0, bytes.data(), need);
    if (n < static_cast<long>(need)) {
      *status = Status::kCorrupt;
      *error = real + ": the file ends inside its header";
      return nullptr;
    }
    if (!decode_header(bytes, real, &t->head_, &need, error)) {
      *status = Status::kCorrupt;
      return nullptr;
    }
  }
  std::uint64_t size = 0;
  if (!t->file_.size(&size, error)) {
    *status = Status::kIo;
    return nullptr;
  }
  std::uint64_t records_in_file = size < t->head_.header_size ? 0 : (size - t->head_.header_size) / t->head_.record_size;
  if (t->head_.rec_count > records_in_file) {
    *status = Status::kCorrupt;
    *error = real + ": the header counts " + std::to_string(t->head_.rec_count) + " records but the file holds " +
             std::to_string(records_in_file);
    return nullptr;
  }
  t->count_ = t->head_.rec_count;
  if (t->head_.has_memo()) {
    std::string memo = sibling(real, ".dbt");
    if (!t->memo_.open(memo, !t->opt_.read_only, error)) {
      *status = Status::kIo;
      return nullptr;
    }
  }
  t->alias = xbase::lower(stem(real));
  t->blank_.assign(t->head_.record_size, ' ');
  t->rec_ = t->blank_;
  *status = t->go_top();
  if (*status != Status::kOk) {
    *error = t->error_;
    return nullptr;
  }
  return t;
}

Status Table::create(const std::string& path, std::vector<Field> fields, std::string* error) {
  if (!layout_fields(&fields, error)) {
    *error = path + ": " + *error;
    return Status::kInvalid;
  }
  std::string real = path_for_create(with_extension(path, ".dbf"));
  // Replace only a table nobody has open.
  File probe;
  std::string ignored;
  if (probe.open(real, true, &ignored)) {
    if (probe.lock(kOpenLockByte, 1, true) == LockResult::kHeld) {
      *error = real + ": in use by another user";
      return Status::kLocked;
    }
  }
  Header h;
  h.fields = std::move(fields);
  h.record_size = 1;
  for (const Field& f : h.fields) h.record_size += static_cast<std::uint32_t>(f.len);
  xbase::Ymd d = xbase::split_date(xbase::today());
  h.year = d.y, h.month = d.m, h.day = d.d;
  std::string bytes = encode_header(h);
  bytes.push_back(static_cast<char>(kEofByte));
  if (h.has_memo() && !MemoFile::create(sibling(real, ".dbt"), error)) return Status::kIo;
  // A new file renamed over the old one: a reader sees the old or the new.
  std::string tmp = real + ".new";
  File f;
  if (!f.create(tmp, error) || !f.write_at(0, bytes.data(), bytes.size(), error)) {
    std::remove(tmp.c_str());
    return Status::kIo;
  }
  if (std::rename(tmp.c_str(), real.c_str()) != 0) {
    *error = real + ": cannot replace the table";
    std::remove(tmp.c_str());
    return Status::kIo;
  }
  return Status::kOk;
}

int Table::field_index(std::string_view name) const {
  std::string want = xbase::upper(xbase::alltrim(name));
  for (std::size_t i = 0; i < head_.fields.size(); ++i)
    if (head_.fields[i].name == want) return static_cast<int>(i);
  return -1;
}

// ---- Reading ------------------------------------------------------------------

Status Table::refresh_count() {
  if (!opt_.shared) return Status::kOk;
  unsigned char b[4];
  if (file_.read_at(4, b, 4) != 4) return fail(Status::kIo, path() + ": cannot read the record count");
  std::uint32_t c = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  // The count only grows while the table is shared (zap and pack need
  // exclusive use); a smaller number is a torn read, keep ours.
  if (c > count_) count_ = c;
  return Status::kOk;
}

std::uint32_t Table::reccount() {
  refresh_count();
  return count_;
}

Status Table::read_record(std::uint32_t n, std::string* out) {
  out->resize(head_.record_size);
  std::uint64_t off = head_.header_size + static_cast<std::uint64_t>(n - 1) * head_.record_size;
  long r = file_.read_at(off, out->data(), head_.record_size);
  if (r != static_cast<long>(head_.record_size))
    return fail(Status::kCorrupt, path() + ": record " + std::to_string(n) + " is cut short");
  return Status::kOk;
}

Status Table::load(std::uint32_t n, bool allow_cached) {
  eof_ = false;
  recno_ = n;
  dirty_ = false;
  // In shared mode only a natural-order scan uses read-ahead; every other
  // move reads the record afresh, as another process may have changed it.
  if (!allow_cached && opt_.shared) block_n_ = 0;
  if (n >= block_first_ && n < block_first_ + block_n_) {
    rec_.assign(block_.data() + static_cast<std::size_t>(n - block_first_) * head_.record_size, head_.record_size);
    return Status::kOk;
  }
  if (allow_cached) {
    std::uint32_t want = std::min<std::uint32_t>(kReadAhead, count_ - n + 1);
    block_.resize(static_cast<std::size_t>(want) * head_.record_size);
    std::uint64_t off = head_.header_size + static_cast<std::uint64_t>(n - 1) * head_.record_size;
    long r = file_.read_at(off, block_.data(), block_.size());
    if (r < static_cast<long>(head_.record_size)) {
      block_n_ = 0;
      return fail(Status::kCorrupt, path() + ": record " + std::to_string(n) + " is cut short");
    }
    block_first_ = n;
    block_n_ = static_cast<std::uint32_t>(r / head_.record_size);
    rec_.assign(block_.data(), head_.record_size);
    return Status::kOk;
  }
  return read_record(n, &rec_);
}

void Table::set_eof() {
  eof_ = true;
  dirty_ = false;
  recno_ = count_ + 1;
  rec_ = blank_;
}

Status Table::get(int i, xbase::Value& out) {
  const Field& f = head_.fields[static_cast<std::size_t>(i)];
  if (f.type != 'M') {
    decode_field(f, rec_.data(), out);
    return Status::kOk;
  }
  std::uint32_t block = decode_memo_block(rec_.data() + f.offset, f.len);
  out.type = xbase::Type::Memo;
  out.str.clear();
  if (block == 0) return Status::kOk;
  if (!memo_.is_open()) return fail(Status::kCorrupt, path() + ": memo field without a memo file");
  std::string err;
  if (!memo_.read(block, &out.str, &err)) {
    out.str.clear();
    return fail(Status::kCorrupt, err);
  }
  return Status::kOk;
}

// ---- Moving ----------------------------------------------------------------------

Status Table::go_to(std::uint32_t n) {
  Status s = flush();
  if (s != Status::kOk) return s;
  bof_ = false;
  found_ = false;
  if (n < 1 || n > count_) refresh_count();
  if (n < 1 || n > count_) {
    set_eof();
  } else if ((s = load(n, false)) != Status::kOk) {
    set_eof();
    return s;
  }
  after_move();
  return Status::kOk;
}

Status Table::step(int dir, std::uint32_t* next) {
  *next = 0;
  if (order_ == 0) {
    if (dir > 0) {
      if (recno_ >= count_) refresh_count();
      if (recno_ < count_) *next = recno_ + 1;
    } else if (recno_ > 1) {
      *next = std::min(recno_ - 1, count_);
    }
    return Status::kOk;
  }
  Index& ix = *indexes_[static_cast<std::size_t>(order_ - 1)];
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
      if (index_failed(ix.file->last_status()))
        return fail(Status::kCorrupt, ix.file->last_error());
      return Status::kOk;
    }
  }
  *next = dir > 0 ? ix.file->next() : ix.file->prev();
  if (index_failed(ix.file->last_status()))
    return fail(Status::kCorrupt, ix.file->last_error());
  return Status::kOk;
}

// Moves from the current record in direction dir until a visible one.
Status Table::settle(int dir) {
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
  refresh_count();
  bof_ = false;
  found_ = false;
  std::uint32_t n = 0;
  if (opt_.shared) block_n_ = 0;  // a new scan reads afresh
  if (order_ == 0) {
    n = count_ > 0 ? 1 : 0;
  } else {
    NtxFile* f = indexes_[static_cast<std::size_t>(order_ - 1)]->file.get();
    n = f->first();
    if (index_failed(f->last_status()))
      return fail(Status::kCorrupt, f->last_error());
  }
  if (n == 0 || n > count_) {
    set_eof();
  } else {
    if ((s = load(n, order_ == 0)) != Status::kOk) return s;
    if ((s = settle(+1)) != Status::kOk) return s;
  }
  after_move();
  return Status::kOk;
}

Status Table::go_bottom() {
  Status s = flush();
  if (s != Status::kOk) return s;
  refresh_count();
  bof_ = false;
  found_ = false;
  std::uint32_t n = 0;
  if (order_ == 0) {
    n = count_;
  } else {
    NtxFile* f = indexes_[static_cast<std::size_t>(order_ - 1)]->file.get();
    n = f->last();
    if (index_failed(f->last_status()))
      return fail(Status::kCorrupt, f->last_error());
  }
  if (n == 0 || n > count_) {
    set_eof();
  } else {
    if ((s = load(n, false)) != Status::kOk) return s;
    if ((s = settle(-1)) != Status::kOk) return s;
  }
  after_move();
  return Status::kOk;
}

Status Table::skip(long n) {
  Status s = flush();
  if (s != Status::kOk) return s;
  found_ = false;
  bof_ = false;
  if (n == 0) {
    if (!eof_ && (s = load(recno_, false)) != Status::kOk) return s;
    after_move();
    return Status::kOk;
  }
  int dir = n > 0 ? 1 : -1;
  if (eof_ && dir < 0) {
    // Backwards from the end starts at the last record.
    if ((s = go_bottom()) != Status::kOk) return s;
    if (eof_) {
      bof_ = true;
      return Status::kOk;
    }
    n += 1;
  }
  for (long k = 0; k < (n > 0 ? n : -n) && !eof_; ++k) {
    std::uint32_t from = recno_;
    std::uint32_t next = 0;
    bool moved = false;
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
  after_move();
  return Status::kOk;
}

// ---- Filter and locate -------------------------------------------------------------

bool Table::visible() {
  if (eof_) return false;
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
  static const std::string kNone;
  return filter_ ? filter_->source() : kNone;
}

std::unique_ptr<xbase::Expression> Table::compile(std::string_view source, std::string* error) {
  Binder binder(this);
  xbase::CompileOptions opt;
  opt.fields = &binder;
  xbase::CompileError ce;
  auto e = xbase::Expression::compile(source, opt, &ce);
  if (!e) *error = "'" + std::string(source) + "': " + ce.what();
  return e;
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
    if (locate_while_ && !holds(*locate_while_, &error_)) break;
    if (holds(*locate_for_, &error_)) {
      found_ = true;
      return Status::kOk;
    }
    Status s = skip(1);
    if (s != Status::kOk) return s;
  }
  if (!eof_) {
    Status s = go_to(0);
    if (s != Status::kOk) return s;
  }
  found_ = false;
  return Status::kNotFound;
}

Status Table::continue_locate() {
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
  relations_.push_back(Relation{child, std::move(e)});
  after_move();
  return Status::kOk;
}

void Table::clear_relations() { relations_.clear(); }

void Table::clear_relations_to(const Table* child) {
  std::erase_if(relations_, [child](const Relation& r) { return r.child == child; });
}

void Table::after_move() {
  for (Relation& r : relations_) {
    try {
      const xbase::Value& v = r.key->eval();
      if (eof_) {
        r.child->go_to(0);
      } else if (r.child->order() > 0) {
        r.child->seek(v, false);
      } else if (v.type == xbase::Type::Num) {
        r.child->go_to(v.num > 0 ? static_cast<std::uint32_t>(v.num) : 0);
      } else {
        r.child->go_to(0);
      }
    } catch (const xbase::Error& e) {
      error_ = path() + ": relation: " + e.what();
      r.child->go_to(0);
    }
  }
}

// ---- Locks -------------------------------------------------------------------------------

bool Table::record_locked(std::uint32_t n) const {
  return !opt_.shared || file_locked_ || locks_.count(n) > 0;
}

bool Table::can_change(std::uint32_t n) const { return record_locked(n); }

Status Table::lock_record(std::uint32_t n) {
  if (!opt_.shared || file_locked_ || locks_.count(n)) return Status::kOk;
  if (opt_.read_only) return fail(Status::kReadOnly, path() + ": opened read-only");
  LockResult r = file_.lock(kRecordLockBase + n, 1, true);
  if (r == LockResult::kHeld) return fail(Status::kLocked, path() + ": record " + std::to_string(n) + " is locked by another user");
  if (r != LockResult::kOk) return fail(Status::kIo, path() + ": cannot lock record " + std::to_string(n));
  locks_.insert(n);
  // What we hold now is what the disk has.
  if (n == recno_ && !eof_ && !dirty_) load(n, false);
  return Status::kOk;
}

Status Table::lock_file() {
  if (!opt_.shared || file_locked_) return Status::kOk;
  if (opt_.read_only) return fail(Status::kReadOnly, path() + ": opened read-only");
  LockResult r = file_.lock(kRecordLockBase, kFileLockLength, true);
  if (r == LockResult::kHeld) return fail(Status::kLocked, path() + ": locked by another user");
  if (r != LockResult::kOk) return fail(Status::kIo, path() + ": cannot lock the file");
  file_locked_ = true;
  if (!eof_ && !dirty_) load(recno_, false);
  return Status::kOk;
}

void Table::unlock_record(std::uint32_t n) {
  if (!locks_.count(n)) return;
  if (n == recno_) flush();
  if (!file_locked_) file_.unlock(kRecordLockBase + n, 1);
  locks_.erase(n);
}

void Table::unlock_all() {
  if (!file_.is_open()) return;
  if (dirty_) flush();
  if (file_locked_) {
    file_.unlock(kRecordLockBase, kFileLockLength);
    file_locked_ = false;
  } else {
    for (std::uint32_t n : locks_) file_.unlock(kRecordLockBase + n, 1);
  }
  locks_.clear();
}

}  // namespace dbf
