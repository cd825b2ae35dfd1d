// Convert, Mnem-Ref and Ref-Mnem of a 64K-record program whose reference
// nodes all carry mnemonics, against a plain sequential copy of the file in
// 64 KB blocks.  Goals: Convert under 8 ms and within 40 x the plain copy;
// Mnem-Ref (an index of 20 000 names) under 20 ms; Ref-Mnem (a mnemonic file
// of 20 000 references) under 10 ms; all linear in the records.  Each is
// also run on a program of one network (15 records), with the same index or
// mnemonic file, for the part of a run that does not grow with the records.
#include <string>

#include "bench_support.h"
#include "ladder/environment.h"
#include "ladtools/convert.h"
#include "ladtools/environment.h"
#include "ladtools/transfer.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/files.h"

namespace {

using ladtools_bench::Rec;

// C = I = 8192, R = 1616, H = 9999: B3 = 1024, B4 = 2640.  The mnemonic file
// names 5000 references of each kind.
constexpr int kNamed = 5000;

std::string NameOf(int kind, int n) {
    static const char letters[] = "CIRH";
    std::string s(1, letters[kind]);
    s += std::to_string(n);
    return s;
}

// Networks of 15 records (4369 in 64K records), every reference named.
constexpr int kOneNetwork = 15;
std::vector<ladder::Node> Network(int network) {
    std::vector<ladder::Node> nodes{Rec(4, 0)};
    for (int half = 0; half < 2; ++half) {
        const int n = (2 * network + half) % kNamed, r = n % 1616;
        for (const ladder::Node &node :
             {Rec(0, 3), Rec(8, 8192 + n, NameOf(1, n + 1)), Rec(9, n, NameOf(0, n + 1)), Rec(0, 3),
              Rec(17, 1024 + r, NameOf(2, r + 1)), Rec(21, 2640 + n, NameOf(3, n + 1))})
            nodes.push_back(node);
    }
    const int n = network % kNamed;
    nodes.push_back(Rec(0, 1));
    nodes.push_back(Rec(12, n, NameOf(0, n + 1)));
    return nodes;
}

struct Project : ladtools_bench::Scratch {
    explicit Project(int records) {
        ladder::EnvironmentFile env;
        env.ranges = {8192, 8192, 1616, 9999};
        ladder::WriteEnvironment(h.files, "BIG.EVN", env);
        h.files.WriteAll("BIG", ladtools_bench::BuildProgram(records, Network));
        ladtools::ReadLadderEnvironment(h.files, "BIG.EVN", environment);
        mnemonic::Image image(mnemonic::Header{8192, 8192, 1616, 9999, 0});
        const mnemonic::Section sections[] = {mnemonic::Section::Coils, mnemonic::Section::Inputs,
                                              mnemonic::Section::InputRegisters,
                                              mnemonic::Section::HoldingRegisters};
        for (int k = 0; k < 4; ++k)
            for (int n = 1; n <= (k == 2 ? 1616 : kNamed); ++n)
                image.Find({sections[k], n})->SetName(NameOf(k, n));
        mnemonic::SaveMnemonicFile(h.files, "BIG.MNE", image);
        mnemonic::BuildIndexFile(h.files, "BIG.MNE", "BIG.INX");
    }
    // One walk into an output written whole together with its environment
    // file, of the text given; the error count.
    int Walk(ladtools::NodeHandler &handler, const ladtools::LadderEnvironment &e,
             const std::string &environmentText) {
        ladtools::ErrorList errors(h.platform, colours);
        errors.Prepare("");
        ladtools::RecordBuffer output;
        ladtools::WalkNetworks(h.files, errors, e, {"BIG", 1, 9999}, handler, &output);
        ladtools::SaveWithEnvironment(h.files, "OUT", &output.Bytes(), "OUT.EVN", environmentText);
        return errors.Count();
    }
    ladtools::LadderEnvironment environment;
};

void BM_Convert(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    int errors = 0;
    for (auto _ : state) {
        ladtools::ConversionTable table;
        table.Fill(project.environment);
        table.now[0] = 6144;
        const ladtools::LadderEnvironment converted =
            ladtools::ConvertedEnvironment(project.environment, table);
        ladtools::ConvertHandler convert(project.environment, converted, table);
        errors = project.Walk(convert, converted, ladder::FormatEnvironment(converted.file));
    }
    state.counters["errors"] = errors;
}
BENCHMARK(BM_Convert)->Arg(kOneNetwork)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

// A walk with a handler given the index or mnemonic file as loaded for it.
template <class Handler, class File>
void Transfer(benchmark::State &state, File (*load)(plat::FileSystem &, std::string_view),
              std::string_view name) {
    Project project(static_cast<int>(state.range(0)));
    int errors = 0;
    for (auto _ : state) {
        const std::string copied = ladtools::CopiedEnvironment(project.h.files, "BIG.EVN");
        Handler handler(project.environment, load(project.h.files, name));
        errors = project.Walk(handler, project.environment, copied);
    }
    state.counters["errors"] = errors;
}

void BM_MnemRef(benchmark::State &state) {
    Transfer<ladtools::MnemRefHandler>(state, mnemonic::LoadIndex, "BIG.INX");
}
BENCHMARK(BM_MnemRef)->Arg(kOneNetwork)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_RefMnem(benchmark::State &state) {
    Transfer<ladtools::RefMnemHandler>(state, mnemonic::LoadMnemonicFile, "BIG.MNE");
}
BENCHMARK(BM_RefMnem)->Arg(kOneNetwork)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

BENCHMARK(ladtools_bench::BM_PlainCopy<Project>)
    ->Name("BM_PlainCopy")
    ->Arg(16384)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    using ladtools_bench::AddLinearity;
    using ladtools_bench::Goal;
    std::vector<Goal> goals{
        {Goal::Under, "Convert 64K", "BM_Convert/65536", "", 8},
        {Goal::Within, "Convert 64K / plain copy", "BM_Convert/65536", "BM_PlainCopy/65536", 40}};
    AddLinearity(goals, "Convert", "BM_Convert", kOneNetwork);
    goals.push_back({Goal::Under, "Mnem-Ref 64K", "BM_MnemRef/65536", "", 20});
    AddLinearity(goals, "Mnem-Ref", "BM_MnemRef", kOneNetwork);
    goals.push_back({Goal::Under, "Ref-Mnem 64K", "BM_RefMnem/65536", "", 10});
    AddLinearity(goals, "Ref-Mnem", "BM_RefMnem", kOneNetwork);
    return ladtools_bench::RunWithGoals(argc, argv, goals);
}
