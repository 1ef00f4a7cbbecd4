// The benchmark program: Google Benchmark's usual flags, plus --smoke, which
// runs every benchmark once at its smallest size. Exits with status 1 when a
// benchmark's result disagreed with the other engine's, or nothing ran.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Checks.h"
#include "Registration.h"

int main(int argc, char** argv) {
  minidb::bench::RunMode mode;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      mode.smoke = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argv[kept] = nullptr;
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  minidb::bench::registerAlgebraBenchmarks(mode);
  minidb::bench::registerCatalogBenchmarks(mode);
  minidb::bench::registerParseBenchmarks(mode);
  minidb::bench::registerFileBenchmarks(mode);
  minidb::bench::registerExecuteBenchmarks(mode);
  minidb::bench::registerQueryBenchmarks(mode);
  minidb::bench::registerQuestionBenchmarks(mode);
  minidb::bench::registerWideRelationBenchmarks(mode);
  minidb::bench::registerFormatBenchmarks(mode);
  minidb::bench::registerDatabaseBenchmarks(mode);
  std::size_t ran = benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return ran == 0 || minidb::bench::anyRunFailed() ? 1 : 0;
}
