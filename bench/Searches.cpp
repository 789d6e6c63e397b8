// The start-code and escape searches against a byte-at-a-time loop, on real slice data.

#include "Proc/CodecParsers/Nalu.h"
#include "support/Support.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace Ostrel::Proc::CodecParsers;

namespace {

using Search = size_t (*)(std::span<const uint8_t>);
using Clock = std::chrono::steady_clock;

// Finds two zero bytes followed by Last. Without a match it returns the size of the span, which
// CountMatches takes as the end.
template <uint8_t Last>
size_t FindByteByByte(std::span<const uint8_t> bytes)
{
    // Written as a sum because size() - 2 would wrap round for a span of fewer than two bytes.
    for (size_t at = 0; at + 2 < bytes.size(); ++at)
    {
        if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == Last)
            return at;
    }
    return bytes.size();
}

/// Adds the time of one pass over the bytes to `seconds`.
size_t CountMatches(Search search, std::span<const uint8_t> bytes, double& seconds)
{
    const auto start = Clock::now();
    size_t matches = 0;
    // Goes on behind the whole match: after one at offset 10, the next search starts at 13. Each
    // offset counts from the start of what is left, and the pass ends when a search returns the
    // size of that rest.
    for (size_t at = search(bytes); at < bytes.size(); at = search(bytes), ++matches)
        bytes = bytes.subspan(at + 3);
    // Keeps the compiler from dropping a pass whose result it could do without.
    benchmark::DoNotOptimize(matches);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    return matches;
}

// The two take turns, so that a busy machine slows both alike.
void Compare(benchmark::State& state, Search search, Search byteLoop, const char* fixture)
{
    const auto stream = Ostrel::Test::ReadFile(Ostrel::Test::Fixture(fixture));
    double searchSeconds = 0;
    double byteLoopSeconds = 0;
    for ([[maybe_unused]] const auto iteration : state)
    {
        // Each call adds to its own total, so the figures below are ratios of sums over all
        // iterations. A differing count ends the benchmark before they are set.
        if (CountMatches(search, stream, searchSeconds) != CountMatches(byteLoop, stream, byteLoopSeconds))
            return state.SkipWithError("The two searches disagree");
    }
    // Counts only the time of the search under test: 100 passes over 10 MB in 0.5 seconds give 2
    // GB/s.
    state.counters["GB/s"] = 1e-9 * static_cast<double>(state.iterations() * stream.size()) / searchSeconds;
    state.counters["times as fast as a byte loop"] = byteLoopSeconds / searchSeconds;
}

void StartCodes(benchmark::State& state, const char* fixture)
{
    Compare(state, FindStartCode, FindByteByByte<1>, fixture);
}

void Escapes(benchmark::State& state, const char* fixture)
{
    Compare(state, FindEscape, FindByteByByte<EMULATION_PREVENTION_BYTE>, fixture);
}

BENCHMARK_CAPTURE(StartCodes, CABAC, "slices/cabac.264");
BENCHMARK_CAPTURE(StartCodes, CAVLC, "slices/cavlc.264");
BENCHMARK_CAPTURE(StartCodes, HEVC, "slices/hevc.265");
BENCHMARK_CAPTURE(Escapes, CABAC, "slices/cabac.264");
BENCHMARK_CAPTURE(Escapes, CAVLC, "slices/cavlc.264");
BENCHMARK_CAPTURE(Escapes, HEVC, "slices/hevc.265");

} // namespace
