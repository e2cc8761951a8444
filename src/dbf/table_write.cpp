// Writes: the record buffer, appends, deletion marks, zap and pack.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "dbf/names.h"
#include "dbf/table.h"
#include "xbase/date.h"
#include "xbase/strings.h"

namespace dbf {

namespace {

// An append holds its lock for a few writes; waiting longer than this means
// the holder is stuck, and the caller retries as for any lock.
constexpr int kAppendLockWaitMs = 2000;

}  // namespace

Status Table::put(int i, const xbase::Value& v) {
  if (i < 0 || i >= field_count()) return fail(Status::kInvalid, path() + ": no field number " + std::to_string(i + 1));
  if (opt_.read_only) return fail(Status::kReadOnly, path() + ": opened read-only");
  if (eof_) return fail(Status::kInvalid, path() + ": no current record (end of file)");
  if (!can_change(recno_)) return fail(Status::kNotLocked, path() + ": record " + std::to_string(recno_) + " is not locked");
  const Field& f = head_.fields[static_cast<std::size_t>(i)];
  if (!dirty_) orig_ = rec_;
  if (f.type == 'M') {
    if (!v.is_text() && v.type != xbase::Type::Nil) return fail(Status::kInvalid, path() + ": field " + f.name + " takes a text");
    std::uint32_t block = 0;
    std::string err;
    if (!memo_.is_open()) return fail(Status::kCorrupt, path() + ": memo field without a memo file");
    if (v.type != xbase::Type::Nil && !memo_.write(v.str, &block, &err)) return fail(Status::kIo, err);
    encode_field(f, xbase::Value::number(block), rec_.data());
    dirty_ = true;
    return Status::kOk;
  }
  PutResult r = encode_field(f, v, rec_.data());
  if (r == PutResult::kTypeMismatch)
    return fail(Status::kInvalid, path() + ": field " + f.name + " (" + std::string(1, f.type) + ") cannot take a " +
                                      std::string(1, xbase::type_letter(v.type)) + " value");
  if (r == PutResult::kClamped) clamped_.push_back(i);
  dirty_ = true;
  return Status::kOk;
}

Status Table::write_record(std::uint32_t n, std::string_view bytes) {
  std::uint64_t off = head_.header_size + static_cast<std::uint64_t>(n - 1) * head_.record_size;
  std::string err;
  if (!file_.write_at(off, bytes.data(), bytes.size(), &err)) return fail(Status::kIo, err);
  if (n >= block_first_ && n < block_first_ + block_n_)
    std::memcpy(block_.data() + static_cast<std::size_t>(n - block_first_) * head_.record_size, bytes.data(),
                bytes.size());
  return Status::kOk;
}

// The header's date and count (bytes 1..7). The date is the day of the
// last change, as other programs show it.
Status Table::write_count(std::uint32_t count) {
  xbase::Ymd d = xbase::split_date(xbase::today());
  head_.year = d.y, head_.month = d.m, head_.day = d.d;
  head_.rec_count = count;
  unsigned char b[8];
  encode_count_and_date(head_, b);
  std::string err;
  if (!file_.write_at(1, b + 1, 7, &err)) return fail(Status::kIo, err);
  date_written_ = true;
  return Status::kOk;
}

// Only the date (bytes 1..3): the count is written by appends alone, under
// the append lock, so that a writer never puts back an older count.
Status Table::write_date() {
  xbase::Ymd d = xbase::split_date(xbase::today());
  head_.year = d.y, head_.month = d.m, head_.day = d.d;
  unsigned char b[8];
  encode_count_and_date(head_, b);
  std::string err;
  if (!file_.write_at(1, b + 1, 3, &err)) return fail(Status::kIo, err);
  date_written_ = true;
  return Status::kOk;
}

namespace {

struct KeyChange {
  std::string old_key, new_key;
  bool old_in = false, new_in = false;
};

}  // namespace

Status Table::flush() {
  if (!dirty_) return Status::kOk;
  dirty_ = false;
  clamped_.clear();
  std::string err;
  // Old and new keys of every index; the old ones from the record as read.
  std::vector<KeyChange> changes(indexes_.size());
  if (!indexes_.empty()) {
    rec_.swap(orig_);
    for (std::size_t i = 0; i < indexes_.size(); ++i)
      if (!eval_key(*indexes_[i], &changes[i].old_key, &changes[i].old_in, &err)) {
        rec_.swap(orig_);
        return fail(Status::kInvalid, err);
      }
    rec_.swap(orig_);
    for (std::size_t i = 0; i < indexes_.size(); ++i)
      if (!eval_key(*indexes_[i], &changes[i].new_key, &changes[i].new_in, &err)) {
        rec_ = orig_;
        return fail(Status::kInvalid, err);
      }
  }
  std::vector<std::size_t> touched;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const KeyChange& c = changes[i];
    if (c.old_in != c.new_in || (c.new_in && c.old_key != c.new_key)) touched.push_back(i);
  }
  std::vector<std::size_t> begun;
  for (std::size_t i : touched) {
    if (!indexes_[i]->file->begin_change(&err)) {
      end_changes(begun);
      rec_ = orig_;
      return fail(Status::kIo, err);
    }
    begun.push_back(i);
  }
  Status s = write_record(recno_, rec_);
  if (s != Status::kOk) {
    end_changes(begun);  // the indexes were not touched
    // The buffer shows what the file holds, not the change that failed.
    rec_ = orig_;
    return s;
  }
  if (!date_written_) s = write_date();
  std::vector<std::size_t> failed;
  for (std::size_t i : touched) {
    const KeyChange& c = changes[i];
    NtxFile& f = *indexes_[i]->file;
    bool ok = (!c.old_in || f.remove(c.old_key, recno_, &err)) && (!c.new_in || f.insert(c.new_key, recno_, &err)) &&
              f.end_change(&err);
    if (!ok) {
      failed.push_back(i);
      s = fail(Status::kIo, err);
    }
  }
  abandon_indexes(failed);
  return s;
}

void Table::end_changes(const std::vector<std::size_t>& which) {
  std::string ignored;
  for (std::size_t i : which) indexes_[i]->file->end_change(&ignored);
}

// An index whose change could not be completed is closed as it is: its
// in-change mark stays, so every process that opens it finds it stale and
// rebuilds it, and closing it releases its lock for the others.
void Table::abandon_indexes(std::vector<std::size_t> which) {
  std::sort(which.rbegin(), which.rend());
  for (std::size_t i : which) {
    indexes_.erase(indexes_.begin() + static_cast<long>(i));
    int pos = static_cast<int>(i) + 1;
    if (order_ == pos) order_ = 0;
    else if (order_ > pos) --order_;
  }
}

Status Table::lock_append(int ms) {
  if (!opt_.shared) return Status::kOk;
  LockResult r = file_.lock_within(kAppendLockByte, 1, true, ms);
  if (r == LockResult::kHeld) return fail(Status::kLocked, path() + ": another user is appending");
  if (r != LockResult::kOk) return fail(Status::kIo, path() + ": cannot take the append lock");
  return Status::kOk;
}

void Table::unlock_append() {
  if (opt_.shared) file_.unlock(kAppendLockByte, 1);
}

Status Table::append_blank() {
  if (opt_.read_only) return fail(Status::kReadOnly, path() + ": opened read-only");
  Status s = flush();
  if (s != Status::kOk) return s;
  if (opt_.shared) {
    LockResult r = file_.lock_within(kAppendLockByte, 1, true, kAppendLockWaitMs);
    if (r == LockResult::kHeld) return fail(Status::kLocked, path() + ": another user is appending");
    if (r != LockResult::kOk) return fail(Status::kIo, path() + ": cannot take the append lock");
  }
  struct AppendLock {
    Table* t;
    ~AppendLock() {
      if (t->opt_.shared) t->file_.unlock(kAppendLockByte, 1);
    }
  } guard{this};
  if ((s = refresh_count()) != Status::kOk) return s;
  std::uint32_t n = count_ + 1;
  if (n == 0) return fail(Status::kInvalid, path() + ": the table is full");
  if (opt_.shared && !file_locked_) {
    // The previous locks go, as with every append.
    for (std::uint32_t r : locks_) file_.unlock(kRecordLockBase + r, 1);
    locks_.clear();
    LockResult r = file_.lock(kRecordLockBase + n, 1, true);
    if (r == LockResult::kHeld) return fail(Status::kLocked, path() + ": locked by another user");
    if (r != LockResult::kOk) return fail(Status::kIo, path() + ": cannot lock the new record");
    locks_.insert(n);
  }
  // An append that fails before its count is written gives its lock back.
  auto give_back = [&](Status st) {
    if (opt_.shared && !file_locked_ && locks_.erase(n)) file_.unlock(kRecordLockBase + n, 1);
    set_eof();
    return st;
  };
  // The keys of a blank record.
  std::string err;
  rec_ = blank_;
  std::vector<std::string> keys(indexes_.size());
  std::vector<bool> in(indexes_.size());
  eof_ = false;
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    bool b = false;
    if (!eval_key(*indexes_[i], &keys[i], &b, &err)) return give_back(fail(Status::kInvalid, err));
    in[i] = b;
  }
  std::vector<std::size_t> begun;
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    if (!indexes_[i]->file->begin_change(&err)) {
      end_changes(begun);
      return give_back(fail(Status::kIo, err));
    }
    begun.push_back(i);
  }
  // An index that does not stand at the table's present count missed
  // records added without it: a seek in it would not find them, and the
  // caller would add what is already there. Nothing is written; the index
  // keeps its in-change mark, so whoever opens it next rebuilds it.
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    const NtxBinding& b = indexes_[i]->file->binding();
    if (b.known && b.table_id == head_.table_id && b.generation == head_.generation && b.rec_count == n - 1) continue;
    std::string msg = indexes_[i]->file->path() + ": the index is behind its table (it knows " +
                      std::to_string(b.rec_count) + " records, the table holds " + std::to_string(n - 1) +
                      "); nothing was added, and the index is rebuilt when the table is next opened";
    std::vector<std::size_t> others;
    for (std::size_t j : begun)
      if (j != i) others.push_back(j);
    end_changes(others);
    abandon_indexes({i});
    return give_back(fail(Status::kCorrupt, msg));
  }
  // The record and the end byte first, then the count: a writer killed in
  // between leaves the old count, and the next append reuses the slot. The
  // record goes to disk marked deleted and becomes live with the first
  // write of its fields (the buffer is left changed), so a writer killed
  // before it filled the record leaves a deleted blank, never a live one.
  std::string bytes = blank_;
  bytes[0] = kDeletedFlag;
  bytes.push_back(static_cast<char>(kEofByte));
  std::uint64_t off = head_.header_size + static_cast<std::uint64_t>(n - 1) * head_.record_size;
  if (!file_.write_at(off, bytes.data(), bytes.size(), &err)) s = fail(Status::kIo, err);
  if (s == Status::kOk) s = write_count(n);
  if (s != Status::kOk) {
    end_changes(begun);
    return give_back(s);
  }
  count_ = n;
  std::vector<std::size_t> failed;
  for (std::size_t i = 0; i < indexes_.size(); ++i) {
    NtxFile& f = *indexes_[i]->file;
    f.set_bound_count(n);
    if (!((!in[i] || f.insert(keys[i], n, &err)) && f.end_change(&err))) {
      failed.push_back(i);
      s = fail(Status::kIo, err);
    }
  }
  abandon_indexes(failed);
  block_n_ = 0;
  recno_ = n;
  eof_ = false;
  bof_ = false;
  rec_ = blank_;
  orig_.assign(bytes, 0, head_.record_size);
  dirty_ = true;
  if (Status m = after_move(); s == Status::kOk) s = m;
  return s;
}

Status Table::delete_record() {
  if (opt_.read_only) return fail(Status::kReadOnly, path() + ": opened read-only");
  if (eof_) return fail(Status::kInvalid, path() + ": no current record (end of file)");
  if (!can_change(recno_)) return fail(Status::kNotLocked, path() + ": record " + std::to_string(recno_) + " is not locked");
  if (!dirty_) orig_ = rec_;
  rec_[0] = kDeletedFlag;
  dirty_ = true;
  return flush();
}

Status Table::recall() {
  if (opt_.read_only) return fail(Status::kReadOnly, path() + ": opened read-only");
  if (eof_) return fail(Status::kInvalid, path() + ": no current record (end of file)");
  if (!can_change(recno_)) return fail(Status::kNotLocked, path() + ": record " + std::to_string(recno_) + " is not locked");
  if (!dirty_) orig_ = rec_;
  rec_[0] = kLiveFlag;
  dirty_ = true;
  return flush();
}

// Writes the table anew (only its live records, or none) to a file beside
// it and renames that over the table. Until the rename the old table is
// untouched; the open indexes are marked as in change first, so that a
// process killed before they are rebuilt leaves them stale, not wrong.
Status Table::rewrite_file(bool keep_records, const Progress& progress) {
  if (opt_.shared) return fail(Status::kExclusive, path() + ": needs exclusive use");
  if (opt_.read_only) return fail(Status::kReadOnly, path() + ": opened read-only");
  Status s = flush();
  if (s != Status::kOk) return s;
  std::string err;
  std::string tmp = sibling(path(), ".pk$");
  File out;
  if (!out.create(tmp, &err)) return fail(Status::kIo, err);
  auto abandon = [&](Status st, std::string msg) {
    out.close();
    std::remove(tmp.c_str());
    return fail(st, std::move(msg));
  };
  Header h = head_;
  // Every index of the table, open here or not, belongs to the old file.
  ++h.generation;
  std::string head_bytes = encode_header(h);
  std::uint64_t pos = head_bytes.size();
  std::uint32_t kept = 0;
  if (keep_records) {
    const std::uint32_t chunk = 256;
    std::string buf, outbuf;
    for (std::uint32_t first = 1; first <= count_; first += chunk) {
      std::uint32_t n = std::min(chunk, count_ - first + 1);
      buf.resize(static_cast<std::size_t>(n) * head_.record_size);
      std::uint64_t off = head_.header_size + static_cast<std::uint64_t>(first - 1) * head_.record_size;
      if (file_.read_at(off, buf.data(), buf.size()) != static_cast<long>(buf.size()))
        return abandon(Status::kCorrupt, path() + ": records end before the count in the header");
      outbuf.clear();
      for (std::uint32_t k = 0; k < n; ++k) {
        const char* r = buf.data() + static_cast<std::size_t>(k) * head_.record_size;
        if (Status st = check_flag(first + k, r); st != Status::kOk) {
          std::string msg = error_;
          return abandon(st, msg);
        }
        if (r[0] == kDeletedFlag) continue;
        outbuf.append(r, head_.record_size);
        ++kept;
      }
      if (!out.write_at(pos, outbuf.data(), outbuf.size(), &err)) return abandon(Status::kIo, err);
      pos += outbuf.size();
      if (progress) progress(first + n - 1, count_);
    }
  }
  const char eof_byte = static_cast<char>(kEofByte);
  xbase::Ymd d = xbase::split_date(xbase::today());
  h.year = d.y, h.month = d.m, h.day = d.d;
  h.rec_count = kept;
  head_bytes = encode_header(h);
  if (!out.write_at(pos, &eof_byte, 1, &err) || !out.write_at(0, head_bytes.data(), head_bytes.size(), &err) ||
      !out.sync(&err))
    return abandon(Status::kIo, err);
  if (out.lock(kOpenLockByte, 1, true) != LockResult::kOk)
    return abandon(Status::kIo, tmp + ": cannot lock the new table");
  for (auto& ix : indexes_)
    if (!ix->file->begin_change(&err)) return abandon(Status::kIo, err);
  if (std::rename(tmp.c_str(), path().c_str()) != 0)
    return abandon(Status::kIo, path() + ": cannot replace the table with its packed copy");
  out.renamed(path());
  file_ = std::move(out);
  head_ = h;
  head_.header_size = static_cast<std::uint32_t>(head_bytes.size());
  count_ = kept;
  block_n_ = 0;
  date_written_ = true;
  return rebuild_all(progress);
}

Status Table::zap() { return rewrite_file(false, {}); }

Status Table::pack(const Progress& progress) { return rewrite_file(true, progress); }

}  // namespace dbf
