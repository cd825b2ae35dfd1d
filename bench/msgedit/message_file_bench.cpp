// A message file of 9999 messages of 10 words each (99 990 records), each
// operation as MSGEDIT does it, the file opened and closed around it.
// Goals: a lookup of message 9999 under 5 ms; writing a new message 1, which
// moves every other message, under 100 ms; Clean under 100 ms; Export and
// Import of the whole file under 300 ms each.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "message/message_file.h"
#include "msgedit/text_transfer.h"
#include "platform/files.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace message;

constexpr int kMessages = 9999;

// 'ABCDEF',2I4,/,3X, (10 words) under the numbers 2 to 10000, so that message 1 goes first.
Bytes BigFile() {
    const Translation t = Translate("'ABCDEF',2I4,/,3X,", Checks::File);
    Words all;
    for (int m = 2; m <= kMessages + 1; ++m) {
        Words w = t.words;
        // Word 1 of a message carries its number and the other nine words stay the same in every
        // copy, so one translation serves the whole file. The first message gets 2 and the last
        // 10000, in ascending order.
        w[1] = static_cast<uint16_t>(m);
        all.insert(all.end(), w.begin(), w.end());
    }
    return ToBytes(all);
}

// Member order matters: files_ is built on the path of dir_, and image_ must be filled before the
// constructor body calls Reset. The image is built once and kept in memory, so a Reset costs one
// file write and no translation.
class Project {
public:
    Project() : files_(dir_.path) { Reset(); }
    void Reset() { files_.WriteAll("BENCH.ASC", image_); }
    plat::FileSystem &Files() { return files_; }

private:
    testsupport::ScratchDir dir_{"bench-msgedit"};
    plat::FileSystem files_;
    Bytes image_ = BigFile();
};

void BM_FindLastMessage(benchmark::State &state) {
    Project p;
    for (auto _ : state) {
        auto f = OpenMessageFile(p.Files(), "BENCH.ASC", false);
        FileRecords records(*f);
        // Numbering starts at 2, so the 9999th and last message has the number 10000.
        const Place at = MessageFile(records).Find(kMessages + 1);
        if (at.kind != Place::Found) state.SkipWithError("not found");
    }
}
BENCHMARK(BM_FindLastMessage)->Unit(benchmark::kMillisecond);

void BM_WriteMessageOneFirst(benchmark::State &state) {
    Project p;
    const Words one = Translate("'NEW',I4,", Checks::File).words;
    for (auto _ : state) {
        // Each pass leaves a message 1 in the file. Without a fresh copy, the next pass would find
        // that message and no longer measure an insertion ahead of all the others. The rewrite is
        // kept out of the measured time.
        state.PauseTiming();
        p.Reset();
        state.ResumeTiming();
        auto f = OpenMessageFile(p.Files(), "BENCH.ASC", false);
        FileRecords records(*f);
        MessageFile file(records);
        if (file.Write(file.Find(1), 1, one) != FileStatus::Ok) state.SkipWithError("write");
    }
}
BENCHMARK(BM_WriteMessageOneFirst)->Unit(benchmark::kMillisecond);

void BM_Clean(benchmark::State &state) {
    Project p;
    for (auto _ : state) {
        auto f = OpenMessageFile(p.Files(), "BENCH.ASC", false);
        // The copy goes to a temporary file that then takes the name of the original, so from the
        // second pass on the input is the output of the pass before.
        const std::string work = p.Files().CreateTemp("BENCH.ASC");
        auto w = p.Files().OpenRecords(work, kRecordBytes, plat::Create::Never);
        FileRecords in(*f), out(*w);
        if (MessageFile(in).CopyTo(out, [](int) {}) != FileStatus::Ok) state.SkipWithError("copy");
        // Both files are closed before the replacement, so its cost and that of the closes count
        // in the time.
        w->Close();
        f->Close();
        p.Files().ReplaceFile(work, "BENCH.ASC");
    }
}
BENCHMARK(BM_Clean)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State &state) {
    Project p;
    for (auto _ : state) {
        const msgedit::ExportResult r = msgedit::ExportMessages(p.Files().ReadAll("BENCH.ASC"));
        auto out = p.Files().OpenReplace("BENCH.TXT");
        for (const std::string &line : r.lines)
            out->WriteLine(line);
        out->Close();
    }
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

void BM_Import(benchmark::State &state) {
    Project p;
    {
        // The text is exported once, ahead of the loop, so only reading, importing and writing are
        // timed.
        const msgedit::ExportResult r = msgedit::ExportMessages(p.Files().ReadAll("BENCH.ASC"));
        p.Files().WriteLines("BENCH.TXT", r.lines);
    }
    for (auto _ : state) {
        const msgedit::ImportResult r = msgedit::ImportMessages(p.Files().ReadLines("BENCH.TXT"));
        // The count must come back as 9999, so an import that drops messages is reported as an
        // error and not as a fast time.
        if (r.messages != kMessages) state.SkipWithError("import");
        p.Files().WriteAll("NEW.ASC", r.file);
    }
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);

} // namespace
