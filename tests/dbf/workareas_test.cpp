// Work areas, aliases, alias->field, relations and the table functions.
#include <gtest/gtest.h>

#include "dbf/workareas.h"
#include "dbf_fixture.h"
#include "xbase/expr.h"

using namespace dbf;
using namespace dbf_test;
using xbase::Value;

namespace {

class WorkAreasTest : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    std::string err;
    ASSERT_EQ(Table::create(at("DOLGOZ25"), {{"SZEMSZAM", 'C', 12, 0, 0}, {"NEV", 'C', 20, 0, 0}}, &err),
              Status::kOk);
    ASSERT_EQ(Table::create(at("rendsz25"), {{"SZEMSZAM", 'C', 12, 0, 0}, {"KIFIZ", 'N', 8, 0, 0}}, &err),
              Status::kOk);
    auto d = open_table(at("dolgoz25"));
    auto r = open_table(at("rendsz25"));
    const char* ids[] = {"111", "222", "333"};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(d->append_blank(), Status::kOk) << d->last_error();
      ASSERT_EQ(d->put(0, Value::text(ids[i])), Status::kOk) << d->last_error();
      ASSERT_EQ(d->put(1, Value::text(std::string("Dolgozo ") + ids[i])), Status::kOk) << d->last_error();
      ASSERT_EQ(d->flush(), Status::kOk) << d->last_error();
    }
    // rendsz holds 333 and 111 only.
    for (const char* id : {"333", "111"}) {
      ASSERT_EQ(r->append_blank(), Status::kOk) << r->last_error();
      ASSERT_EQ(r->put(0, Value::text(id)), Status::kOk) << r->last_error();
      ASSERT_EQ(r->put(1, Value::number(id[0] == '3' ? 300000 : 100000)), Status::kOk) << r->last_error();
      ASSERT_EQ(r->flush(), Status::kOk) << r->last_error();
    }
    ASSERT_EQ(r->create_index(at("rendsz25"), "SZEMSZAM", "", false, {}, &err), Status::kOk);
  }
};

TEST_F(WorkAreasTest, AliasesRelationsAndArrowFields) {
  WorkAreas w;
  std::string err;
  w.select(1);
  ASSERT_EQ(w.use(at("dolgoz25"), "dolgozo", {}, &err), Status::kOk) << err;
  w.select(0);
  EXPECT_EQ(w.current(), 2);
  ASSERT_EQ(w.use(at("rendsz25"), "rendsz", {}, &err), Status::kOk) << err;
  ASSERT_EQ(w.table()->open_index(at("rendsz25"), &err), Status::kOk) << err;
  EXPECT_EQ(w.area_of("RENDSZ"), 2);
  EXPECT_EQ(w.use(at("rendsz25"), "dolgozo", {}, &err), Status::kInvalid);  // alias taken
  ASSERT_EQ(w.use(at("rendsz25"), "rendsz", {}, &err), Status::kOk) << err;
  ASSERT_EQ(w.table()->open_index(at("rendsz25"), &err), Status::kOk) << err;
  ASSERT_TRUE(w.select("dolgozo"));
  ASSERT_EQ(w.set_relation(1, "rendsz", "SZEMSZAM", &err), Status::kOk) << err;

  auto expr = w.table()->compile("TRIM(NEV) + ':' + STR(rendsz->KIFIZ, 8) + IIF(EOF(), '', '')", &err);
  ASSERT_TRUE(expr) << err;
  std::vector<std::string> seen;
  Table* d = w.table();
  ASSERT_EQ(d->go_top(), Status::kOk) << d->last_error();
  while (!d->eof()) {
    seen.push_back(expr->eval().str);
    EXPECT_EQ(w.table(2)->eof(), seen.size() == 2);
    ASSERT_EQ(d->skip(), Status::kOk) << d->last_error();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Dolgozo 111:  100000", "Dolgozo 222:       0",
                                            "Dolgozo 333:  300000"}));
  // A relation follows skip backwards and go_to as well.
  ASSERT_EQ(d->go_to(3), Status::kOk) << d->last_error();
  Value v;
  ASSERT_EQ(w.table(2)->get(1, v), Status::kOk) << w.table(2)->last_error();
  EXPECT_EQ(v.num, 300000);

  // Closing another area keeps the relation; closing the child ends it.
  w.select(3);
  ASSERT_EQ(w.use(at("dolgoz25"), "masik", {}, &err), Status::kOk) << err;
  w.close(3);
  ASSERT_EQ(d->go_to(1), Status::kOk) << d->last_error();
  ASSERT_EQ(w.table(2)->get(1, v), Status::kOk) << w.table(2)->last_error();
  EXPECT_EQ(v.num, 100000);
  w.close(2);
  EXPECT_EQ(d->go_to(3), Status::kOk);
  w.select("dolgozo");

  auto bad = w.table()->compile("nincs->NEV", &err);
  EXPECT_FALSE(bad);
  EXPECT_NE(err.find("nincs"), std::string::npos);
  EXPECT_FALSE(w.table()->compile("dolgozo->NINCS", &err));
  EXPECT_NE(err.find("unknown field"), std::string::npos) << err;
}

TEST_F(WorkAreasTest, TableFunctionsReadTheCurrentArea) {
  WorkAreas w;
  std::string err;
  w.select(3);
  ASSERT_EQ(w.use(at("dolgoz25"), "", {}, &err), Status::kOk) << err;
  EXPECT_EQ(w.table()->alias, "dolgoz25");
  ASSERT_EQ(w.table()->go_to(2), Status::kOk) << w.table()->last_error();
  EXPECT_EQ(w.table()->delete_record(), Status::kNotLocked);  // shared: a change needs the lock
  ASSERT_EQ(w.table()->lock_record(2), Status::kOk);
  ASSERT_EQ(w.table()->delete_record(), Status::kOk);
  w.table()->unlock_all();
  xbase::CompileError ce;
  auto e = xbase::Expression::compile("STR(RECNO(),2)+STR(RECCOUNT(),2)+IIF(DELETED(),'D','-')+STR(SELECT(),2)", &ce);
  ASSERT_TRUE(e) << ce.what();
  EXPECT_EQ(e->eval().str, " 2 3D 3");
  w.set_hide_deleted(true);
  std::vector<std::uint32_t> seen;
  ASSERT_EQ(w.table()->go_top(), Status::kOk) << w.table()->last_error();
  while (!w.table()->eof()) {
    seen.push_back(w.table()->recno());
    ASSERT_EQ(w.table()->skip(), Status::kOk) << w.table()->last_error();
  }
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 3}));
  w.close();
  EXPECT_EQ(w.table(), nullptr);
  EXPECT_EQ(e->eval().str, " 0 0- 3");
}

}  // namespace
