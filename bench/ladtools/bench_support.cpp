/*
 * Builds program images record by record, gives a plain block read and copy to compare against,
 * and runs the registered benchmarks with a table of goals at the end. RunWithGoals passes the
 * library a GoalReporter, which files the times of each repetition under the run's name.
 * PrintGoals then looks up the names held in each Goal, cuts the lists down to minimum and median,
 * and puts them through Value and Meets. A Goal must therefore spell its names just as the library
 * does, arguments included, or its row reads "(not run)".
 */
#include "bench_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "ladder/program.h"
#include "platform/files.h"

namespace ladtools_bench {

ladder::Node Rec(int code, int value, std::string_view mnemonic) {
    return {static_cast<uint8_t>(code), static_cast<int16_t>(value),
            ladder::MakeMnemonic(mnemonic)};
}

std::vector<uint8_t> BuildProgram(int records,
                                  const std::function<std::vector<ladder::Node>(int)> &network) {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(records) * ladder::kRecordSize);
    auto put = [&](const ladder::Node &node) {
        std::array<uint8_t, ladder::kRecordSize> record;
        ladder::EncodeRecord(node, record);
        bytes.insert(bytes.end(), record.begin(), record.end());
    };
    int written = 0;
    // The loop has no bound of its own and ends at the first network that does not fit, so the
    // callback must keep returning records. With 16 records and networks of 5, three networks take
    // 15 records and one fill record follows.
    for (int n = 0;; ++n) {
        const std::vector<ladder::Node> nodes = network(n);
        if (written + static_cast<int>(nodes.size()) > records) break;
        for (const ladder::Node &node : nodes)
            put(node);
        written += static_cast<int>(nodes.size());
    }
    for (; written < records; ++written)
        put(ladder::kFillNode);
    return bytes;
}

namespace {

constexpr int kBlock = 65536;

} // namespace

unsigned PlainRead(plat::FileSystem &files, std::string_view name) {
    auto file = files.OpenRecords(name, kBlock, plat::Create::Never);
    // Rounds up so that a partial last block counts: 65537 bytes make 2 blocks, an empty file
    // none. Block numbers start at 1.
    const int64_t blocks = (file->LengthBytes() + kBlock - 1) / kBlock;
    std::vector<uint8_t> block(kBlock);
    unsigned sum = 0;
    for (int64_t b = 1; b <= blocks; ++b) {
        file->ReadInto(b, block);
        // The first byte of each record goes into the returned sum, so the read has a result that
        // depends on the data. Unsigned overflow merely wraps.
        for (int i = 0; i < kBlock; i += ladder::kRecordSize)
            sum += block[static_cast<std::size_t>(i)];
    }
    return sum;
}

void PlainCopy(plat::FileSystem &files, std::string_view from, std::string_view to) {
    auto in = files.OpenRecords(from, kBlock, plat::Create::Never);
    // Without this, an older and longer target would keep its tail behind the copied blocks.
    files.DeleteIfExists(to);
    auto out = files.OpenRecords(to, kBlock, plat::Create::IfMissing);
    const int64_t blocks = (in->LengthBytes() + kBlock - 1) / kBlock;
    std::vector<uint8_t> block(kBlock);
    for (int64_t b = 1; b <= blocks; ++b) {
        in->ReadInto(b, block);
        out->Write(b, block);
    }
}

namespace {

double Milliseconds(double t, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond:
        return t / 1e6;
    case benchmark::kMicrosecond:
        return t / 1e3;
    case benchmark::kSecond:
        return t * 1e3;
    default:
        return t;
    }
}

// The repetitions of each benchmark, wall and CPU time in ms.
struct Times {
    std::vector<double> wall, cpu;
};

// Holds milliseconds straight from Of, but a ratio or a difference once Value has combined the
// runs.
struct Figure {
    double min = 0, median = 0;
};

// Takes the list by value because it sorts it, leaving the reporter's order alone. An empty list
// gives zeros; 1, 2, 4, 9 give minimum 1 and median 3.
Figure Of(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2};
}

// Prints the aggregates only, and keeps every repetition for the goals.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        std::vector<Run> aggregates;
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median" || run.aggregate_name == "cv")
                    aggregates.push_back(run);
                continue;
            }
            // If every repetition fails, the name never enters the map and its goals show as not
            // run.
            if (run.error_occurred) continue;
            // The run name carries no aggregate suffix, so all repetitions of one benchmark and
            // argument share an entry.
            Times &t = times[run.run_name.str()];
            t.wall.push_back(Milliseconds(run.GetAdjustedRealTime(), run.time_unit));
            t.cpu.push_back(Milliseconds(run.GetAdjustedCPUTime(), run.time_unit));
        }
        // A single repetition has no aggregates: show the run itself.
        if (!aggregates.empty())
            ConsoleReporter::ReportRuns(aggregates);
        else if (!runs.empty() && runs.front().repetitions <= 1)
            ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Times> times;
};

bool Meets(const Goal &goal, double v) {
    switch (goal.kind) {
    case Goal::Within:
    case Goal::Under:
    case Goal::Adds:
        return v < goal.limit;
    case Goal::Linear:
    case Goal::PerRecord:
        return v >= 0.25 * 0.75 && v <= 0.25 * 1.25;
    case Goal::Fixed:
        return true;
    }
    return false;
}

std::string GoalText(const Goal &goal) {
    char text[64];
    switch (goal.kind) {
    case Goal::Under:
        std::snprintf(text, sizeof text, "under %g ms", goal.limit);
        break;
    case Goal::Within:
        std::snprintf(text, sizeof text, "within %g x", goal.limit);
        break;
    case Goal::Linear:
        // These rounded bounds are written out by hand, here and in PrintGoals' verdicts; they
        // must change together with Meets.
        std::snprintf(text, sizeof text, "0.19-0.31");
        break;
    case Goal::Adds:
        std::snprintf(text, sizeof text, "adds under %g ms", goal.limit);
        break;
    case Goal::Fixed:
        std::snprintf(text, sizeof text, "(shown, ms)");
        break;
    case Goal::PerRecord:
        std::snprintf(text, sizeof text, "(shown)");
        break;
    }
    return text;
}

// The goal's figure from the run's, the base's and the fixed run's figures.
double Value(const Goal &goal, double run, double base, double fixed) {
    switch (goal.kind) {
    case Goal::Under:
    case Goal::Fixed:
        return run;
    case Goal::Adds:
        // Goes negative when the run beats its base, which still meets the goal.
        return run - base;
    case Goal::PerRecord:
        // Taking off the fixed cost leaves the growing part: run 12, base 42 and fixed 2 give 10 /
        // 40 = 0.25, where the plain ratio would be 0.286. A base no slower than the fixed run
        // gives 0.
        return base > fixed ? (run - fixed) / (base - fixed) : 0;
    default:
        return base > 0 ? run / base : 0;
    }
}

void PrintGoals(const std::map<std::string, Times> &times, const std::vector<Goal> &goals) {
    std::printf("\n%-34s %-16s %-19s %-19s %s\n", "goal", "", "wall min | median",
                "CPU min | median", "");
    for (const Goal &goal : goals) {
        // These kinds have no base, so a failed lookup of it must not mark them as not run.
        const bool single = goal.kind == Goal::Under || goal.kind == Goal::Fixed;
        const auto run = times.find(goal.run);
        const auto base = times.find(goal.base);
        const auto fixed = times.find(goal.fixed);
        if (run == times.end() || (!single && base == times.end()) ||
            (goal.kind == Goal::PerRecord && fixed == times.end())) {
            std::printf("%-34s %-16s (not run)\n", goal.what.c_str(), GoalText(goal).c_str());
            continue;
        }
        // The member pointer lets one body serve wall and CPU times. Minima are combined with
        // minima and medians with medians, never across repetitions.
        auto figure = [&](auto member) {
            const Figure r = Of(run->second.*member);
            const Figure b = single ? Figure{} : Of(base->second.*member);
            const Figure f = goal.kind == Goal::PerRecord ? Of(fixed->second.*member) : Figure{};
            return Figure{Value(goal, r.min, b.min, f.min),
                          Value(goal, r.median, b.median, f.median)};
        };
        // Wall time alone decides the verdict, the median first and then the minimum; CPU time is
        // only shown.
        const Figure wall = figure(&Times::wall), cpu = figure(&Times::cpu);
        // Shown figures have no goal: the per-record ratio says only whether
        // it lies within the bounds of the strict one.
        const char *verdict =
            goal.kind == Goal::Fixed ? ""
            : goal.kind == Goal::PerRecord
                ? (Meets(goal, wall.median) ? "within 0.19-0.31" : "outside 0.19-0.31")
            : Meets(goal, wall.median) ? "met"
            : Meets(goal, wall.min)    ? "met at the minimum"
                                       : "NOT MET";
        std::printf("%-34s %-16s %8.3f | %-8.3f %8.3f | %-8.3f %s\n", goal.what.c_str(),
                    GoalText(goal).c_str(), wall.min, wall.median, cpu.min, cpu.median, verdict);
    }
}

} // namespace

void AddLinearity(std::vector<Goal> &goals, const std::string &what, const std::string &name,
                  int oneNetwork) {
    const std::string fixed = name + "/" + std::to_string(oneNetwork);
    goals.push_back({Goal::Linear, what + " 16K / 64K", name + "/16384", name + "/65536"});
    goals.push_back({Goal::Fixed, what + " fixed (1 network)", fixed, ""});
    // The 0 fills the unused limit so that the fixed run's name lands in the last field.
    goals.push_back({Goal::PerRecord, what + " per record 16K/64K", name + "/16384",
                     name + "/65536", 0, fixed});
}

int RunWithGoals(int argc, char **argv, const std::vector<Goal> &goals) {
    std::vector<char *> args(argv, argv + argc);
    // Nine repetitions, interleaved at random so that a change of load on
    // the machine falls on every benchmark alike; the command line may say
    // otherwise.
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    // Matches by prefix, so a flag counts as given whatever value follows it.
    auto given = [&](const char *flag) {
        return std::any_of(args.begin(), args.end(), [&](const char *a) {
            return std::strncmp(a, flag, std::strlen(flag)) == 0;
        });
    };
    // Both checks come before the inserts below, which would otherwise be found as given.
    const bool listed = given("--benchmark_repetitions"),
               mixed = given("--benchmark_enable_random");
    // Position 1 keeps the program name first.
    if (!listed) args.insert(args.begin() + 1, repetitions);
    if (!mixed) args.insert(args.begin() + 1, interleaving);
    // Initialize takes out the flags it knows and lowers the count; whatever remains is reported
    // and ends the run before any benchmark starts.
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!reporter.times.empty()) PrintGoals(reporter.times, goals); // not when listing
    benchmark::Shutdown();
    // A missed goal shows only in the table and does not change the exit status.
    return 0;
}

} // namespace ladtools_bench
