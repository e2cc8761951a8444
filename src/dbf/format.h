// The DBF file format (dBASE III): the header, the field descriptors and
// the encoding of one field's bytes in a record. Nothing here touches a
// file; the table layer reads and writes the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace dbf {

inline constexpr unsigned char kVersionPlain = 0x03;
inline constexpr unsigned char kVersionMemo = 0x83;
inline constexpr unsigned char kHeaderEnd = 0x0D;
inline constexpr unsigned char kEofByte = 0x1A;
inline constexpr char kLiveFlag = ' ';
inline constexpr char kDeletedFlag = '*';
inline constexpr int kMaxFieldNameLength = 10;
inline constexpr int kMaxRecordSize = 65535;

struct Field {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // C N D L M
  int len = 0;
  int dec = 0;
  int offset = 0;  // byte offset in the record (the deleted flag is byte 0)
};

struct Header {
  unsigned char version = kVersionPlain;
  // The language driver byte: 0x64 says code page 852 to other readers.
  unsigned char language = 0x64;
  int year = 0, month = 0, day = 0;  // last update
  std::uint32_t rec_count = 0;
  std::uint32_t header_size = 0;
  std::uint32_t record_size = 0;
  // Kept in the header bytes dBASE reserves for multi-user use (16..27),
  // which other programs leave alone: a random identity given when the
  // table is created, and a generation that every rewrite of the file (pack,
  // zap) advances. An index records both, so an index of another table or
  // of the table before its last pack is recognised. 0 in tables written by
  // other programs.
  std::uint64_t table_id = 0;
  std::uint32_t generation = 0;
  std::vector<Field> fields;

  bool has_memo() const;
};

// Checks a field list for a new table and fills in the offsets; the lengths
// of D, L and M fields are set to 8, 1 and 10. false with *error naming the
// offending field.
bool layout_fields(std::vector<Field>* fields, std::string* error);

// The header bytes (fixed part, descriptors, terminator) of a table.
std::string encode_header(const Header& h);

// Parses the header of the file `path`; `bytes` holds at least the first
// header_size bytes when the file has them. *need is set to the header size
// when more bytes are needed (returns false with an empty error then).
bool decode_header(std::string_view bytes, const std::string& path, Header* h, std::uint32_t* need,
                   std::string* error);

// The record-count field of the header (bytes 4..7) and the date (1..3).
void encode_count_and_date(const Header& h, unsigned char out[8]);

// ---- Field values -----------------------------------------------------------

// A field's bytes as a value. M fields give the memo block number as a
// number (0 for none); the table layer reads the memo text.
void decode_field(const Field& f, const char* rec, xbase::Value& out);
// Fast path for numeric fields: the number only.
double decode_number(const char* p, int len);
std::uint32_t decode_memo_block(const char* p, int len);

enum class PutResult { kOk, kTypeMismatch, kClamped };

// Writes a value into a field's bytes. Texts are cut or padded with blanks;
// a number that does not fit the field's width is stored as the largest
// (or smallest) number the field can show, all nines, and kClamped is
// returned so that the caller can tell. Dates are yyyymmdd (blank when
// empty), logicals T/F. M fields take a block number (a number).
PutResult encode_field(const Field& f, const xbase::Value& v, char* rec);

// The field's value for a blank record.
void blank_field(const Field& f, char* rec);

}  // namespace dbf
