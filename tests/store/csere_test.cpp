// CSERE stores the record buffer with a range check that reports and
// clamps numbers too large or too small for their field.
#include "store/access.h"
#include "store/buffer.h"
#include "store_fixture.h"
#include "xbase/codepage.h"

namespace {

using namespace store_test;

class Csere : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    make(company + "/t.dbf",
         {{"SZEMSZAM", 'C', 12, 0, 0},
          {"ALAPBER", 'N', 8, 0, 0},
          {"ORA", 'N', 5, 1, 0},
          {"SZORZO", 'N', 8, 2, 0},
          {"HONAP", 'C', 2, 0, 0}},
         {{{"SZEMSZAM", T("1")}}});
    store::areas().select(3);
    ASSERT_TRUE(store::NETUSE(company + "/t", "t", true, 1));
    table = store::current_table();
    store::PUBI(*table);
    store::INI(*table);
  }
  dbf::Table* table = nullptr;
};

TEST_F(Csere, NumbersOutsideTheirFieldAreReportedAndClamped) {
  struct Case {
    const char* field;
    double value;
    double stored;
    const char* message;  // "" when none
  };
  const Case cases[] = {
      {"ALAPBER", 123456789, 99999999, "ALAPBER 123456789 már túl nagy !"},
      {"ALAPBER", -12345678, -9999999, "ALAPBER -12345678 már túl kicsi !"},
      {"ALAPBER", 99999999, 99999999, ""},
      {"ALAPBER", -9999999, -9999999, ""},
      {"ORA", 999.9, 999.9, ""},
      {"ORA", 1000, 999, "ORA 1000 már túl nagy !"},
      {"SZORZO", 99999.9, 99999.9, ""},
      {"SZORZO", -9999, -9999, ""},
      {"SZORZO", -10000, -9999, "SZORZO -10000 már túl kicsi !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
    messages.clear();
    store::INI(*table);
    xbase::Memvars::global().set(std::string("X") + c.field, N(c.value));
    ASSERT_EQ(table->go_to(1), dbf::Status::kOk) << table->last_error();
    ASSERT_TRUE(store::RECLOCK(1));
    ASSERT_EQ(store::CSERE(), dbf::Status::kOk);
    table->unlock_all();
    ASSERT_EQ(table->go_to(1), dbf::Status::kOk) << table->last_error();
    xbase::Value v;
    ASSERT_EQ(table->get(table->field_index(c.field), v), dbf::Status::kOk) << table->last_error();
    EXPECT_DOUBLE_EQ(v.num, c.stored);
    if (*c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], xbase::utf8_to_cp852(c.message));
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST_F(Csere, BufferRoundTripsAndMarksTheAreaOnce) {
  xbase::Memvars& m = xbase::Memvars::global();
  EXPECT_EQ(m.get("XHONAP").str, "03") << "INI takes the month of the run";
  m.set("XSZEMSZAM", T("112345678901"));
  m.set("XALAPBER", N(350000));
  ASSERT_EQ(table->go_to(1), dbf::Status::kOk) << table->last_error();
  ASSERT_TRUE(store::RECLOCK(1));
  ASSERT_EQ(store::CSERE(), dbf::Status::kOk);
  ASSERT_EQ(store::CSERE(), dbf::Status::kOk);
  table->unlock_all();
  EXPECT_EQ(m.get("MUPD").str, "3");
  store::INI(*table);
  EXPECT_EQ(m.get("XALAPBER").num, 0);
  ASSERT_EQ(table->go_to(1), dbf::Status::kOk) << table->last_error();
  store::BEOLV(*table);
  EXPECT_EQ(m.get("XSZEMSZAM").str, "112345678901");
  EXPECT_EQ(m.get("XALAPBER").num, 350000);
}

TEST_F(Csere, OnlyTheFieldsChangedInTheBufferAreWrittenSoAnotherStationsChangeIsKept) {
  xbase::Memvars& m = xbase::Memvars::global();
  ASSERT_EQ(table->go_to(1), dbf::Status::kOk) << table->last_error();
  store::BEOLV(*table);
  // Meanwhile another workstation changes two fields of the record.
  {
    dbf::Status s;
    std::string err;
    auto other = dbf::Table::open(company + "/t", dbf::OpenOptions{true, false}, &s, &err);
    ASSERT_TRUE(other) << err;
    ASSERT_EQ(other->lock_record(1), dbf::Status::kOk);
    ASSERT_EQ(other->put(other->field_index("ORA"), N(7.5)), dbf::Status::kOk);
    ASSERT_EQ(other->put(other->field_index("HONAP"), T("04")), dbf::Status::kOk);
    ASSERT_EQ(other->commit(), dbf::Status::kOk);
  }
  // This one changes the wage and the month in its buffer.
  m.set("XALAPBER", N(420000));
  m.set("XHONAP", T("05"));
  ASSERT_TRUE(store::RECLOCK(1));
  ASSERT_EQ(store::CSERE(), dbf::Status::kOk);
  table->unlock_all();
  ASSERT_EQ(table->go_to(1), dbf::Status::kOk) << table->last_error();
  xbase::Value v;
  ASSERT_EQ(table->get(table->field_index("ALAPBER"), v), dbf::Status::kOk) << table->last_error();
  EXPECT_EQ(v.num, 420000);
  ASSERT_EQ(table->get(table->field_index("ORA"), v), dbf::Status::kOk) << table->last_error();
  EXPECT_EQ(v.num, 7.5) << "the other station's change is kept";
  ASSERT_EQ(table->get(table->field_index("HONAP"), v), dbf::Status::kOk) << table->last_error();
  EXPECT_EQ(v.str, "05") << "a field both changed has the last writer's value";
  // Unchanged buffer, no lock: still refused.
  store::BEOLV(*table);
  EXPECT_EQ(store::CSERE(), dbf::Status::kNotLocked);
}

TEST_F(Csere, StoringWithoutTheLockIsRefused) {
  ASSERT_EQ(table->go_to(1), dbf::Status::kOk) << table->last_error();
  xbase::Memvars::global().set("XALAPBER", N(5));
  EXPECT_NE(store::CSERE(), dbf::Status::kOk);
  EXPECT_EQ(xbase::Memvars::global().get("MUPD").str, "") << "nothing written, nothing marked";
}

}  // namespace
