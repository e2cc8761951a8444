// A compiled index key against the same key written by hand: the index
// builds evaluate the key for every record, so the compiler's overhead is
// what a reindex pays. Aim: the compiled key within 10x the hand-written one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "xbase/expr.h"
#include "xbase/strings.h"

namespace {

// A record buffer of two text fields, changed between evaluations as a
// table scan changes the current record.
struct Record {
  std::string nev;
  std::string szemszam;
};

std::vector<Record> make_records() {
  std::vector<Record> rs;
  const char* names[] = {"Kovács Anna", "Nagy Béla", "Szabó Csilla", "Tóth Dénes", "Kiss Ödön"};
  for (int i = 0; i < 1024; ++i) {
    Record r;
    r.nev = xbase::padr(names[i % 5], 30);
    r.szemszam = std::to_string(100000000000LL + i * 7919LL);
    rs.push_back(r);
  }
  return rs;
}

class FieldOf : public xbase::FieldRef {
 public:
  FieldOf(const Record* const* cur, std::string Record::*member) : cur_(cur), member_(member) {}
  void read(xbase::Value& out) override {
    out.type = xbase::Type::Char;
    out.str.assign((*cur_)->*member_);
  }

 private:
  const Record* const* cur_;
  std::string Record::*member_;
};

class Binder : public xbase::FieldBinder {
 public:
  explicit Binder(const Record* const* cur) : cur_(cur) {}
  std::unique_ptr<xbase::FieldRef> bind(std::string_view, std::string_view name, std::string*) override {
    if (name == "NEV") return std::make_unique<FieldOf>(cur_, &Record::nev);
    if (name == "SZEMSZAM") return std::make_unique<FieldOf>(cur_, &Record::szemszam);
    return nullptr;
  }

 private:
  const Record* const* cur_;
};

void BM_CompiledKey(benchmark::State& state) {
  auto records = make_records();
  const Record* cur = &records[0];
  Binder binder(&cur);
  xbase::CompileOptions opt;
  opt.fields = &binder;
  xbase::CompileError err;
  auto key = xbase::Expression::compile("UPPER(NEV)+SZEMSZAM", opt, &err);
  std::size_t i = 0;
  for (auto _ : state) {
    cur = &records[i++ & 1023];
    const xbase::Value& v = key->eval();
    benchmark::DoNotOptimize(v.str.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompiledKey);

void BM_HandWrittenKey(benchmark::State& state) {
  auto records = make_records();
  std::string key;
  std::size_t i = 0;
  for (auto _ : state) {
    const Record& r = records[i++ & 1023];
    key.assign(xbase::upper(r.nev));
    key.append(r.szemszam);
    benchmark::DoNotOptimize(key.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandWrittenKey);

}  // namespace
