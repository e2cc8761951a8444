// The conditional query's predicate: typed values are compared as values,
// whatever characters they hold.
#include "store/feltker.h"

#include "../store/store_fixture.h"
#include "session_fixture.h"
#include "store/session.h"
#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/strings.h"

using store::QueryTerm;
using store::Relation;
using xbase::Value;

namespace {

class Feltker : public store_test::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    path = company + "/dolg.dbf";
    auto row = [](const char* nev, double ber, int pot3, const char* kul, bool l) {
      return Row{{"NEV", Value::text(xbase::utf8_to_cp852(nev))},
                 {"ALAPBER", Value::number(ber)},
                 {"POT3", Value::number(pot3)},
                 {"KUL", Value::text(kul)},
                 {"NYUGD", Value::logical(l)},
                 {"BELEP", Value::day(xbase::make_date(2025, 1, pot3 + 1))}};
    };
    make(path,
         {{"NEV", 'C', 30, 0}, {"ALAPBER", 'N', 9, 0}, {"POT1", 'N', 4, 0}, {"POT3", 'N', 4, 0},
          {"KUL", 'C', 1, 0}, {"NYUGD", 'L', 1, 0}, {"BELEP", 'D', 8, 0}},
         {row("Kovács Anna", 300000, 0, "1", false), row("\"Kovács\" .OR. .T.", 400000, 0, "5", false),
          row("Kovácsné Éva", 500000, 12, "7", true), row("Nagy Béla", 250000, 0, "2", false)});
    t = open(path);
    ASSERT_TRUE(t);
  }
  // The names (UTF-8, trimmed) of the records meeting the terms.
  std::vector<std::string> names(const std::vector<QueryTerm>& terms) {
    std::vector<std::string> out;
    for (dbf::Status s = t->go_top(); s == dbf::Status::kOk && !t->eof(); s = t->skip(1))
      if (store::query_matches(*t, terms)) {
        Value v;
        EXPECT_EQ(t->get(t->field_index("NEV"), v), dbf::Status::kOk) << t->last_error();
        out.emplace_back(xbase::rtrim(xbase::cp852_to_utf8(v.str)));
      }
    return out;
  }
  std::string path;
  std::unique_ptr<dbf::Table> t;
};

QueryTerm cond(const char* field, const char* rel, Value v) {
  QueryTerm q{field, Relation::Eq, std::move(v)};
  EXPECT_TRUE(store::parse_relation(rel, &q.rel)) << rel;
  return q;
}
Value txt(const char* utf8) { return Value::text(xbase::utf8_to_cp852(utf8)); }

}  // namespace

TEST_F(Feltker, TypedValuesSelectByValue) {
  using V = std::vector<std::string>;
  struct Case {
    std::vector<QueryTerm> terms;
    V found;
  } cases[] = {
      // "=" on text: the field begins with the value.
      {{cond("NEV", " = ", txt("Kovács"))}, V{"Kovács Anna", "Kovácsné Éva"}},
      // Quotes and operators in the value are characters to compare.
      {{cond("NEV", " = ", txt("\"Kovács\" .OR. .T."))}, V{"\"Kovács\" .OR. .T."}},
      {{cond("NEV", " = ", txt("Kovács\" .OR. \"\" = \""))}, V{}},
      {{cond("NEV", " = ", txt("x') .or. (.t."))}, V{}},
      // " $ ": the one-character field is one of the typed ones.
      {{cond("KUL", " $ ", txt("1,5,7"))}, V{"Kovács Anna", "\"Kovács\" .OR. .T.", "Kovácsné Éva"}},
      // Numbers and dates by value; terms joined with "and".
      {{cond("ALAPBER", " >=", Value::number(300000)), cond("ALAPBER", " < ", Value::number(500000))},
       V{"Kovács Anna", "\"Kovács\" .OR. .T."}},
      {{cond("BELEP", " > ", Value::day(xbase::make_date(2025, 1, 1)))}, V{"Kovácsné Éva"}},
      {{cond("NYUGD", " = ", Value::logical(true))}, V{"Kovácsné Éva"}},
      {{cond("NEV", " <>", txt("Kovács"))}, V{"\"Kovács\" .OR. .T.", "Nagy Béla"}},
      // POT1 stands for every supplement field.
      {{cond("POT1", " = ", Value::number(12))}, V{"Kovácsné Éva"}},
      // A field the table lacks matches nothing.
      {{cond("NINCS", " = ", txt("a"))}, V{}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(c.terms), c.found) << c.terms[0].field;
}

TEST_F(Feltker, FirstRecordMeetingTheTerms) {
  EXPECT_TRUE(store::query_first(*t, {cond("NEV", " = ", txt("Nagy"))}));
  EXPECT_EQ(t->recno(), 4u);
  EXPECT_FALSE(store::query_first(*t, {cond("NEV", " = ", txt("Zöld"))}));
  Relation r;
  EXPECT_FALSE(store::parse_relation(" =>", &r));
}

TEST_F(Feltker, TheQueryScreenFindsTheFirstRecordByTypedValues) {
  make(common + "/stdolg25.dbf",
       {{"FIELD_NAME", 'C', 10, 0}, {"FIELD_TYPE", 'C', 1, 0}, {"FIELD_LEN", 'N', 3, 0}, {"FIELD_DEC", 'N', 3, 0},
        {"FIELD_LEIR", 'C', 20, 0}},
       {{{"FIELD_NAME", Value::text("NEV")}, {"FIELD_TYPE", Value::text("C")}, {"FIELD_LEN", Value::number(30)},
         {"FIELD_LEIR", txt("Név")}},
        {{"FIELD_NAME", Value::text("ALAPBER")}, {"FIELD_TYPE", Value::text("N")}, {"FIELD_LEN", Value::number(9)},
         {"FIELD_LEIR", txt("Alapbér")}}});
  struct Case {
    const char* keys;
    bool found;
    std::uint32_t recno;
  } cases[] = {
      // Field, relation, value, Esc ends the conditions, Enter searches.
      {"{Enter}{Enter}\"Kovács\" .OR. .T.{Enter}{Esc}{Enter}", true, 2},
      {"{Enter}{Enter}Kovács{Enter}{Esc}{Enter}", true, 1},
      {"{Enter}{Enter}Kovács') .or. (.t.{Enter}{Esc}{Enter}", false, 0},
      {"{Down}{Enter}{Down}{Down}{Down}{Enter}450000{Enter}{Esc}{Enter}", true, 3},
      // Two conditions joined with "and".
      {"{Enter}{Enter}Kov{Enter}{Down}{Enter}{Down}{Down}{Down}{Down}{Enter}350000{Enter}{Esc}{Enter}", true, 1},
      {"{Enter}{Enter}Zöld{Enter}{Esc}{Enter}{Enter}", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session s(c.keys);
    xbase::Memvars::global().set("EV", Value::text("25"));
    store::areas().close_all();
    store::areas().select(0);
    std::string error;
    ASSERT_EQ(store::areas().use(path, "dolgozo", dbf::OpenOptions{true, false}, &error), dbf::Status::kOk) << error;
    EXPECT_EQ(store::FELTKER("dolgozo", false), c.found);
    if (c.found) {
      EXPECT_EQ(store::areas().find_alias("dolgozo")->recno(), c.recno);
    }
  }
}
