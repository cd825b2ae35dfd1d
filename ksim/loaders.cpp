// KSIM stands for the controller: it reads the configuration and the other
// files with readers and word numbers of its own, on purpose apart from the
// suite's codecs in config/ and elsewhere, so that the suite's tests are held
// against an independent derivation.  Do not merge them with the suite's.
#include "ksim/loaders.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace ksim {
namespace {

// Joins two bytes, the first as the high half: 0x12, 0x34 give 0x1234. Neither this nor LowFirst
// checks the range, so the caller must know that at + 1 lies inside b.
uint16_t HighFirst(const std::vector<uint8_t> &b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
uint16_t LowFirst(const std::vector<uint8_t> &b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

void SetBit(std::vector<uint16_t> &words, BitAddress bit, bool on) {
    if (on)
        words[bit.word] |= bit.mask;
    else
        words[bit.word] &= ~bit.mask;
}

// Empty lines are kept, because ReadFunctionDefinitions finds its lines by position.
std::vector<std::string> TextLines(const std::string &path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t b : bytes) {
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (b != '\r') {
            line += static_cast<char>(b);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Stops at the first token that is not an int, so a line of plain text gives an empty result.
std::vector<int> Numbers(const std::string &line) {
    std::istringstream in(line);
    std::vector<int> out;
    int v;
    while (in >> v)
        out.push_back(v);
    return out;
}

} // namespace

std::vector<uint8_t> ReadFileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

std::vector<uint16_t> ReadConfigurationWords(const std::string &path) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    if (b.size() / 2 < static_cast<size_t>(kFixedTableWords))
        throw std::runtime_error(path + " holds fewer than 176 words: not a configuration");
    std::vector<uint16_t> words(std::min<size_t>(b.size() / 2, kPage0Words));
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = HighFirst(b, 2 * i);
    return words;
}

// As a download sends it: column records unfolded, at most G-1 segment ends,
// the missing ones and the end of logic added behind the last network, and
// every coil marked in the coil-usage table.
void LoadLadder(const std::string &path, Controller &c) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    const Layout &l = c.layout();
    Memory &m = c.memory();
    c.ClearLogic();
    std::vector<Node> nodes;
    int segmentEnds = 0;
    for (size_t at = 0; at + 8 <= b.size(); at += 8) {
        uint8_t code = b[at];
        uint16_t value = LowFirst(b, at + 1);
        // A folded column record holds the node type in bits 15 to 11 of the value and the node's
        // own value in bits 10 to 0: 0x0A34 becomes type 1 with value 0x234.
        if (code == 0) {
            nodes.push_back({static_cast<uint8_t>((value >> 8) >> 3),
                             static_cast<uint16_t>(((value >> 8) & 7) << 8 | (value & 0xFF))});
        } else if (code == kTypeEnd && value == 0) {
            break;
        } else if (code == kTypeEnd && value == 1) {
            if (segmentEnds < l.segments - 1) nodes.push_back({kTypeEnd, 1}), ++segmentEnds;
        } else if (code >= kTypeSon && code != kTypeEnd) {
            // Codes 1 to 3 match no branch and are skipped, as are end records with a value above
            // 1.
            nodes.push_back({code, value});
        }
    }
    for (; segmentEnds < l.segments - 1; ++segmentEnds)
        nodes.push_back({kTypeEnd, 1});
    nodes.push_back({kTypeEnd, 0});
    // An invalid configuration has logicSize 0, so this refuses even an empty program, which still
    // needs its end node.
    if (static_cast<int>(nodes.size()) > l.logicSize)
        throw std::runtime_error(path + " does not fit the logic memory");
    std::copy(nodes.begin(), nodes.end(), m.logic.begin() + l.logicStart);
    // A coil's value is its index from 0: value 17 sets bit 0x4000 of the second usage word.
    for (const Node &n : nodes)
        if ((n.type == kTypeCoil || n.type == kTypeLatch) && n.value < l.q0)
            SetBit(m.page0, BitOf(l.coilUsage, n.value), true);
    c.MarkLogicWritten();
    c.MarkChanged();
}

// The file's quantities place its tables; each table goes in up to the
// smaller of the file's and the controller's size.
void LoadStateTable(const std::string &path, Controller &c) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    size_t records = b.size() / 2;
    if (records < 4) throw std::runtime_error(path + " is not a state table");
    // Past the end of the file a record reads as 0, so a file cut short fills the remaining tables
    // with zeros instead of failing.
    auto record = [&](size_t r) -> uint16_t { return r < records ? LowFirst(b, 2 * r) : 0; };
    const Layout &l = c.layout();
    int f0 = record(0), f1 = record(1), f3 = record(2), f4 = record(3);
    size_t at = 4;
    // Steps over the file's whole table even when the controller takes less of it, otherwise the
    // next table would be read from the wrong place. With 512 coils in the file and 256 in the
    // controller, 16 words are copied and at moves by 32.
    auto copy = [&](int fileWords, int controllerWords, int target) {
        for (int i = 0; i < std::min(fileWords, controllerWords); ++i)
            c.memory().page15[target + i] = record(at + i);
        at += fileWords;
    };
    int bits4 = (std::min(f4, l.q4) + 15) / 16, fileBits4 = (f4 + 15) / 16;
    // The calls follow the order of the tables in the file and must not be swapped, as at carries
    // over from one to the next.
    copy(f0 / 16, l.q0 / 16, l.coils);
    copy(f1 / 16, l.q1 / 16, l.inputs);
    copy(f3, l.q3, l.reg3);
    copy(f4, l.q4, l.reg4);
    copy(f0 / 16, l.q0 / 16, l.coilDisable);
    copy(f1 / 16, l.q1 / 16, l.inputDisable);
    copy(fileBits4, bits4, l.bits4a);
    copy(fileBits4, bits4, l.bits4b);
    c.MarkChanged();
}

// Blocks [0x80, L] [m] body..., stored back to back from the area's start.
void LoadMessages(const std::string &path, Controller &c) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    const Layout &l = c.layout();
    auto &w = c.memory().page0;
    c.ClearMessages();
    size_t records = b.size() / 2;
    int offset = 0;
    for (size_t r = 0; r + 1 < records;) {
        uint16_t header = HighFirst(b, 2 * r);
        int length = header & 0xFF, number = HighFirst(b, 2 * r + 2);
        // The length counts the header and the number too, so it is at least 2; a length of 0
        // would keep the loop in place. A bad header ends the load quietly and the blocks before
        // it stay.
        if (header >> 8 != 0x80 || length < 2) break;
        if (number < 1 || number > l.messageSlots)
            throw std::runtime_error(path + ": message " + std::to_string(number) + " has no slot");
        if (offset + length > l.messageAreaSize)
            throw std::runtime_error(path + ": the messages do not fit the message area");
        // The slot holds the offset in the area, not an address. When a number comes twice the
        // slot points at the later block, while the earlier one keeps its space.
        w[l.messageTable + number - 1] = static_cast<uint16_t>(offset);
        for (int i = 0; i < length; ++i)
            w[l.messageArea + offset + i] = r + i < records ? HighFirst(b, 2 * (r + i)) : 0;
        offset += length;
        // With the area at 3000 and a first block of 5 words, word 158 becomes 3004, the last word
        // used, and the next block goes to offset 5.
        w[158] = static_cast<uint16_t>(l.messageArea + offset - 1);
        w[159] = static_cast<uint16_t>(number);
        r += length;
    }
    c.MarkChanged();
}

void LoadExtended(const std::string &path, Controller &c) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    auto &x = c.memory().extended;
    size_t registers = std::min(x.size(), b.size() / 2);
    for (size_t i = 0; i < registers; ++i) {
        // Register index 13 is the fourth of the second record, at byte 26. Registers the file
        // does not reach keep their value.
        size_t at = (i / 10) * 20 + (i % 10) * 2;
        if (at + 1 < b.size()) x[i] = HighFirst(b, at);
    }
    c.MarkChanged();
}

std::vector<Descriptor> ReadFunctionDefinitions(const std::string &path) {
    std::vector<std::string> lines = TextLines(path);
    size_t first = 0, count = lines.size() / 2;
    // A definition line has at least five numbers, so a first line with just one marks an
    // environment file, whose sixth line gives the count. Otherwise the whole file is taken as
    // pairs of lines.
    if (!lines.empty() && Numbers(lines[0]).size() == 1 && lines.size() >= 6) {
        std::vector<int> n = Numbers(lines[5]);
        first = 6;
        count = n.empty() ? 0 : static_cast<size_t>(std::max(0, n[0]));
    }
    std::vector<Descriptor> out;
    for (size_t k = 0; k < count && first + 2 * k + 1 < lines.size(); ++k) {
        std::vector<int> numbers = Numbers(lines[first + 2 * k]);
        // The first number n announces 2n + 5 numbers in all, itself included: 3 asks for 11.
        // Further numbers are ignored; a blank line here is refused.
        if (numbers.empty() || numbers.size() < 2u * numbers[0] + 5)
            throw std::runtime_error(path + ": bad definition line " +
                                     std::to_string(first + 2 * k + 1));
        Descriptor d;
        for (size_t i = 0; i < 2u * numbers[0] + 5; ++i)
            d.definition.push_back(static_cast<uint8_t>(numbers[i]));
        d.name = lines[first + 2 * k + 1].substr(0, 4);
        out.push_back(std::move(d));
    }
    return out;
}

} // namespace ksim
