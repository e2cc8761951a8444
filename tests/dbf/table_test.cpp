// The table engine through its public interface: file layout, records,
// navigation, visibility, memos, writes and file names.
#include <gtest/gtest.h>

#include "dbf/format.h"
#include "dbf/table.h"
#include "dbf_fixture.h"
#include "xbase/codepage.h"
#include "xbase/date.h"

using namespace dbf;
using namespace dbf_test;
using xbase::Value;
using namespace xbase::literals;

namespace {

// The fixture builds "nepek" from people_fields() and lists record numbers in the current order.
class TableTest : public ScratchDir {
 protected:
  // n records: SZEMSZAM "000000000001"..., NEV "Név i", BER i*1000.
  std::unique_ptr<Table> people(int n, bool shared = false) {
    std::string err;
    EXPECT_EQ(Table::create(at("nepek"), people_fields(), &err), Status::kOk) << err;
    auto t = open_table(at("nepek"), shared);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(t->append_blank(), Status::kOk);
      char id[16];
      // For example, %012d turns 2 into "000000000002".
      std::snprintf(id, sizeof id, "%012d", i);
      EXPECT_EQ(t->put(0, Value::text(id)), Status::kOk) << t->last_error();
      EXPECT_EQ(t->put(1, Value::text(std::string("Név "_852) + std::to_string(i))), Status::kOk) << t->last_error();
      EXPECT_EQ(t->put(2, Value::number(i * 1000)), Status::kOk) << t->last_error();
      EXPECT_EQ(t->put(4, Value::day(xbase::make_date(2025, 1, i % 28 + 1))), Status::kOk) << t->last_error();
      // Even-numbered records get true in field 5.
      EXPECT_EQ(t->put(5, Value::logical(i % 2 == 0)), Status::kOk) << t->last_error();
      EXPECT_EQ(t->flush(), Status::kOk);
    }
    return t;
  }
  std::vector<std::uint32_t> walk(Table& t) {
    std::vector<std::uint32_t> out;
    EXPECT_EQ(t.go_top(), Status::kOk) << t.last_error();
    while (!t.eof()) {
      out.push_back(t.recno());
      if (t.skip() != Status::kOk) {
        ADD_FAILURE() << t.last_error();
        break;
      }
    }
    return out;
  }
};

TEST_F(TableTest, FileLayoutIsDbaseThree) {
  auto t = people(3);
  t.reset();
  std::string b = slurp(at("nepek.dbf"));
  ASSERT_GT(b.size(), 32u);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x83);  // with memo
  xbase::Ymd today = xbase::split_date(xbase::today());
  // Bytes 1 to 3 hold today's date as year minus 1900, month and day; byte 4 is the low byte of
  // the record count, 3.
  EXPECT_EQ(static_cast<unsigned char>(b[1]) + 1900, today.y);
  EXPECT_EQ(b[2], today.m);
  EXPECT_EQ(b[3], today.d);
  EXPECT_EQ(b[4], 3);
  EXPECT_EQ(static_cast<unsigned char>(b[29]), 0x64);  // code page 852
  // The header length sits at bytes 8 and 9 and the record length at bytes 10 and 11, both
  // little-endian.
  int header = static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8);
  int recsize = static_cast<unsigned char>(b[10]) | (static_cast<unsigned char>(b[11]) << 8);
  // 32 header bytes, plus one 32-byte descriptor for each of the seven fields, plus the 0x0D
  // terminator, make 257.
  EXPECT_EQ(header, 32 + 7 * 32 + 1);
  // The deletion-flag byte plus the seven field widths makes 76.
  EXPECT_EQ(recsize, 1 + 12 + 30 + 8 + 6 + 8 + 1 + 10);
  EXPECT_EQ(b[header - 1], 0x0D);
  // 257 + 3 * 76 + 1 end-of-file byte makes 486.
  EXPECT_EQ(b.size(), static_cast<std::size_t>(header + 3 * recsize + 1));
  EXPECT_EQ(b.back(), 0x1A);
  std::string rec2 = b.substr(header + recsize, recsize);
  // Record 2 starts with the blank deletion flag and its 12-digit id. The name takes 30 bytes, so
  // BER starts at offset 43 and is right-aligned as "    2000".
  EXPECT_EQ(rec2.substr(0, 13), " 000000000002");
  EXPECT_EQ(rec2.substr(43, 8), "    2000");
  EXPECT_EQ(rec2.substr(51, 6), "      ");  // never written: blank
  // The date field is at offset 57 and the logical at offset 65; the 10 memo bytes stay blank
  // because no memo was written.
  EXPECT_EQ(rec2.substr(57, 8), "20250103");
  EXPECT_EQ(rec2.substr(65, 1), "T");
  EXPECT_EQ(rec2.substr(66, 10), std::string(10, ' '));
  EXPECT_TRUE(std::filesystem::exists(at("nepek.dbt")));
}

TEST_F(TableTest, ValuesRoundTripThroughEveryFieldType) {
  auto t = people(1);
  std::string memo = std::string("Első sor\r\nmásodik sor "_852) + std::string(700, 'x');
  // -1.255 with three decimals goes into a field with two decimals.
  ASSERT_EQ(t->put(3, Value::number(-1.255, 3)), Status::kOk);
  ASSERT_EQ(t->put(6, Value::text(memo)), Status::kOk);
  ASSERT_EQ(t->put(4, Value::day(0)), Status::kOk);
  ASSERT_EQ(t->flush(), Status::kOk);
  t.reset();
  // The upper-case name still opens nepek.dbf.
  t = open_table(at("NEPEK"));
  Value v;
  ASSERT_EQ(t->get(1, v), Status::kOk) << t->last_error();
  // Character fields come back padded to the full width of 30.
  EXPECT_EQ(v.str, std::string("Név 1"_852) + std::string(25, ' '));
  ASSERT_EQ(t->get(2, v), Status::kOk) << t->last_error();
  EXPECT_EQ(v.num, 1000);
  EXPECT_EQ(v.width, 8);
  ASSERT_EQ(t->get(3, v), Status::kOk) << t->last_error();
  EXPECT_DOUBLE_EQ(v.num, -1.26);  // rounded half away to the field's decimals
  EXPECT_EQ(v.dec, 2);
  ASSERT_EQ(t->get(4, v), Status::kOk) << t->last_error();
  EXPECT_EQ(v.type, xbase::Type::Date);
  // Date 0 round-trips as a Date value.
  EXPECT_EQ(v.date, 0);
  ASSERT_EQ(t->get(5, v), Status::kOk) << t->last_error();
  EXPECT_FALSE(v.log);
  ASSERT_EQ(t->get(6, v), Status::kOk) << t->last_error();
  EXPECT_EQ(v.type, xbase::Type::Memo);
  // Memo text over 700 bytes, CR LF included, comes back byte for byte.
  EXPECT_EQ(v.str, memo);
  // A wrong type is refused and changes nothing.
  EXPECT_EQ(t->put(2, Value::text("12")), Status::kInvalid);
  ASSERT_EQ(t->get(2, v), Status::kOk) << t->last_error();
  EXPECT_EQ(v.num, 1000);
}

// Field 2 is 8 wide with no decimals and field 3 is 6 wide with 2 decimals. A value that needs
// more characters is stored as nines and reported by clamped(): 1000.00 needs 7 characters and
// becomes "999.99", while 99999999 fits exactly and is not clamped.
TEST_F(TableTest, NumbersThatDoNotFitAreStoredAsNines) {
  auto t = people(1);
  struct {
    int field;
    double value;
    const char* stored;
    bool clamped;
  } cases[] = {
      {2, 123456789, "99999999", true},  {2, -12345678, "-9999999", true},
      {2, 99999999, "99999999", false}, {3, 1000, "999.99", true},
      {3, -1000, "-99.99", true},       {3, 12.5, " 12.50", false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(t->put(c.field, Value::number(c.value)), Status::kOk);
    EXPECT_EQ(!t->clamped().empty(), c.clamped) << c.value;
    const Field& f = t->fields()[c.field];
    // raw_record shows the bytes of the current record, cut here at the field's offset and length.
    EXPECT_EQ(t->raw_record().substr(f.offset, f.len), c.stored) << c.value;
    ASSERT_EQ(t->flush(), Status::kOk) << t->last_error();
  }
}

TEST_F(TableTest, MoreThan255FieldsAndLongRecords) {
  std::vector<Field> fields;
  // 330 fields, odd positions numeric, go past 255 and make each record 1 + 3300 bytes long.
  for (int i = 0; i < 330; ++i) fields.push_back({"F" + std::to_string(i), i % 2 ? 'N' : 'C', 10, 0, 0});
  std::string err;
  ASSERT_EQ(Table::create(at("szeles"), fields, &err), Status::kOk) << err;
  auto t = open_table(at("szeles"));
  ASSERT_EQ(t->field_count(), 330);
  ASSERT_EQ(t->append_blank(), Status::kOk);
  ASSERT_EQ(t->put(329, Value::number(42)), Status::kOk) << t->last_error();
  ASSERT_EQ(t->put(328, Value::text("utolsó"_852)), Status::kOk) << t->last_error();
  t.reset();
  t = open_table(at("szeles"));
  Value v;
  // Looking the field up by name must give position 329.
  ASSERT_EQ(t->get(t->field_index("F329"), v), Status::kOk) << t->last_error();
  EXPECT_EQ(v.num, 42);
  ASSERT_EQ(t->get(328, v), Status::kOk) << t->last_error();
  // The value comes back padded to the field width of 10.
  EXPECT_EQ(v.str, "utolsó    "_852);
}

TEST_F(TableTest, NavigationWithDeletedHiddenAndFilter) {
  auto t = people(10);
  // Records 1, 4 and 10 are only marked; without hiding they are still walked.
  for (std::uint32_t n : {1u, 4u, 10u}) {
    ASSERT_EQ(t->go_to(n), Status::kOk) << t->last_error();
    ASSERT_EQ(t->delete_record(), Status::kOk);
    EXPECT_TRUE(t->deleted());
  }
  EXPECT_EQ(walk(*t).size(), 10u);
  t->set_hide_deleted(true);
  EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{2, 3, 5, 6, 7, 8, 9}));
  std::string err;
  // Visible records with BER over 5000 are 6 to 9, and of those only the even ones are true in
  // field 5, leaving 6 and 8.
  ASSERT_EQ(t->set_filter("BER > 5000 .AND. AKTIV", &err), Status::kOk) << err;
  EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{6, 8}));
  ASSERT_EQ(t->go_bottom(), Status::kOk) << t->last_error();
  EXPECT_EQ(t->recno(), 8u);
  ASSERT_EQ(t->skip(-1), Status::kOk) << t->last_error();
  EXPECT_EQ(t->recno(), 6u);
  // Stepping back from the first visible record sets bof and leaves the cursor on record 6.
  ASSERT_EQ(t->skip(-1), Status::kOk) << t->last_error();  // before the first visible record
  EXPECT_TRUE(t->bof());
  EXPECT_EQ(t->recno(), 6u);
  ASSERT_EQ(t->go_bottom(), Status::kOk) << t->last_error();
  ASSERT_EQ(t->skip(1), Status::kOk) << t->last_error();
  EXPECT_TRUE(t->eof());
  // Stepping past the last visible record sets eof, with recno one past the count, 11.
  EXPECT_EQ(t->recno(), 11u);
  ASSERT_EQ(t->skip(-1), Status::kOk) << t->last_error();
  EXPECT_EQ(t->recno(), 8u);
  // go_to ignores the filter; recall brings a record back.
  ASSERT_EQ(t->go_to(4), Status::kOk) << t->last_error();
  EXPECT_EQ(t->recno(), 4u);
  ASSERT_EQ(t->recall(), Status::kOk);
  ASSERT_EQ(t->set_filter("", &err), Status::kOk);
  EXPECT_EQ(walk(*t), (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7, 8, 9}));
  // A broken filter is refused, and its text appears in the message.
  EXPECT_EQ(t->set_filter("BER >", &err), Status::kInvalid);
  EXPECT_NE(err.find("BER >"), std::string::npos);
}

TEST_F(TableTest, LocateAndContinue) {
  auto t = people(20);
  std::string err;
  // BER is 1000 * i, so i must be a multiple of 6: matches are records 6, 12 and 18.
  ASSERT_EQ(t->locate("BER % 6000 = 0", "", &err), Status::kOk) << err;
  EXPECT_EQ(t->recno(), 6u);
  EXPECT_TRUE(t->found());
  ASSERT_EQ(t->continue_locate(), Status::kOk);
  EXPECT_EQ(t->recno(), 12u);
  ASSERT_EQ(t->continue_locate(), Status::kOk);
  EXPECT_EQ(t->recno(), 18u);
  // With no further match, the cursor ends at eof and found is false.
  EXPECT_EQ(t->continue_locate(), Status::kNotFound);
  EXPECT_TRUE(t->eof());
  EXPECT_FALSE(t->found());
  // WHILE starts at the current record and stops the search.
  ASSERT_EQ(t->go_to(3), Status::kOk) << t->last_error();
  // From record 3, the WHILE stops the scan at record 10 (BER 10000), before 12000 at record 12. A
  // search for 7000 reaches record 7 first.
  EXPECT_EQ(t->locate("BER = 12000", "BER < 10000", &err), Status::kNotFound);
  ASSERT_EQ(t->go_to(3), Status::kOk) << t->last_error();
  EXPECT_EQ(t->locate("BER = 7000", "BER < 10000", &err), Status::kOk);
  EXPECT_EQ(t->recno(), 7u);
}

TEST_F(TableTest, ZapAndPackRewriteTheFile) {
  auto t = people(6);
  // Deleting records 2, 3 and 6 leaves 1, 4 and 5, with BER 1000, 4000 and 5000.
  for (std::uint32_t n : {2u, 3u, 6u}) {
    ASSERT_EQ(t->go_to(n), Status::kOk) << t->last_error();
    ASSERT_EQ(t->delete_record(), Status::kOk) << t->last_error();
  }
  std::uint64_t calls = 0;
  ASSERT_EQ(t->pack([&](std::uint64_t, std::uint64_t) { ++calls; }), Status::kOk) << t->last_error();
  EXPECT_GT(calls, 0u);
  EXPECT_EQ(t->reccount(), 3u);
  Value v;
  std::vector<double> bers;
  ASSERT_EQ(t->go_top(), Status::kOk) << t->last_error();
  while (!t->eof()) {
    ASSERT_EQ(t->get(2, v), Status::kOk) << t->last_error();
    bers.push_back(v.num);
    ASSERT_EQ(t->skip(), Status::kOk) << t->last_error();
  }
  EXPECT_EQ(bers, (std::vector<double>{1000, 4000, 5000}));
  t.reset();
  // No nepek.pk$ file is left behind once the packed table is closed.
  EXPECT_FALSE(std::filesystem::exists(at("nepek.pk$")));
  t = open_table(at("nepek"));
  EXPECT_EQ(t->reccount(), 3u);
  ASSERT_EQ(t->zap(), Status::kOk);
  EXPECT_EQ(t->reccount(), 0u);
  EXPECT_TRUE(t->eof());
  t.reset();
  std::string b = slurp(at("nepek.dbf"));
  // An empty table is the 257-byte header plus the end-of-file byte.
  EXPECT_EQ(b.size(), 32u + 7 * 32 + 1 + 1);
  // Packing needs exclusive use.
  t = open_table(at("nepek"), true);
  EXPECT_EQ(t->pack(), Status::kExclusive);
}

TEST_F(TableTest, FileNamesMatchInAnyCaseAndNewFilesAreLowerCase) {
  std::string err;
  // A mixed-case name creates lower-case .dbf and .dbt files.
  ASSERT_EQ(Table::create(at("Dolgoz25"), people_fields(), &err), Status::kOk);
  EXPECT_TRUE(std::filesystem::exists(at("dolgoz25.dbf")));
  EXPECT_TRUE(std::filesystem::exists(at("dolgoz25.dbt")));
  std::filesystem::rename(at("dolgoz25.dbf"), at("DOLGOZ25.DBF"));
  std::filesystem::rename(at("dolgoz25.dbt"), at("DOLGOZ25.DBT"));
  std::filesystem::create_directory(at("ADAT"));
  // The files now have upper-case names, yet the lower-case open finds them, and alias stays lower
  // case.
  auto t = open_table(at("dolgoz25"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->alias, "dolgoz25");
  ASSERT_EQ(t->append_blank(), Status::kOk);
  ASSERT_EQ(t->put(6, Value::text("memó"_852)), Status::kOk);
  ASSERT_EQ(t->flush(), Status::kOk);
  // The memo write goes to the existing DOLGOZ25.DBT rather than creating a lower-case file.
  EXPECT_FALSE(std::filesystem::exists(at("dolgoz25.dbt")));
  // "adat" resolves to the existing ADAT directory, and the new index file gets a lower-case name.
  ASSERT_EQ(t->create_index(at("adat/Dolg2"), "SZEMSZAM", "", false, {}, &err), Status::kOk) << err;
  EXPECT_TRUE(std::filesystem::exists(at("ADAT/dolg2.ntx")));
  Status s;
  // Opening a missing table gives kNotFound, and the message names nincs.dbf.
  EXPECT_FALSE(Table::open(at("nincs"), {}, &s, &err));
  EXPECT_EQ(s, Status::kNotFound);
  EXPECT_NE(err.find("nincs.dbf"), std::string::npos);
}

}  // namespace
