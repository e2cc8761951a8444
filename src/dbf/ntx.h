// NTX index files in the Clipper 5 layout: a B-tree of 1024-byte pages,
// each item a child page offset, a record number and the key bytes; the key
// expression (and a FOR condition) stored as text in the header.
//
// This layer knows keys only as bytes of a fixed length. The table layer
// evaluates the key expression and the FOR condition, turns values into key
// bytes with ntx_key() and keeps every open index up to date.
//
// Sharing across processes: readers take a read lock and writers a write
// lock on one byte of the index file for the duration of one operation.
// The header carries a change counter; a process re-reads its cached pages
// only when the counter moved. A writer marks the index "in change" in the
// header before its first page write and clears the mark when done
// (begin_change/end_change, which the table layer wraps around the record
// write as well), so an index left behind by a killed writer is detected as
// stale (open() reports it) and the table layer rebuilds it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace dbf {

inline constexpr int kNtxPageSize = 1024;
inline constexpr int kNtxMaxKeySize = 256;

struct NtxMeta {
  std::string key_expr;  // code page 852, as stored in the header
  std::string for_expr;  // empty when the index has no condition
  int key_size = 0;      // bytes, 1..256
  int key_dec = 0;       // decimals of a numeric key
  bool unique = false;
  bool descending = false;
};

// The key bytes of a value: a text cut or padded with blanks to key_size, a
// number as STR(x, key_size, key_dec) made sortable (negatives encoded as
// Clipper does), a date as DTOS, a logical as "T"/"F".
std::string ntx_key(const xbase::Value& v, int key_size, int key_dec);

// Which state of its table an index was last brought up to date with, kept
// in the index header: the table's identity and generation (see Header in
// format.h) and its record count. Every append that keeps the index updates
// the count under the index's write lock, so an index whose binding differs
// from its table missed a pack, a replacement of the table, or appends made
// without it, and the table layer rebuilds it.
struct NtxBinding {
  bool known = false;  // false: written by another program or an older version
  std::uint64_t table_id = 0;
  std::uint32_t generation = 0;
  std::uint32_t rec_count = 0;
};

struct NtxEntry {
  std::string key;  // exactly key_size bytes
  std::uint32_t recno = 0;
};

enum class [[nodiscard]] NtxStatus { kOk, kNotFound, kStale, kCorrupt, kIo, kLocked };

class NtxFile {
 public:
  ~NtxFile();
  NtxFile(const NtxFile&) = delete;
  NtxFile& operator=(const NtxFile&) = delete;

  // Opens an existing index. *status is kStale when a writer died in the
  // middle of a change (the caller rebuilds), kCorrupt with *error naming
  // the file when the header is not a sane NTX header.
  static std::unique_ptr<NtxFile> open(const std::string& path, bool read_only, NtxStatus* status,
                                       std::string* error);

  // The key, condition and flags written in an index's header, also of a
  // stale index (to rebuild it as it was). false when the header is not
  // one of an NTX file.
  static bool read_meta(const std::string& path, NtxMeta* meta, std::string* error);

  // Builds a complete index from entries in any order (sorted here: by key,
  // equal keys by record number; with meta.unique only the first record of
  // each key is kept). Writes a new file beside `path` and renames it over
  // `path`, so a reader sees either the old or the new index. `progress` is
  // called with the entries written so far.
  //
  // Processes that still have the replaced file open find it marked as
  // replaced at their next operation and open the new file instead.
  static bool build(const std::string& path, const NtxMeta& meta, std::vector<NtxEntry> entries,
                    const std::function<void(std::uint64_t done, std::uint64_t total)>& progress,
                    std::string* error, const NtxBinding& binding = {});

  const NtxMeta& meta() const { return meta_; }
  const std::string& path() const { return path_; }

  // The binding as the header gives it now, read under the index's read
  // lock; `under_lock` runs while the lock is still held (the table reads
  // its record count there, so that no append of a process keeping this
  // index falls between the two reads). false with *error on a read error.
  bool read_binding(NtxBinding* out, const std::function<void()>& under_lock, std::string* error);
  // The binding as read by the last begin_change (between begin_change and
  // end_change: the state the index is in before this change).
  const NtxBinding& binding() const;
  // The table's record count that end_change writes into the binding: an
  // append brings the index to the new count.
  void set_bound_count(std::uint32_t count);

  // The table is open exclusively: no other process can change this index,
  // so positioning takes no locks and trusts its cached pages.
  void set_private(bool on);

  // How long an operation waits for another process's lock on an index
  // before it gives up with kLocked (milliseconds; 10 seconds by default).
  static void set_lock_patience(int ms);

  // ---- Changes (the table layer brackets a record write with these) ------
  // begin_change takes the write lock (waiting for readers and writers of
  // other processes, at most about ten seconds: then false with
  // last_status() kLocked), sets the in-change mark; end_change bumps the
  // change counter, clears the mark and unlocks. A change that cannot be
  // finished is abandoned by closing the NtxFile: the mark stays and the
  // next open reports the index stale.
  bool begin_change(std::string* error);
  bool end_change(std::string* error);
  // Between begin_change and end_change. Equal keys stay in record-number
  // order; a unique index ignores a key it already holds.
  bool insert(std::string_view key, std::uint32_t recno, std::string* error);
  bool remove(std::string_view key, std::uint32_t recno, std::string* error);

  // ---- Positioning ---------------------------------------------------------
  // Each returns the record number the index is now positioned on, or 0 at
  // the end (eof) / before the beginning. A key shorter than key_size is a
  // prefix: it matches every key that begins with it.
  std::uint32_t first();
  std::uint32_t last();
  // The first entry whose key is >= key (comparing only key.size() bytes).
  // *found tells whether that entry's key begins with `key`. Without a match
  // the index is positioned there anyway (soft seek) or 0 is returned
  // (the caller decides, as SET SOFTSEEK does).
  std::uint32_t seek(std::string_view key, bool* found);
  // Positions on the entry (key, recno) exactly; 0 when it is not there.
  std::uint32_t go_to(std::string_view key, std::uint32_t recno);
  std::uint32_t next();
  std::uint32_t prev();
  // The key and record of the current position (empty / 0 when none).
  const std::string& current_key() const { return cur_key_; }
  std::uint32_t current_recno() const { return cur_recno_; }

  // Every entry in key order; for checks and `berctl dbf info`.
  bool scan(const std::function<void(std::string_view key, std::uint32_t recno)>& visit, std::string* error);
  // Structural check: order, page bounds, counts. false with *error naming
  // the file and the page.
  bool verify(std::string* error);

  // Status of the last positioning call (kCorrupt when a page pointed
  // outside the file, kIo on a read error).
  NtxStatus last_status() const { return last_status_; }
  const std::string& last_error() const { return last_error_; }

  struct Impl;  // the file, its page cache and the cursor (ntx.cpp)

 private:
  NtxFile() = default;
  std::unique_ptr<Impl> impl_;
  NtxMeta meta_;
  std::string path_;
  std::string cur_key_;
  std::uint32_t cur_recno_ = 0;
  NtxStatus last_status_ = NtxStatus::kOk;
  std::string last_error_;
};

}  // namespace dbf
