// One open DBF table: its file and memo file, the current record, the
// indexes kept up to date, locks, filter and relations. This is what a work
// area holds; the work-area numbering and aliases are in workareas.h.
//
// Changes to the current record are kept in its buffer and written (with
// the index keys) by flush(), which every move, commit, unlock and close
// calls first. In shared mode a change needs a lock on the record (or the
// file); an appended record is locked by the append.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/file.h"
#include "dbf/format.h"
#include "dbf/memo.h"
#include "dbf/ntx.h"
#include "xbase/expr.h"

namespace dbf {

enum class [[nodiscard]] Status {
  kOk,
  kNotFound,   // a seek without a match, a locate that ran to the end
  kLocked,     // another process holds the file or the record: try again
  kNotLocked,  // a change in shared mode without a lock on the record
  kExclusive,  // the operation needs the table opened exclusively
  kReadOnly,
  kCorrupt,  // a damaged file; the message names it
  kIo,
  kInvalid,  // a bad argument: unknown field, wrong type, bad expression
};

const char* status_name(Status s);

// What a failed index operation means for the table: kLocked when another
// process held the index too long, kIo, kCorrupt for a damaged or stale
// index; kOk when the operation did not fail.
Status index_status(NtxStatus s);

struct OpenOptions {
  bool shared = true;
  bool read_only = false;
};

// Progress of a long operation: records done of the total.
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Told of every index the table layer rebuilt on its own, with the index
// and the reason (a writer stopped in the middle of a change, the index
// belongs to another state of the table ...). The programs show it to the
// user; by default it is written to standard error.
using IndexNotice = std::function<void(const std::string& message)>;
void set_index_notice(IndexNotice notice);
// Passes a message to the notice (for the tools that rebuild by hand).
void notify_index(const std::string& message);
// Told of a change that could not be written where no caller hears of it:
// a table closed or unlocked with a change pending whose write failed.
// By default written to standard error.
void set_failure_notice(IndexNotice notice);
void notify_failure(const std::string& message);

class Table;

// Finds the table of another alias for `alias->field` in expressions.
class AliasResolver {
 public:
  virtual ~AliasResolver() = default;
  virtual Table* find_alias(std::string_view alias) = 0;
};

class Table {
 public:
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Opens an existing table (".dbf" added when the name has none; the name
  // matched case-insensitively) and its memo file. kLocked when another
  // process has it exclusively, or shared while we ask for exclusive use.
  static std::unique_ptr<Table> open(const std::string& path, const OpenOptions& opt, Status* status,
                                     std::string* error);
  // Creates an empty table (and its memo file when a field is M) under a
  // lower-case name. An existing table of that name is replaced, unless
  // another process has it open (kLocked).
  static Status create(const std::string& path, std::vector<Field> fields, std::string* error);

  // ---- Structure ------------------------------------------------------------
  const std::string& path() const { return file_.path(); }
  const std::vector<Field>& fields() const { return head_.fields; }
  int field_count() const { return static_cast<int>(head_.fields.size()); }
  // -1 when there is no such field (case-insensitive).
  int field_index(std::string_view name) const;
  bool shared() const { return opt_.shared; }
  bool read_only() const { return opt_.read_only; }
  // The last-update date written in the header (y, m, d).
  Header header() const { return head_; }
  std::string alias;  // set by the work areas; the file's stem by default

  // ---- Position ---------------------------------------------------------------
  std::uint32_t recno() const { return recno_; }
  // The number of records; in shared mode read from the header, as another
  // process may have appended.
  std::uint32_t reccount();
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  bool deleted() const { return !eof_ && rec_[0] == kDeletedFlag; }

  // Moves. Filter and hidden deleted records are skipped; the controlling
  // index gives the order. go_to(n) goes to record n whatever the filter
  // (n outside 1..reccount: end of file).
  Status go_to(std::uint32_t n);
  Status go_top();
  Status go_bottom();
  Status skip(long n = 1);

  // ---- Fields of the current record ----------------------------------------
  // A memo field gives its text. At the end of file every field is blank.
  Status get(int i, xbase::Value& out);
  // A number that does not fit its field is stored as the nines the field
  // can show (clamped() then tells which field); a text is cut or padded.
  Status put(int i, const xbase::Value& v);
  // Number fields without building a value (the fast path of scans).
  double get_number(int i) const { return decode_number(rec_.data() + head_.fields[i].offset, head_.fields[i].len); }
  std::string_view raw_record() const { return rec_; }
  // The fields put() clamped since the last flush.
  const std::vector<int>& clamped() const { return clamped_; }

  // ---- Writes -------------------------------------------------------------------
  // Writes the changed record and its index keys. A change that cannot be
  // written is dropped: the current record is again what the file holds.
  // An index that cannot be updated after the record was written is closed
  // with its in-change mark left set (kIo): it is rebuilt by the next open,
  // and its lock no longer holds up other processes.
  Status flush();
  Status commit() { return flush(); }
  // Appends a blank record, which becomes current and (in shared mode)
  // locked; other record locks are released. kLocked when another process
  // holds the file lock. kIo with the new record current: appended, but an
  // index could not take its key and was closed as in flush().
  Status append_blank();
  Status delete_record();
  Status recall();
  // Exclusive use only. Both write a new file and rename it over the old
  // one, then rebuild every open index.
  Status zap();
  Status pack(const Progress& progress = {});

  // ---- Locks (shared mode; in exclusive mode they always succeed) -------------
  // `wait_ms`: how long to wait for another process to let go (0: one try).
  Status lock_record(std::uint32_t n, int wait_ms = 0);
  Status lock_file(int wait_ms = 0);
  void unlock_record(std::uint32_t n);
  void unlock_all();
  bool record_locked(std::uint32_t n) const;
  bool file_locked() const { return file_locked_; }
  // The append lock held across a look and the append that depends on it
  // (no record of this key yet, then the append): appends of other
  // processes wait meanwhile, and this process's own appends pass.
  // Tries for `ms` milliseconds; kLocked when another process keeps it.
  Status lock_append(int ms);
  void unlock_append();

  // ---- Visibility ------------------------------------------------------------------
  void set_hide_deleted(bool hide) { hide_deleted_ = hide; }
  bool hide_deleted() const { return hide_deleted_; }
  // A logical expression over the fields; empty text clears the filter.
  Status set_filter(std::string_view condition, std::string* error);
  const std::string& filter_text() const;
  // Whether the current record passes the filter and the deleted setting.
  bool visible();

  // ---- Locate -----------------------------------------------------------------------
  // From the top: the first visible record where `condition` holds while
  // `while_condition` (if any) holds. continue_locate() goes on from the next
  // record. kNotFound at the end (found() false, eof() true).
  Status locate(std::string_view condition, std::string_view while_condition, std::string* error);
  Status continue_locate();

  // ---- Indexes --------------------------------------------------------------------
  // Builds an NTX index (".ntx" added when missing) on `key` over every
  // record, with an optional FOR condition and unique keys; progress every
  // 100 records. The index is added to the open indexes and becomes the
  // controlling one. In shared mode the file lock is held during the build.
  Status create_index(const std::string& path, std::string_view key, std::string_view for_condition, bool unique,
                      const Progress& progress, std::string* error);
  // Opens an existing index. One that cannot be trusted is rebuilt, and the
  // index notice is told: its writer was killed in the middle of a change,
  // or it belongs to another state of the table (another table, the table
  // before a pack or a replacement, fewer records than the table holds: a
  // copy from earlier, or records added without it). In shared mode the
  // rebuild needs the file lock (kLocked while other users hold records);
  // opened read-only such an index is refused (kCorrupt) unless it merely
  // lacks the binding, as indexes written by other programs do.
  // The first open index becomes controlling.
  Status open_index(const std::string& path, std::string* error);
  // Writes a pending change first; its failure is returned, the indexes
  // are closed in any case.
  Status close_indexes();
  int index_count() const { return static_cast<int>(indexes_.size()); }
  NtxFile* index(int i) { return indexes_[static_cast<std::size_t>(i)]->file.get(); }
  const std::string& index_key(int i) const { return indexes_[static_cast<std::size_t>(i)]->meta.key_expr; }
  // 0 = natural order, 1..index_count() = that index.
  int order() const { return order_; }
  Status set_order(int n);
  // Rebuilds every open index.
  Status reindex(const Progress& progress = {});
  // Seek on the controlling index: a text shorter than the key is a
  // prefix. Without a match: with `soft` on the next greater key, else end
  // of file. found() tells whether it matched.
  Status seek(const xbase::Value& key, bool soft = false);
  // The key bytes of the current record for index i (for checks and tools).
  std::string current_key(int i);
  // Whether index i was found stale at open and rebuilt.
  bool index_was_rebuilt(int i) const { return indexes_[static_cast<std::size_t>(i)]->rebuilt; }
  // Whether index file `f` belongs to the table as it is now: kOk with
  // *why empty when it does, with *why saying what is wrong when it does
  // not; another status when the index cannot be read. Changes nothing.
  // *foreign is set when the index merely lacks the binding.
  Status check_binding(NtxFile& f, std::string* why, bool* foreign = nullptr);

  // ---- Relations ------------------------------------------------------------------------
  // After every move of this table, `child` is positioned by a seek on the
  // value of `key` (evaluated here) in its controlling index, or by record
  // number when the child has no index.
  Status set_relation(Table* child, std::string_view key, std::string* error);
  void clear_relations();
  // Drops the relations into `child` (the work areas call it when `child`
  // is closed).
  void clear_relations_to(const Table* child);

  // ---- Expressions ------------------------------------------------------------------
  // Compiles an expression whose bare field names are this table's;
  // `alias->field` reaches other work areas through the resolver.
  std::unique_ptr<xbase::Expression> compile(std::string_view source, std::string* error);
  void set_resolver(AliasResolver* r) { resolver_ = r; }
  AliasResolver* resolver() const { return resolver_; }

  // Reads record n into `out` without moving (n must be 1..reccount()).
  Status read_record(std::uint32_t n, std::string* out);

  const std::string& last_error() const { return error_; }

 private:
  struct Index {
    std::unique_ptr<NtxFile> file;
    NtxMeta meta;
    std::unique_ptr<xbase::Expression> key;
    std::unique_ptr<xbase::Expression> cond;  // nullptr: every record
    bool rebuilt = false;
  };
  struct Relation {
    Table* child;
    std::unique_ptr<xbase::Expression> key;
  };

  Table() = default;
  Status fail(Status s, std::string message);
  Status load(std::uint32_t n, bool allow_cached);
  Status check_flag(std::uint32_t n, const char* rec);
  void set_eof();
  Status refresh_count();
  Status write_record(std::uint32_t n, std::string_view bytes);
  Status write_count(std::uint32_t count);
  Status write_date();
  void end_changes(const std::vector<std::size_t>& which);
  void abandon_indexes(std::vector<std::size_t> which);
  bool can_change(std::uint32_t n) const;
  Status step(int dir, std::uint32_t* next);
  Status settle(int dir);
  Status after_move();
  // Key bytes and condition of index `ix` on the current buffer.
  bool eval_key(Index& ix, std::string* key, bool* in, std::string* error);
  Status build_index(Index& ix, const std::string& path, const Progress& progress);
  Status compile_index(Index& ix, std::string* error);
  Status reopen_index(Index& ix, const std::string& path);
  Status rebuild_all(const Progress& progress);
  Status rebuild_for_open(Index& ix, const std::string& file, const std::string& why);
  void release_file_lock();
  NtxBinding binding_now() const { return NtxBinding{true, head_.table_id, head_.generation, count_}; }
  Status rewrite_file(bool keep_records, const Progress& progress);

  File file_;
  MemoFile memo_;
  OpenOptions opt_;
  Header head_;
  std::string rec_, orig_, blank_;
  std::uint32_t recno_ = 0;
  std::uint32_t count_ = 0;
  bool eof_ = true, bof_ = false, found_ = false;
  bool dirty_ = false;
  bool date_written_ = false;
  std::vector<int> clamped_;
  // Read-ahead of consecutive records for natural-order scans.
  std::string block_;
  std::uint32_t block_first_ = 0, block_n_ = 0;
  std::set<std::uint32_t> locks_;
  bool file_locked_ = false;
  bool hide_deleted_ = false;
  std::unique_ptr<xbase::Expression> filter_;
  std::unique_ptr<xbase::Expression> locate_for_, locate_while_;
  std::vector<std::unique_ptr<Index>> indexes_;
  int order_ = 0;
  std::vector<Relation> relations_;
  AliasResolver* resolver_ = nullptr;
  std::string error_;
};

}  // namespace dbf
