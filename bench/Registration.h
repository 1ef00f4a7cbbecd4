// Registering the benchmarks: every case at all of its sizes for a
// measurement, or once at its smallest size for the smoke test.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace minidb::bench {

struct RunMode {
  // Each benchmark runs one iteration at its smallest size only.
  bool smoke = false;
};

// Registers `function(state)` as `name`/N for each N of `sizes` (smallest
// first), or as `name` alone when `sizes` is empty.
template <typename Function>
void registerCase(const RunMode& mode, const std::string& name, const std::vector<int>& sizes,
                  Function function) {
  benchmark::internal::Benchmark* benchmark =
      benchmark::RegisterBenchmark(name.c_str(), std::move(function));
  benchmark->Unit(benchmark::kMicrosecond);
  for (int size : sizes) {
    benchmark->Arg(size);
    if (mode.smoke) break;
  }
  if (mode.smoke) benchmark->Iterations(1);
}

void registerAlgebraBenchmarks(const RunMode& mode);
void registerCatalogBenchmarks(const RunMode& mode);
void registerParseBenchmarks(const RunMode& mode);
void registerFileBenchmarks(const RunMode& mode);
void registerExecuteBenchmarks(const RunMode& mode);
void registerQueryBenchmarks(const RunMode& mode);
void registerQuestionBenchmarks(const RunMode& mode);
void registerWideRelationBenchmarks(const RunMode& mode);
void registerFormatBenchmarks(const RunMode& mode);
void registerDatabaseBenchmarks(const RunMode& mode);

}  // namespace minidb::bench
