/*
 * Converts between the DBF header and record bytes and in-memory fields and values. layout_fields
 * checks a new field list, normalises it and gives each field its offset. encode_header writes the
 * 32-byte fixed header, one 32-byte descriptor per field and an end byte. decode_header reads them
 * back with its own checks and tells the caller how many bytes it needs when it was given too few.
 * decode_field and encode_field move one value between a record buffer and xbase::Value through
 * the field's offset and length, so they rely on fields laid out by layout_fields or
 * decode_header, where offsets start at 1 and byte 0 belongs to no field.
 */
#include "dbf/format.h"

#include <cmath>
#include <cstring>

#include "xbase/date.h"
#include "xbase/number.h"
#include "xbase/strings.h"

namespace dbf {

namespace {

constexpr std::uint32_t kFixedHeader = 32;
constexpr std::uint32_t kDescriptorSize = 32;

// Little-endian reads. Casting p[3] keeps the shift by 24 in unsigned arithmetic.
std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void put16(unsigned char* p, std::uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

// A name starts with an upper-case letter and goes on with letters, digits or '_'. Lower case
// fails, so both callers upper-case the name before testing it.
bool valid_name_char(unsigned char c, bool first) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c == '_' || (c >= '0' && c <= '9')) return !first;
  return false;
}

// Stops at the first NUL and escapes control and non-ASCII bytes, so a damaged name can be shown
// in an error.
std::string show_name(std::string_view raw) {
  std::string s;
  for (unsigned char c : raw) {
    if (c == 0) break;
    if (c < 0x20 || c >= 0x7F)
      s += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
    else
      s.push_back(static_cast<char>(c));
  }
  return s;
}

}  // namespace

bool Header::has_memo() const {
  for (const Field& f : fields)
    if (f.type == 'M') return true;
  return false;
}

// Changes the fields in place: names trimmed and upper-cased, type upper-cased, fixed widths
// forced, offsets assigned. Fields before a failure stay changed. With C10 and N5, the offsets are
// 1 and 11 and the record is 16 bytes.
bool layout_fields(std::vector<Field>* fields, std::string* error) {
  if (fields->empty()) {
    *error = "a table needs at least one field";
    return false;
  }
  int offset = 1;
  for (std::size_t i = 0; i < fields->size(); ++i) {
    Field& f = (*fields)[i];
    f.name = xbase::upper(xbase::alltrim(f.name));
    bool ok = !f.name.empty() && f.name.size() <= kMaxFieldNameLength;
    for (std::size_t k = 0; ok && k < f.name.size(); ++k) ok = valid_name_char(f.name[k], k == 0);
    if (!ok) {
      *error = "field " + std::to_string(i + 1) + ": bad name '" + f.name + "'";
      return false;
    }
    for (std::size_t k = 0; k < i; ++k)
      if ((*fields)[k].name == f.name) {
        *error = "field " + f.name + " appears twice";
        return false;
      }
    f.type = static_cast<char>(xbase::upper(std::string(1, f.type))[0]);
    switch (f.type) {
      case 'C':
        if (f.len < 1 || f.len > 255) {
          *error = "field " + f.name + ": a text field is 1 to 255 characters";
          return false;
        }
        f.dec = 0;
        break;
      case 'N':
        // A nonzero dec must leave room for the point and one integer digit. N 5,2 and N 5,3 pass,
        // N 3,2 fails.
        if (f.len < 1 || f.len > 20 || f.dec < 0 || (f.dec > 0 && f.dec > f.len - 2)) {
          *error = "field " + f.name + ": bad numeric width " + std::to_string(f.len) + "," + std::to_string(f.dec);
          return false;
        }
        break;
      case 'D': f.len = 8, f.dec = 0; break;
      case 'L': f.len = 1, f.dec = 0; break;
      case 'M': f.len = 10, f.dec = 0; break;
      default:
        *error = "field " + f.name + ": unknown type '" + std::string(1, f.type) + "'";
        return false;
    }
    f.offset = offset;
    offset += f.len;
  }
  if (offset > kMaxRecordSize) {
    *error = "record of " + std::to_string(offset) + " bytes is too long";
    return false;
  }
  return true;
}

std::string encode_header(const Header& h) {
  // 32 bytes, then 32 per field, then the end byte; three fields give 129. Bytes not written below
  // stay zero.
  std::uint32_t size = kFixedHeader + kDescriptorSize * static_cast<std::uint32_t>(h.fields.size()) + 1;
  std::string out(size, '\0');
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  p[0] = h.has_memo() ? kVersionMemo : kVersionPlain;
  encode_count_and_date(h, p);
  put16(p + 8, size);
  put16(p + 10, h.record_size);
  // table_id goes to bytes 16–23, lowest byte first, the same order decode_header reads it back.
  for (int i = 0; i < 8; ++i) p[16 + i] = static_cast<unsigned char>(h.table_id >> (8 * i));
  put32(p + 24, h.generation);
  p[29] = h.language;
  unsigned char* d = p + kFixedHeader;
  for (const Field& f : h.fields) {
    // The rest of the 11-byte name area stays zero, and decode_header ends the name at the first
    // NUL.
    std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), kMaxFieldNameLength));
    d[11] = static_cast<unsigned char>(f.type);
    // Only the low length byte is written. layout_fields keeps C lengths at 255 or below and sets
    // their dec to 0, so this byte holds the whole length.
    d[16] = static_cast<unsigned char>(f.len & 0xFF);
    d[17] = static_cast<unsigned char>(f.dec);
    d += kDescriptorSize;
  }
  *d = kHeaderEnd;
  return out;
}

void encode_count_and_date(const Header& h, unsigned char out[8]) {
  // The year is stored as an offset from 1900 in one byte, and years before 1900 become 0. out[0]
  // is left untouched.
  out[1] = static_cast<unsigned char>(h.year >= 1900 ? h.year - 1900 : 0);
  out[2] = static_cast<unsigned char>(h.month);
  out[3] = static_cast<unsigned char>(h.day);
  put32(out + 4, h.rec_count);
}

// When bytes is shorter than the header size it declares, *need gets that size and the result is
// false with no error set, so the caller can read that many bytes and call again.
bool decode_header(std::string_view bytes, const std::string& path, Header* h, std::uint32_t* need,
                   std::string* error) {
  *need = 0;
  auto fail = [&](const std::string& why) {
    *error = path + ": " + why;
    return false;
  };
  if (bytes.size() < kFixedHeader + 1) return fail("not a DBF table: the file is shorter than a table header");
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  unsigned char version = p[0];
  // Only the low three bits of the version byte are tested: 0x03 and 0x83 both pass.
  if ((version & 0x07) != 0x03) return fail("not a dBASE III table (version byte " + std::to_string(version) + ")");
  h->version = version;
  h->year = 1900 + p[1];
  h->month = p[2];
  h->day = p[3];
  h->rec_count = le32(p + 4);
  h->header_size = le16(p + 8);
  h->record_size = le16(p + 10);
  h->language = p[29];
  h->table_id = 0;
  for (int i = 7; i >= 0; --i) h->table_id = (h->table_id << 8) | p[16 + i];
  h->generation = le32(p + 24);
  // 65 is the smallest header size: the fixed part, one descriptor and the end byte.
  if (h->header_size < kFixedHeader + kDescriptorSize + 1)
    return fail("header size " + std::to_string(h->header_size) + " is too small for any field");
  if (bytes.size() < h->header_size) {
    *need = h->header_size;
    return false;
  }
  h->fields.clear();
  std::uint32_t pos = kFixedHeader;
  int offset = 1;
  while (pos < h->header_size && p[pos] != kHeaderEnd) {
    if (pos + kDescriptorSize > h->header_size)
      return fail("header size " + std::to_string(h->header_size) + " does not match its field descriptors");
    const unsigned char* d = p + pos;
    Field f;
    std::string raw(reinterpret_cast<const char*>(d), 11);
    std::size_t nul = raw.find('\0');
    f.name = raw.substr(0, nul);
    // The length is judged before upper-casing and the characters after it, so lower-case names
    // from other files are accepted.
    bool ok = !f.name.empty() && f.name.size() <= kMaxFieldNameLength;
    // Other programs write lower-case names; accept them as upper case.
    f.name = xbase::upper(f.name);
    for (std::size_t k = 0; ok && k < f.name.size(); ++k) ok = valid_name_char(f.name[k], k == 0);
    if (!ok)
      return fail("field " + std::to_string(h->fields.size() + 1) + " has a bad name '" + show_name(raw) + "'");
    f.type = static_cast<char>(d[11]);
    f.len = d[16];
    f.dec = d[17];
    switch (f.type) {
      case 'C':
        // Long text fields keep the high byte of their length in the
        // decimals byte.
        f.len += f.dec * 256;
        f.dec = 0;
        break;
      case 'N':
      // 'F' is read as 'N'. Widths up to 32 are accepted here, wider than layout_fields allows for
      // new tables.
      case 'F':
        f.type = 'N';
        if (f.len < 1 || f.len > 32 || f.dec >= f.len) return fail("field " + f.name + " has a bad numeric width");
        break;
      case 'D':
        if (f.len != 8) return fail("date field " + f.name + " is not 8 bytes");
        break;
      case 'L':
        if (f.len != 1) return fail("logical field " + f.name + " is not 1 byte");
        break;
      case 'M':
        if (f.len != 10) return fail("memo field " + f.name + " is not 10 bytes");
        break;
      default: return fail("field " + f.name + " has an unknown type '" + show_name(std::string(1, f.type)) + "'");
    }
    if (f.len < 1) return fail("field " + f.name + " has length 0");
    f.offset = offset;
    offset += f.len;
    h->fields.push_back(std::move(f));
    pos += kDescriptorSize;
  }
  if (h->fields.empty()) return fail("the table has no fields");
  std::uint32_t expected = kFixedHeader + kDescriptorSize * static_cast<std::uint32_t>(h->fields.size()) + 1;
  // The end byte must lie inside the header, and the size may be exact or one byte more: two
  // fields allow 97 or 98.
  if (pos >= h->header_size || h->header_size < expected || h->header_size > expected + 1)
    return fail("header size " + std::to_string(h->header_size) + " disagrees with its " +
                std::to_string(h->fields.size()) + " fields (expected " + std::to_string(expected) + ")");
  // offset ends as 1 plus the sum of the field lengths, which must equal the stored record size.
  if (static_cast<std::uint32_t>(offset) != h->record_size)
    return fail("record size " + std::to_string(h->record_size) + " disagrees with the fields (" +
                std::to_string(offset) + " bytes)");
  return true;
}

// ---- Field values -----------------------------------------------------------

double decode_number(const char* p, int len) {
  // Skips leading spaces, reads an optional sign, then digits with at most one point, and stops at
  // the first other byte. "  -12.50" gives mant 1250 and frac 2, hence -12.5. From the 18th digit
  // the whole field goes to xbase::val instead.
  int i = 0;
  while (i < len && p[i] == ' ') ++i;
  bool neg = false;
  if (i < len && (p[i] == '-' || p[i] == '+')) neg = p[i++] == '-';
  // Up to 15 digits an integer accumulator is exact; beyond that strtod.
  std::int64_t mant = 0;
  int digits = 0, frac = 0;
  bool point = false;
  for (; i < len; ++i) {
    char c = p[i];
    if (c >= '0' && c <= '9') {
      if (digits >= 17) return xbase::val(std::string_view(p, len)).num;
      mant = mant * 10 + (c - '0');
      ++digits;
      if (point) ++frac;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  static const double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  // frac never exceeds digits, which stays at 17 or less, so kScale[frac] is inside the table.
  double v = static_cast<double>(mant) / kScale[frac];
  // Returning early keeps "-0" from giving a negative zero.
  if (v == 0) return 0;
  return neg ? -v : v;
}

// Spaces and NULs are skipped wherever they are, and the first other byte ends the number. "
// 0000012" gives 12 and a blank field gives 0. Values above 32 bits stay at 0xFFFFFFFF.
std::uint32_t decode_memo_block(const char* p, int len) {
  std::uint64_t n = 0;
  for (int i = 0; i < len; ++i) {
    char c = p[i];
    if (c >= '0' && c <= '9') {
      n = n * 10 + static_cast<unsigned>(c - '0');
      if (n > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    } else if (c != ' ' && c != '\0') {
      break;
    }
  }
  return static_cast<std::uint32_t>(n);
}

void decode_field(const Field& f, const char* rec, xbase::Value& out) {
  const char* p = rec + f.offset;
  switch (f.type) {
    case 'N':
      out.type = xbase::Type::Num;
      out.num = decode_number(p, f.len);
      out.dec = static_cast<std::uint8_t>(f.dec);
      out.width = static_cast<std::uint8_t>(f.len);
      return;
    // Only the 8 bytes from the field's offset are read.
    case 'D': out.set_date(xbase::stod(std::string_view(p, 8))); return;
    // Only T, t, Y and y give true; a space, '?' or F gives false.
    case 'L': out.set_logical(*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y'); return;
    case 'M': out.set_number(decode_memo_block(p, f.len)); return;
    default:
      out.type = xbase::Type::Char;
      // Text keeps its trailing spaces and has the field's full length.
      out.str.assign(p, f.len);
      return;
  }
}

void blank_field(const Field& f, char* rec) { std::memset(rec + f.offset, ' ', f.len); }

namespace {

// The largest magnitude a numeric field shows: all nines, one fewer integer
// digit for the minus sign.
std::string nines(const Field& f, bool negative) {
  // N 6,2 gives "999.99", or "-99.99" when negative. A width too small for the minus sign leaves
  // just the sign and decimals.
  int int_w = f.dec > 0 ? f.len - f.dec - 1 : f.len;
  if (negative) --int_w;
  std::string s = negative ? "-" : "";
  s.append(static_cast<std::size_t>(int_w > 0 ? int_w : 0), '9');
  if (f.dec > 0) s += "." + std::string(f.dec, '9');
  return xbase::padl(s, f.len);
}

}  // namespace

// A Nil value blanks the field whatever its type.
PutResult encode_field(const Field& f, const xbase::Value& v, char* rec) {
  char* p = rec + f.offset;
  if (v.type == xbase::Type::Nil) {
    blank_field(f, rec);
    return PutResult::kOk;
  }
  switch (f.type) {
    case 'C': {
      if (!v.is_text()) return PutResult::kTypeMismatch;
      // Longer text is cut to the field length, and shorter text is padded with spaces.
      std::size_t n = std::min<std::size_t>(v.str.size(), f.len);
      std::memcpy(p, v.str.data(), n);
      std::memset(p + n, ' ', f.len - n);
      return PutResult::kOk;
    }
    case 'N':
    case 'M': {
      if (v.type != xbase::Type::Num) return PutResult::kTypeMismatch;
      if (f.type == 'M') {
        // A block number of 0 or below blanks the field; any other number is written as a whole
        // number across the field's full width.
        if (v.num <= 0) {
          blank_field(f, rec);
        } else {
          std::string s = xbase::str(v.num, f.len, 0);
          std::memcpy(p, s.data(), f.len);
        }
        return PutResult::kOk;
      }
      double x = std::isfinite(v.num) ? v.num : 0;
      std::string s = xbase::str(x, f.len, f.dec);
      PutResult r = PutResult::kOk;
      // When the text from str is not exactly len long, or holds '*', the field gets the largest
      // value of that sign. kClamped tells the caller that what was stored differs from what was
      // given.
      if (s.size() != static_cast<std::size_t>(f.len) || s.find('*') != std::string::npos) {
        s = nines(f, x < 0);
        r = PutResult::kClamped;
      }
      std::memcpy(p, s.data(), f.len);
      return r;
    }
    case 'D': {
      if (v.type != xbase::Type::Date) return PutResult::kTypeMismatch;
      std::string s = xbase::dtos(v.date);
      std::memcpy(p, s.data(), 8);
      return PutResult::kOk;
    }
    case 'L':
      if (v.type != xbase::Type::Logical) return PutResult::kTypeMismatch;
      *p = v.log ? 'T' : 'F';
      return PutResult::kOk;
    default: return PutResult::kTypeMismatch;
  }
}

}  // namespace dbf
