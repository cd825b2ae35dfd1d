/*
 * Turns a byte string into a reproducible run of one full-screen program and judges what the run
 * leaves behind. RunKeyScript takes the first byte as a variant, lets WriteProject fill a fresh
 * directory and set up the serial port, and snapshots the files before a key is used. The
 * remaining bytes become keys, through KeyOf directly or through the TABED and MSGEDIT script
 * writers, and are queued before the harness runs the program. Afterwards the ending is judged
 * first, and CheckProjectFiles then reads back the files that are new or differ from the snapshot.
 * An empty string means no fault was found; otherwise the first fault is described.
 */
#include "key_fuzz_bodies.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "cfgedit/cfgedit.h"
#include "cfgedit/install_data.h"
#include "common/colour_table.h"
#include "common/project_settings.h"
#include "config/config_file.h"
#include "keldrin/keldrin.h"
#include "ladder/environment.h"
#include "ladder/program_file.h"
#include "ladtools/ladtools.h"
#include "link/frame.h"
#include "mainmenu/mainmenu.h"
#include "message/message_file.h"
#include "mnemonic/mnemonic_io.h"
#include "msgedit/msgedit.h"
#include "pcxfer/pcxfer.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"
#include "state/extended_file.h"
#include "state/state_file.h"
#include "symbols/symbols.h"
#include "tabed/tabed.h"
#include "tests/support/scratch_dir.h"

namespace robustness {

namespace K = plat::keys;
using namespace plat::literals;

namespace {

// Keys every frame knows: bars, boxes, field editing, help.
constexpr plat::KeyCode kFrameKeys[] = {
    K::Enter,     K::Enter,     K::Esc,       K::Tab,       K::Tab,       K::ShiftTab,
    K::Up,        K::Down,      K::Left,      K::Right,     K::PgUp,      K::PgDn,
    K::CtrlPgUp,  K::CtrlPgDn,  K::Ins,       K::Del,       K::Home,      K::End,
    K::F1,        K::F2,        K::F3,        K::F4,        K::F5,        K::F9,
    K::F10,       K::AltH,      K::Space,     K::Backspace, K::Char('0'), K::Char('1'),
    K::Char('2'), K::Char('5'), K::Char('9'), K::Char('Y'), K::Char('N'), K::Char('-'),
};

// The letters of each program's menus and dialogs.
std::string_view Letters(Program p) {
    // These letters follow the frame keys in the table that KeyOf indexes. Adding a letter or a
    // frame key changes the divisor there, so a stored script would then type different keys.
    switch (p) {
    case Program::Cfgedit:
        return "FCSPEDRWLIMXYN";
    case Program::Symbols:
        return "CEAIXRYNP";
    case Program::Pcxfer:
        return "PUDCRYNSL";
    case Program::MainMenu:
        return "SPLQ";
    case Program::Keldrin:
        return "AQ";
    case Program::Tabed:
        return ""; // kTabedKeys
    // A repeated letter is a weight. With 36 frame keys and the 22 characters here, P holds 4 of
    // the 58 slots and the carriage return 6.
    case Program::Ladtools:
        return "PPPPCSLFTOIMRAEU\r\r\r\r\r\r"; // Enter and Proceed often
    case Program::Msgedit:
        return "ECSRWPDAIXY'[(),/0123456789BFHO";
    }
    // Reached only by a value that is none of the enumerators; such a program would get the frame
    // keys alone.
    return "";
}

// TABED's keys: its edit screen takes digits, mode letters and value
// characters, so those come often and Esc, which leaves, seldom.
constexpr plat::KeyCode kTabedKeys[] = {
    K::Enter,     K::Enter,     K::Enter,     K::Enter,     K::Up,        K::Down,
    K::Left,      K::Right,     K::Right,     K::Right,     K::Ins,       K::Del,
    K::F7,        K::F8,        K::F9,        K::AltH,      K::Esc,       K::Tab,
    K::ShiftTab,  K::End,       K::Backspace, K::Space,     K::Char('0'), K::Char('0'),
    K::Char('0'), K::Char('1'), K::Char('1'), K::Char('2'), K::Char('3'), K::Char('4'),
    K::Char('4'), K::Char('5'), K::Char('6'), K::Char('7'), K::Char('9'), K::Char('D'),
    K::Char('O'), K::Char('H'), K::Char('A'), K::Char('B'), K::Char('S'), K::Char('E'),
    K::Char('d'), K::Char('F'), K::Char('I'), K::Char('C'), K::Char('P'), K::Char('-'),
};

// Maps a byte to a key by remainder, so no byte is rejected. The frame keys take the low
// remainders and the program's letters the rest: for MainMenu there are 36 + 4 = 40 slots, so byte
// 77 gives 37 and types P, the second letter of SPLQ. TABED has a table of its own and leaves the
// frame keys out.
plat::KeyCode KeyOf(Program p, uint8_t b) {
    if (p == Program::Tabed) return kTabedKeys[b % std::size(kTabedKeys)];
    const std::string_view letters = Letters(p);
    const std::size_t n = std::size(kFrameKeys) + letters.size();
    const std::size_t k = b % n;
    if (k < std::size(kFrameKeys)) return kFrameKeys[k];
    return K::Char(static_cast<uint8_t>(letters[k - std::size(kFrameKeys)]));
}

// TABED's scripts start on its edit screen, where its files change, and mix
// single keys with whole line settings (a reference of a random kind and
// number, a mode letter, a quantity), so that values get committed often.
void TypeTabedScript(plat::test::ScriptedKeyboard &keys, std::span<const uint8_t> bytes) {
    keys.Type(K::Enter);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A line setting uses four bytes: this one, which must be a multiple of 5, and the three
        // after it. Near the end of the script, where fewer than three follow, the byte is typed
        // as a single key instead, which keeps the reads below inside the span.
        if (bytes[i] % 5 != 0 || i + 3 >= bytes.size()) {
            keys.Type(KeyOf(Program::Tabed, bytes[i]));
            continue;
        }
        static constexpr std::string_view kKinds = "0134627", kModes = "DOHABSX";
        // Two bytes reach 65535, so the remainder keeps the number to four digits. The bytes 10,
        // 1, 2, 3 give 1 * 256 + 2 = 258 with kind 1, so the reference is 10258, followed by mode
        // A and quantity 004.
        const int number = (bytes[i + 1] * 256 + bytes[i + 2]) % 10000;
        std::string ref(1, kKinds[bytes[i + 1] % kKinds.size()]);
        // Zeros pad the number to four digits behind the kind digit. The inner min keeps the
        // unsigned subtraction from wrapping should the number ever grow longer than four digits.
        ref += std::string(4 - std::min<std::size_t>(4, std::to_string(number).size()), '0') +
               std::to_string(number);
        const std::string quantity = "00" + std::to_string(1 + bytes[i + 3] % 9);
        keys.Type(ref, K::Enter, kModes[bytes[i + 3] % kModes.size()], K::Enter, quantity, K::Enter,
                  K::Right);
        // Skips the three bytes just used; the loop's own increment skips the selecting byte.
        i += 3;
    }
}

// MSGEDIT's scripts start in its message menu and mix single keys with
// whole steps (a text typed and translated, a message written, read or
// deleted), so that the message file changes often.
void TypeMsgeditScript(plat::test::ScriptedKeyboard &keys, std::span<const uint8_t> bytes) {
    static constexpr const char *kTexts[] = {"'AB',2I4,/,",
                                             "3(I5,),A,",
                                             "X,",
                                             "[0d],",
                                             "'LONG TEXT OF MANY WORDS ....................',",
                                             "B4",
                                             "2(3(A,),",
                                             ""};
    keys.Type("E");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // One byte in four starts a whole step, which needs one more byte for its details. A
        // multiple of 4 in the last position has none and is typed as a key.
        if (bytes[i] % 4 != 0 || i + 1 >= bytes.size()) {
            keys.Type(KeyOf(Program::Msgedit, bytes[i]));
            continue;
        }
        // This one byte picks the step, the message number and the text by different remainders.
        // Byte 16 leaves 1 when divided by 5, so it types W and the number 1 + 16 % 12 = 5.
        // Numbers run from 1 to 12 and so cover messages 2, 5 and 9, which WriteProject stores, as
        // well as numbers that are not there.
        const uint8_t b = bytes[++i];
        const std::string number = std::to_string(1 + b % 12);
        switch (b % 5) {
        case 0:
            keys.Type("C", kTexts[b % std::size(kTexts)], K::Enter);
            break;
        case 1:
            keys.Type("W", number, K::Enter, K::Enter);
            break;
        case 2:
            keys.Type("R", number, K::Enter);
            break;
        case 3:
            keys.Type("D", number, K::Enter);
            break;
        default:
            // The two numbers come from separate remainders, so the second may be below the first:
            // byte 9 types 10 and then 3.
            keys.Type("D", "R", number, K::Enter, std::to_string(1 + b % 7), K::Enter);
            break;
        }
    }
}

// Opening at the end makes tellg give the size, so the buffer is allocated once before the read
// goes back to the start. A file that cannot be opened gives an empty vector, which the caller
// cannot tell from an empty file.
std::vector<uint8_t> ReadHostFile(const std::string &path) {
    // Read in one piece: the fuzz runs read every project file after every script.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Builds the starting directory and the serial port's answers. The bits of variant are tested
// independently, so several kinds of damage can meet in one project. RunKeyScript passes the whole
// script as damaged, variant byte included, so the same bytes serve both as file contents and as
// keys. Later steps may overwrite files of earlier ones, so their order matters.
void WriteProject(plat::test::Harness &h, Program program, uint8_t variant,
                  std::span<const uint8_t> damaged) {
    if (variant & 1)
        h.files.WriteLines(
            "VKT7.CFG", common::FormatProjectSettings(common::CompleteSettings("PUMP", "PUMPLIB")));
    else
        h.files.WriteLines("VKT7.CFG", {"PUMP", "PUMPLIB"});
    h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    // A help file that is missing or empty in the source directory is left out of the project, and
    // the run goes on without it.
    for (const char *name : {"SHINX", "SHELP"}) {
        const std::vector<uint8_t> bytes = ReadHostFile(std::string(KELDRIN_HELP_DIR) + "/" + name);
        if (!bytes.empty()) h.files.WriteAll(name, bytes);
    }
    if (program == Program::Cfgedit || program == Program::Pcxfer) {
        plat::FileSystem source(KELDRIN_DX_SOURCE);
        cfgedit::LayInstallationData(source, h.files);
    }
    // BuildIndexFile is given the name of the mnemonic file and not the image, so the image has to
    // be saved first.
    if (variant & 2) {
        mnemonic::Image image(mnemonic::Header{4, 4, 2, 2, 3});
        image.At(2) = mnemonic::Record::FromBytes("PUMP1 Main pump running");
        image.At(6) = mnemonic::Record::FromBytes("START Start button");
        mnemonic::SaveMnemonicFile(h.files, "PUMP.MNE", image);
        mnemonic::BuildIndexFile(h.files, "PUMP.MNE", "PUMP.INX");
    }
    // Damaged files a user may have: a mnemonic file cut inside a record,
    // a configuration and an index of stray bytes.
    if (variant & 0x20) {
        // Keeps the first third of the image's bytes and 17 more, while the header still promises
        // the full image. This replaces a PUMP.MNE written by the step above but leaves its
        // PUMP.INX, so index and file can disagree. CheckProjectFiles has an allowance for files
        // that start out short like this one.
        mnemonic::Image image(mnemonic::Header{8, 8, 4, 4, 2});
        const std::string bytes = image.ToBytes();
        h.files.WriteAll("PUMP.MNE", std::span(reinterpret_cast<const uint8_t *>(bytes.data()),
                                               bytes.size() / 3 + 17));
    }
    // Taking more bytes from a span than it holds is undefined, hence the min here and in the
    // steps below; a script shorter than the limit is used whole.
    if (variant & 0x40)
        h.files.WriteAll("PUMP.CFG", damaged.first(std::min<std::size_t>(damaged.size(), 90)));
    if (variant & 0x80)
        h.files.WriteAll("PUMP.INX", damaged.first(std::min<std::size_t>(damaged.size(), 30)));
    // A text file to import, of lines good and bad picked by the script.
    if ((variant & 0x10) && program == Program::Symbols) {
        static constexpr const char *kLines[] = {
            "00001 PUMP1 Main pump",
            "00000 ZERO  none",
            "00009 HIGH  past the section",
            "10002 PUMP1 the same name again",
            "30001 LEVEL",
            "4",
            "N0001:1 first line",
            "N0001:6 line six",
            "N0000:1 network 0",
            "N9999:5 far",
            "N0003:1 ",
            "00002 LONGNAME",
            "70001 TYPE7 unknown type",
            "",
            "00003 ABCDE 0123456789012345678901234567890123456789012345678901234",
            "N0002:3 0123456789012345678901234567890123456789012345678901234567890",
        };
        // Up to 24 lines are picked by remainder, with repeats possible. The first pick comes from
        // the variant byte itself: 0x12 leaves 2 when divided by 16, so the import then starts
        // with the HIGH line.
        std::vector<std::string> lines;
        for (uint8_t b : damaged.first(std::min<std::size_t>(damaged.size(), 24)))
            lines.emplace_back(kLines[b % std::size(kLines)]);
        h.files.WriteLines("LADDMP.TXT", lines);
    }
    // A state table of nearly every reference, so that random digits name
    // one, whose coil size is not whole words, with words after its tables as
    // Create leaves them; an extension file of two records; a text file to
    // import of lines good and bad.
    if (program == Program::Tabed) {
        // 9990 coils are 624 words of 16 and 6 bits more, while 9984 inputs fill 624 words
        // exactly.
        const state::ReferenceQuantities q{9990, 9984, 9999, 9999};
        state::Bytes sta = state::EncodeStateFile(state::StateFile::Empty(q));
        // Four bytes are two extra words. CheckStateFile compares whole lengths, so a rewrite that
        // drops them is judged as a newly created table, not as an edited one.
        sta.resize(sta.size() + 4, 0);
        h.files.WriteAll("PUMP.STA", sta);
        h.files.WriteAll(
            "PUMP.EXT", state::EncodeExtendedFile(state::Words{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        static constexpr const char *kLines[] = {
            "00001, 11", "09990, 11", "10016, 01", "30003, -5", "49999,   -25536 ", "40006, 1",
            "60000, 9",  "20001, 1",  "40001 7",   "4000A, 1",  "40001, 65536",     "00002,10",
        };
        // At most 12 lines, chosen by remainder from the 12 above; the mix includes 65536, one
        // more than 16 bits can hold.
        std::vector<std::string> lines;
        for (uint8_t b : damaged.first(std::min<std::size_t>(damaged.size(), 12)))
            lines.emplace_back(kLines[b % std::size(kLines)]);
        h.files.WriteLines("PUMP.RTX", lines);
    }
    // A program of networks with a segment mark, errors and its environment,
    // for the ladder utilities.
    if (program == Program::Ladtools) {
        ladder::EnvironmentFile env;
        env.ranges = {256, 256, 16, 2048};
        env.functions[1] = {{2, 12, 0, 1, 0, 60, 0, 0, 200}, "BLKM"};
        ladder::WriteEnvironment(h.files, "PUMP.EVN", env);
        // The scratch directory is new, so the program file does not exist yet and opening it has
        // to create it.
        ladder::FileRecords file(h.files, "PUMP", plat::Create::IfMissing);
        const std::pair<int, int> records[] = {
            {4, 0},   {0, 1}, {8, 600}, {0, 1},   {12, 5}, {5, 1}, {4, 0},  {0, 3}, {17, 0},
            {21, 48}, {4, 0}, {0, 3},   {17, 48}, {60, 8}, {0, 1}, {12, 5}, {5, 0}, {5, 0}};
        // Record numbers start at 1: the counter is raised before each write, so the 18 pairs
        // become records 1 to 18 in the order listed.
        int n = 0;
        for (const auto &[code, value] : records)
            file.Write(++n, {static_cast<uint8_t>(code), static_cast<int16_t>(value),
                             ladder::kBlankMnemonic});
    }
    // A message file of three messages with free records after them, or
    // with a record that starts no message; a text file to import of pairs
    // good and bad.
    if (program == Program::Msgedit) {
        message::Words words;
        for (const auto &[number, text] :
             {std::pair{2, "'AB',2I4,/,"}, std::pair{5, "3(I5,),"}, std::pair{9, "X,"}}) {
            message::Words w = message::Translate(text, message::Checks::File).words;
            // Translate gets just the text, so the message number is put into the second word
            // here. The numbers 2, 5 and 9 leave gaps for new messages.
            w[1] = static_cast<uint16_t>(number);
            words.insert(words.end(), w.begin(), w.end());
        }
        words.resize(words.size() + 6, 0);
        // The fixed index holds only while the first two messages together take 13 words; changing
        // either text means working it out again.
        if (variant & 0x20) words[13] = 0x4142; // where message 9 starts
        h.files.WriteAll("PUMP.ASC", message::ToBytes(words));
        static constexpr const char *kLines[] = {"3", "'A',", "7", "[0d],", "x", "/,", "4", "A,"};
        // Picks fall on number lines and text lines independently, so pairs may be out of step:
        // two numbers in a row, or a text with no number before it.
        std::vector<std::string> lines;
        for (uint8_t b : damaged.first(std::min<std::size_t>(damaged.size(), 10)))
            lines.emplace_back(kLines[b % std::size(kLines)]);
        h.files.WriteLines("MSG.TXT", lines);
    }
    // The serial port: silent, echoing each request's header (with the
    // status words for a status read), or echoing with one byte damaged.
    const int answer = (variant >> 2) % 3;
    // The answer comes from all the bits above the lowest two, so it is tied to the damage bits.
    // Variant 0x04 gives 1, a plain echo; 0x20 gives 8 % 3 = 2, the damaged echo; 0x0C gives 3 % 3
    // = 0, and no responder is set.
    if (answer == 0) return;
    h.serial.respond = [answer, n = 0](std::span<const uint8_t> frame) mutable {
        // Without this test the end iterator minus two, taken below, would lie before the start of
        // a frame of one byte or none.
        if (frame.size() < 2) return std::vector<uint8_t>{};
        // The last two bytes are left off because BuildFrame makes a complete frame out of the
        // reply again.
        std::vector<uint8_t> reply(frame.begin(), frame.end() - 2);
        // The size test comes first so that bytes 1 and 3 exist. The reply is cut to its 8 header
        // bytes and gets five words, high byte first, 18 bytes in all before framing.
        if (reply.size() >= 8 && reply[1] == 126 && reply[3] == 3) {
            reply.resize(8);
            for (uint16_t v : {0x0140, 0, 0, 0, 0x8000}) {
                reply.push_back(static_cast<uint8_t>(v >> 8));
                reply.push_back(static_cast<uint8_t>(v & 0xFF));
            }
        }
        std::vector<uint8_t> out = plclink::BuildFrame(reply);
        // The counter lives in the closure, so the damage moves one byte further with each reply:
        // byte 0 in the first, byte 1 in the second, wrapping at the frame's length. XOR with a
        // nonzero value is sure to change the byte. The test for an empty frame also prevents a
        // remainder by zero.
        if (answer == 2 && !out.empty()) out[static_cast<std::size_t>(n++) % out.size()] ^= 0x5A;
        return out;
    };
}

// A program added to the enum needs a case here and in Letters. Without one this returns an empty
// entry, and Letters supplies no letters.
plat::test::ProgramEntry EntryOf(Program p) {
    switch (p) {
    case Program::Cfgedit:
        return cfgedit::RunCfgedit;
    case Program::Symbols:
        return symbols::RunSymbols;
    case Program::Pcxfer:
        return pcxfer::RunPcxfer;
    case Program::MainMenu:
        return mainmenu::RunMainMenu;
    case Program::Keldrin:
        return keldrin::RunKeldrin;
    case Program::Tabed:
        return tabed::RunTabed;
    case Program::Ladtools:
        return ladtools::RunLadtools;
    case Program::Msgedit:
        return msgedit::RunMsgedit;
    }
    return {};
}

// Ignores case, so pump.cfg matches .CFG. The name must be longer than the extension, which keeps
// the substr position in range and means that a file called just .TMP does not match.
bool HasExtension(const std::string &name, std::string_view ext) {
    return name.size() > ext.size() &&
           plat::EqualIgnoringCase(std::string_view(name).substr(name.size() - ext.size()), ext);
}

// A state table file that an editor changed value by value keeps its sizes,
// its length and every word outside the tables it edits (coil and input
// states, input and holding registers, coil and input disables).  One that
// was created anew holds zeros there.
std::string CheckStateFile(const std::vector<uint8_t> &before, const std::vector<uint8_t> &after) {
    const auto file = state::DecodeStateFile(after);
    if (!file) return "shorter than its sizes promise";
    const state::ReferenceQuantities q = file->quantities;
    // SectionRecord gives record numbers, and the edited tables are taken as the half-open range
    // from first up to but not including end. This relies on the holding bits following directly
    // after the last edited table.
    const long first = state::SectionRecord(q, state::StateSection::Coils, 0);
    const long end = state::SectionRecord(q, state::StateSection::HoldingBitsA, 0);
    // A table counts as created when its length or its first 8 bytes, the four sizes, differ from
    // before. The length is compared first, so the old file is known to be as long as the new one
    // when its bytes are read.
    const bool created = after.size() != before.size() ||
                         !std::equal(after.begin(), after.begin() + 8, before.begin());
    if (created) {
        // Four words of sizes and then the tables, two bytes to a word. A created file may not
        // have extra words at its end.
        const std::size_t words = 4 + q.TableWords() + q.DiscreteWords0() + q.DiscreteWords1();
        if (after.size() != 2 * words) return "created with the wrong length";
    }
    for (std::size_t i = 8; i < after.size(); ++i) {
        // Records are words counted from 1, so bytes 8 and 9, the first after the sizes, both
        // belong to record 5.
        const long record = static_cast<long>(i / 2) + 1;
        if (record >= first && record < end) continue;
        // The old byte is looked up only when the file was not created, in which case both files
        // have the same length.
        if (after[i] != (created ? 0 : before[i]))
            return "record " + std::to_string(record) + " outside the edited tables changed";
    }
    return {};
}

} // namespace

// Subdirectories and other entries that are not regular files are left out. An empty file is still
// listed, so it is not mistaken for a new one later.
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string &dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadHostFile(entry.path().string());
    return files;
}

// Walks the directory as it is now and returns the first fault, so a file that the run deleted is
// not reported. With an empty before, each file present counts as new.
std::string CheckProjectFiles(plat::FileSystem &files, const std::string &dir,
                              const std::map<std::string, std::vector<uint8_t>> &before) {
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const auto old = before.find(name);
        // Unchanged files are skipped because WriteProject may have damaged them on purpose; a
        // program is answerable just for what it wrote.
        if (old != before.end() && old->second == ReadHostFile(entry.path().string())) continue;
        try {
            if (HasExtension(name, ".TMP")) return "a temporary file left: " + name;
            // The settings file shares its extension with the controller configurations, so it has
            // to be matched by its full name before the .CFG branch below.
            if (plat::EqualIgnoringCase(name, "VKT7.CFG")) {
                const auto parsed = common::ParseProjectSettings(files.ReadLines(name));
                if (parsed.form == common::SettingsForm::TooShort) return "VKT7.CFG unusable";
            } else if (plat::EqualIgnoringCase(name, "VKT7.INI")) {
                const auto table = common::ParseColourTable(files.ReadLines(name));
                if (table.slotsRead < common::kDefinedColourSlots) return "VKT7.INI cut short";
            } else if (HasExtension(name, ".CFG")) {
                config::ControllerConfig c;
                config::FunctionCatalogue cat;
                const auto read = config::ReadConfiguration(files, name, c, cat);
                if (!read.found) return name + " does not read as a configuration";
                if (!read.problems.empty()) return name + ": " + read.problems.front();
            } else if (HasExtension(name, ".MNE")) {
                const std::vector<uint8_t> raw = files.ReadAll(name);
                if (raw.size() % mnemonic::kRecordLength != 0)
                    return name + " ends in a partial record";
                // An empty file has no header to read the counts from, so it is accepted here
                // before decoding.
                if (raw.empty()) continue;
                const auto image = mnemonic::Image::FromBytes(
                    {reinterpret_cast<const char *>(raw.data()), raw.size()});
                // A file that was short already keeps its length when rewritten.
                const long promised = mnemonic::Image(image.Counts()).Records();
                // Whole records in the old file; a new file counts as 0 and therefore gets no
                // allowance for being short.
                const long had =
                    old == before.end()
                        ? 0
                        : static_cast<long>(old->second.size() / mnemonic::kRecordLength);
                // The promise is taken from the new header. If it is 20 records and the old file
                // had 5, a rewrite with 5 or more passes and one with 4 fails; if the old file had
                // 20, fewer than 20 fails.
                const bool shortBefore = had > 0 && had < promised;
                if (image.Records() < promised && !(shortBefore && image.Records() >= had))
                    return name + " holds fewer records than its header promises";
            } else if (HasExtension(name, ".STA") && old != before.end()) {
                // The comparison needs the old bytes, so a state table that had no earlier version
                // falls through without a check.
                if (auto fault = CheckStateFile(old->second, files.ReadAll(name)); !fault.empty())
                    return name + ": " + fault;
            } else if (HasExtension(name, ".EXT")) {
                if (files.ReadAll(name).size() % state::kExtendedRecordBytes != 0)
                    return name + " ends in a partial record";
            } else if (HasExtension(name, ".ASC")) {
                // A message file that changed reads to its end.
                const auto scan = message::ScanMessages(files.ReadAll(name));
                if (scan.end == message::ScanEnd::NotAMessage ||
                    scan.end == message::ScanEnd::BadBlock)
                    return name + " is not readable from record " + std::to_string(scan.endRecord);
            } else if (HasExtension(name, ".INX")) {
                const std::vector<uint8_t> raw = files.ReadAll(name);
                if (raw.size() % mnemonic::kIndexRecordLength != 0)
                    return name + " ends in a partial record";
                const auto index = mnemonic::Index::FromBytes(
                    {reinterpret_cast<const char *>(raw.data()), raw.size()});
                // Sorting a copy and comparing it with the stored order uses the codec's own
                // ordering, so the rule is not repeated here.
                std::vector<mnemonic::IndexRecord> sorted = index.Records();
                mnemonic::SortIndex(sorted);
                if (sorted != index.Records()) return name + " is not sorted";
            }
        } catch (const std::exception &e) {
            // An exception from a codec becomes a finding that names the file, so it does not end
            // the whole fuzz run.
            return name + " does not read back: " + e.what();
        }
    }
    return {};
}

std::string RunKeyScript(Program program, std::span<const uint8_t> bytes) {
    // Declared before the harness so that it is destroyed after it, and the directory outlives
    // everything that works in it.
    const testsupport::ScratchDir dir("keldrin-keys", testsupport::Storage::Memory);
    plat::test::Harness h(dir.path);
    const uint8_t variant = bytes.empty() ? 0 : bytes[0];
    WriteProject(h, program, variant, bytes);
    // Taken after WriteProject, so the prepared files, damaged ones included, count as the
    // starting state and not as the program's work.
    const auto before = Snapshot(h.dir);
    // The first byte is already spent as the variant. An empty script has none to drop, and the
    // min keeps subspan within bounds; the plain loop below needs no such guard since it starts at
    // 1.
    if (program == Program::Tabed)
        TypeTabedScript(h.keys, bytes.subspan(std::min<std::size_t>(1, bytes.size())));
    else if (program == Program::Msgedit)
        TypeMsgeditScript(h.keys, bytes.subspan(std::min<std::size_t>(1, bytes.size())));
    else
        for (std::size_t i = 1; i < bytes.size(); ++i)
            h.keys.Type(KeyOf(program, bytes[i]));
    // The returns between here and the last line skip the file checks, so files are judged only
    // after an ending that is itself acceptable.
    plat::test::RunResult result;
    try {
        // Random keys end the program anywhere in the script; the ending
        // is judged below.
        result = h.Run(EntryOf(program), plat::test::Ends::Any().EarlyEnd());
    } catch (const plat::IoError &e) {
        return std::string("an IoError escaped: ") + e.what();
    } catch (const std::exception &e) {
        return std::string("an exception escaped: ") + e.what();
    } catch (const plat::ControlFlow &) {
        return "a control flow escaped the harness";
    } catch (...) {
        return "an unknown exception escaped";
    }
    // The failure handler ends any other exception in the fatal box with
    // type 1000: for a program that is a fault (a read outside a table and
    // the like), not a failure of the outside world.
    if (h.screen.Text(23, 60, 18) == "│  Fatal Error   │"_cp &&
        h.screen.Text(23, 30, 10) == "Type: 1000")
        return "an exception ended in the fatal box";
    // No program may simply return. Ending to the operating system is left to the main menu, and
    // the others may chain only to MAINMENU, while the main menu may start any program. A run
    // whose script ran out passes these tests and still has its files checked.
    if (result.ending == plat::test::Ending::Returned)
        return "the program returned without a program start";
    if (result.ending == plat::test::Ending::EndedToOs && program != Program::MainMenu)
        return "the program ended to the operating system";
    if (result.ending == plat::test::Ending::Chained && program != Program::MainMenu &&
        !plat::EqualIgnoringCase(result.next, "MAINMENU"))
        return "the program started " + result.next;
    return CheckProjectFiles(h.files, h.dir, before);
}

} // namespace robustness
