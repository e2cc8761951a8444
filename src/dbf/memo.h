// DBT memo files (dBASE III): 512-byte blocks; block 0 holds the number of
// the next free block. A memo is a run of consecutive blocks starting at the
// block named in the record, its text ended by 0x1A 0x1A.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbf/file.h"

namespace dbf {

inline constexpr int kMemoBlockSize = 512;
// Longest memo text read back; a longer run without its end mark is corrupt.
inline constexpr std::size_t kMaxMemoLength = 16u << 20;

class MemoFile {
 public:
  bool open(const std::string& path, bool writable, std::string* error);
  static bool create(const std::string& path, std::string* error);
  void close() { file_.close(); }
  bool is_open() const { return file_.is_open(); }
  const std::string& path() const { return file_.path(); }

  // The text of the memo at `block` (block 0: no memo, empty text). A block
  // outside the file (an empty or cut file), a memo the end of the file
  // cuts before its end mark, or a run longer than kMaxMemoLength is an
  // error naming the file and the block.
  bool read(std::uint32_t block, std::string* out, std::string* error);
  // Writes a new memo at the end of the file and gives its first block; an
  // empty text gives block 0 and writes nothing. The next-free pointer is
  // updated under a lock, so processes that share the file never hand out
  // the same blocks.
  bool write(std::string_view text, std::uint32_t* block, std::string* error);

 private:
  File file_;
};

}  // namespace dbf
