// Expansion of archives with many entries: the time per entry stays the same
// as the entry count grows (the complexity fit should read O(N)).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "trevanta/archive/archive.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder for one measurement, removed afterwards.
struct Scratch {
  Scratch() {
    path = fs::temp_directory_path() /
           ("trevanta_expand_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(path);
  }
  ~Scratch() { fs::remove_all(path); }
  fs::path path;
};

// An archive with the project and `count` empty entries in one folder.
fs::path makeArchive(const fs::path& scratch, int64_t count) {
  const fs::path content = scratch / "content";
  fs::create_directories(content / "DTM");
  std::ofstream(content / "unitpro.xef") << "<ZEFExchangeFile>\r\n";
  for (int64_t i = 0; i < count; ++i)
    std::ofstream(content / "DTM" / ("entry" + std::to_string(i)));
  const fs::path archive = scratch / "PLANT.zef";
  std::string error;
  if (!trevanta::compressFolder(content, archive, error)) throw std::runtime_error(error);
  fs::remove_all(content);
  return archive;
}

void BM_ExpandArchive(benchmark::State& state) {
  Scratch scratch;
  const fs::path archive = makeArchive(scratch.path, state.range(0));
  const fs::path folder = scratch.path / "PLANT";
  for (auto _ : state) {
    std::string error;
    if (!trevanta::expandArchive(archive, folder, error)) state.SkipWithError(error.c_str());
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExpandArchive)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 14)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
