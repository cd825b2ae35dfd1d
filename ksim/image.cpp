/*
 * Converts a controller's memory and run state to a byte image and back, and prints them as text
 * listings. EncodeImage and DecodeImage walk the same sections in the same order with no tags
 * between them, so a change to one needs the same change in the other and a new kVersion.
 * SaveImage and LoadImage wrap the two with file access. DumpListing picks one of the List
 * functions, which find their areas through the controller's layout; some read through ReadWord,
 * others straight from memory.
 */
#include "ksim/image.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ksim {
namespace {

constexpr char kMagic[8] = {'K', 'S', 'I', 'M', 'I', 'M', 'G', 0};
// DecodeImage accepts this number only, so raising it makes images saved earlier unreadable.
constexpr uint32_t kVersion = 1;

class Writer {
public:
    void U8(uint8_t v) { out.push_back(v); }
    // Low byte first: 0x1234 is written as 34 12. U32 likewise writes its low word first.
    void U16(uint16_t v) { U8(v & 0xFF), U8(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    std::vector<uint8_t> out;
};

// Keeps a reference to the bytes, which must outlive the reader.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t> &b) : bytes(b) {}
    uint8_t U8() {
        // This one test covers every section, as all reads end here; DecodeImage needs no length
        // checks of its own.
        if (at >= bytes.size()) throw std::runtime_error("image is cut short");
        return bytes[at++];
    }
    uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
    uint32_t U32() { return U16() | static_cast<uint32_t>(U16()) << 16; }
    const std::vector<uint8_t> &bytes;
    size_t at = 0;
};

// snprintf cuts a line at 159 characters, so longer text has to be put together from several
// calls, as ListMessages does.
std::string Format(const char *format, auto... args) {
    char line[160];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// A discrete index as the user writes it: 00017, 10003.
std::string DiscreteName(const Layout &l, int v) {
    // Coils come first in the index, then inputs, each numbered from 1. With q0 = 256, index 16 is
    // 00017 and index 258 is 10003.
    return v < l.q0 ? Format("%05d", v + 1) : Format("1%04d", v - l.q0 + 1);
}

std::string ListConfig(Controller &c) {
    std::string out;
    // The fixed part of the table is listed even when the configured length is shorter, as on a
    // blank controller.
    int words = std::max(c.layout().configLength, kFixedTableWords);
    for (int a = 0; a < words; ++a) {
        uint16_t v = c.ReadWord(0, a);
        out += Format("%5d %04X %5u\n", a, v, v);
    }
    return out;
}

// Networks as columns: the column-start header gives the rows that hold a
// node (bits 0-6) and the links below rows 1-6 (bits 7-12).
std::string ListLogic(Controller &c) {
    const Layout &l = c.layout();
    const auto &logic = c.memory().logic;
    std::string out;
    int network = 0, segment = 1;
    for (int a = l.logicStart; a < l.logicStart + l.logicSize; ++a) {
        const Node &n = logic[a];
        // An end node with value 0 closes the whole logic; with another value it closes just a
        // segment. This test must therefore come first.
        if (n.type == kTypeEnd && n.value == 0) {
            out += Format("%5d END OF LOGIC\n", a);
            break;
        }
        if (n.type == kTypeEnd) {
            out += Format("%5d SEGMENT END %d\n", a, segment++);
        } else if (n.type == kTypeSon) {
            out += Format("%5d NETWORK %d SEGMENT %d\n", a, ++network, segment);
        } else if (n.type < 4) {
            // Rebuilds the header word from the node: the type supplies bits 11-12, the value the
            // bits below. Type 1 with value 0x0285 gives 0x0A85, so rows 05 and links 15.
            unsigned header = (n.type * 8u + (n.value >> 8)) * 256u + (n.value & 0xFF);
            out += Format("%5d   COLUMN ROWS %02X LINKS %02X\n", a, header & 0x7F,
                          (header >> 7) & 0x3F);
        } else {
            out += Format("%5d     NODE %3d %5u\n", a, n.type, n.value);
        }
    }
    return out;
}

std::string ListState(Controller &c) {
    const Layout &l = c.layout();
    std::string out;
    // One loop covers coils and inputs; index restarts at 0 for inputs because each kind has its
    // own state and disable bits.
    for (int v = 0; v < l.q0 + l.q1; ++v) {
        bool coil = v < l.q0;
        int index = coil ? v : v - l.q0;
        BitAddress state = BitOf(coil ? l.coils : l.inputs, index);
        BitAddress off = BitOf(coil ? l.coilDisable : l.inputDisable, index);
        bool on = c.ReadWord(15, state.word) & state.mask;
        bool disabled = c.ReadWord(15, off.word) & off.mask;
        // A disabled point is listed even when off, so the listing shows every disable in force.
        if (on || disabled)
            out +=
                DiscreteName(l, v) + (on ? " ON" : " OFF") + (disabled ? " DISABLED" : "") + "\n";
    }
    for (int k = 0; k < l.q3; ++k)
        if (uint16_t v = c.ReadWord(15, l.reg3 + k)) out += Format("3%04d %u\n", k + 1, v);
    for (int k = 0; k < l.q4; ++k)
        if (uint16_t v = c.ReadWord(15, l.reg4 + k)) out += Format("4%04d %u\n", k + 1, v);
    for (size_t k = 0; k < c.memory().extended.size(); ++k)
        if (uint16_t v = c.memory().extended[k])
            out += Format("6%01zu%04zu %u\n", k / 10000 + 1, k % 10000, v);
    return out;
}

// The size of extended memory, then every register that is not 0, by its
// number (10000 being the first).
std::string ListExtended(Controller &c) {
    const auto &x = c.memory().extended;
    std::string out = Format("EXTENDED %zu REGISTERS\n", x.size());
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0) out += Format("%zu %u\n", 10000 + i, x[i]);
    return out;
}

std::string ListMessages(Controller &c) {
    const Layout &l = c.layout();
    const auto &w = c.memory().page0;
    std::string out = Format("AREA %d WORDS %d HIGHEST WORD %d HIGHEST MESSAGE %d\n", l.messageArea,
                             l.messageAreaSize, w[158], w[159]);
    for (int m = 1; m <= l.messageSlots; ++m) {
        uint16_t p = w[l.messageTable + m - 1];
        // 0xFFFF marks a message number with no message; other values are offsets from the start
        // of the message area, so 0 is a valid one.
        if (p == 0xFFFF) continue;
        // A first word with high byte 80 carries the length in its low byte, itself included:
        // 0x8005 lists 5 words. Any other first word counts as a message of one word.
        int at = l.messageArea + p, length = w[at] >> 8 == 0x80 ? (w[at] & 0xFF) : 1;
        out += Format("MESSAGE %d OFFSET %u LENGTH %d:", m, p, length);
        for (int i = 0; i < length && at + i < kPage0Words; ++i)
            out += Format(" %04X", w[at + i]);
        out += "\n";
    }
    return out;
}

} // namespace

std::vector<uint8_t> EncodeImage(const Controller &c) {
    Writer w;
    for (char ch : kMagic)
        w.U8(static_cast<uint8_t>(ch));
    w.U32(kVersion);
    const Memory &m = c.memory();
    for (uint16_t v : m.page0)
        w.U16(v);
    for (uint16_t v : m.page15)
        w.U16(v);
    for (const Node &n : m.logic)
        w.U8(n.type), w.U16(n.value);
    // Extended memory is the one section whose size varies, so its count goes ahead of the words.
    w.U32(static_cast<uint32_t>(m.extended.size()));
    for (uint16_t v : m.extended)
        w.U16(v);
    const RunState &s = c.state();
    // The order of these flags is part of the format and must match the list in DecodeImage.
    for (bool flag : {s.running, s.portStop, s.dim, s.configDirty, s.batteryBad, s.memoryProtect})
        w.U8(flag ? 1 : 0);
    w.U16(s.errors);
    // The move is needed: returning a member of a local object would otherwise copy the whole
    // image.
    return std::move(w.out);
}

void DecodeImage(const std::vector<uint8_t> &bytes, Controller &c) {
    // 12 is the 8 bytes of the magic plus the 4 of the version.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw std::runtime_error("not a controller image");
    Reader r(bytes);
    r.at = sizeof kMagic;
    if (r.U32() != kVersion) throw std::runtime_error("image of another version");
    // Everything is read into locals first, so an image that fails halfway leaves the controller
    // as it was.
    Memory m;
    for (uint16_t &v : m.page0)
        v = r.U16();
    for (uint16_t &v : m.page15)
        v = r.U16();
    for (Node &n : m.logic)
        n.type = r.U8(), n.value = r.U16();
    uint32_t extended = r.U32();
    // Checked before the resize, so that a damaged count cannot ask for gigabytes; the limit is
    // 655360 words.
    if (extended > 10u * 65536u) throw std::runtime_error("image extended size is wrong");
    m.extended.resize(extended);
    for (uint16_t &v : m.extended)
        v = r.U16();
    RunState s;
    for (bool *flag :
         {&s.running, &s.portStop, &s.dim, &s.configDirty, &s.batteryBad, &s.memoryProtect})
        *flag = r.U8() != 0;
    s.errors = r.U16();
    c.memory() = std::move(m);
    c.state() = s;
    // Has to follow the memory assignment, because the layout is derived from the new page 0.
    c.AdoptLayout();
}

// A failed write throws before the rename, so the previous image at path stays intact.
void SaveImage(const std::string &path, const Controller &c) {
    std::vector<uint8_t> bytes = EncodeImage(c);
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk shows in the test below. The
        // enclosing block then closes the file before it is renamed.
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot rename " + temporary + " to " + path);
}

bool LoadImage(const std::string &path, Controller &c) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    DecodeImage(bytes, c);
    return true;
}

// Takes a non-const controller because ReadWord is not const.
std::string DumpListing(Controller &c, const std::string &what) {
    if (what == "config") return ListConfig(c);
    if (what == "logic") return ListLogic(c);
    if (what == "state") return ListState(c);
    if (what == "messages") return ListMessages(c);
    if (what == "extended") return ListExtended(c);
    throw std::invalid_argument("dump what: logic, config, state, messages or extended");
}

} // namespace ksim
