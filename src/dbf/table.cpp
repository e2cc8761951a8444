#include "dbf/table.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "dbf/names.h"
#include "xbase/date.h"
#include "xbase/strings.h"

namespace dbf {

namespace {

// Records read at once by natural-order scans.
constexpr std::uint32_t kReadAhead = 64;

class FieldReader final : public xbase::FieldRef {
 public:
  FieldReader(Table* t, int i) : t_(t), i_(i) {}
  // A memo that cannot be read stops the expression: a key or filter
  // computed from a text that is not there would be wrong.
  void read(xbase::Value& out) override {
    if (t_->get(i_, out) != Status::kOk) throw xbase::Error(xbase::Error::kArgument, t_->last_error(), "");
  }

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

IndexNotice& index_notice() {
  static IndexNotice notice = [](const std::string& m) { std::cerr << m << "\n"; };
  return notice;
}

// A table's identity: unlikely to repeat between any two tables a company
// ever has.
std::uint64_t new_table_id() {
  std::random_device rd;
  std::uint64_t id = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  id ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ULL;
  id ^= static_cast<std::uint64_t>(::getpid()) << 17;
  return id == 0 ? 1 : id;
}

}  // namespace

void set_index_notice(IndexNotice notice) { index_notice() = std::move(notice); }

namespace {
IndexNotice& failure_notice() {
  static IndexNotice notice = [](const std::string& m) { std::cerr << m << "\n"; };
  return notice;
}
}  // namespace

void set_failure_notice(IndexNotice notice) { failure_notice() = std::move(notice); }

void notify_failure(const std::string& message) {
  if (failure_notice()) failure_notice()(message + " (a change could not be written)");
}

void notify_index(const std::string& message) {
  if (index_notice()) index_notice()(message);
}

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
  if (file_.is_open() && !opt_.read_only && flush() != Status::kOk) notify_failure(error_);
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
  // The size before the header: while the table is shared the count only
  // grows, so records counted after this cannot be missing from it.
  std::uint64_t size_before = 0;
  if (!t->file_.size(&size_before, error)) {
    *status = Status::kIo;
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
  // Beyond the counted records the file may hold the end byte and one
  // record of an append that has not written the count yet (or was killed
  // before it): appends are one at a time under the append lock. More than
  // that means the count in the header is damaged, and the table would be
  // read without its records.
  std::uint64_t counted_end =
      t->head_.header_size + static_cast<std::uint64_t>(t->head_.rec_count) * t->head_.record_size;
  if (t->head_.rec_count > records_in_file || size_before > counted_end + t->head_.record_size + 1) {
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
  // The new file of a pack that was killed before its rename: with the
  // table to ourselves no pack of it can be running.
  if (!t->opt_.shared && !t->opt_.read_only) {
    // The name a pack gives it, looked at directly: no directory scan.
    const std::string left = sibling(real, ".pk$");
    struct stat st;
    if (::lstat(left.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(left.c_str());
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
  h.table_id = new_table_id();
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
  // A count that cannot be read leaves the last one known; the next read of
  // a record reports the failing file.
  (void)refresh_count();
  return count_;
}

Status Table::read_record(std::uint32_t n, std::string* out) {
  out->resize(head_.record_size);
  std::uint64_t off = head_.header_size + static_cast<std::uint64_t>(n - 1) * head_.record_size;
  long r = file_.read_at(off, out->data(), head_.record_size);
  if (r != static_cast<long>(head_.record_size))
    return fail(Status::kCorrupt, path() + ": record " + std::to_string(n) + " is cut short");
  return check_flag(n, out->data());
}

// Every record begins with its deletion flag, a blank or an asterisk; any
// other byte means the records are not where the header says (a damaged
// header, a cut or shifted file), and reading on would give wrong records.
Status Table::check_flag(std::uint32_t n, const char* rec) {
  if (rec[0] == kLiveFlag || rec[0] == kDeletedFlag) return Status::kOk;
  return fail(Status::kCorrupt, path() + ": record " + std::to_string(n) + " is damaged (its deletion flag is byte " +
                                    std::to_string(static_cast<unsigned char>(rec[0])) + ")");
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
    return check_flag(n, rec_.data());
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
    return check_flag(n, rec_.data());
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

std::unique_ptr<xbase::Expression> Table::compile(std::string_view source, std::string* error) {
  Binder binder(this);
  xbase::CompileOptions opt;
  opt.fields = &binder;
  xbase::CompileError ce;
  auto e = xbase::Expression::compile(source, opt, &ce);
  if (!e) *error = "'" + std::string(source) + "': " + ce.what();
  return e;
}

}  // namespace dbf
