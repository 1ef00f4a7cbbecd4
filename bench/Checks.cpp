#include "Checks.h"

namespace minidb::bench {

namespace {

bool failed = false;

}  // namespace

void failRun(benchmark::State& state, const std::string& message) {
  failed = true;
  // The run reports its first failure; Google Benchmark takes only one.
  if (!state.error_occurred()) state.SkipWithError(message.c_str());
}

void expectRows(benchmark::State& state, long actual, long expected) {
  if (actual == expected) return;
  failRun(state,
          "result has " + std::to_string(actual) + " rows, expected " + std::to_string(expected));
}

bool anyRunFailed() { return failed; }

}  // namespace minidb::bench
