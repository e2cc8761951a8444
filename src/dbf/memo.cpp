#include "dbf/memo.h"

#include <cstring>
#include <vector>

namespace dbf {

namespace {

constexpr std::uint64_t kMemoLockByte = 0x7FFFFFF0ULL;
constexpr int kMemoLockWaitMs = 2000;


}  // namespace

bool MemoFile::open(const std::string& path, bool writable, std::string* error) {
  return file_.open(path, writable, error);
}

bool MemoFile::create(const std::string& path, std::string* error) {
  File f;
  if (!f.create(path, error)) return false;
  unsigned char head[kMemoBlockSize] = {};
  head[0] = 1;     // next free block
  head[16] = 0x03;  // dBASE III
  return f.write_at(0, head, sizeof head, error);
}

bool MemoFile::read(std::uint32_t block, std::string* out, std::string* error) {
  out->clear();
  if (block == 0) return true;
  std::uint64_t size = 0;
  if (!file_.size(&size, error)) return false;
  std::uint64_t off = static_cast<std::uint64_t>(block) * kMemoBlockSize;
  if (off >= size) {
    *error = file_.path() + ": memo block " + std::to_string(block) + " lies outside the file (" +
             std::to_string(size / kMemoBlockSize) + " blocks)";
    return false;
  }
  char buf[kMemoBlockSize];
  while (true) {
    long n = file_.read_at(off, buf, sizeof buf);
    if (n < 0) {
      *error = file_.path() + ": cannot read memo block " + std::to_string(block);
      return false;
    }
    // The text ends at the first end mark (other writers put just one).
    const void* end = std::memchr(buf, 0x1A, static_cast<std::size_t>(n));
    if (end) {
      out->append(buf, static_cast<const char*>(end) - buf);
      return true;
    }
    out->append(buf, static_cast<std::size_t>(n));
    // Every writer ends a memo with its mark: a file that ends first was
    // cut, and what is left of the text is not the text.
    if (n < kMemoBlockSize) {
      *error = file_.path() + ": memo at block " + std::to_string(block) +
               " is cut short: the file ends before the memo's end mark";
      return false;
    }
    if (out->size() > kMaxMemoLength) {
      *error = file_.path() + ": memo at block " + std::to_string(block) + " has no end mark";
      return false;
    }
    off += kMemoBlockSize;
  }
}

bool MemoFile::write(std::string_view text, std::uint32_t* block, std::string* error) {
  *block = 0;
  if (text.empty()) return true;
  if (file_.lock_within(kMemoLockByte, 1, true, kMemoLockWaitMs) != LockResult::kOk) {
    *error = file_.path() + ": memo file is locked by another user";
    return false;
  }
  struct Unlock {
    File& f;
    ~Unlock() { f.unlock(kMemoLockByte, 1); }
  } unlock{file_};
  // New memos go at the end of the file, whatever the pointer in block 0
  // says: a writer killed after writing its blocks but before the pointer
  // must not have them handed out again, and a damaged pointer must not
  // make the file huge. The pointer is still kept for other readers.
  std::uint64_t size = 0;
  if (!file_.size(&size, error)) return false;
  std::uint64_t blocks_in_file = (size + kMemoBlockSize - 1) / kMemoBlockSize;
  if (blocks_in_file > 0xFFFF0000u) {
    *error = file_.path() + ": memo file is full";
    return false;
  }
  std::uint32_t next = static_cast<std::uint32_t>(blocks_in_file < 1 ? 1 : blocks_in_file);
  std::string data(text);
  data.append("\x1A\x1A");
  std::size_t nblocks = (data.size() + kMemoBlockSize - 1) / kMemoBlockSize;
  data.resize(nblocks * kMemoBlockSize, '\0');
  if (!file_.write_at(static_cast<std::uint64_t>(next) * kMemoBlockSize, data.data(), data.size(), error))
    return false;
  std::uint32_t new_next = next + static_cast<std::uint32_t>(nblocks);
  unsigned char out[4];
  for (int i = 0; i < 4; ++i) out[i] = (new_next >> (8 * i)) & 0xFF;
  if (!file_.write_at(0, out, 4, error)) return false;
  *block = next;
  return true;
}

}  // namespace dbf
