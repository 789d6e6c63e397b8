// The loaded plug-in against bare FFmpeg on the same files, which tests/support/recipes/bench.sh makes.

#include "BareInput.h"
#include "support/Plugin.h"
#include "support/Support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace Ostrel::Test;

namespace {

// An odd count gives the sorted ratios a true middle: with 21 rounds, index 21 / 2 = 10 has ten
// ratios on either side.
constexpr int ROUNDS = 21;

template <class Work>
double SecondsFor(Work work)
{
    // The steady clock never runs backwards, so a change of the system time during the work can't
    // give a negative or inflated result.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The two take turns, so that a busy machine slows both alike. Each returns its own time in seconds.
template <class Ours, class Bare>
void Compare(benchmark::State& state, double goal, Ours ours, Bare bare)
{
    std::vector<double> ratios;
    for ([[maybe_unused]] const auto round : state)
    {
        // Both callables return only the seconds that they chose to time, so what they set up
        // beforehand stays out of the ratio.
        const double seconds = ours();
        ratios.push_back(seconds / bare());
        // The reported time is ours alone. InTurns turns on manual timing, which needs this call
        // in each round.
        state.SetIterationTime(seconds);
    }
    std::ranges::sort(ratios);
    // The median, so that a few disturbed rounds don't move the result. The goal is published
    // beside it as a second counter, and no comparison is made here.
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["ratio allowed"] = goal;
}

void ComparePulling(benchmark::State& state, const std::string& ourInput, const std::string& bareInput, double goal)
{
    int64_t ourPackets = 0;
    int64_t barePackets = 0;
    // The file is opened before the clock starts, so only the pulling is timed. The count restarts
    // in each round and after Compare holds that of the last one.
    const auto ours = [&] {
        const ParserPtr parser = Open(ourInput);
        return SecondsFor([&] {
            for (ourPackets = 0; parser->GetNextPacket();)
                ++ourPackets;
        });
    };
    const auto bare = [&] {
        BareInput input(bareInput);
        return SecondsFor([&] { barePackets = input.ReadToEnd(); });
    };
    Compare(state, goal, ours, bare);

    // The parser leaves out an encoder's priming packet.
    if (ourPackets < barePackets - 1)
        state.SkipWithError("The parser gave fewer packets");
}

void Pull(benchmark::State& state, const char* file, double goal)
{
    ComparePulling(state, Fixture(file), Fixture(file), goal);
}

void PullDVDTitle(benchmark::State& state)
{
    ComparePulling(state, "dvd://" + Fixture("bench/disc") + ":title=1", Fixture("bench/disc/VIDEO_TS/VTS_01_1.VOB"),
                   1.3);
}

void Opening(benchmark::State& state, const char* file)
{
    const std::string path = Fixture(file);
    // Called ahead of the rounds, so that what it does only on first use isn't charged to the
    // first Open.
    Plugin();
    // Both results are temporaries that die inside the timed lambda, so closing the file counts as
    // well. The braces in BareInput{path} matter: with parentheses the statement would declare a
    // variable named path.
    Compare(
        state, 1.25, [&] { return SecondsFor([&] { Open(path); }); },
        [&] { return SecondsFor([&] { BareInput{path}; }); });
}

/// Runs the command under GNU time, whose own small size doesn't hide the child's. Returns the peak in MB.
double RunToEnd(std::vector<std::string> command)
{
    command.insert(command.begin(), {"time", "--format=%M"});
    const ProcessResult result = RunProcess(command);
    // The two words inserted above push the program's own name to index 2.
    if (result.status != 0)
        throw std::runtime_error(command[2] + " failed: " + result.err);
    // GNU time prints %M in units of 1024 bytes, on the error stream. The number has to come first
    // there for stod to read it: 50000 becomes 51.2 MB.
    return std::stod(result.err) * 1024 / 1e6;
}

double RunProbe(const std::string& path)
{
    return RunToEnd({ProbePath(), "packets", "--summary", path});
}

double RunBareLoop(const std::string& path)
{
    return RunToEnd({BARE_LOOP_PATH, path});
}

void WholeProcess(benchmark::State& state)
{
    const std::string path = Fixture("bench/ten-minutes.mp4");
    // The time covers starting and ending the processes, GNU time included on both sides.
    Compare(
        state, 1.3, [&] { return SecondsFor([&] { RunProbe(path); }); },
        [&] { return SecondsFor([&] { RunBareLoop(path); }); });
}

void PeakMemory(benchmark::State& state)
{
    const std::string path = Fixture("bench/two-gigabytes.mp4");
    for ([[maybe_unused]] const auto round : state)
        state.counters["MB more"] = RunProbe(path) - RunBareLoop(path);
    state.counters["MB more allowed"] = 25;
}

void InTurns(benchmark::internal::Benchmark* benchmark)
{
    // Only for benchmarks that call SetIterationTime. PeakMemory doesn't, and so is registered
    // without this.
    benchmark->Iterations(ROUNDS)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(Pull, MP4, "bench/film.mp4", 1.15)->Apply(InTurns);
BENCHMARK_CAPTURE(Pull, Matroska, "bench/film.mkv", 1.15)->Apply(InTurns);
BENCHMARK_CAPTURE(Pull, MPEGTS, "bench/film.ts", 1.25)->Apply(InTurns);
BENCHMARK(PullDVDTitle)->Apply(InTurns);
BENCHMARK_CAPTURE(Opening, MP4, "bench/film.mp4")->Apply(InTurns);
BENCHMARK_CAPTURE(Opening, Matroska, "bench/film.mkv")->Apply(InTurns);
BENCHMARK_CAPTURE(Opening, MPEGTS, "bench/film.ts")->Apply(InTurns);
BENCHMARK(WholeProcess)->Apply(InTurns);
BENCHMARK(PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
