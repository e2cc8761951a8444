#include "dbf/ntx.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "dbf/file.h"
#include "xbase/date.h"
#include "xbase/number.h"

namespace dbf {

namespace {

// Header layout (little-endian), as every NTX reader expects it.
constexpr int kOffSignature = 0;
constexpr int kOffVersion = 2;  // bumped on every change, as Clipper does
constexpr int kOffRoot = 4;
constexpr int kOffNextFree = 8;
constexpr int kOffItemSize = 12;
constexpr int kOffKeySize = 14;
constexpr int kOffKeyDec = 16;
constexpr int kOffMaxItem = 18;
constexpr int kOffHalfPage = 20;
constexpr int kOffKeyExpr = 22;
constexpr int kExprLen = 256;
constexpr int kOffUnique = 278;
constexpr int kOffDescend = 280;
constexpr int kOffForExpr = 282;
// Our own bytes in the header's unused tail: the binding to the table
// state (marked by its magic, absent in indexes of other programs), a 32-bit
// change counter (the 16-bit version wraps too soon to trust for cache
// checks), the mark a writer sets while it changes pages, and the mark a
// rebuild sets on the file it replaces.
constexpr int kOffBindMagic = 988;
constexpr int kOffTableId = 992;
constexpr int kOffGeneration = 1000;
constexpr int kOffBoundCount = 1004;
constexpr int kOffCounter = 1012;
constexpr int kOffInChange = 1016;
constexpr int kOffReplaced = 1017;
constexpr unsigned char kBindMagic[4] = {'T', 'B', 'L', '1'};
// Plain indexes carry signature 6; an index with a FOR condition 7.
constexpr std::uint16_t kSignature = 6;
constexpr std::uint16_t kSignatureFor = 7;

// Readers and writers of one index meet on this byte; far beyond any real
// file size, as the record locks are.
constexpr std::uint64_t kLockByte = 999999999;

constexpr int kMaxDepth = 48;

std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

int max_items_for(int key_size) {
  int m = (kNtxPageSize - 2) / (key_size + 10) - 1;
  if (m & 1) --m;
  return m;
}

// Page and header I/O through the table engine's file, which also owns the
// open-file-description locks.
bool read_full(File& f, void* buf, std::size_t n, std::uint64_t off) {
  return f.read_at(off, buf, n) == static_cast<long>(n);
}

bool write_full(File& f, const void* buf, std::size_t n, std::uint64_t off) {
  std::string ignored;  // callers report errno with their own words
  return f.write_at(off, buf, n, &ignored);
}

// An index is locked only for the length of one operation, so a lock that
// stays taken for seconds belongs to a process that has stopped (a debugger,
// a suspended job): waiting for it without end would stop every workstation.
int g_lock_patience_ms = 10000;

LockResult lock_index(File& f, bool exclusive) { return f.lock_within(kLockByte, 1, exclusive, g_lock_patience_ms); }
void unlock_index(File& f) { f.unlock(kLockByte, 1); }

std::string sys_error(const std::string& path, const char* what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

// The new files of earlier builds of this index that were killed before
// their rename ("<index>.tmp<pid>"). Builds of one index do not overlap:
// the table layer builds under the table's file lock or exclusive use.
void remove_leftovers(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    ::unlink((dir + "/" + name).c_str());
  }
  closedir(d);
}

}  // namespace

std::string ntx_key(const xbase::Value& v, int key_size, int key_dec) {
  std::string k;
  switch (v.type) {
    case xbase::Type::Char:
    case xbase::Type::Memo: k = v.str; break;
    case xbase::Type::Num: {
      k = xbase::str(v.num, key_size, key_dec);
      std::size_t i = 0;
      while (i < k.size() && k[i] == ' ') k[i++] = '0';
      if (i < k.size() && k[i] == '-') {
        // Negative numbers sort below the positive ones and in reverse
        // order of their digits: '0'..'9' become ','..'#'.
        k[i] = '0';
        for (char& c : k)
          if (c >= '0' && c <= '9') c = static_cast<char>(92 - c);
      }
      break;
    }
    case xbase::Type::Date: k = xbase::dtos(v.date); break;
    case xbase::Type::Logical: k = v.log ? "T" : "F"; break;
    case xbase::Type::Nil: break;
  }
  k.resize(static_cast<std::size_t>(key_size), ' ');
  return k;
}

// ---------------------------------------------------------------------------

namespace {

struct Page {
  std::uint32_t off = 0;
  int n = 0;
  std::vector<std::uint32_t> child;   // n + 1
  std::vector<std::uint32_t> recno;   // n
  std::string keys;                   // n * key_size
  bool leaf() const { return child.empty() || child[0] == 0; }
};

}  // namespace

struct NtxFile::Impl {
  File file;
  bool read_only = false;
  bool is_private = false;
  int key_size = 0;
  int item_size = 0;
  int max_item = 0;
  std::uint32_t root = 0;
  std::uint32_t counter = 0;     // as last seen in the header
  std::uint16_t version = 0;
  NtxBinding binding;            // as last read from the header
  std::uint64_t file_end = 0;    // where a new page goes (during a change)
  int read_locks = 0;            // nesting of read guards
  bool changing = false;         // between begin_change and end_change
  bool write_failed = false;     // a page write failed: the index stays marked stale
  std::unordered_map<std::uint32_t, Page> cache;

  // Cursor: frames from the root down. In the top frame i is the current
  // key; in the frames above it i is the child being visited.
  struct Frame {
    std::uint32_t off;
    int i;
  };
  std::vector<Frame> stack;
  bool cursor_valid = false;
  std::uint32_t cursor_counter = 0;
};

namespace {

// Parses and checks one page; false with a message naming the page.
bool parse_page(const unsigned char* buf, std::uint32_t off, int key_size, int max_item, std::uint64_t file_size,
                Page& p, std::string* error) {
  int item_size = key_size + 8;
  int n = get16(buf);
  if (n > max_item) {
    *error = "page at " + std::to_string(off) + " holds " + std::to_string(n) + " keys, more than " +
             std::to_string(max_item);
    return false;
  }
  p.off = off;
  p.n = n;
  p.child.resize(static_cast<std::size_t>(n) + 1);
  p.recno.resize(static_cast<std::size_t>(n));
  p.keys.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(key_size));
  for (int i = 0; i <= n; ++i) {
    int io = get16(buf + 2 + 2 * i);
    // The item after the last key carries only its child pointer.
    int need = i < n ? item_size : 4;
    if (io < 2 || io + need > kNtxPageSize) {
      *error = "page at " + std::to_string(off) + " has an item outside the page";
      return false;
    }
    std::uint32_t c = get32(buf + io);
    if (c != 0 && (c % kNtxPageSize != 0 || c + kNtxPageSize > file_size || c == off)) {
      *error = "page at " + std::to_string(off) + " points to page " + std::to_string(c) + " outside the file";
      return false;
    }
    p.child[static_cast<std::size_t>(i)] = c;
    if (i < n) {
      p.recno[static_cast<std::size_t>(i)] = get32(buf + io + 4);
      std::memcpy(&p.keys[static_cast<std::size_t>(i) * static_cast<std::size_t>(key_size)], buf + io + 8,
                  static_cast<std::size_t>(key_size));
    }
  }
  // A page is a leaf or an inner page throughout.
  bool leaf = p.child[0] == 0;
  for (int i = 1; i <= n; ++i) {
    if ((p.child[static_cast<std::size_t>(i)] == 0) != leaf) {
      *error = "page at " + std::to_string(off) + " mixes leaf and inner items";
      return false;
    }
  }
  return true;
}

void encode_page(const Page& p, int key_size, int max_item, unsigned char* buf) {
  std::memset(buf, 0, kNtxPageSize);
  int item_size = key_size + 8;
  put16(buf, static_cast<std::uint32_t>(p.n));
  int base = 2 + 2 * (max_item + 1);
  for (int i = 0; i <= max_item; ++i) put16(buf + 2 + 2 * i, static_cast<std::uint32_t>(base + i * item_size));
  for (int i = 0; i <= p.n; ++i) {
    unsigned char* it = buf + base + i * item_size;
    put32(it, p.child.empty() ? 0 : p.child[static_cast<std::size_t>(i)]);
    if (i < p.n) {
      put32(it + 4, p.recno[static_cast<std::size_t>(i)]);
      std::memcpy(it + 8, &p.keys[static_cast<std::size_t>(i) * static_cast<std::size_t>(key_size)],
                  static_cast<std::size_t>(key_size));
    }
  }
}

void put_binding(unsigned char* h, const NtxBinding& b) {
  if (!b.known) {
    std::memset(h + kOffBindMagic, 0, sizeof kBindMagic);
    return;
  }
  std::memcpy(h + kOffBindMagic, kBindMagic, sizeof kBindMagic);
  put32(h + kOffTableId, static_cast<std::uint32_t>(b.table_id));
  put32(h + kOffTableId + 4, static_cast<std::uint32_t>(b.table_id >> 32));
  put32(h + kOffGeneration, b.generation);
  put32(h + kOffBoundCount, b.rec_count);
}

NtxBinding get_binding(const unsigned char* h) {
  NtxBinding b;
  if (std::memcmp(h + kOffBindMagic, kBindMagic, sizeof kBindMagic) != 0) return b;
  b.known = true;
  b.table_id = get32(h + kOffTableId) | (static_cast<std::uint64_t>(get32(h + kOffTableId + 4)) << 32);
  b.generation = get32(h + kOffGeneration);
  b.rec_count = get32(h + kOffBoundCount);
  return b;
}

void encode_header(const NtxMeta& m, std::uint32_t root, std::uint32_t counter, std::uint16_t version,
                   bool in_change, const NtxBinding& binding, unsigned char* h) {
  std::memset(h, 0, kNtxPageSize);
  int max_item = max_items_for(m.key_size);
  put16(h + kOffSignature, m.for_expr.empty() ? kSignature : kSignatureFor);
  put16(h + kOffVersion, version);
  put32(h + kOffRoot, root);
  put32(h + kOffNextFree, 0);
  put16(h + kOffItemSize, static_cast<std::uint32_t>(m.key_size + 8));
  put16(h + kOffKeySize, static_cast<std::uint32_t>(m.key_size));
  put16(h + kOffKeyDec, static_cast<std::uint32_t>(m.key_dec));
  put16(h + kOffMaxItem, static_cast<std::uint32_t>(max_item));
  put16(h + kOffHalfPage, static_cast<std::uint32_t>(max_item / 2));
  std::memcpy(h + kOffKeyExpr, m.key_expr.data(), std::min<std::size_t>(m.key_expr.size(), kExprLen - 1));
  h[kOffUnique] = m.unique ? 1 : 0;
  h[kOffDescend] = m.descending ? 1 : 0;
  std::memcpy(h + kOffForExpr, m.for_expr.data(), std::min<std::size_t>(m.for_expr.size(), kExprLen - 1));
  put_binding(h, binding);
  put32(h + kOffCounter, counter);
  h[kOffInChange] = in_change ? 1 : 0;
}

std::string c_string(const unsigned char* p, int max) {
  int n = 0;
  while (n < max && p[n] != 0) ++n;
  std::string s(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// (key, recno) ordering of entries; a probe key shorter than key_size
// compares as a prefix.
int compare_entry(const char* a, std::uint32_t arec, std::string_view b, std::uint32_t brec, bool with_recno) {
  int c = std::memcmp(a, b.data(), b.size());
  if (c != 0 || !with_recno) return c;
  return arec < brec ? -1 : arec > brec ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening

NtxFile::~NtxFile() = default;

std::unique_ptr<NtxFile> NtxFile::open(const std::string& path, bool read_only, NtxStatus* status,
                                       std::string* error) {
  auto fail = [&](NtxStatus s, std::string msg) -> std::unique_ptr<NtxFile> {
    if (status) *status = s;
    if (error) *error = std::move(msg);
    return nullptr;
  };
  std::unique_ptr<NtxFile> f(new NtxFile);
  f->impl_ = std::make_unique<Impl>();
  File& file = f->impl_->file;
  std::string ferr;
  f->impl_->read_only = read_only;
  f->path_ = path;

  unsigned char h[kNtxPageSize];
  std::uint64_t file_size = 0;
  for (int attempt = 0;; ++attempt) {
    if (!file.open(path, !read_only, &ferr)) return fail(NtxStatus::kIo, ferr);
    if (!file.size(&file_size, &ferr)) return fail(NtxStatus::kIo, ferr);
    if (file_size < 2 * kNtxPageSize || !read_full(file, h, sizeof h, 0))
      return fail(NtxStatus::kCorrupt, path + ": not an NTX index (file too short)");
    const int sig = get16(h + kOffSignature) & 0xFF;
    if (h[kOffReplaced] != 1 || (sig != kSignature && sig != kSignatureFor)) break;
    // A rebuild is putting a new file in this one's place: it holds the
    // write lock from its mark until the new file has the name. Once the
    // lock is free the path names the new file, unless the rebuild died
    // in between: then this one is all there is, and it is rebuilt.
    if (attempt == 1) return fail(NtxStatus::kStale, path + ": a rebuild stopped before it replaced the index");
    if (lock_index(file, false) != LockResult::kOk)
      return fail(NtxStatus::kLocked, path + ": the index is being rebuilt by another process");
    unlock_index(file);
  }
  int sig = get16(h + kOffSignature);
  int key_size = get16(h + kOffKeySize);
  int item_size = get16(h + kOffItemSize);
  int max_item = get16(h + kOffMaxItem);
  std::uint32_t root = get32(h + kOffRoot);
  if ((sig & 0xFF) != kSignature && (sig & 0xFF) != kSignatureFor && (sig & 0xFF) != 3)
    return fail(NtxStatus::kCorrupt, path + ": not an NTX index (signature " + std::to_string(sig) + ")");
  if (key_size < 1 || key_size > kNtxMaxKeySize || item_size != key_size + 8 || max_item < 2 ||
      2 + (max_item + 1) * (2 + item_size) > kNtxPageSize)
    return fail(NtxStatus::kCorrupt, path + ": damaged NTX header (key size " + std::to_string(key_size) +
                                         ", item size " + std::to_string(item_size) + ", " +
                                         std::to_string(max_item) + " keys a page)");
  if (root == 0 || root % kNtxPageSize != 0 || root + kNtxPageSize > file_size)
    return fail(NtxStatus::kCorrupt, path + ": damaged NTX header (root page outside the file)");

  NtxMeta m;
  m.key_expr = c_string(h + kOffKeyExpr, kExprLen);
  m.for_expr = c_string(h + kOffForExpr, kExprLen);
  m.key_size = key_size;
  m.key_dec = get16(h + kOffKeyDec);
  m.unique = h[kOffUnique] != 0;
  m.descending = h[kOffDescend] != 0;
  f->meta_ = m;
  Impl& im = *f->impl_;
  im.key_size = key_size;
  im.item_size = item_size;
  im.max_item = max_item;
  im.root = root;
  im.counter = get32(h + kOffCounter);
  im.version = get16(h + kOffVersion);
  im.binding = get_binding(h);

  if (h[kOffInChange] != 0) {
    // The mark is set only while a writer holds the write lock; if we can
    // take the lock, the writer is gone and the pages may be half written.
    if (file.lock(kLockByte, 1, false) == LockResult::kOk) {
      unsigned char again[kNtxPageSize];
      bool still = read_full(file, again, sizeof again, 0) && again[kOffInChange] != 0;
      unlock_index(file);
      if (still) return fail(NtxStatus::kStale, path + ": index was left half-changed; it must be rebuilt");
    }
  }
  if (status) *status = NtxStatus::kOk;
  return f;
}

bool NtxFile::read_meta(const std::string& path, NtxMeta* meta, std::string* error) {
  File file;
  std::string ferr;
  if (!file.open(path, false, &ferr)) {
    if (error) *error = ferr;
    return false;
  }
  unsigned char h[kNtxPageSize];
  bool ok = read_full(file, h, sizeof h, 0);
  int key_size = ok ? get16(h + kOffKeySize) : 0;
  if (!ok || key_size < 1 || key_size > kNtxMaxKeySize || h[kOffKeyExpr] == 0) {
    if (error) *error = path + ": not an NTX header";
    return false;
  }
  meta->key_expr = c_string(h + kOffKeyExpr, kExprLen);
  meta->for_expr = c_string(h + kOffForExpr, kExprLen);
  meta->key_size = key_size;
  meta->key_dec = get16(h + kOffKeyDec);
  meta->unique = h[kOffUnique] != 0;
  meta->descending = h[kOffDescend] != 0;
  return true;
}

void NtxFile::set_private(bool on) { impl_->is_private = on; }

const NtxBinding& NtxFile::binding() const { return impl_->binding; }

void NtxFile::set_bound_count(std::uint32_t count) { impl_->binding.rec_count = count; }

void NtxFile::set_lock_patience(int ms) { g_lock_patience_ms = ms < 0 ? 0 : ms; }

// ---------------------------------------------------------------------------
// Reading pages under the sharing protocol

namespace {

// Takes the index lock (shared for readers, exclusive for a writer) and
// reads the header. A file that a rebuild has replaced is given up for the
// new file at the same path, whose header is then read; the page cache and
// the cursor start afresh. On failure nothing is locked.
bool lock_and_read_header(NtxFile::Impl& im, const std::string& path, bool exclusive, unsigned char* h,
                          NtxStatus& st, std::string& err) {
  for (int attempt = 0;; ++attempt) {
    LockResult r = lock_index(im.file, exclusive);
    if (r != LockResult::kOk) {
      st = r == LockResult::kHeld ? NtxStatus::kLocked : NtxStatus::kIo;
      err = r == LockResult::kHeld ? path + ": another process holds the index" : sys_error(path, "cannot lock");
      return false;
    }
    if (!read_full(im.file, h, kNtxPageSize, 0)) {
      unlock_index(im.file);
      st = NtxStatus::kIo;
      err = sys_error(path, "cannot read the header");
      return false;
    }
    if (h[kOffReplaced] != 1) return true;
    // With the lock taken the rebuild is over: the path names its new file,
    // unless it died before the rename (the same marked file again).
    unlock_index(im.file);
    if (attempt == 2) {
      st = NtxStatus::kStale;
      err = path + ": a rebuild stopped before it replaced the index; it must be rebuilt";
      return false;
    }
    std::string ferr;
    if (!im.file.open(path, !im.read_only, &ferr)) {
      st = NtxStatus::kIo;
      err = ferr;
      return false;
    }
    if (!read_full(im.file, h, kNtxPageSize, 0) || get16(h + kOffKeySize) != im.key_size ||
        get16(h + kOffMaxItem) != im.max_item) {
      st = NtxStatus::kCorrupt;
      err = path + ": the index was replaced by one of another key";
      return false;
    }
    im.cache.clear();
    im.stack.clear();
    im.cursor_valid = false;
    im.root = get32(h + kOffRoot);
    im.counter = get32(h + kOffCounter);
  }
}

class ReadGuard {
 public:
  ReadGuard(NtxFile::Impl& im, const std::string& path, NtxStatus& st, std::string& err)
      : im_(im), ok_(true) {
    if (im_.is_private || im_.changing || im_.read_locks > 0) {
      ++im_.read_locks;
      return;
    }
    unsigned char h[kNtxPageSize];
    if (!lock_and_read_header(im_, path, false, h, st, err)) {
      ok_ = false;
      return;
    }
    ++im_.read_locks;
    locked_ = true;
    if (h[kOffInChange] != 0) {
      st = NtxStatus::kStale;
      err = path + ": index was left half-changed; it must be rebuilt";
      ok_ = false;
      return;
    }
    std::uint32_t counter = get32(h + kOffCounter);
    std::uint32_t root = get32(h + kOffRoot);
    if (counter != im_.counter || root != im_.root) {
      // Another process changed the index: our pages are no longer true.
      im_.cache.clear();
      im_.counter = counter;
      im_.root = root;
      im_.version = get16(h + kOffVersion);
    }
    im_.binding = get_binding(h);
  }
  ~ReadGuard() {
    --im_.read_locks;
    if (locked_) unlock_index(im_.file);
  }
  bool ok() const { return ok_; }

 private:
  NtxFile::Impl& im_;
  bool ok_;
  bool locked_ = false;
};

}  // namespace

namespace {

const Page* load(NtxFile::Impl& im, std::uint32_t off, const std::string& path, NtxStatus& st, std::string& err) {
  auto it = im.cache.find(off);
  if (it != im.cache.end()) return &it->second;
  std::uint64_t size = 0;
  if (!im.file.size(&size, &err)) {
    st = NtxStatus::kIo;
    return nullptr;
  }
  if (im.changing && im.file_end > size) size = im.file_end;
  if (off == 0 || off % kNtxPageSize != 0 || off + kNtxPageSize > size) {
    st = NtxStatus::kCorrupt;
    err = path + ": page " + std::to_string(off) + " lies outside the file";
    return nullptr;
  }
  unsigned char buf[kNtxPageSize];
  if (!read_full(im.file, buf, sizeof buf, off)) {
    st = NtxStatus::kIo;
    err = sys_error(path, "cannot read a page");
    return nullptr;
  }
  Page p;
  std::string why;
  if (!parse_page(buf, off, im.key_size, im.max_item, size, p, &why)) {
    st = NtxStatus::kCorrupt;
    err = path + ": " + why;
    return nullptr;
  }
  // A cache of a few thousand pages covers the indexes of a company.
  // Pages are referenced while a change is under way, so the cache is only
  // trimmed between operations.
  if (im.cache.size() > 8192 && !im.changing) im.cache.clear();
  return &im.cache.emplace(off, std::move(p)).first->second;
}

const char* key_at(const Page& p, int i, int ks) {
  return p.keys.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(ks);
}

// First item of the page not less than (key, recno).
int lower_bound(const Page& p, int ks, std::string_view key, std::uint32_t recno, bool with_recno) {
  int lo = 0, hi = p.n;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (compare_entry(key_at(p, mid, ks), p.recno[static_cast<std::size_t>(mid)], key, recno, with_recno) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

// Cursor movements. Each returns false on a read error (status set).
namespace {

struct Cursor {
  NtxFile::Impl& im;
  const std::string& path;
  NtxStatus& st;
  std::string& err;

  const Page* page(std::uint32_t off) { return load(im, off, path, st, err); }

  bool descend_left(std::uint32_t off) {
    for (int depth = 0;; ++depth) {
      if (depth > kMaxDepth || im.stack.size() > static_cast<std::size_t>(kMaxDepth)) return too_deep();
      const Page* p = page(off);
      if (!p) return false;
      im.stack.push_back({off, 0});
      if (p->leaf()) return true;
      off = p->child[0];
    }
  }

  bool descend_right(std::uint32_t off) {
    for (int depth = 0;; ++depth) {
      if (depth > kMaxDepth || im.stack.size() > static_cast<std::size_t>(kMaxDepth)) return too_deep();
      const Page* p = page(off);
      if (!p) return false;
      if (p->leaf()) {
        im.stack.push_back({off, p->n - 1});
        return true;
      }
      im.stack.push_back({off, p->n});
      off = p->child[static_cast<std::size_t>(p->n)];
    }
  }

  bool too_deep() {
    st = NtxStatus::kCorrupt;
    err = path + ": the page tree is deeper than any index can be (a page loop?)";
    return false;
  }

  // Moves up until the top frame is a key; false on error. An empty stack
  // afterwards means the end.
  bool settle_forward() {
    while (!im.stack.empty()) {
      const Page* p = page(im.stack.back().off);
      if (!p) return false;
      if (im.stack.back().i < p->n) return true;
      im.stack.pop_back();
    }
    return true;
  }

  bool settle_backward() {
    while (!im.stack.empty()) {
      const Page* p = page(im.stack.back().off);
      if (!p) return false;
      int i = im.stack.back().i;
      if (i >= 0 && i < p->n) return true;
      im.stack.pop_back();
      if (!im.stack.empty()) --im.stack.back().i;  // child j lies after key j-1
    }
    return true;
  }

  bool step_forward() {
    auto& top = im.stack.back();
    const Page* p = page(top.off);
    if (!p) return false;
    if (!p->leaf()) {
      std::uint32_t c = p->child[static_cast<std::size_t>(top.i) + 1];
      ++top.i;
      if (!descend_left(c)) return false;
    } else {
      ++top.i;
    }
    return settle_forward();
  }

  bool step_backward() {
    auto& top = im.stack.back();
    const Page* p = page(top.off);
    if (!p) return false;
    if (!p->leaf()) {
      std::uint32_t c = p->child[static_cast<std::size_t>(top.i)];
      if (!descend_right(c)) return false;
    } else {
      --top.i;
    }
    return settle_backward();
  }

  // Positions on the first entry not less than (key, recno).
  bool seek(std::string_view key, std::uint32_t recno, bool with_recno) {
    im.stack.clear();
    std::uint32_t off = im.root;
    for (int depth = 0;; ++depth) {
      if (depth > kMaxDepth) return too_deep();
      const Page* p = page(off);
      if (!p) return false;
      int i = lower_bound(*p, im.key_size, key, recno, with_recno);
      im.stack.push_back({off, i});
      if (p->leaf()) break;
      off = p->child[static_cast<std::size_t>(i)];
    }
    return settle_forward();
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Positioning

namespace {
std::uint32_t fill_current(NtxFile::Impl& im, const std::string& path, NtxStatus& st, std::string& err,
                           std::string& key, std::uint32_t& recno) {
  if (im.stack.empty()) {
    key.clear();
    recno = 0;
    im.cursor_valid = false;
    return 0;
  }
  const Page* p = load(im, im.stack.back().off, path, st, err);
  if (!p) {
    key.clear();
    recno = 0;
    return 0;
  }
  int i = im.stack.back().i;
  key.assign(key_at(*p, i, im.key_size), static_cast<std::size_t>(im.key_size));
  recno = p->recno[static_cast<std::size_t>(i)];
  im.cursor_valid = true;
  im.cursor_counter = im.counter;
  return recno;
}
}  // namespace

#define NTX_READ_GUARD()                                               \
  last_status_ = NtxStatus::kOk;                                       \
  last_error_.clear();                                                 \
  ReadGuard guard(*impl_, path_, last_status_, last_error_);          \
  if (!guard.ok()) {                                                   \
    cur_key_.clear();                                                  \
    cur_recno_ = 0;                                                    \
    return 0;                                                          \
  }                                                                    \
  Cursor cur{*impl_, path_, last_status_, last_error_}

std::uint32_t NtxFile::first() {
  NTX_READ_GUARD();
  impl_->stack.clear();
  if (!cur.descend_left(impl_->root) || !cur.settle_forward()) impl_->stack.clear();
  return fill_current(*impl_, path_, last_status_, last_error_, cur_key_, cur_recno_);
}

std::uint32_t NtxFile::last() {
  NTX_READ_GUARD();
  impl_->stack.clear();
  if (!cur.descend_right(impl_->root) || !cur.settle_backward()) impl_->stack.clear();
  return fill_current(*impl_, path_, last_status_, last_error_, cur_key_, cur_recno_);
}

std::uint32_t NtxFile::seek(std::string_view key, bool* found) {
  if (found) *found = false;
  if (key.size() > static_cast<std::size_t>(impl_->key_size)) key = key.substr(0, static_cast<std::size_t>(impl_->key_size));
  NTX_READ_GUARD();
  if (!cur.seek(key, 0, false)) impl_->stack.clear();
  std::uint32_t r = fill_current(*impl_, path_, last_status_, last_error_, cur_key_, cur_recno_);
  if (r != 0 && found) *found = std::memcmp(cur_key_.data(), key.data(), key.size()) == 0;
  return r;
}

std::uint32_t NtxFile::go_to(std::string_view key, std::uint32_t recno) {
  std::string full(key.substr(0, std::min<std::size_t>(key.size(), static_cast<std::size_t>(impl_->key_size))));
  full.resize(static_cast<std::size_t>(impl_->key_size), ' ');
  NTX_READ_GUARD();
  if (!cur.seek(full, recno, true)) impl_->stack.clear();
  std::uint32_t r = fill_current(*impl_, path_, last_status_, last_error_, cur_key_, cur_recno_);
  if (r != recno || cur_key_ != full) {
    impl_->stack.clear();
    impl_->cursor_valid = false;
    cur_key_.clear();
    cur_recno_ = 0;
    return 0;
  }
  return r;
}

namespace {
// The pages moved under the cursor (this or another process changed the
// index): finds the current entry again by its key and record number. The
// cursor then stands on that entry or, when it is gone, on the one after it
// (*exact false); an empty stack means nothing is left after it. false on a
// read error.
bool relocate(NtxFile::Impl& im, Cursor& cur, const std::string& key, std::uint32_t rec, bool* exact) {
  *exact = false;
  if (!cur.seek(key, rec, true)) {
    im.stack.clear();
    return false;
  }
  if (im.stack.empty()) return true;
  const Page* p = cur.page(im.stack.back().off);
  if (!p) return false;
  int i = im.stack.back().i;
  *exact = compare_entry(key_at(*p, i, im.key_size), p->recno[static_cast<std::size_t>(i)], key, rec, true) == 0;
  return true;
}

bool cursor_moved(const NtxFile::Impl& im) {
  return !im.cursor_valid || im.cursor_counter != im.counter || im.stack.empty();
}
}  // namespace

std::uint32_t NtxFile::next() {
  NTX_READ_GUARD();
  if (cur_recno_ == 0) return 0;
  if (cursor_moved(*impl_)) {
    bool exact;
    if (!relocate(*impl_, cur, cur_key_, cur_recno_, &exact) || impl_->stack.empty() || !exact)
      // An error, the end, or our entry is gone and the next one is already
      // where we stand.
      return fill_current(*impl_, path_, last_status_, last_error_, cur_key_, cur_recno_);
  }
  if (!cur.step_forward()) impl_->stack.clear();
  return fill_current(*impl_, path_, last_status_, last_error_, cur_key_, cur_recno_);
}

std::uint32_t NtxFile::prev() {
  NTX_READ_GUARD();
  if (cur_recno_ == 0) return 0;
  if (cursor_moved(*impl_)) {
    bool exact;
    if (!relocate(*impl_, cur, cur_key_, cur_recno_, &exact))
      return fill_current(*impl_, path_, last_status_, last_error_, cur_key_, cur_recno_);
    if (impl_->stack.empty()) {
      // Everything left is before us.
      if (!cur.descend_right(impl_->root) || !cur.settle_backward()) impl_->stack.clear();
      return fill_current(*impl_, path_, last_status_, last_error_, cur_key_, cur_recno_);
    }
  }
  if (!cur.step_backward()) impl_->stack.clear();
  return fill_current(*impl_, path_, last_status_, last_error_, cur_key_, cur_recno_);
}

#undef NTX_READ_GUARD

bool NtxFile::scan(const std::function<void(std::string_view, std::uint32_t)>& visit, std::string* error) {
  last_status_ = NtxStatus::kOk;
  last_error_.clear();
  ReadGuard guard(*impl_, path_, last_status_, last_error_);
  if (!guard.ok()) {
    if (error) *error = last_error_;
    return false;
  }
  Impl& im = *impl_;
  std::unordered_set<std::uint32_t> seen{im.root};
  // In-order walk with an explicit stack. A frame's step counts 0, 1, 2 ...:
  // an even step 2c enters child c, an odd step 2k+1 visits key k.
  struct Frame {
    std::uint32_t off;
    int step;
  };
  std::vector<Frame> st{{im.root, 0}};
  while (!st.empty()) {
    if (st.size() > static_cast<std::size_t>(kMaxDepth)) {
      last_status_ = NtxStatus::kCorrupt;
      last_error_ = path_ + ": the page tree is deeper than any index can be";
      break;
    }
    const Page* p = load(im, st.back().off, path_, last_status_, last_error_);
    if (!p) break;
    int step = st.back().step++;
    if (step % 2 == 0) {
      int c = step / 2;
      if (c > p->n) {
        st.pop_back();
        continue;
      }
      if (p->leaf()) continue;
      std::uint32_t off = p->child[static_cast<std::size_t>(c)];
      if (!seen.insert(off).second) {
        last_status_ = NtxStatus::kCorrupt;
        last_error_ = path_ + ": page " + std::to_string(off) + " is reached twice";
        break;
      }
      st.push_back({off, 0});
    } else {
      int k = step / 2;
      if (k >= p->n) {
        st.pop_back();
        continue;
      }
      visit(std::string_view(key_at(*p, k, im.key_size), static_cast<std::size_t>(im.key_size)),
            p->recno[static_cast<std::size_t>(k)]);
    }
  }
  if (last_status_ != NtxStatus::kOk) {
    if (error) *error = last_error_;
    return false;
  }
  return true;
}

bool NtxFile::verify(std::string* error) {
  std::string prev_key;
  std::uint32_t prev_rec = 0;
  bool have_prev = false;
  std::string problem;
  bool ok = scan(
      [&](std::string_view key, std::uint32_t rec) {
        if (!problem.empty()) return;
        if (rec == 0) problem = path_ + ": an entry has record number 0";
        if (have_prev) {
          int c = std::memcmp(prev_key.data(), key.data(), key.size());
          if (c > 0 || (c == 0 && (meta_.unique || prev_rec >= rec)))
            problem = path_ + ": keys out of order at record " + std::to_string(rec);
        }
        prev_key.assign(key);
        prev_rec = rec;
        have_prev = true;
      },
      error);
  if (!ok) return false;
  if (!problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  return true;
}

bool NtxFile::read_binding(NtxBinding* out, const std::function<void()>& under_lock, std::string* error) {
  last_status_ = NtxStatus::kOk;
  last_error_.clear();
  ReadGuard guard(*impl_, path_, last_status_, last_error_);
  if (!guard.ok()) {
    if (error) *error = last_error_;
    return false;
  }
  *out = impl_->binding;
  if (under_lock) under_lock();
  return true;
}

// ---------------------------------------------------------------------------
// Changes

bool NtxFile::begin_change(std::string* error) {
  Impl& im = *impl_;
  if (im.read_only) {
    if (error) *error = path_ + ": opened read-only";
    return false;
  }
  if (im.changing) return true;
  unsigned char h[kNtxPageSize];
  if (!im.is_private) {
    NtxStatus st = NtxStatus::kOk;
    std::string err;
    if (!lock_and_read_header(im, path_, true, h, st, err)) {
      if (error) *error = err;
      last_status_ = st;
      return false;
    }
  } else if (!read_full(im.file, h, sizeof h, 0)) {
    if (error) *error = sys_error(path_, "cannot read the header");
    return false;
  }
  std::uint64_t file_size = 0;
  std::string size_error;
  if (!im.file.size(&file_size, &size_error)) {
    if (error) *error = sys_error(path_, "cannot read the header");
    if (!im.is_private) unlock_index(im.file);
    return false;
  }
  if (h[kOffInChange] != 0) {
    if (error) *error = path_ + ": index was left half-changed; it must be rebuilt";
    if (!im.is_private) unlock_index(im.file);
    last_status_ = NtxStatus::kStale;
    return false;
  }
  std::uint32_t counter = get32(h + kOffCounter);
  std::uint32_t root = get32(h + kOffRoot);
  if (counter != im.counter || root != im.root) {
    im.cache.clear();
    im.counter = counter;
    im.root = root;
  }
  im.version = get16(h + kOffVersion);
  im.binding = get_binding(h);
  im.file_end = file_size;
  if (im.file_end % kNtxPageSize) im.file_end += kNtxPageSize - im.file_end % kNtxPageSize;
  unsigned char mark = 1;
  if (!write_full(im.file, &mark, 1, kOffInChange)) {
    if (error) *error = sys_error(path_, "cannot write");
    if (!im.is_private) unlock_index(im.file);
    return false;
  }
  im.changing = true;
  return true;
}

bool NtxFile::end_change(std::string* error) {
  Impl& im = *impl_;
  if (!im.changing) return true;
  ++im.counter;
  ++im.version;
  unsigned char h[kNtxPageSize];
  bool ok = !im.write_failed && read_full(im.file, h, sizeof h, 0);
  if (ok) {
    put16(h + kOffVersion, im.version);
    put32(h + kOffRoot, im.root);
    put32(h + kOffCounter, im.counter);
    put_binding(h, im.binding);
    h[kOffInChange] = 0;
    ok = write_full(im.file, h, sizeof h, 0);
  }
  if (!ok) {
    // The in-change mark stays: whoever opens the index next rebuilds it.
    im.cache.clear();
    if (error) *error = im.write_failed ? path_ + ": a page could not be written; the index must be rebuilt"
                                        : sys_error(path_, "cannot write the header");
  }
  im.changing = false;
  im.cursor_valid = false;
  if (!im.is_private) unlock_index(im.file);
  return ok;
}

namespace {

struct Writer {
  NtxFile::Impl& im;
  const std::string& path;
  NtxStatus st = NtxStatus::kOk;
  std::string err;

  Page* page(std::uint32_t off) {
    const Page* p = load(im, off, path, st, err);
    return const_cast<Page*>(p);
  }

  bool store(const Page& p) {
    unsigned char buf[kNtxPageSize];
    encode_page(p, im.key_size, im.max_item, buf);
    if (!write_full(im.file, buf, sizeof buf, p.off)) {
      im.write_failed = true;
      st = NtxStatus::kIo;
      err = sys_error(path, "cannot write a page");
      return false;
    }
    return true;
  }

  std::uint32_t new_page() {
    std::uint32_t off = static_cast<std::uint32_t>(im.file_end);
    im.file_end += kNtxPageSize;
    return off;
  }

  // Inserts item i into page p (key, recno, with right child `right`).
  static void put_item(Page& p, int i, int ks, std::string_view key, std::uint32_t recno, std::uint32_t right) {
    p.keys.insert(static_cast<std::size_t>(i) * static_cast<std::size_t>(ks), key.data(), static_cast<std::size_t>(ks));
    p.recno.insert(p.recno.begin() + i, recno);
    if (p.child.empty()) p.child.push_back(0);
    p.child.insert(p.child.begin() + i + 1, right);
    ++p.n;
  }

  bool insert(std::string_view key, std::uint32_t recno) {
    struct Step {
      std::uint32_t off;
      int i;
    };
    std::vector<Step> path_down;
    std::uint32_t off = im.root;
    for (int depth = 0;; ++depth) {
      if (depth > kMaxDepth) {
        st = NtxStatus::kCorrupt;
        err = path + ": the page tree is deeper than any index can be";
        return false;
      }
      Page* p = page(off);
      if (!p) return false;
      int i = lower_bound(*p, im.key_size, key, recno, true);
      path_down.push_back({off, i});
      if (p->leaf()) break;
      off = p->child[static_cast<std::size_t>(i)];
    }
    // Insert at the leaf and split upwards while a page overflows.
    std::string k(key);
    std::uint32_t rec = recno;
    std::uint32_t right = 0;
    for (std::size_t level = path_down.size(); level-- > 0;) {
      Page* p = page(path_down[level].off);
      if (!p) return false;
      put_item(*p, path_down[level].i, im.key_size, k, rec, right);
      if (p->n <= im.max_item) return store(*p);
      // Split: the middle item moves up, the right half goes to a new page.
      int mid = p->n / 2;
      Page r;
      r.off = new_page();
      std::size_t ks = static_cast<std::size_t>(im.key_size);
      r.n = p->n - mid - 1;
      r.keys.assign(p->keys, (static_cast<std::size_t>(mid) + 1) * ks, static_cast<std::size_t>(r.n) * ks);
      r.recno.assign(p->recno.begin() + mid + 1, p->recno.end());
      r.child.assign(p->child.begin() + mid + 1, p->child.end());
      k.assign(p->keys, static_cast<std::size_t>(mid) * ks, ks);
      rec = p->recno[static_cast<std::size_t>(mid)];
      p->keys.resize(static_cast<std::size_t>(mid) * ks);
      p->recno.resize(static_cast<std::size_t>(mid));
      p->child.resize(static_cast<std::size_t>(mid) + 1);
      p->n = mid;
      right = r.off;
      if (!store(r) || !store(*p)) return false;
      im.cache.emplace(r.off, std::move(r));
    }
    // The root split: a new root above the two halves.
    Page root;
    root.off = new_page();
    root.n = 1;
    root.keys = k;
    root.recno = {rec};
    root.child = {im.root, right};
    if (!store(root)) return false;
    im.root = root.off;
    im.cache.emplace(root.off, std::move(root));
    return true;
  }

  // The rightmost entry of a subtree, taken out of its leaf; nullopt when
  // the subtree holds no entry.
  std::optional<std::pair<std::string, std::uint32_t>> take_last(std::uint32_t off, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    Page* p = page(off);
    if (!p) return std::nullopt;
    if (p->leaf()) {
      if (p->n == 0) return std::nullopt;
      std::size_t ks = static_cast<std::size_t>(im.key_size);
      std::pair<std::string, std::uint32_t> e{p->keys.substr((static_cast<std::size_t>(p->n) - 1) * ks, ks),
                                              p->recno.back()};
      p->keys.resize((static_cast<std::size_t>(p->n) - 1) * ks);
      p->recno.pop_back();
      p->child.pop_back();
      --p->n;
      if (!store(*p)) return std::nullopt;
      return e;
    }
    for (int c = p->n; c >= 0; --c) {
      if (auto e = take_last(p->child[static_cast<std::size_t>(c)], depth + 1)) return e;
      if (st != NtxStatus::kOk) return std::nullopt;
      if (c > 0) {
        // Child c is empty: key c-1 itself is the last entry here.
        p = page(off);
        if (!p) return std::nullopt;
        std::size_t ks = static_cast<std::size_t>(im.key_size);
        std::pair<std::string, std::uint32_t> e{p->keys.substr((static_cast<std::size_t>(c) - 1) * ks, ks),
                                                p->recno[static_cast<std::size_t>(c) - 1]};
        remove_item(*p, c - 1, c);
        if (!store(*p)) return std::nullopt;
        return e;
      }
    }
    return std::nullopt;
  }

  // Removes key i and child j (j is i or i+1) from a page.
  void remove_item(Page& p, int i, int j) {
    std::size_t ks = static_cast<std::size_t>(im.key_size);
    p.keys.erase(static_cast<std::size_t>(i) * ks, ks);
    p.recno.erase(p.recno.begin() + i);
    p.child.erase(p.child.begin() + j);
    --p.n;
  }

  // NotFound when the entry is not in the index.
  NtxStatus remove(std::string_view key, std::uint32_t recno) {
    std::uint32_t off = im.root;
    for (int depth = 0;; ++depth) {
      if (depth > kMaxDepth) {
        err = path + ": the page tree is deeper than any index can be";
        return NtxStatus::kCorrupt;
      }
      Page* p = page(off);
      if (!p) return st;
      int i = lower_bound(*p, im.key_size, key, recno, true);
      if (i < p->n && compare_entry(key_at(*p, i, im.key_size), p->recno[static_cast<std::size_t>(i)], key, recno,
                                    true) == 0) {
        if (p->leaf()) {
          remove_item(*p, i, i + 1);
          return store(*p) ? NtxStatus::kOk : st;
        }
        // An inner entry is replaced by its predecessor from the left subtree.
        auto pred = take_last(p->child[static_cast<std::size_t>(i)], depth + 1);
        if (st != NtxStatus::kOk) return st;
        p = page(off);
        if (!p) return st;
        if (pred) {
          std::size_t ks = static_cast<std::size_t>(im.key_size);
          std::memcpy(&p->keys[static_cast<std::size_t>(i) * ks], pred->first.data(), ks);
          p->recno[static_cast<std::size_t>(i)] = pred->second;
        } else {
          // The left subtree is empty: drop it with the key.
          remove_item(*p, i, i);
        }
        if (!store(*p)) return st;
        if (off == im.root && p->n == 0 && !p->leaf()) im.root = p->child[0];
        return NtxStatus::kOk;
      }
      if (p->leaf()) return NtxStatus::kNotFound;
      off = p->child[static_cast<std::size_t>(i)];
    }
  }
};

}  // namespace

bool NtxFile::insert(std::string_view key, std::uint32_t recno, std::string* error) {
  Impl& im = *impl_;
  if (!im.changing) {
    if (error) *error = path_ + ": insert outside a change";
    return false;
  }
  std::string k(key.substr(0, std::min<std::size_t>(key.size(), static_cast<std::size_t>(im.key_size))));
  k.resize(static_cast<std::size_t>(im.key_size), ' ');
  Writer w{im, path_, NtxStatus::kOk, {}};
  if (meta_.unique) {
    // A unique index keeps only the first record of a key.
    Cursor cur{im, path_, w.st, w.err};
    if (!cur.seek(k, 0, false)) {
      if (error) *error = w.err;
      return false;
    }
    if (!im.stack.empty()) {
      const Page* p = load(im, im.stack.back().off, path_, w.st, w.err);
      if (p && std::memcmp(key_at(*p, im.stack.back().i, im.key_size), k.data(), k.size()) == 0) {
        im.cursor_valid = false;
        return true;
      }
    }
  }
  im.cursor_valid = false;
  if (!w.insert(k, recno)) {
    if (error) *error = w.err;
    last_status_ = w.st;
    return false;
  }
  return true;
}

bool NtxFile::remove(std::string_view key, std::uint32_t recno, std::string* error) {
  Impl& im = *impl_;
  if (!im.changing) {
    if (error) *error = path_ + ": remove outside a change";
    return false;
  }
  std::string k(key.substr(0, std::min<std::size_t>(key.size(), static_cast<std::size_t>(im.key_size))));
  k.resize(static_cast<std::size_t>(im.key_size), ' ');
  Writer w{im, path_, NtxStatus::kOk, {}};
  im.cursor_valid = false;
  NtxStatus s = w.remove(k, recno);
  if (s == NtxStatus::kOk || s == NtxStatus::kNotFound) return true;
  if (error) *error = w.err;
  last_status_ = s;
  return false;
}

// ---------------------------------------------------------------------------
// Bulk build

bool NtxFile::build(const std::string& path, const NtxMeta& meta, std::vector<NtxEntry> entries,
                    const std::function<void(std::uint64_t, std::uint64_t)>& progress, std::string* error,
                    const NtxBinding& binding) {
  const int ks = meta.key_size;
  if (ks < 1 || ks > kNtxMaxKeySize) {
    if (error) *error = path + ": key size " + std::to_string(ks) + " is outside 1.." + std::to_string(kNtxMaxKeySize);
    return false;
  }
  const std::size_t uks = static_cast<std::size_t>(ks);
  for (auto& e : entries) e.key.resize(uks, ' ');
  std::sort(entries.begin(), entries.end(), [uks](const NtxEntry& a, const NtxEntry& b) {
    int c = std::memcmp(a.key.data(), b.key.data(), uks);
    return c != 0 ? c < 0 : a.recno < b.recno;
  });
  if (meta.unique) {
    auto last = std::unique(entries.begin(), entries.end(), [uks](const NtxEntry& a, const NtxEntry& b) {
      return std::memcmp(a.key.data(), b.key.data(), uks) == 0;
    });
    entries.erase(last, entries.end());
  }

  const int m = max_items_for(ks);
  remove_leftovers(path);
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  File out_file;
  std::string create_error;
  if (!out_file.create(tmp, &create_error)) {
    if (error) *error = create_error;
    return false;
  }
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    out_file.close();
    ::unlink(tmp.c_str());
    return false;
  };

  // Pages are written in order behind the header; the output is buffered.
  std::vector<unsigned char> out;
  out.reserve(64 * kNtxPageSize);
  std::uint32_t next_off = kNtxPageSize;
  std::uint64_t flushed_at = kNtxPageSize;
  auto flush = [&]() {
    if (out.empty()) return true;
    bool ok = write_full(out_file, out.data(), out.size(), flushed_at);
    flushed_at += out.size();
    out.clear();
    return ok;
  };
  Page pg;
  auto emit = [&](Page& p) {
    p.off = next_off;
    next_off += kNtxPageSize;
    std::size_t at = out.size();
    out.resize(at + kNtxPageSize);
    encode_page(p, ks, m, out.data() + at);
    if (out.size() >= 64u * kNtxPageSize) return flush();
    return true;
  };

  // One level: the items (separators) and, above the leaves, the children.
  struct Item {
    const std::string* key;
    std::uint32_t recno;
  };
  std::vector<Item> items;
  items.reserve(entries.size());
  for (const auto& e : entries) items.push_back({&e.key, e.recno});
  std::vector<std::uint32_t> children;  // empty at the leaf level
  const std::uint64_t total = entries.size();
  std::uint64_t done = 0;

  while (true) {
    std::size_t nitems = items.size();
    std::size_t nchild = children.empty() ? 0 : children.size();
    std::size_t pages;
    if (children.empty()) {
      // Leaves: p pages hold n - (p - 1) items.
      pages = (nitems + 1 + static_cast<std::size_t>(m)) / (static_cast<std::size_t>(m) + 1);
      if (pages == 0) pages = 1;
    } else {
      pages = (nchild + static_cast<std::size_t>(m)) / (static_cast<std::size_t>(m) + 1);
    }
    std::vector<Item> up;
    std::vector<std::uint32_t> up_children;
    std::size_t it = 0, ch = 0;
    for (std::size_t pi = 0; pi < pages; ++pi) {
      pg.n = 0;
      pg.keys.clear();
      pg.recno.clear();
      pg.child.clear();
      std::size_t take;
      if (children.empty()) {
        std::size_t keys_total = nitems - (pages - 1);
        take = keys_total / pages + (pi < keys_total % pages ? 1 : 0);
        pg.child.assign(take + 1, 0);
      } else {
        std::size_t nch = nchild / pages + (pi < nchild % pages ? 1 : 0);
        take = nch - 1;
        pg.child.assign(children.begin() + static_cast<long>(ch), children.begin() + static_cast<long>(ch + nch));
        ch += nch;
      }
      for (std::size_t k = 0; k < take; ++k, ++it) {
        pg.keys.append(*items[it].key);
        pg.recno.push_back(items[it].recno);
      }
      pg.n = static_cast<int>(take);
      if (!emit(pg)) return fail(sys_error(tmp, "cannot write"));
      up_children.push_back(pg.off);
      if (pi + 1 < pages) up.push_back(items[it++]);
      if (children.empty()) {
        std::uint64_t before = done;
        done += take + (pi + 1 < pages ? 1 : 0);
        if (progress && (done / 100 != before / 100 || pi + 1 == pages)) progress(done, total);
      }
    }
    if (pages == 1) break;
    items = std::move(up);
    children = std::move(up_children);
  }
  if (!flush()) return fail(sys_error(tmp, "cannot write"));
  std::uint32_t root = next_off - kNtxPageSize;
  unsigned char h[kNtxPageSize];
  encode_header(meta, root, 1, 1, false, binding, h);
  if (!write_full(out_file, h, sizeof h, 0)) return fail(sys_error(tmp, "cannot write"));
  std::string close_error;
  if (!out_file.finish(&close_error)) {
    ::unlink(tmp.c_str());
    if (error) *error = close_error;
    return false;
  }
  // The file in the way is marked as replaced under its write lock, held
  // until the new file has its name: a process that has it open finds the
  // mark at its next operation and moves to the new file.
  File old_file;
  std::string ignored;
  if (old_file.open(path, true, &ignored)) {
    std::uint64_t old_size = 0;
    if (old_file.size(&old_size, &ignored) && old_size >= kNtxPageSize) {
      if (lock_index(old_file, true) != LockResult::kOk) {
        ::unlink(tmp.c_str());
        if (error) *error = path + ": another process holds the index; it cannot be replaced now";
        return false;
      }
      const unsigned char mark = 1;
      if (!write_full(old_file, &mark, 1, kOffReplaced)) {
        ::unlink(tmp.c_str());
        if (error) *error = sys_error(path, "cannot write");
        return false;
      }
    }
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    std::string msg = sys_error(path, "cannot replace");
    if (old_file.is_open()) {
      // The old file stays in place: it is valid again.
      const unsigned char clear = 0;
      write_full(old_file, &clear, 1, kOffReplaced);
    }
    ::unlink(tmp.c_str());
    if (error) *error = msg;
    return false;
  }
  old_file.close();
  if (progress && total == 0) progress(0, 0);
  return true;
}

}  // namespace dbf
