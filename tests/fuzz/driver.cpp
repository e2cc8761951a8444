// A bounded stand-in for libFuzzer: runs every seed, then a fixed number of
// seeded random mutations of them. A crash, a sanitizer report or a hang
// (caught by the test timeout) fails the test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  std::vector<std::string> seeds;
  if (argc > 1 && std::filesystem::is_directory(argv[1])) {
    for (const auto& e : std::filesystem::directory_iterator(argv[1])) {
      std::ifstream in(e.path(), std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  std::sort(seeds.begin(), seeds.end());
  if (seeds.empty()) seeds.emplace_back("");
  long iterations = argc > 2 ? std::atol(argv[2]) : 10000;

  for (const auto& s : seeds)
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());

  std::mt19937_64 rng(20250101);
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
  for (long i = 0; i < iterations; ++i) {
    std::string input = seeds[pick(seeds.size())];
    int edits = 1 + static_cast<int>(pick(8));
    for (int k = 0; k < edits; ++k) {
      switch (pick(6)) {
        case 0:  // flip a bit
          if (!input.empty()) input[pick(input.size())] ^= static_cast<char>(1 << pick(8));
          break;
        case 1:  // random byte in
          input.insert(input.begin() + static_cast<long>(pick(input.size() + 1)), static_cast<char>(rng()));
          break;
        case 2:  // cut a slice
          if (!input.empty()) {
            std::size_t a = pick(input.size());
            input.erase(a, pick(input.size() - a + 1));
          }
          break;
        case 3: {  // splice in part of another seed
          const std::string& o = seeds[pick(seeds.size())];
          if (!o.empty()) {
            std::size_t a = pick(o.size());
            input.insert(pick(input.size() + 1), o.substr(a, pick(o.size() - a + 1)));
          }
          break;
        }
        case 4:  // interesting byte values
          if (!input.empty()) {
            static const unsigned char kValues[] = {0, 0xFF, 0x7F, 0x80, 0x20, 0x1A, '0', '9', '(', ')'};
            input[pick(input.size())] = static_cast<char>(kValues[pick(sizeof kValues)]);
          }
          break;
        default:  // truncate
          input.resize(pick(input.size() + 1));
          break;
      }
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  std::printf("%zu seeds and %ld mutated inputs ran\n", seeds.size(), iterations);
  return 0;
}
