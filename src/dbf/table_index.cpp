// The indexes of a table: building, opening, keeping the controlling order
// and seeking.
#include <algorithm>

#include "dbf/names.h"
#include "dbf/table.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace dbf {

namespace {

constexpr std::uint64_t kProgressStep = 100;

// How long a build in a shared table waits for the file lock: other users'
// record locks of a calculation or an append last moments; one held longer
// (a record open on a clerk's screen) makes the build give up with kLocked.
constexpr int kBuildLockWaitMs = 5000;

}  // namespace

Status index_status(NtxStatus s) {
  switch (s) {
    case NtxStatus::kLocked: return Status::kLocked;
    case NtxStatus::kIo: return Status::kIo;
    case NtxStatus::kCorrupt:
    case NtxStatus::kStale: return Status::kCorrupt;
    case NtxStatus::kOk:
    case NtxStatus::kNotFound: break;
  }
  return Status::kOk;
}

bool Table::eval_key(Index& ix, std::string* key, bool* in, std::string* error) {
  try {
    *in = true;
    if (ix.cond) {
      const xbase::Value& c = ix.cond->eval();
      *in = c.type == xbase::Type::Logical && c.log;
    }
    *key = ntx_key(ix.key->eval(), ix.meta.key_size, ix.meta.key_dec);
    return true;
  } catch (const xbase::Error& e) {
    *error = path() + ": index key '" + ix.meta.key_expr + "': " + e.what();
    return false;
  }
}

Status Table::compile_index(Index& ix, std::string* error) {
  std::string err;
  ix.key = compile(ix.meta.key_expr, &err);
  if (!ix.key) {
    *error = "index key " + err;
    return Status::kInvalid;
  }
  ix.cond.reset();
  if (!xbase::alltrim(ix.meta.for_expr).empty()) {
    ix.cond = compile(ix.meta.for_expr, &err);
    if (!ix.cond) {
      *error = "index condition " + err;
      return Status::kInvalid;
    }
  }
  return Status::kOk;
}

// Collects the key of every record (deleted ones too, as they stay in the
// index until a pack) and writes the index file.
Status Table::build_index(Index& ix, const std::string& file, const Progress& progress) {
  std::string saved = rec_;
  bool saved_eof = eof_;
  std::uint32_t saved_recno = recno_;
  struct Restore {
    Table* t;
    std::string& rec;
    bool eof;
    std::uint32_t recno;
    ~Restore() {
      t->rec_.swap(rec);
      t->eof_ = eof;
      t->recno_ = recno;
    }
  } restore{this, saved, saved_eof, saved_recno};

  if (Status s = refresh_count(); s != Status::kOk) return s;
  std::uint32_t total = count_;
  std::vector<NtxEntry> entries;
  entries.reserve(total);
  const std::uint32_t chunk = 256;
  std::string buf, key, err;
  eof_ = false;
  for (std::uint32_t first = 1; first <= total; first += chunk) {
    std::uint32_t n = std::min(chunk, total - first + 1);
    buf.resize(static_cast<std::size_t>(n) * head_.record_size);
    std::uint64_t off = head_.header_size + static_cast<std::uint64_t>(first - 1) * head_.record_size;
    if (file_.read_at(off, buf.data(), buf.size()) != static_cast<long>(buf.size()))
      return fail(Status::kCorrupt, path() + ": records end before the count in the header");
    for (std::uint32_t k = 0; k < n; ++k) {
      rec_.assign(buf.data() + static_cast<std::size_t>(k) * head_.record_size, head_.record_size);
      recno_ = first + k;
      if (Status s = check_flag(recno_, rec_.data()); s != Status::kOk) return s;
      bool in = true;
      if (!eval_key(ix, &key, &in, &err)) return fail(Status::kInvalid, err);
      if (in) entries.push_back(NtxEntry{key, recno_});
      if (progress && recno_ % kProgressStep == 0) progress(recno_, total);
    }
  }
  if (progress) progress(total, total);
  if (!NtxFile::build(file, ix.meta, std::move(entries), {}, &err, binding_now())) return fail(Status::kIo, err);
  return Status::kOk;
}

// Gives back the file lock but keeps the records this table had locked:
// only the ranges between them are unlocked, so no other process can take
// one of them in between.
void Table::release_file_lock() {
  std::uint64_t from = kRecordLockBase;
  for (std::uint32_t n : locks_) {  // in ascending order
    const std::uint64_t at = kRecordLockBase + n;
    if (at > from) file_.unlock(from, at - from);
    from = at + 1;
  }
  const std::uint64_t end = kRecordLockBase + kFileLockLength;
  if (end > from) file_.unlock(from, end - from);
  file_locked_ = false;
}

Status Table::check_binding(NtxFile& f, std::string* why, bool* foreign) {
  why->clear();
  if (foreign) *foreign = false;
  NtxBinding b;
  std::string err;
  Status counted = Status::kOk;
  // The count is read under the index's lock: an append that keeps this
  // index holds its write lock from before the count grows until the
  // index has the new key and count.
  if (!f.read_binding(&b, [&] { counted = refresh_count(); }, &err)) {
    Status s = index_status(f.last_status());
    return fail(s == Status::kOk ? Status::kIo : s, err);
  }
  if (counted != Status::kOk) return counted;
  if (!b.known) {
    if (foreign) *foreign = true;
    *why = "it does not record which state of the table it was made for";
  } else if (b.table_id != head_.table_id) {
    *why = "it was made for another table";
  } else if (b.generation != head_.generation) {
    *why = "it was made before the table was last packed or replaced";
  } else if (b.rec_count != count_) {
    *why = "it knows " + std::to_string(b.rec_count) + " records but the table holds " + std::to_string(count_) +
           " (an older copy, or records were added without it)";
  }
  return Status::kOk;
}

// Rebuilds an index that open_index found untrustworthy. In shared mode the
// file lock keeps every writer out while the keys are collected, and the
// index is looked at again under it: another process may have rebuilt it
// meanwhile.
Status Table::rebuild_for_open(Index& ix, const std::string& file, const std::string& why) {
  bool took_lock = false;
  if (opt_.shared && !file_locked_) {
    if (lock_file(kBuildLockWaitMs) != Status::kOk)
      return fail(Status::kLocked, file + ": the index must be rebuilt (" + why + "), but other users are working in " +
                                       path() + "; try again when they have finished");
    took_lock = true;
  }
  struct Unlock {
    Table* t;
    bool on;
    ~Unlock() {
      if (on) t->release_file_lock();
    }
  } unlock{this, took_lock};
  if (took_lock) {
    NtxStatus st = NtxStatus::kOk;
    std::string err, again;
    auto f = NtxFile::open(file, false, &st, &err);
    if (f && st == NtxStatus::kOk && f->meta().key_expr == ix.meta.key_expr &&
        f->meta().for_expr == ix.meta.for_expr && check_binding(*f, &again) == Status::kOk && again.empty()) {
      ix.file = std::move(f);
      ix.file->set_private(false);
      return Status::kOk;
    }
  }
  Status s = build_index(ix, file, {});
  if (s == Status::kOk) s = reopen_index(ix, file);
  if (s != Status::kOk) return s;
  ix.rebuilt = true;
  notify_index(file + ": index rebuilt: " + why);
  return Status::kOk;
}

Status Table::reopen_index(Index& ix, const std::string& path) {
  ix.file.reset();
  NtxStatus st = NtxStatus::kOk;
  std::string err;
  ix.file = NtxFile::open(path, opt_.read_only, &st, &err);
  if (!ix.file || st != NtxStatus::kOk) {
    ix.file.reset();
    return fail(Status::kCorrupt, err.empty() ? path + ": cannot open the rebuilt index" : err);
  }
  ix.file->set_private(!opt_.shared);
  return Status::kOk;
}

Status Table::create_index(const std::string& path, std::string_view key, std::string_view for_condition,
                           bool unique, const Progress& progress, std::string* error) {
  if (opt_.read_only) {
    *error = this->path() + ": opened read-only";
    return Status::kReadOnly;
  }
  Status s = flush();
  if (s != Status::kOk) {
    *error = error_;
    return s;
  }
  auto ix = std::make_unique<Index>();
  ix->meta.key_expr = std::string(xbase::alltrim(key));
  ix->meta.for_expr = std::string(xbase::alltrim(for_condition));
  ix->meta.unique = unique;
  if ((s = compile_index(*ix, error)) != Status::kOk) return s;
  // The key's type and size: its value on a blank record.
  {
    std::string saved = rec_;
    bool saved_eof = eof_;
    rec_ = blank_;
    try {
      const xbase::Value& v = ix->key->eval();
      switch (v.type) {
        case xbase::Type::Char:
        case xbase::Type::Memo: ix->meta.key_size = static_cast<int>(v.str.size()); break;
        case xbase::Type::Num:
          ix->meta.key_size = v.width ? v.width : xbase::default_width(v);
          ix->meta.key_dec = v.dec;
          break;
        case xbase::Type::Date: ix->meta.key_size = 8; break;
        case xbase::Type::Logical: ix->meta.key_size = 1; break;
        default: ix->meta.key_size = 0; break;
      }
    } catch (const xbase::Error& e) {
      *error = "index key '" + ix->meta.key_expr + "': " + e.what();
      rec_ = saved;
      eof_ = saved_eof;
      return Status::kInvalid;
    }
    rec_ = saved;
    eof_ = saved_eof;
  }
  if (ix->meta.key_size < 1 || ix->meta.key_size > kNtxMaxKeySize) {
    *error = "index key '" + ix->meta.key_expr + "' gives a key of " + std::to_string(ix->meta.key_size) +
             " bytes (1 to " + std::to_string(kNtxMaxKeySize) + " allowed)";
    return Status::kInvalid;
  }
  // Appends of other processes must wait while the keys are collected.
  bool took_lock = false;
  if (opt_.shared && !file_locked_) {
    if ((s = lock_file(kBuildLockWaitMs)) != Status::kOk) {
      *error = error_;
      return s;
    }
    took_lock = true;
  }
  std::string file = path_for_create(with_extension(path, ".ntx"));
  s = build_index(*ix, file, progress);
  if (took_lock) release_file_lock();
  if (s != Status::kOk) {
    *error = error_;
    return s;
  }
  NtxStatus st = NtxStatus::kOk;
  ix->file = NtxFile::open(file, false, &st, error);
  if (!ix->file || st != NtxStatus::kOk) return Status::kCorrupt;
  ix->file->set_private(!opt_.shared);
  // The file may have been written by another process after ours.
  for (auto it = indexes_.begin(); it != indexes_.end(); ++it)
    if ((*it)->file->path() == file) {
      indexes_.erase(it);
      break;
    }
  indexes_.push_back(std::move(ix));
  order_ = static_cast<int>(indexes_.size());
  if ((s = go_top()) != Status::kOk) *error = error_;
  return s;
}

Status Table::open_index(const std::string& path, std::string* error) {
  std::string want = with_extension(path, ".ntx");
  std::string file = find_existing(want);
  if (file.empty()) {
    *error = want + ": no such index";
    return Status::kNotFound;
  }
  auto ix = std::make_unique<Index>();
  NtxStatus st = NtxStatus::kOk;
  ix->file = NtxFile::open(file, opt_.read_only, &st, error);
  if (st == NtxStatus::kLocked) return Status::kLocked;
  if (ix->file) {
    ix->meta = ix->file->meta();
  } else if (st != NtxStatus::kStale || !NtxFile::read_meta(file, &ix->meta, nullptr)) {
    return st == NtxStatus::kIo ? Status::kIo : Status::kCorrupt;
  }
  Status s = compile_index(*ix, error);
  if (s != Status::kOk) {
    *error = file + ": " + *error;
    return s;
  }
  std::string why;
  bool foreign = false;
  if (st == NtxStatus::kStale) {
    why = "a writer stopped in the middle of a change";
  } else if ((s = check_binding(*ix->file, &why, &foreign)) != Status::kOk) {
    *error = error_;
    return s;
  }
  if (!why.empty() && !(foreign && opt_.read_only)) {
    // A read-only open may use an index of another program as it is: it
    // cannot tell, and changes nothing through it.
    if (opt_.read_only) {
      *error = file + ": the index cannot be used (" + why + "); open the table for writing to rebuild it";
      return Status::kCorrupt;
    }
    if ((s = rebuild_for_open(*ix, file, why)) != Status::kOk) {
      *error = error_;
      return s;
    }
  }
  ix->file->set_private(!opt_.shared);
  indexes_.push_back(std::move(ix));
  if (order_ == 0) {
    order_ = 1;
    if ((s = go_top()) != Status::kOk) {
      // A damaged tree found on the first descent: the index stays out.
      *error = error_;
      indexes_.pop_back();
      order_ = 0;
      (void)go_top();  // the failure of the index is what is reported
    }
    return s;
  }
  return Status::kOk;
}

Status Table::close_indexes() {
  Status s = flush();
  indexes_.clear();
  order_ = 0;
  return s;
}

Status Table::set_order(int n) {
  if (n < 0 || n > index_count()) return fail(Status::kInvalid, path() + ": no index number " + std::to_string(n));
  Status s = flush();
  if (s != Status::kOk) return s;
  order_ = n;
  return Status::kOk;
}

Status Table::rebuild_all(const Progress& progress) {
  for (auto& ix : indexes_) {
    std::string file = ix->file->path();
    Status s = build_index(*ix, file, progress);
    if (s != Status::kOk) return s;
    if ((s = reopen_index(*ix, file)) != Status::kOk) return s;
  }
  return go_top();
}

Status Table::reindex(const Progress& progress) {
  if (opt_.read_only) return fail(Status::kReadOnly, path() + ": opened read-only");
  Status s = flush();
  if (s != Status::kOk) return s;
  bool took_lock = false;
  if (opt_.shared && !file_locked_) {
    if ((s = lock_file(kBuildLockWaitMs)) != Status::kOk) return s;
    took_lock = true;
  }
  s = rebuild_all(progress);
  if (took_lock) release_file_lock();
  return s;
}

Status Table::seek(const xbase::Value& key, bool soft) {
  Status s = flush();
  if (s != Status::kOk) return s;
  if (order_ == 0) return fail(Status::kInvalid, path() + ": seek needs an index");
  Index& ix = *indexes_[static_cast<std::size_t>(order_ - 1)];
  std::string k;
  if (key.is_text())
    k = key.str.size() > static_cast<std::size_t>(ix.meta.key_size) ? key.str.substr(0, ix.meta.key_size) : key.str;
  else
    k = ntx_key(key, ix.meta.key_size, ix.meta.key_dec);
  bool hit = false;
  std::uint32_t r = ix.file->seek(k, &hit);
  if (r > count_ && (s = refresh_count()) != Status::kOk) return s;  // appended by another process
  if (Status e = index_status(ix.file->last_status()); e != Status::kOk) {
    set_eof();
    return fail(e, ix.file->last_error());
  }
  bof_ = false;
  if (r == 0 || r > count_ || (!hit && !soft)) {
    set_eof();
    found_ = false;
    return after_move();
  }
  if ((s = load(r, false)) != Status::kOk) return s;
  if (!visible()) {
    if ((s = settle(+1)) != Status::kOk) return s;
    hit = !eof_ && ix.file->current_key().compare(0, k.size(), k) == 0;
    if (!hit && !soft) set_eof();
  }
  found_ = hit;
  return after_move();
}

std::string Table::current_key(int i) {
  std::string key, err;
  bool in = true;
  if (!eval_key(*indexes_[static_cast<std::size_t>(i)], &key, &in, &err)) return {};
  return key;
}

}  // namespace dbf
