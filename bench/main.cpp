// Times ConvertFile against a plain copy through the same file-access layer and against the
// word-at-a-time design it replaced, on page-cached files from 1 MiB to 1 GiB; the conversion both
// on its own and watched as the dialog watches it, told of each block and asked whether to go on.
//
//   quorvane_bench DIRECTORY        prints the table; its files are made and removed in DIRECTORY
//   quorvane_bench --convert FILE   one watched conversion and nothing else, to measure its peak memory
//   quorvane_bench --blocks FILE [ROUND]
//                                   one round of the block sizes on FILE, its order turned by ROUND, for
//                                   scripts/bench.sh, which takes turns between rounds and a native copy

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "block_pass.h"
#include "output_naming.h"
#include "sample_file.h"
#include "timing.h"
#include "watching_caller.h"
#include "word_at_a_time.h"
#include "word_rotation.h"

namespace quorvane::bench {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::size_t kKiB = 1024;
// The block sizes from which the conversion's was chosen.
constexpr std::size_t kBlockSizes[] = {64 * kKiB, 256 * kKiB, 1024 * kKiB, 2048 * kKiB, 4096 * kKiB};
constexpr std::uint64_t kSizes[] = {1 * kMiB, 4 * kMiB, 16 * kMiB, 64 * kMiB, 256 * kMiB, 1024 * kMiB};
constexpr int kRuns = 9;
// Word at a time, 1 GiB would take minutes per run, and its speed does not depend on the size.
constexpr std::uint64_t kLargestWordAtATime = 64 * kMiB;
// Each replacement needs a new result of the largest size written first.
constexpr int kReplaceRuns = 5;

bool Convert(const std::string& input)
{
    return ConvertFile(input, LeadByteSet{}, SystemFileAccess()) == ConversionOutcome::Converted;
}

bool ConvertWatched(const std::string& input)
{
    WatchingCaller caller;
    return ConvertFile(input, LeadByteSet{}, SystemFileAccess(), &caller) == ConversionOutcome::Converted;
}

// The conversion names its own output, beside the input.
bool ConvertBeside(const std::string& input, const std::string&)
{
    return Convert(input);
}
bool ConvertWatchedBeside(const std::string& input, const std::string&)
{
    return ConvertWatched(input);
}

bool CopyThroughSystem(const std::string& input, const std::string& output)
{
    return PassBlocks(input, output, SystemFileAccess(), kConversionBlockSize, BlockWork::Copy);
}

// Whether each run meets an earlier output of the same size: the conversion then replaces it, and
// the copy cuts and rewrites it, as a plain overwrite does.
enum class Outputs { New, OverEarlier };

struct Method {
    std::string output;
    bool (*run)(const std::string& input, const std::string& output);
    std::vector<double> seconds;

    // Without earlier outputs each run writes a new file, removed at once, so the disk holds at most
    // the input and one output.
    bool RunOnce(const std::string& input, bool keep, Outputs outputs)
    {
        double taken = 0;
        const bool succeeded = TimeOnce([&] { return run(input, output); }, taken);
        if (outputs == Outputs::New) std::remove(output.c_str());
        if (keep) seconds.push_back(taken);
        return succeeded;
    }
    double MiBPerSecond(std::uint64_t size) const
    {
        return static_cast<double>(size / kMiB) / Median(seconds);
    }
};

struct Row {
    std::uint64_t size;
    double convert;  // median MiB/s
    double watched;
    double copy;
    double wordAtATime;  // 0 where it was not run
};

// One warm-up run of each method, then the timed runs, taking turns so that a disturbance of the
// machine falls on all of them alike.
bool Measure(const std::string& directory, std::uint64_t size, Outputs outputs, Row& row)
{
    const std::string input = directory + "/input.bin";
    if (!WriteSampleFile(input, size, SystemFileAccess())) return false;

    Method convert{DeriveOutputPath(input, LeadByteSet{}), ConvertBeside, {}};
    Method watched{convert.output, ConvertWatchedBeside, {}};
    Method copy{directory + "/copy.bin", CopyThroughSystem, {}};
    Method wordAtATime{directory + "/word.bin", ConvertWordAtATime, {}};
    std::vector<Method*> methods{&convert, &watched, &copy};
    if (size <= kLargestWordAtATime && outputs == Outputs::New) methods.push_back(&wordAtATime);

    bool succeeded = true;
    for (int run = 0; run <= kRuns && succeeded; ++run) {
        for (Method* method : methods) succeeded = succeeded && method->RunOnce(input, run > 0, outputs);
    }
    for (const Method* method : methods) std::remove(method->output.c_str());
    std::remove(input.c_str());
    if (!succeeded) return false;

    row = {size,
           convert.MiBPerSecond(size),
           watched.MiBPerSecond(size),
           copy.MiBPerSecond(size),
           wordAtATime.seconds.empty() ? 0 : wordAtATime.MiBPerSecond(size)};
    return true;
}

// The one step a conversion adds to a copy: its finished result takes the output's name.
bool MeasureReplace(const std::string& directory, std::uint64_t size, double& seconds)
{
    const std::string result = directory + "/result.bin";
    const std::string output = directory + "/output.bin";
    std::vector<double> runs;
    bool succeeded = true;
    for (int run = 0; run < kReplaceRuns && succeeded; ++run) {
        double taken = 0;
        succeeded = WriteSampleFile(result, size, SystemFileAccess()) &&
            TimeOnce([&] { return SystemFileAccess().Replace(result, output) == FileChange::Done; }, taken);
        std::remove(output.c_str());
        runs.push_back(taken);
    }
    seconds = Median(runs);
    return succeeded;
}

void PrintRow(const Row& row)
{
    std::printf("%8llu MiB %12.0f %12.0f %12.0f",
                static_cast<unsigned long long>(row.size / kMiB),
                row.convert,
                row.watched,
                row.copy);
    if (row.wordAtATime > 0) {
        std::printf(" %15.0f %14.3f %14.3f %14.1f\n",
                    row.wordAtATime,
                    row.copy / row.convert,
                    row.copy / row.watched,
                    row.convert / row.wordAtATime);
    } else {
        std::printf(" %15s %14.3f %14.3f %14s\n", "-", row.copy / row.convert, row.copy / row.watched, "-");
    }
}

int RunTable(const std::string& directory)
{
    std::printf("MiB/s, median of %d runs after one warm-up; block size %llu KiB\n",
                kRuns,
                static_cast<unsigned long long>(kConversionBlockSize / 1024));
    std::printf("%12s %12s %12s %12s %15s %14s %14s %14s\n",
                "size",
                "convert",
                "watched",
                "copy",
                "word-at-a-time",
                "convert/copy",
                "watched/copy",
                "word/convert");
    std::vector<Row> rows;
    for (const std::uint64_t size : kSizes) {
        Row row{};
        if (!Measure(directory, size, Outputs::New, row)) {
            std::fprintf(stderr,
                         "quorvane_bench: a run failed at %llu MiB in %s\n",
                         static_cast<unsigned long long>(size / kMiB),
                         directory.c_str());
            return 1;
        }
        PrintRow(row);
        std::fflush(stdout);
        rows.push_back(row);
    }

    // Times are ratios of time taken: convert/copy is copy's throughput over convert's.
    const Row& largest = rows.back();
    double wordAtATime = 0;
    for (const Row& row : rows)
        if (row.wordAtATime > 0) wordAtATime = row.wordAtATime;
    std::printf("word-at-a-time runs up to %llu MiB only; at %llu MiB it would take about %.0f s per run.\n",
                static_cast<unsigned long long>(kLargestWordAtATime / kMiB),
                static_cast<unsigned long long>(largest.size / kMiB),
                static_cast<double>(largest.size / kMiB) / wordAtATime);
    std::printf(
        "at %llu MiB: convert/copy %.3f (goal: at most 1.10), watched %.3f (goal: within the noise of "
        "the former), word-at-a-time/convert %.1f (goal: at least 10, against its %llu MiB figure)\n",
        static_cast<unsigned long long>(largest.size / kMiB),
        largest.copy / largest.convert,
        largest.copy / largest.watched,
        largest.convert / wordAtATime,
        static_cast<unsigned long long>(kLargestWordAtATime / kMiB));

    double replace = 0;
    Row overEarlier{};
    if (!MeasureReplace(directory, largest.size, replace) ||
        !Measure(directory, largest.size, Outputs::OverEarlier, overEarlier)) {
        std::fprintf(
            stderr, "quorvane_bench: a run over an earlier output failed in %s\n", directory.c_str());
        return 1;
    }
    const double conversion = static_cast<double>(largest.size / kMiB) / largest.convert;
    std::printf("putting a finished %llu MiB result under the output's name: median %.3f ms of %d, %.3f%% of "
                "the conversion's time (included in convert above)\n",
                static_cast<unsigned long long>(largest.size / kMiB),
                replace * 1000,
                kReplaceRuns,
                100 * replace / conversion);
    // Over an earlier output ext4 starts writing the new data out at once, whether the output is
    // replaced (rename) or cut and rewritten (truncate), so either way the run takes longer.
    std::printf(
        "over an earlier output of the same size, the conversion replacing it and the copy cutting and "
        "rewriting it:\n");
    PrintRow(overEarlier);
    return 0;
}

// Times one run of the conversion's loop at a block size, or of ConvertFile itself (block size 0),
// writing a new file, removed at once, and prints the block size in KiB (for ConvertFile, "convert"
// before its own) and the seconds taken.
bool TimeRun(const std::string& input, std::size_t blockSize)
{
    const std::string output = blockSize == 0 ? DeriveOutputPath(input, LeadByteSet{}) : input + ".pass";
    double seconds = 0;
    const bool succeeded = TimeOnce(
        [&] {
            return blockSize == 0
                ? Convert(input)
                : PassBlocks(input, output, SystemFileAccess(), blockSize, BlockWork::Rotate);
        },
        seconds);
    std::remove(output.c_str());
    const std::string what = blockSize == 0 ? "convert " + std::to_string(kConversionBlockSize / kKiB)
                                            : std::to_string(blockSize / kKiB);
    if (!succeeded) {
        std::fprintf(stderr, "quorvane_bench: the run \"%s\" failed on %s\n", what.c_str(), input.c_str());
        return false;
    }
    std::printf("%s %.6f\n", what.c_str(), seconds);
    return true;
}

// One run of the conversion's loop at each block size and one of ConvertFile, after an untimed pass.
// A virtual machine may give memory freed for a while back to its host, and a large write then waits
// for the host to give it back: the pass puts the first timed run just after another, as every other
// run is. Each round starts one run further on, so that over the rounds each run takes each place in
// the order, and what the host does a while after a large file is freed falls on each alike.
int RunBlocks(const std::string& input, unsigned round)
{
    const std::string output = input + ".pass";
    const bool warmed = PassBlocks(input, output, SystemFileAccess(), kConversionBlockSize, BlockWork::Copy);
    std::remove(output.c_str());
    if (!warmed) {
        std::fprintf(stderr, "quorvane_bench: the untimed pass failed on %s\n", input.c_str());
        return 1;
    }
    std::vector<std::size_t> runs(std::begin(kBlockSizes), std::end(kBlockSizes));
    runs.push_back(0);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!TimeRun(input, runs[(round + i) % runs.size()])) return 1;
    }
    return 0;
}

}  // namespace
}  // namespace quorvane::bench

int main(int argc, char** argv)
{
    using namespace quorvane::bench;
    if (argc == 2) return RunTable(argv[1]);
    if (argc == 3 && std::string_view(argv[1]) == "--convert") return ConvertWatched(argv[2]) ? 0 : 1;
    if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "--blocks")
        return RunBlocks(argv[2], argc == 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 0);
    std::fprintf(stderr,
                 "usage: quorvane_bench DIRECTORY | quorvane_bench --convert FILE | quorvane_bench --blocks "
                 "FILE [ROUND]\n");
    return 2;
}
