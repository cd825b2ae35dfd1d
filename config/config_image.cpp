#include "config/config_image.h"

#include <algorithm>

#include "config/traffic_cop.h"

namespace config {

namespace {

int RoundUp16(int v) {
    return (v + 15) / 16 * 16;
}

// Named words of the fixed table.
enum Word : int {
    kModelWord = 48,
    kTcopStart = 89,
    kTcopSecond = 90,
    kTcopEntries = 91,
    kSolveStart = 93,
    kSolveLength = 94,
    kFunctionCount = 98,
    kSegments = 106,
    kRemotePorts = 124,
    kRemoteTable = 126,
    kWordCount = 72,
};

// The image with every store bounds-checked.
class ImageWriter {
public:
    explicit ImageWriter(ConfigImage &image) : image_(image) {}
    void Set(long k, long v) {
        if (k < 0 || k >= static_cast<long>(image_.size())) {
            overflow_ = true;
            return;
        }
        image_[k] = static_cast<uint16_t>(v & 0xFFFF);
    }
    uint16_t Get(long k) const {
        return k >= 0 && k < static_cast<long>(image_.size()) ? image_[k] : 0;
    }
    bool Overflow() const { return overflow_; }

private:
    ConfigImage &image_;
    bool overflow_ = false;
};

bool K12(const ControllerConfig &c) {
    return IsK12Family(c.model);
}

// The K12 L logic-space formula: round((2 (M - P) - 2) / 3 - 79), nearest.
long K12LLogicWords(long m, long p) {
    const long x = 2 * (m - p) - 2;
    const long q = x >= 0 ? (x + 1) / 3 : -((-x + 1) / 3); // thirds never tie
    return q - 79;
}

void WriteSolveTable(const ControllerConfig &c, ImageWriter &w, long at) {
    if (K12(c)) {
        for (int k = 0; k < kSolveEntries; ++k) {
            const SolveEntry &e = c.solveTable[k];
            long v = 0;
            if (e.mode == SolveMode::Eol) v = 0xFFFF;
            if (e.mode == SolveMode::Continuous || e.mode == SolveMode::Controlled) v = e.segment;
            w.Set(at + k, v);
        }
        return;
    }
    for (int k = 0; k < kK16SolveEntries; ++k) {
        const SolveEntry &e = c.solveTable[k];
        long v[4] = {0, 0, 0, 0};
        const long io = (e.input & 0xFF) * 256 + (e.output & 0xFF);
        switch (e.mode) {
        case SolveMode::Null:
            break;
        case SolveMode::Eol:
            v[0] = 0xFFFF;
            break;
        case SolveMode::Wdt:
            v[1] = v[2] = 0xFFFF;
            break;
        case SolveMode::Continuous:
            v[0] = e.segment;
            v[1] = v[2] = 0xFFFF;
            v[3] = io;
            break;
        case SolveMode::Controlled:
            v[0] = e.segment;
            v[1] = e.control;
            v[2] = 0xFFFF;
            v[3] = io;
            break;
        }
        const int words = k == kK16SolveEntries - 1 ? 1 : 4; // the table ends on word 129
        for (int i = 0; i < words; ++i)
            w.Set(at + 4 * k + i, v[i]);
    }
}

void WritePorts(const ControllerConfig &c, ImageWriter &w) {
    const uint16_t remote = c.specials.channelsRemote ? 0x5555 : 0;
    w.Set(128, 0x100);
    if (K12(c)) {
        w.Set(123, c.ports[0].delay);
        w.Set(125, c.ports[1].delay);
        w.Set(129, c.ports[0].address);
        w.Set(130, c.ports[0].word);
        w.Set(131, c.ports[1].address);
        w.Set(132, c.ports[1].word);
        w.Set(133, 10);
        w.Set(134, 0xB500);
        w.Set(135, 0x100);
        w.Set(136, 0xB600);
        w.Set(140, remote);
        w.Set(141, 1);
        return;
    }
    const long base = IsK16B(c.model) ? 0xB200 : 0x9000;
    w.Set(123, 0);
    w.Set(125, remote);
    for (int p = 0; p < kPortCount; ++p) {
        const long at = 129 + 4 * p;
        w.Set(at, c.ports[p].address);
        w.Set(at + 1, ControllerPortWord(c.ports[p].word));
        w.Set(at + 2, base + 0x100 * p);
        w.Set(at + 3, c.ports[p].delay);
    }
    w.Set(141, 10);
}

} // namespace

std::string_view AllocationMessage(int error) {
    switch (error) {
    case kDiscretesTooLarge:
    case kRegistersTooLarge:
    case kTotalTooLarge:
        return "ILLEGAL SIZE OF 0X,1X,3X,4X";
    case kTrafficCopOverflow:
        return "TRAFFIC COP EXCEEDS TCOP TOTAL";
    case kImageOverflow:
        return "CONFIGURATION TABLES TOO LARGE";
    case kNoLogicSpace:
        return "NO MEMORY LEFT FOR USER LOGIC";
    default:
        return "";
    }
}

int CheckSizes(const ControllerConfig &c) {
    const int s3 = RoundUp16((c.size0 + c.size1 + 15) / 16);
    const int s4 = RoundUp16(s3 + c.size3);
    const int r4 = (c.size4 + 15) / 16;
    const long total = (c.size0 + c.size1) / 8 + c.size4 + s4 + 2 * r4;
    switch (c.model) {
    case kK12L:
        return total > 0x34FF ? kTotalTooLarge : kAllocated;
    case kK16BQ227:
    case kK16BQ235:
        return total > 0x31FF ? kTotalTooLarge : kAllocated;
    default: {
        const int limit = c.model == kK16R20 && c.memory == 10 ? 512 : 2048;
        if (c.size0 + c.size1 > limit) return kDiscretesTooLarge;
        // The register check leaves out S4: the default 2048 registers fit.
        if (c.size4 > limit) return kRegistersTooLarge;
        return kAllocated;
    }
    }
}

ImageBuild BuildConfigImage(const ControllerConfig &c, std::span<const BlockWords> blocks,
                            int listedFunctions) {
    ImageBuild out;
    out.error = CheckSizes(c);
    if (out.error != kAllocated) return out;
    out.image.assign(kImageWords, 0);
    ImageWriter w(out.image);
    const ModelInfo &model = ModelRow(c.model);
    const bool k12 = K12(c);
    const bool drop = model.style == TrafficCopStyle::Drop;
    const long d0 = c.size0 / 16, d1 = c.size1 / 16, r4 = (c.size4 + 15) / 16;

    // State tables, from the bottom of state RAM and down from the top value.
    long p = kFixedWords;
    w.Set(82, 0x8000);
    w.Set(54, 0x8000);
    w.Set(53, c.size0);
    long state = d0;
    w.Set(59, 0x8000 | state);
    w.Set(58, c.size1);
    state = RoundUp16(state + d1);
    w.Set(63, 0x8000 | state);
    w.Set(62, c.size3);
    state = RoundUp16(state + c.size3);
    w.Set(65, 0x8000 | state);
    w.Set(64, c.size4);
    long t = model.topT0;
    for (const auto &[word, step] :
         {std::pair{61, d1}, {56, d0}, {60, d1}, {55, d0}, {67, r4}, {66, r4}}) {
        t -= step;
        w.Set(word, 0x8000 | t);
    }
    w.Set(81, (w.Get(65) & 0x7FFF) + c.size4);
    w.Set(83, d0 + d1);
    w.Set(84, w.Get(56));
    w.Set(68, w.Get(55) & 0x7FFF);
    w.Set(69, w.Get(56) & 0x7FFF);

    // Loadable blocks and the number of DX functions.
    const StateLayout layout = ControllerConfig::ComputeLayout(c.size0, c.size1, c.size3, c.size4);
    long functions = 18;
    if (IsRModel(c.model)) {
        functions += listedFunctions;
        blocks = {};
    } else {
        functions += (c.dxSlots[3] != 0) + (c.dxSlots[4] != 0) + static_cast<long>(blocks.size());
    }
    if (!blocks.empty()) {
        for (const BlockWords &b : blocks)
            p += static_cast<long>(b.size());
        p += 1;
    }

    // Traffic cop.
    const int segments = std::clamp(c.segments, 0, MaxSegments(c.model));
    const int reserve = DropBlockReserve(c);
    if (drop) {
        w.Set(kTcopStart, p);
        w.Set(kTcopSecond, reserve);
        p += reserve;
    } else {
        w.Set(kTcopEntries, 16 * segments);
        w.Set(kTcopStart, p);
        p += 16 * segments;
        w.Set(kTcopSecond, p);
        p += 16 * segments;
    }
    w.Set(kSegments, c.segments);

    // Segment scheduler and remote port tables.
    const long solveLength = k12 ? 64 : 129;
    w.Set(kSolveLength, solveLength);
    w.Set(kSolveStart, p);
    const long solveAt = p;
    p += solveLength;
    const int remote = std::clamp(c.remotePorts, 0, kRemotePortWords - 1);
    w.Set(kRemotePorts, c.remotePorts);
    w.Set(kRemoteTable, p);
    const long remoteAt = p;
    p += remote;
    w.Set(127, p);
    p += remote;
    w.Set(kWordCount, p);
    w.Set(73, 0);
    const long fileWords = p;
    if (fileWords > kImageWords) {
        out.error = kImageOverflow;
        return out;
    }

    // The controller's own areas behind the file.
    w.Set(77, p);
    p += d0;
    w.Set(76, d0);
    w.Set(95, d0);
    if (k12) {
        const long a113 = p;
        w.Set(113, p);
        w.Set(112, w.Get(81));
        p += w.Get(112);
        w.Set(114, d0 + d1);
        w.Set(117, p);
        p += d0 + d1;
        w.Set(116, d0 + d1);
        w.Set(115, p);
        p += d0 + d1;
        w.Set(118, 2 * r4);
        w.Set(119, p);
        p += 2 * r4;
        w.Set(120, p);
        p += 1;
        if (p - a113 < 0x141) p = a113 + 0x141;
        w.Set(121, a113 + 0xA0);
        w.Set(122, a113 + 0xA1);
    } else if (drop) {
        w.Set(50, c.model == kK16BQ235 ? 0xB500 : 0x9300);
        const long a51 = w.Get(77) + w.Get(76);
        const long a70 = a51 + 0x80, a91 = a70 + 0xA0, a120 = a91 + 0xB, a118 = a120 + 0xC1;
        w.Set(51, a51);
        w.Set(70, a70);
        w.Set(kTcopEntries, a91);
        w.Set(120, a120);
        w.Set(118, a118);
        w.Set(121, a118);
        w.Set(122, a118 + 1);
        p = a118 + (c.model == kK16BQ235 ? 0x77 : 0x4F);
    } else {
        w.Set(120, p);
        p += 0xA0;
        w.Set(121, p);
        w.Set(122, p + 1);
        p += 0xA1;
        w.Set(118, p);
        p += c.model == kK16BQ227 ? 0x77 : 0x4F;
    }

    // ASCII messages and text.
    w.Set(78, c.messages);
    w.Set(145, c.asciiWords);
    w.Set(79, c.messages > 0 ? p : 0);
    p += c.messages;
    if (c.asciiWords > 0) {
        w.Set(146, p);
        w.Set(158, p - 1);
    }
    p += c.asciiWords;
    w.Set(159, 0);

    // User logic.
    if (c.model == kK12L && p % 2 != 0) ++p;
    w.Set(75, p);
    const long m = MemoryWords(c.memory);
    long logic;
    if (c.model == kK12M) {
        logic = m - p - 80;
    } else if (c.model == kK12L) {
        logic = K12LLogicWords(m, p);
    } else {
        logic = m - p - 2;
    }
    if (logic < 0) {
        out.error = kNoLogicSpace;
        return out;
    }
    w.Set(74, logic);

    // Specials.
    w.Set(57, c.specials.batteryCoil);
    w.Set(157,
          c.specials.timerRegister > 0 ? 0x8000 | (layout.s4 + c.specials.timerRegister - 1) : 0);
    if (!k12) {
        w.Set(115, AsciiPortWord(c.specials.asciiPort));
        w.Set(116, c.specials.clockRegisters);
        w.Set(117, c.specials.asciiOutput);
        if (IsK16B(c.model)) w.Set(119, c.specials.asciiInput);
    }

    // Constants, memory and model words.
    w.Set(52, 15);
    w.Set(80, 15);
    w.Set(108, 4);
    w.Set(142, k12 ? 2 : 1);
    w.Set(143, k12 ? 2 : 1);
    const MemoryWordSet mem = MemoryWordsFor(c.model, c.memory);
    w.Set(99, mem.w99);
    w.Set(100, mem.w100);
    w.Set(101, mem.w101);
    w.Set(174, mem.w174);
    w.Set(175, mem.w175);
    w.Set(103, 0x8000);
    w.Set(105, 0x8000);
    w.Set(144, 0x8000);
    w.Set(71, 0x1400);
    w.Set(kFunctionCount, functions);
    w.Set(kModelWord, model.word48);
    w.Set(107, model.word107);
    w.Set(111, model.word111);
    w.Set(96, (c.specials.skips ? 0x8000 : 0) | (model.word96Bits >= 0 ? model.word96Bits : 0));
    const ExtendedWordPair ext = ExtendedWordsFor(c.extended);
    w.Set(171, ext.w171);
    w.Set(172, ext.w172);
    WritePorts(c, w);

    // The variable areas.
    long at = kFixedWords;
    for (const BlockWords &b : blocks) {
        for (uint16_t v : b)
            w.Set(at++, v);
    }
    if (drop) {
        if (!WriteDropBlock(c, out.image, w.Get(kTcopStart), reserve)) {
            out.error = kTrafficCopOverflow;
            return out;
        }
    } else {
        const long in = w.Get(kTcopStart), outAt = w.Get(kTcopSecond);
        for (int k = 0; k < 16 * segments; ++k) {
            const bool held = k / 16 < kChannelPairs;
            const TcopPosition pos = held ? c.channelCop.pairs[k / 16][k % 16] : TcopPosition{};
            w.Set(in + k, pos.input);
            w.Set(outAt + k, pos.output);
        }
    }
    WriteSolveTable(c, w, solveAt);
    for (int k = 0; k < remote; ++k)
        w.Set(remoteAt + k, c.remotePortWords[k]);

    if (w.Overflow()) {
        out.error = kImageOverflow;
        return out;
    }
    out.image.resize(fileWords);
    return out;
}

namespace {

// The words of a file, with reads outside it counted as faults.
class ImageReader {
public:
    explicit ImageReader(std::span<const uint16_t> words) : words_(words) {}
    uint16_t operator[](long k) const {
        return k >= 0 && k < static_cast<long>(words_.size()) ? words_[k] : 0;
    }
    bool Holds(long at, long count) const {
        return at >= 0 && count >= 0 && at + count <= static_cast<long>(words_.size());
    }
    std::span<const uint16_t> Words() const { return words_; }

private:
    std::span<const uint16_t> words_;
};

int ModelFromWords(uint16_t w48, int m100) {
    const int h = w48 >> 8, l = w48 & 0xFF;
    if (h == 9) {
        int model = (l & 0x20) ? kK16BQ227 : kK16AQ227 + ((l & 0x08) ? 4 : 0);
        if (l & 0x10) ++model;
        return model;
    }
    if (h == 8) return l > 0x1F ? kK16R10 : l >= 0x10 ? kK16R05 : kK16R20;
    return m100 > 2 ? kK12L : kK12M;
}

bool IsListedModelWord(uint16_t w48) {
    for (int m = 1; m <= kModelCount; ++m)
        if (ModelRow(m).word48 == w48) return true;
    return false;
}

int ClampSize(int v, int low, int high, bool multipleOf16, const char *name,
              std::vector<std::string> &problems) {
    int fixed = std::clamp(v, low, high);
    if (multipleOf16) fixed = std::max(low, fixed / 16 * 16);
    if (fixed != v)
        problems.push_back(std::string(name) + " SIZE " + std::to_string(v) + " READ AS " +
                           std::to_string(fixed));
    return fixed;
}

void ReadChannelCop(const ImageReader &r, ControllerConfig &c, std::vector<std::string> &problems) {
    const long n = r[kTcopEntries];
    const long in = r[kTcopStart], out = r[kTcopSecond];
    long count = std::min<long>(n, kChannelPairs * kPositions);
    if (!r.Holds(in, count) || !r.Holds(out, count)) {
        problems.push_back("TRAFFIC COP LIES OUTSIDE THE FILE");
        return;
    }
    // Segments beyond 16 have table words, written inhibited; only a live
    // word there is news.
    for (long k = count; k < n; ++k) {
        if (!r.Holds(in, k + 1) || !r.Holds(out, k + 1)) break;
        if (r[in + k] != kInhibited || r[out + k] != kInhibited) {
            problems.push_back("TRAFFIC COP ENTRIES BEYOND 16 CHANNEL PAIRS SKIPPED");
            break;
        }
    }
    int refused = 0;
    for (long k = 0; k < count; ++k) {
        TcopPosition &pos = c.channelCop.pairs[k / 16][k % 16];
        auto take = [&](uint16_t w, TcopSide side, uint16_t &word, int &points) {
            if (!ChannelWordInLayout(c.layout, side, w)) {
                ++refused;
                w = kInhibited;
            }
            word = w;
            points = (w & kModeMask) == kInhibited ? 0 : (w & kModeMask) == kDiscreteWord ? 16 : 1;
        };
        take(r[in + k], TcopSide::Input, pos.input, pos.inputCount);
        take(r[out + k], TcopSide::Output, pos.output, pos.outputCount);
    }
    if (refused > 0)
        problems.push_back(std::to_string(refused) +
                           " TRAFFIC COP WORDS OUTSIDE STATE RAM READ AS INHIBITED");
}

void ReadSolveTable(const ImageReader &r, ControllerConfig &c, std::vector<std::string> &problems) {
    c.solveTable = SolveTable{};
    const long at = r[kSolveStart];
    long n = r[kSolveLength];
    const long most = IsK12Family(c.model) ? 64 : 129;
    if (n > most) n = most;
    if (!r.Holds(at, n)) {
        problems.push_back("SEGMENT SCHEDULER LIES OUTSIDE THE FILE");
        return;
    }
    auto word = [&](long k) -> uint16_t { return k < n ? r[at + k] : 0; };
    if (IsK12Family(c.model)) {
        for (long k = 0; k < n; ++k) {
            const uint16_t v = word(k);
            SolveEntry &e = c.solveTable[k];
            const int nibble = v >> 12, low = v & 0xFF;
            if (nibble == 0xF) {
                e.mode = SolveMode::Eol;
                return;
            }
            if (v == 0) {
                e.mode = SolveMode::Wdt;
            } else if (nibble == 0 && low != 0) {
                e = {SolveMode::Continuous, low, low & 31, low & 31, 0};
            } else if (nibble == 8) {
                e = {SolveMode::Continuous, 0, low & 31, low & 31, 0};
            }
        }
        return;
    }
    for (long k = 0; k < kK16SolveEntries && 4 * k < n; ++k) {
        SolveEntry &e = c.solveTable[k];
        e = SolveEntry{};
        const uint16_t first = word(4 * k), control = word(4 * k + 1), io = word(4 * k + 3);
        if (first == 0xFFFF) {
            e.mode = SolveMode::Eol;
            return;
        }
        if (first == 0) {
            // All zero is an unused entry; a watchdog entry carries 0xFFFF.
            e.mode = control == 0 ? SolveMode::Null : SolveMode::Wdt;
            continue;
        }
        e.segment = first & 0xFF;
        e.input = io >> 8;
        e.output = io & 0xFF;
        if (control == 0xFFFF) {
            e.mode = SolveMode::Continuous;
        } else {
            e.mode = SolveMode::Controlled;
            e.control = control;
        }
    }
}

void ReadPortsAndSpecials(const ImageReader &r, ControllerConfig &c,
                          std::vector<std::string> &problems) {
    Specials &s = c.specials;
    const bool k12 = IsK12Family(c.model);
    if (k12) {
        c.ports[0] = {static_cast<uint16_t>(r[130] & 0xFF), r[129], r[123]};
        c.ports[1] = {static_cast<uint16_t>(r[132] & 0xFF), r[131], r[125]};
    } else {
        for (int p = 0; p < kPortCount; ++p) {
            const long at = 129 + 4 * p;
            c.ports[p] = {PortWordFromController(r[at + 1]), r[at], r[at + 3]};
        }
    }
    s.channelsRemote = r[k12 ? 140 : 125] == 0x5555;
    s.skips = (r[96] & 0x8000) != 0;
    s.batteryCoil = r[57];
    s.timerRegister = 0;
    if (r[157] != 0) {
        const int t = (r[157] & 0x7FFF) - c.layout.s4 + 1;
        if (t >= 1 && t <= c.size4) {
            s.timerRegister = t;
        } else {
            problems.push_back("TIMER REGISTER OUTSIDE THE 4XXXX REGISTERS SKIPPED");
        }
    }
    if (!k12) {
        s.asciiPort = AsciiPortFromWord(r[115]);
        s.clockRegisters = r[116] & 0x7FFF;
        s.asciiOutput = r[117] & 0x7FFF;
        s.asciiInput = IsK16B(c.model) ? r[119] & 0x7FFF : 0;
    }
}

void ReadLoadables(const ImageReader &r, ControllerConfig &c, FunctionCatalogue &cat,
                   std::vector<std::string> &problems) {
    for (int k = kFirstConfigPlace; k < kCataloguePlaces; ++k)
        cat.places[k] = CatalogueEntry{};
    for (int s = 2; s < kDxSlots; ++s)
        c.dxSlots[s] = 0;
    if (IsRModel(c.model)) return;
    int n = r[kFunctionCount] & 0xFF;
    if (n <= 18) return;
    const long end = std::min<long>(r[kTcopStart], static_cast<long>(r.Words().size()));
    long at = kFixedWords;
    int place = kFirstConfigPlace;
    while (at < end && r[at] != 0) {
        const auto block = ParseLoadableBlock(r.Words().first(end), at);
        if (!block) {
            problems.push_back("LOADABLE BLOCK AT WORD " + std::to_string(at) + " IS NOT SOUND");
            break;
        }
        const int slot = SlotOfOpCode(block->opCode);
        if (!IsDxOpCode(block->opCode) || !IsLoadableSlot(slot) || place >= kCataloguePlaces) {
            problems.push_back("LOADABLE " + block->name + " SKIPPED");
        } else {
            cat.places[place] = {block->name, static_cast<int>(at) + 1, block->length};
            c.dxSlots[slot] = place++;
        }
        --n;
        at += block->length;
    }
    if (n > 18) {
        c.dxSlots[3] = 3;
        c.dxSlots[4] = 4;
    }
}

} // namespace

ImageRead DecodeConfigImage(std::span<const uint16_t> words, ControllerConfig &c,
                            FunctionCatalogue &cat) {
    ImageRead out;
    auto &problems = out.problems;
    const ImageReader r(words);
    if (r[kWordCount] > words.size())
        problems.push_back("FILE ENDS BEFORE ITS WORD COUNT " + std::to_string(r[kWordCount]));

    c.size0 = ClampSize(r[53], 16, 8192, true, "0XXXX", problems);
    c.size1 = ClampSize(r[58], 16, 8192, true, "1XXXX", problems);
    c.size3 = ClampSize(r[62], 1, 4096, false, "3XXXX", problems);
    c.size4 = ClampSize(r[64], 1, 9999, false, "4XXXX", problems);
    RecomputeLayout(c);
    c.messages = std::min<int>(r[78], 9999);
    c.asciiWords = std::min<int>(r[145], 32767);
    c.remotePorts = r[kRemotePorts];

    // Memory and model.
    int memory = r[99] & 0xFF;
    if (memory == 16) memory = 9;
    const bool w175Valid = (r[101] & 1) != 0;
    const int low175 = w175Valid ? r[175] & 0xFF : 0;
    const int m100 = r[100] & 0xFF;
    const uint16_t w48 = r[kModelWord];
    c.model = ModelFromWords(w48, m100);
    if (!IsListedModelWord(w48))
        problems.push_back("UNKNOWN MODEL WORD, READ AS " + std::string(ModelName(c.model)));
    if (IsRModel(c.model)) {
        if (m100 == 1)
            memory = 10;
        else if (memory == 1)
            memory = low175 == 0x80 ? 11 : 12;
        else if (memory == 2)
            memory = low175 == 0x80 ? 13 : 14;
        else if (memory == 4 && low175 == 0)
            memory = 15;
    }
    const int fitted = FitMemoryRow(c.model, memory);
    if (fitted != memory)
        problems.push_back("MEMORY WORDS DO NOT MATCH THE MODEL, READ AS " +
                           std::string(MemoryLabel(fitted)));
    c.memory = fitted;
    c.extended = ExtendedRowFromWords(r[171], r[172]);

    int segments = r[kSegments];
    if (segments > MaxSegments(c.model)) {
        problems.push_back("SEGMENTS " + std::to_string(segments) + " READ AS " +
                           std::to_string(MaxSegments(c.model)));
        segments = MaxSegments(c.model);
    }
    c.segments = segments;
    if (c.remotePorts > kRemotePortWords - 1 || c.remotePorts % 2 != 0) {
        problems.push_back("REMOTE PORTS " + std::to_string(c.remotePorts) + " SKIPPED");
        c.remotePorts = 0;
    }

    const TrafficCopStyle style = StyleOf(c);
    ResetTrafficCop(c, style);
    if (style == TrafficCopStyle::ChannelPair) {
        c.drops = c.segments;
        ReadChannelCop(r, c, problems);
    } else {
        ReadDropBlock(words, r[kTcopStart], r[kTcopSecond], c, problems);
    }
    ReadSolveTable(r, c, problems);

    c.remotePortWords = RemotePortTable{};
    const long remoteAt = r[kRemoteTable];
    if (!r.Holds(remoteAt, c.remotePorts)) {
        problems.push_back("REMOTE PORT TABLE LIES OUTSIDE THE FILE");
    } else {
        for (int k = 0; k < c.remotePorts; ++k)
            c.remotePortWords[k] = r[remoteAt + k];
    }
    ReadPortsAndSpecials(r, c, problems);
    ReadLoadables(r, c, cat, problems);
    return out;
}

WriteWarnings CheckWriteWarnings(const ControllerConfig &c) {
    WriteWarnings w;
    w.dropsExceedMaximum = c.drops > ModelRow(c.model).maxDrops;
    if (IsDropStyle(c.model)) {
        const auto beyond = [&](const Slot &s, TcopSide side) {
            const auto range = CardReferences(s, side);
            if (!range) return false;
            const int kind = side == TcopSide::Input ? s.inputKind : s.outputKind;
            const int size = kind == 0   ? c.size0
                             : kind == 1 ? c.size1
                             : kind == 3 ? c.size3
                                         : c.size4;
            return range->last - kind * 10000L > size;
        };
        for (int d = 0; d < std::clamp(c.drops, 0, kDrops); ++d)
            for (const auto &rack : c.dropCop.drops[d].racks)
                for (const Slot &s : rack)
                    if (s.Occupied() && (beyond(s, TcopSide::Input) || beyond(s, TcopSide::Output)))
                        w.referencesBeyondSizes = true;
        for (int d = std::clamp(c.drops, 0, kDrops); d < kDrops; ++d)
            for (const auto &rack : c.dropCop.drops[d].racks)
                for (const Slot &s : rack)
                    if (s.Occupied()) w.trafficCopNotWritten = true;
    } else {
        for (int n = std::clamp(c.segments, 0, kChannelPairs); n < kChannelPairs; ++n)
            for (const TcopPosition &p : c.channelCop.pairs[n])
                if (p.input != kInhibited || p.output != kInhibited) w.trafficCopNotWritten = true;
    }
    if (IsDropStyle(c.model) && c.drops >= 2) {
        for (int d = 1; d < std::min(c.drops, kDrops); ++d)
            for (int slot = 0; slot < 3; ++slot)
                if (c.dropCop.drops[d].racks[0][slot].Occupied()) w.cardsInReservedSlots = true;
    }
    return w;
}

LoadableArea LoadableAreaOf(std::span<const uint16_t> words) {
    LoadableArea area;
    if (words.size() <= static_cast<std::size_t>(kFixedWords)) {
        area.none = "TOO SHORT FOR A CONFIGURATION: NO FUNCTIONS";
        return area;
    }
    const int model = words[kModelWord];
    area.functions = words[kFunctionCount] & 0xFF;
    const std::string count = "WORD 98 HOLDS " + std::to_string(area.functions);
    if (area.functions < 19)
        area.none = count + ": NO LOADABLE FUNCTIONS";
    else if (model >= 0x0801 && model <= 0x08FF)
        area.none = "AN R MODEL HAS NO LOADABLE FUNCTIONS";
    else if (model > 100 && area.functions < 21)
        area.none = count + ": A K16 SHOWS NO LOADABLE FUNCTIONS BELOW 21";
    if (!area.none.empty()) return area;
    area.from = kFixedWords;
    const std::size_t trafficCop = words[kTcopStart];
    area.end = trafficCop >= area.from && trafficCop <= words.size() ? trafficCop : words.size();
    return area;
}

} // namespace config
