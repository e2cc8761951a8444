#include <gtest/gtest.h>

#include <map>

#include "xbase/codepage.h"
#include "xbase/date.h"
#include "xbase/expr.h"

using namespace xbase;
using namespace xbase::literals;

namespace {

// A record of a few fields that a test can change between evaluations.
class Record : public FieldBinder {
 public:
  std::map<std::string, Value> fields;
  std::map<std::string, Value> other;  // the work area aliased "RENDSZ"

  class Ref : public FieldRef {
   public:
    explicit Ref(Value* v) : v_(v) {}
    void read(Value& out) override { out = *v_; }

   private:
    Value* v_;
  };

  std::unique_ptr<FieldRef> bind(std::string_view alias, std::string_view name, std::string* error) override {
    std::map<std::string, Value>* area = &fields;
    if (alias == "RENDSZ")
      area = &other;
    else if (!alias.empty()) {
      *error = "unknown alias " + std::string(alias);
      return nullptr;
    }
    auto it = area->find(std::string(name));
    if (it == area->end()) return nullptr;
    return std::make_unique<Ref>(&it->second);
  }
};

std::string eval_text(std::string_view src, FieldBinder* b = nullptr, Memvars* m = nullptr) {
  CompileOptions o;
  o.fields = b;
  o.memvars = m;
  CompileError err;
  auto e = Expression::compile(src, o, &err);
  if (!e) return "error " + err.what();
  try {
    return display(e->eval());
  } catch (const Error& x) {
    return std::string("runtime ") + x.what();
  }
}

}  // namespace

TEST(Expression, EvaluatesLiteralsOperatorsAndFunctions) {
  struct {
    const char* src;
    const char* want;
  } cases[] = {
      {"ROUND(1024.36*12.5,0)", "12805"},
      {"ROUND(2.675,2)", "2.68"},
      {"ROUND(-2.5,0)", "-3"},
      {"JARSZ(500100,18.5)", "92519"},
      {"JARSZ(87240,18.5)", "16139"},
      {"1+2*3", "7"},
      {"(1+2)*3", "9"},
      {"2^3^1", "8.00"},
      {"-2+5", "3"},
      {"7/2", "3.50"},
      {"7/0", "0.00"},  // division by zero yields 0
      {"7%0", "0"},
      {"MOD(-1,3)", "2"},
      {"-7%3", "-1"},
      {"1.50+1", "2.50"},
      {"'ab'+\"cd\"", "abcd"},
      {"'ab  '-'cd'", "abcd  "},
      {"'abc'='ab'", ".T."},
      {"'ab'='abc'", ".F."},
      {"'abc'=='ab'", ".F."},
      {"'abc'<>'ab'", ".F."},
      {"'abc'#'abd'", ".T."},
      {"'b' $ 'abc'", ".T."},
      {"'' $ 'abc'", ".F."},
      {".T. .AND. .NOT. .F.", ".T."},
      {"!.T. .OR. 1<2", ".T."},
      {".not. 1 = 2", ".T."},  // .NOT. binds looser than a relation
      {"IIF(1>2,'a','b')", "b"},
      {"IF(.T.,1,2)", "1"},
      {"STR(12.5,6,1)", "  12.5"},
      {"STR(-3)", "        -3"},
      {"LTRIM(STR(12805))", "12805"},
      {"STRZERO(42,5)", "00042"},
      {"VAL('12.50')", "12.50"},
      {"INT(-7.9)", "-7"},
      {"ABS(-3)", "3"},
      {"MAX(3,4)+MIN(3,4)", "7"},
      {"SUBSTR('abcdef',2,3)+LEFT('xyz',1)+RIGHT('xyz',1)", "bcdxz"},
      {"AT('c','abc')+RAT('b','abab')", "7"},
      {"PADL('7',3,'0')+PADR('a',2)+PADC('b',3)+'|'", "007a  b |"},
      {"ALLTRIM('  a  ')+TRIM('b  ')+RTRIM('c ')+LTRIM('  d')", "abcd"},
      {"SPACE(2)+REPLICATE('-',3)", "  ---"},
      {"STRTRAN('a.b.c','.','')+STUFF('abc',2,1,'XX')", "abcaXXc"},
      {"LEN('abc')", "3"},
      {"EMPTY('  ') .AND. !EMPTY(1)", ".T."},
      {"CHR(65)+STR(ASC('B'),3)", "A 66"},
      {"DTOC(CTOD('2025.03.01')+30)", "2025.03.31"},
      {"CTOD('2025.03.01')-CTOD('2025.02.01')", "28"},
      {"DTOS(STOD('20251231'))", "20251231"},
      {"YEAR(CTOD('2025.03.01'))*10000+MONTH(CTOD('2025.03.01'))*100+DAY(CTOD('2025.03.01'))", "20250301"},
      {"DOW(CTOD('2025.01.01'))", "4"},
      {"CTOD('')", "    .  .  "},
      {"TRANSFORM(1234567.5,'@E 9,999,999.99')", "1.234.567,50"},
      {"TRANSFORM('12345678912','@R 99999999-9-99')", "12345678-9-12"},
      {"'x'+TRANSFORM(0,'@Z 999')+'x'", "x   x"},
      {"[bracket]", "bracket"},
      {"1.AND.", "error position 7: unexpected end of expression"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval_text(c.src), c.want) << c.src;
}

TEST(Expression, HungarianLettersInUpperAndLower) {
  EXPECT_EQ(eval_text("UPPER('árvíztűrő tükörfúrógép')"_852), "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP"_852);
  EXPECT_EQ(eval_text("LOWER('ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP')"_852), "árvíztűrő tükörfúrógép"_852);
}

TEST(Expression, TypeMismatchesAreErrors) {
  const char* cases[] = {"'a'+1", "1='1'", "CTOD('2025.01.01')<1", "'a'*2", ".T. .AND. 1",
                         "SUBSTR(1,1)", "IIF(1,2,3)", "-'a'", "1 $ 'a'"};
  for (const char* c : cases) {
    std::string r = eval_text(c);
    EXPECT_TRUE(r.find("Argument error") != std::string::npos) << c << " gave " << r;
  }
}

TEST(Expression, MalformedTextGivesAPositionedError) {
  struct {
    const char* src;
    std::size_t pos;
  } cases[] = {{"1 +", 4},           {"(1+2", 5},     {"'open", 1},   {"FOO(1)", 1},
               {"SUBSTR('a')", 1},   {"1 2", 3},      {"a->", 4},     {"1 @ 2", 3},
               {"", 1},              {"IIF(.T.,1)", 1}, {"x->y", 4}};
  for (const auto& c : cases) {
    CompileError err;
    EXPECT_EQ(Expression::compile(c.src, &err), nullptr) << c.src;
    EXPECT_EQ(err.position, c.pos) << c.src << ": " << err.message;
    EXPECT_FALSE(err.message.empty());
  }
}

TEST(Expression, DeepNestingIsRefusedNotAStackOverflow) {
  std::string deep(60000, '(');
  CompileError err;
  EXPECT_EQ(Expression::compile(deep, &err), nullptr);
  EXPECT_NE(err.message.find("nested"), std::string::npos);
  std::string neg(60000, '-');
  EXPECT_EQ(Expression::compile(neg + "1", &err), nullptr);
}

TEST(Expression, FieldsAliasesAndNamedValues) {
  Record r;
  r.fields["NEV"] = Value::text("Kovács  "_852);
  r.fields["SZEMSZAM"] = Value::text("123456789012");
  r.fields["BER"] = Value::number(500100, 0, 8);
  r.other["KIFIZ"] = Value::number(1000, 0, 8);
  Memvars m;
  m.set("HO", Value::text("03"));

  CompileOptions o;
  o.fields = &r;
  o.memvars = &m;
  CompileError err;
  auto key = Expression::compile("UPPER(NEV)+SZEMSZAM", o, &err);
  ASSERT_TRUE(key) << err.what();
  EXPECT_EQ(key->eval().str, "KOVÁCS  123456789012"_852);
  r.fields["NEV"] = Value::text("Zala    ");  // the next record
  EXPECT_EQ(key->eval().str, "ZALA    123456789012");

  EXPECT_EQ(eval_text("JARSZ(BER,18.5)+rendsz->KIFIZ", &r, &m), "93519");
  EXPECT_EQ(eval_text("HO+'/'+M->HO", &r, &m), "03/03");
  EXPECT_EQ(eval_text("field->BER", &r, &m), "500100");
  EXPECT_EQ(eval_text("STR(BER)", &r, &m), "  500100");  // the field's width
  EXPECT_EQ(eval_text("nosuch->BER", &r, &m), "error position 1: unknown alias NOSUCH");
  EXPECT_EQ(eval_text("rendsz->NOPE", &r, &m), "error position 9: unknown field RENDSZ->NOPE");
  EXPECT_EQ(eval_text("UNDEFINED+1", &r, &m), "runtime Variable does not exist: UNDEFINED");
  // A named value defined after compiling is seen.
  auto later = Expression::compile("KESOBB", o, &err);
  m.set("KESOBB", Value::number(5));
  EXPECT_EQ(display(later->eval()), "5");
}

TEST(Expression, ConstantsAreFoldedOnceButDateIsNot) {
  CompileError err;
  EXPECT_TRUE(Expression::compile("ROUND(2.675,2)*2", &err)->is_constant());
  auto d = Expression::compile("DATE()", &err);
  EXPECT_FALSE(d->is_constant());
  EXPECT_EQ(d->eval().date, today());
}

TEST(Expression, RegisteredFunctionsAreCallable) {
  Functions f;
  register_builtins(f);
  f.add(FunctionDef{"kettoz", 1, 1, [](const Args& a, Value& out) { out.set_number(a.num(0) * 2); }, true});
  CompileOptions o;
  o.functions = &f;
  CompileError err;
  auto e = Expression::compile("KETTOZ(21)", o, &err);
  ASSERT_TRUE(e) << err.what();
  EXPECT_EQ(e->eval().num, 42);
  EXPECT_EQ(Expression::compile("KETTOZ(21)", &err), nullptr);  // not in the global registry
}
