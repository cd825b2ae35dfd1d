/*
 * Turns a byte string into keys for an editor running on a small project in a memory-backed
 * scratch directory, then judges the network buffer the editor is left with. The first byte
 * chooses a colour setting and each later byte picks a key from a table, so any input is a usable
 * script. The project has to be on disk and the keys queued before the editor is built inside the
 * harness run. The check returns the first broken rule as text, or an empty string.
 */
#include "key_fuzz_body.h"

#include <optional>

#include "common/colour_table.h"
#include "ladder/environment.h"
#include "ladder/program_file.h"
#include "ladedit/editor.h"
#include "platform/test/harness.h"
#include "tests/support/scratch_dir.h"

namespace ladedit::fuzz {

using namespace ladder;
namespace K = plat::keys;

namespace {

// The keys the editor knows at one menu level or another.
constexpr plat::KeyCode kKeys[] = {
    K::Enter,     K::Esc,       K::Tab,       K::ShiftTab,  K::Up,        K::Down,
    K::Left,      K::Right,     K::Del,       K::F9,        K::F10,       K::PgUp,
    K::PgDn,      K::Space,     K::Char('E'), K::Char('F'), K::Char('R'), K::Char('T'),
    K::Char('M'), K::Char('D'), K::Char('V'), K::Char('P'), K::Char('S'), K::Char('A'),
    K::Char('U'), K::Char('X'), K::Char('1'), K::Char('7'), K::Char('0'), K::Char('4'),
    K::Char('3'), K::Ins,
};

void WriteProject(plat::FileSystem &files, bool column11) {
    files.WriteLines("VKT7.CFG", {"PUMP", "PUMPLIB"});
    common::ColourTable colours = common::DefaultColourTable();
    colours.slot[common::slot::CoilDisplay] = column11 ? 1 : 0;
    files.WriteLines("VKT7.INI", common::FormatColourTable(colours));
    EnvironmentFile env;
    env.modelClass = 1;
    env.functions[0] = {{3, 68, 64, 4, 0, 5, 0, 28, 0, 0, 50}, "BLKM"};
    env.functions[1] = {{2, 4, 64, 1, 0, 60, 0, 0, 9}, "TBLR"};
    env.functions[8] = {{1, 4, 0, 29, 0, 0, 0}, "CHK "};
    env.functions[9] = {{0, 61, 0, 0, 0}, ""};
    env.functions[16] = {{3, 255, 127, 255, 127, 255, 127, 30, 0, 0, 0}, "ODD "};
    WriteEnvironment(files, "PUMP.EVN", env);
    // A network with a contact, a timer, a coil and a link.
    FileRecords file(files, "PUMP", plat::Create::IfMissing);
    // A column record's low bits name the occupied rows from the top, and the nodes follow in that
    // order: 1 | 2 announces two records, 1 announces one.
    const Node records[] = {
        {kStartOfNetwork, 0}, {kColumn, 1 | 2 | 128}, {kContactOpen, 3},
        {kContactOpen, 4},    {kColumn, 1 | 2},       {kConstant, 10},
        {kTimer01s, 1300},    {kColumn, 1},           {kCoil, 5},
    };
    int p = 1;
    for (const Node &n : records)
        file.Write(p++, n);
}

} // namespace

std::string CheckNetwork(const NetworkBuffer &b) {
    const std::vector<Node> records = b.Records();
    // A round trip through a second buffer: if a row bit and its node disagreed, the load would
    // complain or give other records back.
    NetworkBuffer again;
    if (!again.Load(records).Clean() || again.Records() != records)
        return "row bits and records disagree";
    if (!IsStart(b.At(0, 0))) return "the start of the network overwritten";
    for (int c = 1; c <= kColumns; ++c)
        if (b.At(0, c).code != kColumn) return "a column record overwritten";
    for (int r = 1; r <= kRows; ++r) {
        bool coil = false;
        for (int c = 1; c <= kColumns; ++c) {
            // An empty cell leaves the coil flag set, so a node that follows a coil after a gap is
            // still reported.
            if (!b.Occupied(r, c)) continue;
            const int type = b.At(r, c).Type();
            if (type < kNull) return "a node of type " + std::to_string(type) + " in a cell";
            if (coil) return "a node right of a coil";
            coil = IsCoil(type);
            // Testing for the last row first keeps r + 1 inside the grid.
            if (IsUpperNode(type) &&
                (r == kRows || !b.Occupied(r + 1, c) || b.At(r + 1, c).Type() < kConstant))
                return "an upper node without its block";
            // Counters and timers need one upper node, arithmetic two; for other types nothing is
            // asked here, and their blocks are checked from the upper node downwards.
            const int uppers = type >= kDownCounter && type <= kTimer001s ? 1
                               : type >= kAdd && type <= kDivide          ? 2
                                                                          : 0;
            for (int k = 1; k <= uppers; ++k)
                if (r - k < 1 || !b.Occupied(r - k, c) || !IsUpperNode(b.At(r - k, c).Type()))
                    return "a block without its upper nodes";
        }
    }
    return {};
}

std::string RunKeyScript(std::span<const uint8_t> bytes) {
    const testsupport::ScratchDir dir("keldrin-keys", testsupport::Storage::Memory);
    plat::test::Harness h(dir.path);
    WriteProject(h.files, !bytes.empty() && (bytes[0] & 1));
    // Byte 0 is already spent on the colours. The table has 32 keys, so byte 33 gives index 1,
    // Esc.
    for (std::size_t i = 1; i < bytes.size(); ++i)
        h.keys.Type(kKeys[bytes[i] % std::size(kKeys)]);
    // Declared outside the run so that the buffer can still be read once the run has ended.
    std::optional<Editor> editor;
    // Random keys: the editor may end anywhere in the script, and how it
    // ends is not judged, only the network it leaves.
    h.Run(
        [&](plat::Platform &p) {
            editor.emplace(p);
            editor->Run();
        },
        plat::test::Ends::Any().EarlyEnd());
    if (!editor) return "the editor did not start";
    return CheckNetwork(editor->Buffer());
}

} // namespace ladedit::fuzz
