// Each benchmark checks its result against the other engine's before its
// time counts. A failed check marks the run failed, and main turns that into
// a non-zero exit status, so the smoke test fails too.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace minidb::bench {

// Fails the run of `state` with `message`, unless it has failed already.
void failRun(benchmark::State& state, const std::string& message);

// Fails the run unless `actual` equals `expected`, naming both.
void expectRows(benchmark::State& state, long actual, long expected);

// Whether any run has failed so far.
bool anyRunFailed();

}  // namespace minidb::bench
