/*
 * Turns a configuration into its word image and back. Building checks the sizes, then lays out
 * memory section by section behind one moving allocation pointer; later sections read addresses
 * that earlier ones stored, so their order is fixed. The pointer's value after the remote port
 * tables is the file length, and areas beyond it exist as addresses in the fixed table but are cut
 * from the file. Decoding takes sizes and layout first, then the model, then the parts that depend
 * on both, replacing or skipping unsound values and noting a problem for the user.
 */
#include "config/config_image.h"

#include <algorithm>
#include <array>

#include "config/config_words.h"
#include "config/traffic_cop.h"

namespace config {

namespace {

namespace wd = word;

// Gives the next multiple of 16 for sizes of zero or more: 16 stays 16, 17 becomes 32.
int RoundUp16(int v) {
    return (v + 15) / 16 * 16;
}

// The image with every store bounds-checked.
class ImageWriter {
public:
    explicit ImageWriter(ConfigImage &image) : image_(image) {}
    // A store outside the image is dropped and remembered in a flag that is never cleared, so the
    // sections need no checks of their own and BuildConfigImage asks once at the end. Values are
    // cut to 16 bits.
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
    // A state table word: 0x8000 OR its state RAM word.
    void SetTable(long k, long at) { Set(k, 0x8000 | at); }
    // Removes the 0x8000 mark that SetTable adds, giving back the bare state RAM address.
    long TableAt(long k) const { return Get(k) & 0x7FFF; }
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
    // Adding 1 before dividing by 3 rounds to nearest: x = 8 gives 3 and x = 10 gives 3. Negative
    // values are mirrored because C++ division truncates toward zero, so x = -2 gives -1.
    const long q = x >= 0 ? (x + 1) / 3 : -((-x + 1) / 3); // thirds never tie
    return q - 79;
}

void WriteSolveTable(const ControllerConfig &c, ImageWriter &w, long at) {
    if (K12(c)) {
        for (int k = 0; k < kSolveEntries; ++k) {
            const SolveEntry &e = c.solveTable[k];
            // Modes not named below leave the word 0, which ReadSolveTable takes as Wdt in a K12
            // table.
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
        // Input goes in the high byte and output in the low one: 3 and 5 give 0x0305.
        const long io = (e.input & 0xFF) * 256 + (e.output & 0xFF);
        switch (e.mode) {
        case SolveMode::Null:
            break;
        case SolveMode::Eol:
            v[0] = 0xFFFF;
            break;
        case SolveMode::Wdt:
            // The first word stays 0 as in a Null entry; the 0xFFFF in the second is what lets the
            // reader tell the two apart.
            v[1] = v[2] = 0xFFFF;
            break;
        case SolveMode::Continuous:
            v[0] = e.segment;
            v[1] = v[2] = 0xFFFF;
            v[3] = io;
            break;
        case SolveMode::Controlled:
            v[0] = e.segment;
            // The reader tells Controlled from Continuous by this word: 0xFFFF means Continuous,
            // and other values are taken as the control.
            v[1] = e.control;
            v[2] = 0xFFFF;
            v[3] = io;
            break;
        }
        // The last entry gets its first word alone; writing all four would run into the area
        // behind the table.
        const int words = k == kK16SolveEntries - 1 ? 1 : 4; // the table ends on word 129
        for (int i = 0; i < words; ++i)
            w.Set(at + 4 * k + i, v[i]);
    }
}

void WritePorts(const ControllerConfig &c, ImageWriter &w) {
    // ReadPortsAndSpecials compares with exactly 0x5555, and another value reads as not remote.
    const uint16_t remote = c.specials.channelsRemote ? 0x5555 : 0;
    if (K12(c)) {
        w.Set(wd::kK12Port1Delay, c.ports[0].delay);
        w.Set(wd::kK12Port2Delay, c.ports[1].delay);
        w.Set(wd::kK12Port1Address, c.ports[0].address);
        w.Set(wd::kK12Port1Word, c.ports[0].word);
        w.Set(wd::kK12Port2Address, c.ports[1].address);
        w.Set(wd::kK12Port2Word, c.ports[1].word);
        w.Set(wd::kK12PortBufferA, 10);
        w.Set(wd::kK12PortBufferA + 1, 0xB500);
        w.Set(wd::kK12PortBufferB, 0x100);
        w.Set(wd::kK12PortBufferB + 1, 0xB600);
        w.Set(wd::kK12ChannelsRemote, remote);
        w.Set(wd::kPortMode, 1);
        return;
    }
    // Each port's third word is this base plus 0x100 per port: 0xB200, 0xB300 and so on for a
    // K16B. It is derived from the model, so the reader does not take it back.
    const long base = IsK16B(c.model) ? 0xB200 : 0x9000;
    w.Set(wd::kK16Word123, 0);
    w.Set(wd::kK16ChannelsRemote, remote);
    for (int p = 0; p < kPortCount; ++p) {
        const long at = wd::kK16Ports + wd::kK16PortWords * p;
        w.Set(at, c.ports[p].address);
        // K16 models store the port word in a converted form that PortWordFromController turns
        // back on reading; the K12 branch above stores it as it is.
        w.Set(at + 1, ControllerPortWord(c.ports[p].word));
        w.Set(at + 2, base + 0x100 * p);
        w.Set(at + 3, c.ports[p].delay);
    }
    w.Set(wd::kPortMode, 10);
}

// The controller's memory map, section by section in the controller's
// order: each section lays its areas at the running allocation pointer and
// moves it on; later sections use the words the earlier ones set.
class MemoryMap {
public:
    // The image is held by reference and must already have its full size, since ImageWriter checks
    // stores against it. Discrete sizes are divided exactly into words when they are multiples of
    // 16, but registers round up: 2050 registers need 129 words of bits.
    MemoryMap(const ControllerConfig &c, ConfigImage &image)
        : c_(c), w_(image), model_(ModelRow(c.model)), k12_(K12(c)),
          drop_(model_.style == TrafficCopStyle::Drop), d0_(c.size0 / 16), d1_(c.size1 / 16),
          r4_((c.size4 + 15) / 16) {}

    ImageWriter &Writer() { return w_; }
    long Pointer() const { return p_; }

    // The state tables, up from the bottom of state RAM and down from the
    // model's top value.
    void StateTables() {
        w_.SetTable(wd::kCoilTable, 0);
        w_.Set(wd::kCoilCount, c_.size0);
        long state = d0_;
        w_.SetTable(wd::kInputTable, state);
        w_.Set(wd::kInputCount, c_.size1);
        // With 1024 coils, 512 inputs, 100 input registers and 2000 holding registers, the inputs
        // start at word 64, the input registers at 96, and the holding registers at 196 rounded up
        // to 208. The state end is then 2208.
        state = RoundUp16(state + d1_);
        w_.SetTable(wd::kInputRegisterTable, state);
        w_.Set(wd::kInputRegisterCount, c_.size3);
        state = RoundUp16(state + c_.size3);
        w_.SetTable(wd::kHoldingRegisterTable, state);
        w_.Set(wd::kHoldingRegisterCount, c_.size4);
        long t = model_.topT0;
        for (const auto &[word, step] : {std::pair{wd::kInputDisables, d1_},
                                         {wd::kCoilDisables, d0_},
                                         {wd::kInputHistory, d1_},
                                         {wd::kCoilHistory, d0_},
                                         {wd::kHoldingBitsB, r4_},
                                         {wd::kHoldingBitsA, r4_}}) {
            // The step is taken before the address is stored, so each address is the lowest word
            // of its table. The order of the list is the order in memory: with 32 input words and
            // 64 coil words, the input disables lie at the top value less 32 and the coil disables
            // at the top value less 96.
            t -= step;
            w_.SetTable(word, t);
        }
        w_.Set(wd::kStateEnd, w_.TableAt(wd::kHoldingRegisterTable) + c_.size4);
        w_.Set(wd::kDiscreteWords, d0_ + d1_);
        // This copy keeps the 0x8000 mark, while the two words after it hold bare addresses.
        w_.Set(wd::kCoilDisablesMark, w_.Get(wd::kCoilDisables));
        w_.Set(wd::kCoilHistoryAt, w_.TableAt(wd::kCoilHistory));
        w_.Set(wd::kCoilDisablesAt, w_.TableAt(wd::kCoilDisables));
    }

    // The loadable blocks' room and the number of DX functions.
    void Loadables(std::span<const BlockWords> blocks, int listedFunctions) {
        // 18 is the count with no loadables, and ReadLoadables compares against the same number,
        // so both must change together.
        functions_ = 18;
        if (IsRModel(c_.model)) {
            functions_ += listedFunctions;
            return;
        }
        // Slots 3 and 4 count one each when in use and need no block in the file. With both in use
        // and two blocks, the count is 22.
        functions_ +=
            (c_.dxSlots[3] != 0) + (c_.dxSlots[4] != 0) + static_cast<long>(blocks.size());
        if (blocks.empty()) return;
        for (const BlockWords &b : blocks)
            p_ += static_cast<long>(b.size());
        // Leaves one zero word behind the last block. ReadLoadables stops there; without it, the
        // first traffic cop word could be parsed as another block. With no blocks, no such word is
        // reserved and the traffic cop starts right after the fixed table.
        p_ += 1;
    }

    void TrafficCop() {
        segments_ = std::clamp(c_.segments, 0, MaxSegments(c_.model));
        reserve_ = DropBlockReserve(c_);
        // A drop model has one area, and kTrafficCopSecond holds its length. Otherwise there are
        // two tables of 16 words a segment, inputs then outputs, and the same word holds the
        // second table's address: 2 segments take 32 + 32 words.
        if (drop_) {
            w_.Set(wd::kTrafficCop, p_);
            w_.Set(wd::kTrafficCopSecond, reserve_);
            p_ += reserve_;
        } else {
            w_.Set(wd::kTrafficCopEntries, 16 * segments_);
            w_.Set(wd::kTrafficCop, p_);
            p_ += 16 * segments_;
            w_.Set(wd::kTrafficCopSecond, p_);
            p_ += 16 * segments_;
        }
        w_.Set(wd::kSegments, c_.segments);
    }

    // The segment scheduler and the remote port tables, the last areas of
    // the file: the pointer then gives the file's length.
    void SchedulerAndRemotePorts() {
        // ReadSolveTable caps the stored length at these same two values.
        const long solveLength = k12_ ? 64 : 129;
        w_.Set(wd::kSolveLength, solveLength);
        w_.Set(wd::kSolveTable, p_);
        p_ += solveLength;
        // This bound also limits how many words VariableAreas copies out of remotePortWords.
        remote_ = std::clamp(c_.remotePorts, 0, kRemotePortWords - 1);
        w_.Set(wd::kRemotePorts, c_.remotePorts);
        w_.Set(wd::kRemoteTable, p_);
        p_ += remote_;
        // A second area of the same length is reserved, but VariableAreas fills the first alone,
        // so this one stays zero.
        w_.Set(wd::kRemoteTable2, p_);
        p_ += remote_;
        // Must be stored before ControllerAreas moves the pointer on. The decoder compares it with
        // the words actually present to notice a cut file.
        w_.Set(wd::kFileWords, p_);
        w_.Set(wd::kFileWordsHigh, 0);
    }

    // The controller's own areas behind the file.
    void ControllerAreas() {
        // From here on, space is given out as addresses and lengths but nothing is stored in it,
        // as these areas lie past the end of the file.
        w_.Set(wd::kCoilUsage, p_);
        p_ += d0_;
        w_.Set(wd::kCoilUsageLength, d0_);
        w_.Set(wd::kCoilUsageLengthCopy, d0_);
        if (k12_) {
            const long start = p_;
            w_.Set(wd::kK12StateCopy, p_);
            // The length comes from the word StateTables set, so that section must have run first.
            w_.Set(wd::kK12StateCopyLength, w_.Get(wd::kStateEnd));
            p_ += w_.Get(wd::kK12StateCopyLength);
            w_.Set(wd::kK12DiscreteLengthA, d0_ + d1_);
            w_.Set(wd::kK12DiscreteAreaA, p_);
            p_ += d0_ + d1_;
            w_.Set(wd::kK12DiscreteLengthB, d0_ + d1_);
            w_.Set(wd::kK12DiscreteAreaB, p_);
            p_ += d0_ + d1_;
            w_.Set(wd::kK12RegisterBitsLength, 2 * r4_);
            w_.Set(wd::kK12RegisterBits, p_);
            p_ += 2 * r4_;
            w_.Set(wd::kArea120, p_);
            p_ += 1;
            // kArea121 and kArea122 sit at fixed offsets 0xA0 and 0xA1 from the start. The minimum
            // keeps a small configuration from placing later areas over them: areas totalling 200
            // words are stretched to 0x141, which is 321.
            if (p_ - start < 0x141) p_ = start + 0x141;
            w_.Set(wd::kArea121, start + 0xA0);
            w_.Set(wd::kArea122, start + 0xA1);
        } else if (drop_) {
            w_.Set(wd::kDropPortArea, c_.model == kK16BQ235 ? 0xB500 : 0x9300);
            // The areas form a chain of fixed distances from the end of the coil usage area. If
            // that is word 1000, the others start at 1128, 1288, 1299 and 1492, and the pointer
            // moves to 1571, or to 1611 for kK16BQ235.
            const long a51 = w_.Get(wd::kCoilUsage) + w_.Get(wd::kCoilUsageLength);
            const long a70 = a51 + 0x80, a91 = a70 + 0xA0, a120 = a91 + 0xB, a118 = a120 + 0xC1;
            w_.Set(wd::kDropArea, a51);
            w_.Set(wd::kDropArea2, a70);
            // On drop models this word carries an area address. ReadChannelCop, which uses it as
            // an entry count, runs for channel-pair models alone.
            w_.Set(wd::kTrafficCopEntries, a91);
            w_.Set(wd::kArea120, a120);
            w_.Set(wd::kArea118, a118);
            w_.Set(wd::kArea121, a118);
            w_.Set(wd::kArea122, a118 + 1);
            p_ = a118 + (c_.model == kK16BQ235 ? 0x77 : 0x4F);
        } else {
            w_.Set(wd::kArea120, p_);
            p_ += 0xA0;
            w_.Set(wd::kArea121, p_);
            w_.Set(wd::kArea122, p_ + 1);
            p_ += 0xA1;
            w_.Set(wd::kArea118, p_);
            p_ += c_.model == kK16BQ227 ? 0x77 : 0x4F;
        }
    }

    void Messages() {
        w_.Set(wd::kMessageSlots, c_.messages);
        w_.Set(wd::kMessageAreaSize, c_.asciiWords);
        w_.Set(wd::kMessageTable, c_.messages > 0 ? p_ : 0);
        p_ += c_.messages;
        if (c_.asciiWords > 0) {
            w_.Set(wd::kMessageArea, p_);
            // Starts one word before the message area, as no message is stored yet. With the
            // pointer at 2000 and 10 messages, the table is at 2000, the area at 2010 and this
            // word holds 2009.
            w_.Set(wd::kLastMessageWord, p_ - 1);
        }
        p_ += c_.asciiWords;
        w_.Set(wd::kHighestMessage, 0);
    }

    // The user logic: false when no room is left for it.
    bool UserLogic() {
        // On this model the logic must start on an even word, so the pointer moves before the
        // start is stored: 2001 becomes 2002.
        if (c_.model == kK12L && p_ % 2 != 0) ++p_;
        w_.Set(wd::kLogicStart, p_);
        // With 8192 words of memory and the pointer at 3000, kK12M gets 5112 words, kK12L 3382 and
        // the other models 5190. A result of 0 still passes; less than 0 makes the build fail.
        const long m = MemoryWords(c_.memory);
        long logic;
        if (c_.model == kK12M) {
            logic = m - p_ - 80;
        } else if (c_.model == kK12L) {
            logic = K12LLogicWords(m, p_);
        } else {
            logic = m - p_ - 2;
        }
        if (logic < 0) return false;
        w_.Set(wd::kLogicSize, logic);
        return true;
    }

    void WriteSpecials() {
        const Specials &s = c_.specials;
        const StateLayout layout =
            ControllerConfig::ComputeLayout(c_.size0, c_.size1, c_.size3, c_.size4);
        w_.Set(wd::kBatteryCoil, s.batteryCoil);
        // Register 0 means no timer register. Otherwise the word is the register's state RAM
        // address with the 0x8000 mark: with s4 at 208, register 10 becomes 217, stored as 0x80D9.
        w_.Set(wd::kTimerRegister,
               s.timerRegister > 0 ? 0x8000 | (layout.s4 + s.timerRegister - 1) : 0);
        // The reader asks SpecialWordsOf too, so both directions agree on which words a model
        // holds.
        const SpecialWords held = SpecialWordsOf(c_.model);
        if (held.asciiPort) w_.Set(wd::kAsciiPort, AsciiPortWord(s.asciiPort));
        if (held.clockRegisters) w_.Set(wd::kClockRegisters, s.clockRegisters);
        if (held.asciiOutput) w_.Set(wd::kAsciiOutput, s.asciiOutput);
        if (held.asciiInput) w_.Set(wd::kAsciiInput, s.asciiInput);
    }

    // The constants, memory, model and extended memory words.
    void Constants() {
        // The constants go in first, so a word set later in the build wins over a constant for the
        // same word.
        for (const wd::FixedWord &f : wd::kConstantWords)
            w_.Set(f.word, f.value);
        w_.Set(wd::kFamilyMark1, k12_ ? 2 : 1);
        w_.Set(wd::kFamilyMark2, k12_ ? 2 : 1);
        const MemoryWordSet mem = MemoryWordsFor(c_.model, c_.memory);
        w_.Set(wd::kMemorySize, mem.w99);
        w_.Set(wd::kMemoryClass, mem.w100);
        w_.Set(wd::kStatus, mem.w101);
        w_.Set(wd::kMemoryHigh, mem.w174);
        w_.Set(wd::kMemoryOption, mem.w175);
        // Counted in Loadables, which must therefore have run.
        w_.Set(wd::kFunctionCount, functions_);
        w_.Set(wd::kModel, model_.word48);
        w_.Set(wd::kModelWord, model_.word107);
        w_.Set(wd::kModelCheck, model_.word111);
        // A negative word96Bits means the model adds no bits; the top bit is left for the skips
        // option.
        w_.Set(wd::kOptions,
               (c_.specials.skips ? 0x8000 : 0) | (model_.word96Bits >= 0 ? model_.word96Bits : 0));
        const ExtendedWordPair ext = ExtendedWordsFor(c_.extended);
        w_.Set(wd::kExtendedFiles, ext.w171);
        w_.Set(wd::kExtendedRest, ext.w172);
    }

    // The variable areas of the file: the loadable blocks, the traffic cop,
    // the scheduler and the remote port words.  False when the drop block
    // needs more than its reserve.
    bool VariableAreas(std::span<const BlockWords> blocks, ConfigImage &image) {
        // The blocks fill the room that Loadables reserved at the same starting word. The zero
        // word behind them needs no store because the image starts zeroed.
        long at = kFixedWords;
        for (const BlockWords &b : blocks) {
            for (uint16_t v : b)
                w_.Set(at++, v);
        }
        if (drop_) {
            // This writes to the image directly rather than through w_, so the overflow flag does
            // not cover it; the reserve is passed as its limit and the return value reports a
            // block that does not fit.
            if (!WriteDropBlock(c_, image, w_.Get(wd::kTrafficCop), reserve_)) return false;
        } else {
            const long in = w_.Get(wd::kTrafficCop), out = w_.Get(wd::kTrafficCopSecond);
            for (int k = 0; k < 16 * segments_; ++k) {
                // The controller can have more segments than the configuration keeps channel pairs
                // for. Those extra words take a default position instead of indexing past the
                // array.
                const bool held = k / 16 < kChannelPairs;
                const TcopPosition pos =
                    held ? c_.channelCop.pairs[k / 16][k % 16] : TcopPosition{};
                w_.Set(in + k, pos.input);
                w_.Set(out + k, pos.output);
            }
        }
        WriteSolveTable(c_, w_, w_.Get(wd::kSolveTable));
        const long remoteAt = w_.Get(wd::kRemoteTable);
        for (int k = 0; k < remote_; ++k)
            w_.Set(remoteAt + k, c_.remotePortWords[k]);
        return true;
    }

private:
    // Members are initialised in the order declared here, whatever the constructor's list says.
    // drop_ reads model_, so model_ must stay ahead of it.
    const ControllerConfig &c_;
    ImageWriter w_;
    const ModelInfo &model_;
    const bool k12_, drop_;
    const long d0_, d1_, r4_;
    long p_ = kFixedWords;
    long functions_ = 18;
    int segments_ = 0, reserve_ = 0, remote_ = 0;
};

} // namespace

// The three size errors share one text, and kAllocated gives an empty one.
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
    // Adds what grows up from the bottom of state RAM to what grows down from the top. Disables
    // and history take two bits a discrete, hence the division by 8. For 1024 coils, 512 inputs,
    // 100 input registers and 2000 holding registers this is 192 + 2000 + 208 + 250 = 2650 words.
    const long total = (c.size0 + c.size1) / 8 + c.size4 + s4 + 2 * r4;
    switch (c.model) {
    case kK12L:
        return total > 0x34FF ? kTotalTooLarge : kAllocated;
    case kK16BQ227:
    case kK16BQ235:
        return total > 0x31FF ? kTotalTooLarge : kAllocated;
    default: {
        // The limit itself is allowed: coils and inputs together may reach 2048, and 2049 is
        // refused. Discretes are tested first, so they name the error when both are too large.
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
    // Loadables reserves no room for blocks on an R model, so blocks left in here would be written
    // over the traffic cop.
    if (IsRModel(c.model)) blocks = {};
    MemoryMap map(c, out.image);
    map.StateTables();
    map.Loadables(blocks, listedFunctions);
    map.TrafficCop();
    map.SchedulerAndRemotePorts();
    // Taken now because the pointer next runs on through areas that are not part of the file.
    const long fileWords = map.Pointer();
    if (fileWords > kImageWords) {
        out.error = kImageOverflow;
        return out;
    }
    map.ControllerAreas();
    map.Messages();
    if (!map.UserLogic()) {
        out.error = kNoLogicSpace;
        return out;
    }
    map.WriteSpecials();
    map.Constants();
    WritePorts(c, map.Writer());
    if (!map.VariableAreas(blocks, out.image)) {
        out.error = kTrafficCopOverflow;
        return out;
    }
    // Asked after the last store, so that an overflow in whichever section is caught before the
    // image is handed out.
    if (map.Writer().Overflow()) {
        out.error = kImageOverflow;
        return out;
    }
    // The fixed table keeps its addresses of areas beyond this length; only their zero words are
    // cut off.
    out.image.resize(fileWords);
    return out;
}

namespace {

// The words of a file, with reads outside it counted as faults.
class ImageReader {
public:
    explicit ImageReader(std::span<const uint16_t> words) : words_(words) {}
    // A word outside the file reads as 0 with no report, so a short file decodes like one padded
    // with zeros. Code that copies a whole run asks Holds first.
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
        // Adds to the model constants, so it depends on their numbering. Low byte 0x18 gives
        // kK16AQ227 + 5, as 0x08 adds 4 and 0x10 adds 1; with 0x20 set, the 0x08 bit is ignored.
        int model = (l & 0x20) ? kK16BQ227 : kK16AQ227 + ((l & 0x08) ? 4 : 0);
        if (l & 0x10) ++model;
        return model;
    }
    if (h == 8) return l > 0x1F ? kK16R10 : l >= 0x10 ? kK16R05 : kK16R20;
    return m100 > 2 ? kK12L : kK12M;
}

bool IsListedModelWord(uint16_t w48) {
    // ModelFromWords gives some model for whatever word it gets; this exact comparison lets the
    // decoder report when that was a guess.
    for (int m = 1; m <= kModelCount; ++m)
        if (ModelRow(m).word48 == w48) return true;
    return false;
}

int ClampSize(int v, int low, int high, bool multipleOf16, const char *name,
              std::vector<std::string> &problems) {
    int fixed = std::clamp(v, low, high);
    // Rounds down after clamping: 1000 coils are read as 992 and 9000 as 8192, and both are
    // reported.
    if (multipleOf16) fixed = std::max(low, fixed / 16 * 16);
    if (fixed != v)
        problems.push_back(std::string(name) + " SIZE " + std::to_string(v) + " READ AS " +
                           std::to_string(fixed));
    return fixed;
}

void ReadChannelCop(const ImageReader &r, ControllerConfig &c, std::vector<std::string> &problems) {
    const long n = r[wd::kTrafficCopEntries];
    const long in = r[wd::kTrafficCop], out = r[wd::kTrafficCopSecond];
    long count = std::min<long>(n, kChannelPairs * kPositions);
    if (!r.Holds(in, count) || !r.Holds(out, count)) {
        problems.push_back("TRAFFIC COP LIES OUTSIDE THE FILE");
        return;
    }
    // Segments beyond 16 have table words, written inhibited; only a live
    // word there is news.
    for (long k = count; k < n; ++k) {
        // Holding entry k takes k + 1 words in each table; the scan stops quietly where the file
        // ends.
        if (!r.Holds(in, k + 1) || !r.Holds(out, k + 1)) break;
        if (r[in + k] != kInhibited || r[out + k] != kInhibited) {
            problems.push_back("TRAFFIC COP ENTRIES BEYOND 16 CHANNEL PAIRS SKIPPED");
            break;
        }
    }
    // Words refused, counted by their cause.
    std::array<int, 7> refused{};
    for (long k = 0; k < count; ++k) {
        TcopPosition &pos = c.channelCop.pairs[k / 16][k % 16];
        auto take = [&](uint16_t w, TcopSide side, uint16_t &word, int &points) {
            // The check compares addresses with the areas in c.layout, so the layout must already
            // match the sizes just read.
            const ChannelWordFault fault = ChannelWordFaultOf(c.layout, side, w);
            if (fault != ChannelWordFault::None) {
                // The fault's number is the index, so the array must be longer than the highest
                // fault value, and a new fault also needs a line in the list of causes to be
                // reported.
                ++refused[static_cast<int>(fault)];
                w = kInhibited;
            }
            word = w;
            // The count follows from the word after any replacement, so a refused word counts 0
            // points; a discrete word counts 16 and other live words 1.
            points = (w & kModeMask) == kInhibited ? 0 : (w & kModeMask) == kDiscreteWord ? 16 : 1;
        };
        take(r[in + k], TcopSide::Input, pos.input, pos.inputCount);
        take(r[out + k], TcopSide::Output, pos.output, pos.outputCount);
    }
    using F = ChannelWordFault;
    const std::pair<F, const char *> causes[] = {
        {F::DiscreteAtRegister, " TRAFFIC COP DISCRETE WORDS AT REGISTER ADDRESSES"},
        {F::RegisterAtDiscrete, " TRAFFIC COP REGISTER WORDS AT DISCRETE ADDRESSES"},
        {F::InputAtOutput, " TRAFFIC COP INPUT WORDS AT OUTPUT ADDRESSES"},
        {F::OutputAtInput, " TRAFFIC COP OUTPUT WORDS AT INPUT ADDRESSES"},
        {F::UnknownMode, " TRAFFIC COP WORDS OF NO KNOWN MODE"},
        {F::OutsideAreas, " TRAFFIC COP WORDS OUTSIDE THE 0X,1X,3X,4X AREAS"},
    };
    for (const auto &[fault, text] : causes)
        if (const int n = refused[static_cast<int>(fault)]; n > 0)
            problems.push_back(std::to_string(n) + text + " READ AS INHIBITED");
}

void ReadSolveTable(const ImageReader &r, ControllerConfig &c, std::vector<std::string> &problems) {
    // Cleared first, so a scheduler outside the file leaves the default table and nothing from an
    // earlier file.
    c.solveTable = SolveTable{};
    const long at = r[wd::kSolveTable];
    long n = r[wd::kSolveLength];
    const long most = IsK12Family(c.model) ? 64 : 129;
    if (n > most) n = most;
    if (!r.Holds(at, n)) {
        problems.push_back("SEGMENT SCHEDULER LIES OUTSIDE THE FILE");
        return;
    }
    // Words past the stored length read as 0. With 129 words, the K16 entry at word 128 has its
    // first word alone, and its control, input and output come back as 0.
    auto word = [&](long k) -> uint16_t { return k < n ? r[at + k] : 0; };
    if (IsK12Family(c.model)) {
        for (long k = 0; k < n; ++k) {
            const uint16_t v = word(k);
            SolveEntry &e = c.solveTable[k];
            const int nibble = v >> 12, low = v & 0xFF;
            // A top nibble of 0xF is enough to end the table, and the entries behind it keep their
            // defaults.
            if (nibble == 0xF) {
                e.mode = SolveMode::Eol;
                return;
            }
            if (v == 0) {
                e.mode = SolveMode::Wdt;
            } else if (nibble == 0 && low != 0) {
                // The whole low byte is kept as the segment, and its low five bits fill the next
                // two members: 40 gives 40, 8 and 8.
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
        c.ports[0] = {static_cast<uint16_t>(r[wd::kK12Port1Word] & 0xFF), r[wd::kK12Port1Address],
                      r[wd::kK12Port1Delay]};
        c.ports[1] = {static_cast<uint16_t>(r[wd::kK12Port2Word] & 0xFF), r[wd::kK12Port2Address],
                      r[wd::kK12Port2Delay]};
    } else {
        for (int p = 0; p < kPortCount; ++p) {
            const long at = wd::kK16Ports + wd::kK16PortWords * p;
            c.ports[p] = {PortWordFromController(r[at + 1]), r[at], r[at + 3]};
        }
    }
    s.channelsRemote = r[k12 ? wd::kK12ChannelsRemote : wd::kK16ChannelsRemote] == 0x5555;
    s.skips = (r[wd::kOptions] & 0x8000) != 0;
    s.batteryCoil = r[wd::kBatteryCoil];
    s.timerRegister = 0;
    if (r[wd::kTimerRegister] != 0) {
        // Undoes the formula in WriteSpecials: 0x80D9 loses its mark to become 217, and with s4 at
        // 208 that is register 10. Results outside 1 to size4 leave the timer at none.
        const int t = (r[wd::kTimerRegister] & 0x7FFF) - c.layout.s4 + 1;
        if (t >= 1 && t <= c.size4) {
            s.timerRegister = t;
        } else {
            problems.push_back("TIMER REGISTER OUTSIDE THE 4XXXX REGISTERS SKIPPED");
        }
    }
    // A special the model holds no word for reads as none.
    const SpecialWords held = SpecialWordsOf(c.model);
    s.asciiPort = held.asciiPort ? AsciiPortFromWord(r[wd::kAsciiPort]) : AsciiPort{};
    s.clockRegisters = held.clockRegisters ? r[wd::kClockRegisters] & 0x7FFF : 0;
    s.asciiOutput = held.asciiOutput ? r[wd::kAsciiOutput] & 0x7FFF : 0;
    s.asciiInput = held.asciiInput ? r[wd::kAsciiInput] & 0x7FFF : 0;
}

void ReadLoadables(const ImageReader &r, ControllerConfig &c, FunctionCatalogue &cat,
                   std::vector<std::string> &problems) {
    // Done before the R model return, so functions from a file read earlier do not linger. Library
    // places are not touched.
    for (int k = kFirstConfigPlace; k < kCataloguePlaces; ++k)
        cat.places[k] = CatalogueEntry{};
    for (int s = 2; s < kDxSlots; ++s)
        c.dxSlots[s] = 0;
    if (IsRModel(c.model)) return;
    int n = r[wd::kFunctionCount] & 0xFF;
    if (n <= 18) return;
    // Loadables lie between the fixed table and the traffic cop, and a bad traffic cop address
    // must not lead the parser past the words present.
    const long end = std::min<long>(r[wd::kTrafficCop], static_cast<long>(r.Words().size()));
    long at = kFixedWords;
    int place = kFirstConfigPlace;
    while (at < end && r[at] != 0) {
        const auto block = ParseLoadableBlock(r.Words().first(end), at);
        if (!block) {
            problems.push_back("LOADABLE BLOCK AT WORD " + std::to_string(at) + " IS NOT SOUND");
            break;
        }
        const int slot = SlotOfOpCode(block->opCode);
        // A block that finds no slot or free place is still counted and stepped over, so the
        // blocks behind it can be read.
        if (!IsDxOpCode(block->opCode) || !IsLoadableSlot(slot) || place >= kCataloguePlaces) {
            problems.push_back("LOADABLE " + block->name + " SKIPPED");
        } else {
            // The catalogue keeps record numbers from 1, so a block at word 176 gets position 177;
            // CopyBlock takes the 1 off again.
            cat.places[place] = {block->name, static_cast<int>(at) + 1, block->length};
            c.dxSlots[slot] = place++;
        }
        --n;
        at += block->length;
    }
    // Each block took one from the count, so a remainder above 18 stands for functions without
    // blocks. From 22 with two blocks, 20 is left and both slots are set.
    if (n > 18) {
        c.dxSlots[3] = 3;
        c.dxSlots[4] = 4;
    }
}

} // namespace

ImageRead DecodeConfigImage(std::span<const uint16_t> words, ControllerConfig &c,
                            FunctionCatalogue &cat) {
    // Changes are made to c and cat step by step, so a caller that wants all or nothing passes
    // copies, as ReadConfigurationBytes does.
    ImageRead out;
    auto &problems = out.problems;
    const ImageReader r(words);
    if (r[wd::kFileWords] > words.size())
        problems.push_back("FILE ENDS BEFORE ITS WORD COUNT " + std::to_string(r[wd::kFileWords]));

    c.size0 = ClampSize(r[wd::kCoilCount], 16, 8192, true, "0XXXX", problems);
    c.size1 = ClampSize(r[wd::kInputCount], 16, 8192, true, "1XXXX", problems);
    c.size3 = ClampSize(r[wd::kInputRegisterCount], 1, 4096, false, "3XXXX", problems);
    c.size4 = ClampSize(r[wd::kHoldingRegisterCount], 1, 9999, false, "4XXXX", problems);
    // The traffic cop checks and the timer register both use this layout, so it follows the sizes
    // and comes before them.
    RecomputeLayout(c);
    c.messages = std::min<int>(r[wd::kMessageSlots], 9999);
    c.asciiWords = std::min<int>(r[wd::kMessageAreaSize], 32767);
    c.remotePorts = r[wd::kRemotePorts];

    // Memory and model.
    int memory = r[wd::kMemorySize] & 0xFF;
    if (memory == 16) memory = 9;
    const bool w175Valid = (r[wd::kStatus] & 1) != 0;
    // Bit 0 of the status word tells whether the memory option word counts; without it, the option
    // is taken as 0.
    const int low175 = w175Valid ? r[wd::kMemoryOption] & 0xFF : 0;
    const int m100 = r[wd::kMemoryClass] & 0xFF;
    const uint16_t w48 = r[wd::kModel];
    c.model = ModelFromWords(w48, m100);
    if (!IsListedModelWord(w48))
        problems.push_back("UNKNOWN MODEL WORD, READ AS " + std::string(ModelName(c.model)));
    // R models share small memory numbers, so the class and option words choose the row: number 2
    // becomes 13 with option 0x80 and 14 without. The class test comes first and overrides the
    // number.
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
    c.extended = ExtendedRowFromWords(r[wd::kExtendedFiles], r[wd::kExtendedRest]);

    int segments = r[wd::kSegments];
    if (segments > MaxSegments(c.model)) {
        problems.push_back("SEGMENTS " + std::to_string(segments) + " READ AS " +
                           std::to_string(MaxSegments(c.model)));
        segments = MaxSegments(c.model);
    }
    c.segments = segments;
    // An odd or too large count is dropped to 0 instead of being clamped, so no part of a doubtful
    // table is taken over.
    if (c.remotePorts > kRemotePortWords - 1 || c.remotePorts % 2 != 0) {
        problems.push_back("REMOTE PORTS " + std::to_string(c.remotePorts) + " SKIPPED");
        c.remotePorts = 0;
    }

    // The style depends on the model, so this comes after the model is settled. The reset clears
    // the traffic cop before either reader fills it.
    const TrafficCopStyle style = StyleOf(c);
    ResetTrafficCop(c, style);
    if (style == TrafficCopStyle::ChannelPair) {
        c.drops = c.segments;
        ReadChannelCop(r, c, problems);
    } else {
        ReadDropBlock(words, r[wd::kTrafficCop], r[wd::kTrafficCopSecond], c, problems);
    }
    ReadSolveTable(r, c, problems);

    c.remotePortWords = RemotePortTable{};
    const long remoteAt = r[wd::kRemoteTable];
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
            // References carry their kind as the ten-thousands digit: 30105 of kind 3 is register
            // 105, which is compared with size3.
            return range->last - kind * 10000L > size;
        };
        for (int d = 0; d < std::clamp(c.drops, 0, kDrops); ++d)
            for (const auto &rack : c.dropCop.drops[d].racks)
                for (const Slot &s : rack)
                    if (s.Occupied() && (beyond(s, TcopSide::Input) || beyond(s, TcopSide::Output)))
                        w.referencesBeyondSizes = true;
        // Cards in drops past the configured count are still held in memory but do not reach the
        // file, which is what this warning tells.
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
        // The first drop is exempt; in the others, the first three slots of the first rack are
        // reserved.
        for (int d = 1; d < std::min(c.drops, kDrops); ++d)
            for (int slot = 0; slot < 3; ++slot)
                if (c.dropCop.drops[d].racks[0][slot].Occupied()) w.cardsInReservedSlots = true;
    }
    return w;
}

LoadableArea LoadableAreaOf(std::span<const uint16_t> words) {
    LoadableArea area;
    // A file of exactly kFixedWords words is refused here, although ReadConfigurationBytes accepts
    // it, because no room is left for a function.
    if (words.size() <= static_cast<std::size_t>(kFixedWords)) {
        area.none = "TOO SHORT FOR A CONFIGURATION: NO FUNCTIONS";
        return area;
    }
    const int model = words[wd::kModel];
    area.functions = words[wd::kFunctionCount] & 0xFF;
    const std::string count = "WORD 98 HOLDS " + std::to_string(area.functions);
    // The first matching reason wins. A K16 with 19 or 20 functions gets the last message, as that
    // count comes from slots 3 and 4, which have no blocks to show.
    if (area.functions < 19)
        area.none = count + ": NO LOADABLE FUNCTIONS";
    else if (model >= 0x0801 && model <= 0x08FF)
        area.none = "AN R MODEL HAS NO LOADABLE FUNCTIONS";
    else if (model > 100 && area.functions < 21)
        area.none = count + ": A K16 SHOWS NO LOADABLE FUNCTIONS BELOW 21";
    if (!area.none.empty()) return area;
    area.from = kFixedWords;
    const std::size_t trafficCop = words[wd::kTrafficCop];
    // A traffic cop address before the loadable area or past the end cannot bound it, so the end
    // of the file is used. An address equal to from gives an empty area.
    area.end = trafficCop >= area.from && trafficCop <= words.size() ? trafficCop : words.size();
    return area;
}

} // namespace config
