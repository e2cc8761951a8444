// NTX figures on 100,000 twelve-character keys: a bulk build against a plain
// std::sort of the same keys (aim: within 3x), warm random seeks (aim: over
// 200,000 a second) with the table open exclusively and shared, and single
// inserts under the change lock.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbf/ntx.h"

namespace {

constexpr int kKeys = 100000;

std::vector<dbf::NtxEntry> make_entries() {
  std::mt19937_64 rng(42);
  std::vector<dbf::NtxEntry> e;
  e.reserve(kKeys);
  for (int i = 0; i < kKeys; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%012llu", static_cast<unsigned long long>(rng() % 1000000000000ULL));
    e.push_back({buf, static_cast<std::uint32_t>(i + 1)});
  }
  return e;
}

std::string bench_path(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".ntx")).string();
}

dbf::NtxMeta meta() {
  dbf::NtxMeta m;
  m.key_expr = "SZEMSZAM";
  m.key_size = 12;
  return m;
}

void BM_StdSortKeys(benchmark::State& state) {
  auto base = make_entries();
  std::vector<std::string> keys;
  for (auto _ : state) {
    state.PauseTiming();
    keys.clear();
    for (const auto& e : base) keys.push_back(e.key);
    state.ResumeTiming();
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_StdSortKeys)->Unit(benchmark::kMillisecond);

void BM_NtxBuild(benchmark::State& state) {
  auto base = make_entries();
  std::string path = bench_path("bench_build");
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = base;
    state.ResumeTiming();
    std::string err;
    if (!dbf::NtxFile::build(path, meta(), std::move(copy), nullptr, &err)) state.SkipWithError(err.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
  std::filesystem::remove(path);
}
BENCHMARK(BM_NtxBuild)->Unit(benchmark::kMillisecond);

void seeks(benchmark::State& state, bool shared) {
  auto base = make_entries();
  std::string path = bench_path("bench_seek");
  std::string err;
  dbf::NtxFile::build(path, meta(), base, nullptr, &err);
  dbf::NtxStatus st;
  auto f = dbf::NtxFile::open(path, false, &st, &err);
  f->set_private(!shared);
  std::mt19937 rng(1);
  for (int i = 0; i < kKeys; ++i) f->seek(base[static_cast<std::size_t>(i)].key, nullptr);  // warm the cache
  std::int64_t hits = 0;
  for (auto _ : state) {
    bool found = false;
    f->seek(base[rng() % kKeys].key, &found);
    hits += found;
  }
  if (hits != state.iterations()) state.SkipWithError("a key was not found");
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove(path);
}

void BM_NtxSeekExclusive(benchmark::State& state) { seeks(state, false); }
void BM_NtxSeekShared(benchmark::State& state) { seeks(state, true); }
BENCHMARK(BM_NtxSeekExclusive);
BENCHMARK(BM_NtxSeekShared);

void BM_NtxInsertShared(benchmark::State& state) {
  std::string path = bench_path("bench_insert");
  std::string err;
  dbf::NtxFile::build(path, meta(), make_entries(), nullptr, &err);
  dbf::NtxStatus st;
  auto f = dbf::NtxFile::open(path, false, &st, &err);
  std::mt19937_64 rng(9);
  std::uint32_t rec = kKeys;
  for (auto _ : state) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%012llu", static_cast<unsigned long long>(rng() % 1000000000000ULL));
    f->begin_change(&err);
    f->insert(buf, ++rec, &err);
    f->end_change(&err);
  }
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove(path);
}
BENCHMARK(BM_NtxInsertShared);

}  // namespace
