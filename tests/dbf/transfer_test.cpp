// COPY STRUCTURE, COPY TO, APPEND FROM and the text exports.
#include <gtest/gtest.h>

#include "dbf/transfer.h"
#include "dbf_fixture.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/strings.h"

using namespace dbf;
using namespace dbf_test;
using xbase::Value;
using namespace xbase::literals;

namespace {

class TransferTest : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    std::string err;
    ASSERT_EQ(Table::create(at("forras"), people_fields(), &err), Status::kOk);
    src = open_table(at("forras"));
    struct {
      const char* id;
      const char* nev;
      double ber;
      bool aktiv;
    } rows[] = {{"3", "Cecília", 300, true}, {"1", "Ábel", 123456789, false}, {"2", "Béla \"B\"", 200, true}};
    for (const auto& r : rows) {
      ASSERT_EQ(src->append_blank(), Status::kOk) << src->last_error();
      ASSERT_EQ(src->put(0, Value::text(r.id)), Status::kOk) << src->last_error();
      ASSERT_EQ(src->put(1, Value::text(xbase::utf8_to_cp852(r.nev))), Status::kOk) << src->last_error();
      ASSERT_EQ(src->put(2, Value::number(r.ber > 99999999 ? 99999999 : r.ber)), Status::kOk) << src->last_error();
      ASSERT_EQ(src->put(4, Value::day(xbase::make_date(2025, 3, 1))), Status::kOk) << src->last_error();
      ASSERT_EQ(src->put(5, Value::logical(r.aktiv)), Status::kOk) << src->last_error();
      ASSERT_EQ(src->put(6, Value::text("memo " + std::string(r.id))), Status::kOk) << src->last_error();
      ASSERT_EQ(src->flush(), Status::kOk) << src->last_error();
    }
    ASSERT_EQ(src->create_index(at("forras"), "SZEMSZAM", "", false, {}, &err), Status::kOk);
  }
  std::vector<std::string> column(Table& t, int field) {
    std::vector<std::string> out;
    Value v;
    EXPECT_EQ(t.go_top(), Status::kOk) << t.last_error();
    while (!t.eof()) {
      EXPECT_EQ(t.get(field, v), Status::kOk) << t.last_error();
      out.push_back(v.type == xbase::Type::Num ? std::to_string(static_cast<long>(v.num)) : std::string(xbase::rtrim(v.str)));
      if (t.skip() != Status::kOk) {
        ADD_FAILURE() << t.last_error();
        break;
      }
    }
    return out;
  }
  std::unique_ptr<Table> src;
};

TEST_F(TransferTest, CopyStructureWithAFieldList) {
  std::string err;
  ASSERT_EQ(copy_structure(*src, at("ures"), {"ber", "SZEMSZAM"}, &err), Status::kOk) << err;
  auto t = open_table(at("ures"));
  ASSERT_EQ(t->field_count(), 2);
  EXPECT_EQ(t->fields()[0].name, "BER");
  EXPECT_EQ(t->fields()[0].len, 8);
  EXPECT_EQ(t->reccount(), 0u);
  EXPECT_EQ(copy_structure(*src, at("x"), {"NINCS"}, &err), Status::kInvalid);
  EXPECT_NE(err.find("NINCS"), std::string::npos);
}

TEST_F(TransferTest, CopyToInIndexOrderWithForAndWhile) {
  std::string err;
  TransferOptions opt;
  opt.for_condition = "AKTIV";
  TransferResult r;
  ASSERT_EQ(copy_to(*src, at("cel"), opt, &r, &err), Status::kOk) << err;
  EXPECT_EQ(r.records, 2u);
  auto t = open_table(at("cel"));
  EXPECT_EQ(column(*t, 0), (std::vector<std::string>{"2", "3"}));  // index order
  Value v;
  ASSERT_EQ(t->go_top(), Status::kOk) << t->last_error();
  ASSERT_EQ(t->get(6, v), Status::kOk) << t->last_error();
  EXPECT_EQ(v.str, "memo 2");
  // WHILE starts at the current record.
  ASSERT_EQ(src->seek(Value::text("2")), Status::kOk) << src->last_error();
  opt = {};
  opt.while_condition = "SZEMSZAM < '3'";
  opt.fields = {"SZEMSZAM"};
  ASSERT_EQ(copy_to(*src, at("cel2"), opt, &r, &err), Status::kOk) << err;
  auto t2 = open_table(at("cel2"));
  EXPECT_EQ(t2->field_count(), 1);
  EXPECT_EQ(column(*t2, 0), (std::vector<std::string>{"2"}));
}

TEST_F(TransferTest, AppendFromMatchesNamesAndConvertsTypes) {
  std::string err;
  ASSERT_EQ(Table::create(at("cel"), {{"NEV", 'C', 4, 0, 0}, {"BER", 'N', 5, 0, 0}, {"SZEMSZAM", 'N', 3, 0, 0},
                                      {"BELEP", 'C', 8, 0, 0}, {"MAS", 'C', 3, 0, 0}},
                          &err),
            Status::kOk);
  auto t = open_table(at("cel"));
  TransferResult r;
  TransferOptions opt;
  // The source must not be held exclusively elsewhere.
  EXPECT_EQ(append_from(*t, at("forras"), opt, &r, &err), Status::kLocked);
  src.reset();
  ASSERT_EQ(append_from(*t, at("forras"), opt, &r, &err), Status::kOk) << err;
  EXPECT_EQ(r.records, 3u);
  EXPECT_EQ(r.clamped, 1u);  // 99999999 into N 5
  EXPECT_EQ(column(*t, 0), (std::vector<std::string>{std::string("Cecí"_852), std::string("Ábel"_852),
                                                 std::string("Béla"_852)}));
  EXPECT_EQ(column(*t, 1), (std::vector<std::string>{"300", "99999", "200"}));
  EXPECT_EQ(column(*t, 2), (std::vector<std::string>{"3", "1", "2"}));
  EXPECT_EQ(column(*t, 3), (std::vector<std::string>{"20250301", "20250301", "20250301"}));
  EXPECT_EQ(column(*t, 4), (std::vector<std::string>{"", "", ""}));
  opt.for_condition = "BER < 250";
  ASSERT_EQ(append_from(*t, at("forras"), opt, &r, &err), Status::kOk) << err;
  EXPECT_EQ(r.records, 1u);
  EXPECT_EQ(append_from(*t, at("nincs"), {}, &r, &err), Status::kNotFound);
}

TEST_F(TransferTest, SdfAndDelimitedText) {
  std::string err;
  TransferOptions opt;
  opt.fields = {"SZEMSZAM", "NEV", "BER", "BELEP", "AKTIV", "MEGJ"};
  TransferResult r;
  ASSERT_EQ(src->set_order(0), Status::kOk) << src->last_error();
  ASSERT_EQ(export_text(*src, at("ki.txt"), TextFormat::kDelimited, opt, &r, &err), Status::kOk) << err;
  EXPECT_EQ(slurp(at("ki.txt")),
            std::string("\"3\",\"Cec") + "\xA1" + "lia\",300,20250301,T\r\n" + "\"1\",\"" + "\xB5" +
                "bel\",99999999,20250301,F\r\n" + "\"2\",\"B" + "\x82" + "la \"B\"\",200,20250301,T\r\n\x1A");
  opt.fields = {"SZEMSZAM", "BER", "AKTIV"};
  ASSERT_EQ(export_text(*src, at("KI2"), TextFormat::kSdf, opt, &r, &err), Status::kOk) << err;
  std::string sdf = slurp(at("ki2.txt"));
  EXPECT_EQ(sdf.substr(0, 23), "3                300T\r\n");
  EXPECT_EQ(sdf.size(), 3 * 23 + 1u);
  EXPECT_EQ(sdf.back(), '\x1A');
}

}  // namespace
