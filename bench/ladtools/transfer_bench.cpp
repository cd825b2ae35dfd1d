// Convert, Mnem-Ref and Ref-Mnem of a 64K-record program whose reference
// nodes all carry mnemonics, against a plain sequential copy of the file in
// 64 KB blocks.  Goals: Convert under 8 ms and within 40 x the plain copy;
// Mnem-Ref (an index of 20 000 names) under 20 ms; Ref-Mnem (a mnemonic file
// of 20 000 references) under 10 ms; all linear in the records.
#include <benchmark/benchmark.h>

#include <string>

#include "common/colour_table.h"
#include "ladder/environment.h"
#include "ladder/program.h"
#include "ladtools/convert.h"
#include "ladtools/transfer.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/files.h"
#include "platform/test/harness.h"

namespace {

using ladder::Node;

// C = I = 8192, R = 1616, H = 9999: B3 = 1024, B4 = 2640.  The mnemonic file
// names 5000 references of each kind.
constexpr int kNamed = 5000;

std::string NameOf(int kind, int n) {
    static const char letters[] = "CIRH";
    std::string s(1, letters[kind]);
    s += std::to_string(n);
    return s;
}

Node Rec(int code, int value, std::string_view mnemonic = "") {
    return {static_cast<uint8_t>(code), static_cast<int16_t>(value),
            ladder::MakeMnemonic(mnemonic)};
}

std::vector<uint8_t> Program(int records) {
    ladder::MemoryRecords file;
    int p = 1, network = 0;
    auto put = [&](std::initializer_list<Node> nodes) {
        for (const Node &n : nodes)
            file.Write(p++, n);
    };
    while (p + 8 <= records) {
        const int n = network % kNamed;
        if (network % 2 == 0)
            put({Rec(4, 0), Rec(0, 3), Rec(8, 8192 + n, NameOf(1, n + 1)),
                 Rec(9, n, NameOf(0, n + 1)), Rec(0, 1), Rec(12, n, NameOf(0, n + 1))});
        else
            put({Rec(4, 0), Rec(0, 3), Rec(17, 1024 + n % 1616, NameOf(2, n % 1616 + 1)),
                 Rec(21, 2640 + n, NameOf(3, n + 1))});
        ++network;
    }
    while (p <= records)
        file.Write(p++, ladder::kFillNode);
    return file.Bytes();
}

struct Project {
    explicit Project(int records) {
        h.keys.maxIdlePolls = 1 << 30;
        ladder::EnvironmentFile env;
        env.ranges = {8192, 8192, 1616, 9999};
        ladder::WriteEnvironment(h.files, "BIG.EVN", env);
        h.files.WriteAll("BIG", Program(records));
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
    // One walk into an output written whole.
    void Walk(ladtools::NodeHandler &handler, const ladtools::LadderEnvironment &e) {
        ladtools::ErrorList errors(h.platform, colours);
        errors.Prepare("");
        ladtools::RecordBuffer output;
        ladtools::WalkNetworks(h.files, errors, e, {"BIG", 1, 9999}, handler, &output);
        output.Save(h.files, "OUT");
    }
    plat::test::Harness h;
    ladtools::LadderEnvironment environment;
    common::ColourTable colours = common::DefaultColourTable();
};

void BM_Convert(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ladtools::ConversionTable table;
        table.Fill(project.environment);
        table.now[0] = 4096;
        const ladtools::LadderEnvironment converted =
            ladtools::ConvertedEnvironment(project.environment, table);
        ladder::WriteEnvironment(project.h.files, "OUT.EVN", converted.file);
        ladtools::ConvertHandler convert(project.environment, converted, table);
        project.Walk(convert, converted);
    }
}
BENCHMARK(BM_Convert)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_MnemRef(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ladtools::MnemRefHandler handler(project.environment,
                                         mnemonic::LoadIndex(project.h.files, "BIG.INX"));
        project.Walk(handler, project.environment);
    }
}
BENCHMARK(BM_MnemRef)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_RefMnem(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ladtools::RefMnemHandler handler(project.environment,
                                         mnemonic::LoadMnemonicFile(project.h.files, "BIG.MNE"));
        project.Walk(handler, project.environment);
    }
}
BENCHMARK(BM_RefMnem)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

// The physical limit: the file read and written in 64 KB blocks.
void BM_PlainCopy(benchmark::State &state) {
    Project project(static_cast<int>(state.range(0)));
    constexpr int kBlock = 65536;
    for (auto _ : state) {
        auto in = project.h.files.OpenRecords("BIG", kBlock, plat::Create::Never);
        project.h.files.DeleteIfExists("COPY");
        auto out = project.h.files.OpenRecords("COPY", kBlock, plat::Create::IfMissing);
        const int64_t blocks = (in->LengthBytes() + kBlock - 1) / kBlock;
        std::vector<uint8_t> block(kBlock);
        for (int64_t b = 1; b <= blocks; ++b) {
            in->ReadInto(b, block);
            out->Write(b, block);
        }
    }
}
BENCHMARK(BM_PlainCopy)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace
