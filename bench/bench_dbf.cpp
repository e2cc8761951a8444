// The table engine on a generated payroll-sized table: 100,000 records of
// about 1.3 KB. Full scan summing one numeric field, NTX build on a
// 12-character key against std::sort of the same keys, random seeks and
// appends with two indexes kept.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "dbf/table.h"

namespace {

constexpr std::uint32_t kRecords = 100000;
constexpr int kNumbers = 150;  // N 8 fields: with the rest about 1.3 KB a record

// A step a benchmark relies on: its failure would time something else, so
// the run stops with the reason.
void must(dbf::Status s, const std::string& what) {
  if (s == dbf::Status::kOk) return;
  std::fprintf(stderr, "bench_dbf: %s: %s\n", what.c_str(), dbf::status_name(s));
  std::exit(1);
}

std::string key_of(std::uint32_t i) {
  char buf[16];
  // Scrambled so that the table is not already in key order.
  std::snprintf(buf, sizeof buf, "%012u", static_cast<unsigned>((i * 2654435761u) % 1000000007u));
  return buf;
}

struct Data {
  std::string dir;
  std::vector<std::string> keys;
  Data() {
    dir = (std::filesystem::temp_directory_path() / ("bench-dbf-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::vector<dbf::Field> fields = {{"SZEMSZAM", 'C', 12, 0, 0}, {"NEV", 'C', 40, 0, 0}, {"HONAP", 'C', 2, 0, 0},
                                      {"BELEP", 'D', 8, 0, 0}};
    for (int i = 0; i < kNumbers; ++i) fields.push_back({"N" + std::to_string(i), 'N', 8, 0, 0});
    std::string err;
    must(dbf::Table::create(dir + "/ber", fields, &err), "create");
    dbf::Status s;
    auto t = dbf::Table::open(dir + "/ber", {false, false}, &s, &err);
    for (std::uint32_t i = 1; i <= kRecords; ++i) {
      must(t->append_blank(), "append_blank");
      keys.push_back(key_of(i));
      must(t->put(0, xbase::Value::text(keys.back())), "put");
      must(t->put(1, xbase::Value::text("Dolgozo " + std::to_string(i))), "put");
      must(t->put(2, xbase::Value::text("03")), "put");
      for (int f = 0; f < kNumbers; f += 10) must(t->put(4 + f, xbase::Value::number((i * 37 + f) % 900000)), "put");
    }
    t.reset();
    std::printf("generated %u records of %u bytes\n", kRecords, 1u + 12 + 40 + 2 + 8 + 8 * kNumbers);
  }
  ~Data() { std::filesystem::remove_all(dir); }
};

Data& data() {
  static Data d;
  return d;
}

std::unique_ptr<dbf::Table> open(bool shared) {
  dbf::Status s;
  std::string err;
  return dbf::Table::open(data().dir + "/ber", {shared, false}, &s, &err);
}

void BM_FullScanSum(benchmark::State& state) {
  auto t = open(state.range(0) != 0);
  int f = t->field_index("N10");
  double sum = 0;
  for (auto _ : state) {
    sum = 0;
    must(t->go_top(), "go_top");
    while (!t->eof()) {
      sum += t->get_number(f);
      must(t->skip(), "skip");
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
  state.SetLabel(state.range(0) ? "shared" : "exclusive");
}
BENCHMARK(BM_FullScanSum)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SortKeys(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> k = data().keys;
    std::sort(k.begin(), k.end());
    benchmark::DoNotOptimize(k.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}
BENCHMARK(BM_SortKeys)->Unit(benchmark::kMillisecond);

void BM_NtxBuild12(benchmark::State& state) {
  auto t = open(false);
  std::string err;
  for (auto _ : state) {
    must(t->close_indexes(), "close_indexes");
    if (t->create_index(data().dir + "/szemszam", "SZEMSZAM", "", false, {}, &err) != dbf::Status::kOk)
      state.SkipWithError(err.c_str());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}
BENCHMARK(BM_NtxBuild12)->Unit(benchmark::kMillisecond);

void BM_SeekRandomWarm(benchmark::State& state) {
  auto t = open(state.range(0) != 0);
  std::string err;
  if (!std::filesystem::exists(data().dir + "/szemszam.ntx")) {
    auto x = open(false);
    must(x->create_index(data().dir + "/szemszam", "SZEMSZAM", "", false, {}, &err), "create_index");
  }
  if (t->open_index(data().dir + "/szemszam", &err) != dbf::Status::kOk) {
    state.SkipWithError(err.c_str());
    return;
  }
  std::mt19937 rng(1);
  std::vector<xbase::Value> probes;
  for (int i = 0; i < 100000; ++i) probes.push_back(xbase::Value::text(data().keys[rng() % kRecords]));
  for (const auto& p : probes) must(t->seek(p), "seek");  // warm
  std::int64_t found = 0;
  for (auto _ : state) {
    for (const auto& p : probes) {
      must(t->seek(p), "seek");
      found += t->found();
    }
  }
  if (found != static_cast<std::int64_t>(state.iterations()) * 100000) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 100000);
  state.SetLabel(state.range(0) ? "shared" : "exclusive");
}
BENCHMARK(BM_SeekRandomWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AppendTwoIndexes(benchmark::State& state) {
  std::string err;
  const std::string dir = data().dir;
  must(dbf::Table::create(dir + "/uj", {{"SZEMSZAM", 'C', 12, 0, 0}, {"NEV", 'C', 40, 0, 0}, {"BER", 'N', 8, 0, 0}}, &err), "create");
  dbf::Status s;
  auto t = dbf::Table::open(dir + "/uj", {state.range(0) != 0, false}, &s, &err);
  must(t->create_index(dir + "/uj1", "SZEMSZAM", "", false, {}, &err), "create_index");
  must(t->create_index(dir + "/uj2", "NEV+SZEMSZAM", "", false, {}, &err), "create_index");
  std::uint32_t i = 0;
  for (auto _ : state) {
    for (int k = 0; k < 1000; ++k, ++i) {
      must(t->append_blank(), "append_blank");
      must(t->put(0, xbase::Value::text(key_of(i))), "put");
      must(t->put(1, xbase::Value::text("Dolgozo " + std::to_string(i % 977))), "put");
      must(t->put(2, xbase::Value::number(i)), "put");
      must(t->flush(), "flush");
      t->unlock_all();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000);
  state.SetLabel(state.range(0) ? "shared" : "exclusive");
}
BENCHMARK(BM_AppendTwoIndexes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
