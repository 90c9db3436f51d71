// SPDX-License-Identifier: GPL-3.0-or-later
// What building the Morse ident costs. It runs on the window's thread when the Set-Up panel's
// OK is pressed, so it must not be felt: well under 10 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ident/ident_builder.h"
#include "state/station_state.h"

namespace tarnwick {
namespace {

// A usual callsign, and the longest ident there is: fourteen of the longest characters, which
// fill the whole clip and the whole timeline.
void BM_BuildIdent(benchmark::State& bench, const std::string& callsign) {
  auto state = std::make_unique<StationState>();
  FillEdgeRamp(*state);
  state->Callsign = callsign;
  for (auto _ : bench) {
    BuildIdent(*state);
    benchmark::DoNotOptimize(state->IdentAudio.data());
  }
}
BENCHMARK_CAPTURE(BM_BuildIdent, G4ABC, std::string("G4ABC"))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_BuildIdent, Longest, std::string(14, '0'))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tarnwick

BENCHMARK_MAIN();
