// Channel-pair references and relocation; the drop-style block.
#include <gtest/gtest.h>

#include "config/card_table.h"
#include "config/config_image.h"
#include "config/traffic_cop.h"

namespace config {
namespace {

// A reference converts only if it belongs to the side, lies within the configured size and, for
// discretes, opens a 16-point word. So 10018 is refused because it falls inside word 0xA011, and
// 10257 because there are 256 inputs. The low bits are the state RAM word: 42048 is S4 + 2047 =
// 2095 = 0x82F, giving 0xC82F.
TEST(ChannelReference, ConversionAndRefusals) {
    ControllerConfig c; // sizes 256/256/16/2048: S1 = 256, S3 = 32, S4 = 48
    struct Case {
        TcopSide side;
        long ref;
        int word; // -1 = refused
    } cases[] = {
        {TcopSide::Input, 10001, 0xA010},  {TcopSide::Input, 10017, 0xA011},
        {TcopSide::Input, 10018, -1},      {TcopSide::Input, 10257, -1},
        {TcopSide::Input, 30001, 0xC020},  {TcopSide::Input, 30016, 0xC02F},
        {TcopSide::Input, 30017, -1},      {TcopSide::Input, 40001, -1},
        {TcopSide::Input, 1, -1},          {TcopSide::Output, 1, 0xA000},
        {TcopSide::Output, 241, 0xA00F},   {TcopSide::Output, 257, -1},
        {TcopSide::Output, 40001, 0xC030}, {TcopSide::Output, 42048, 0xC82F},
        {TcopSide::Output, 42049, -1},     {TcopSide::Output, 10001, -1},
        {TcopSide::Output, 0, -1},         {TcopSide::Output, 20001, -1},
    };
    for (const Case &k : cases) {
        const auto w = ChannelWordForReference(c, k.side, k.ref);
        EXPECT_EQ(w ? *w : -1, k.word) << k.ref;
    }
    // The way back needs the layout too: word 17 starts at bit 272, which is 16 past S1, hence
    // 10017 and the 15 points after it.
    const auto range = ReferencesOfChannelWord(c, TcopSide::Input, 0xA011);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, 10017);
    EXPECT_EQ(range->last, 10032);
}

TEST(ChannelReference, WordsBeyondStateRamAreRefused) {
    ControllerConfig c;
    c.size0 = c.size1 = 8192;
    c.size3 = 4096;
    c.size4 = 9999;
    RecomputeLayout(c); // S4 = 1024 + 4096 = 5120, E4 = 15118
    // Both offsets, 3071 and 3072, are well inside the 9999 registers, so only the word limit
    // separates them: the first lands on word 8191, the second on 8192.
    EXPECT_TRUE(ChannelWordForReference(c, TcopSide::Output, 40001 + 8191 - 5120));
    EXPECT_FALSE(ChannelWordForReference(c, TcopSide::Output, 40001 + 8192 - 5120));
}

// Pair 0 gets one word of each area, so a relocation test sees inputs, coils, 3xxxx and 4xxxx
// registers at once. 0xE030 is 0xC030 with the BCD bit 0x2000 set.
ControllerConfig PairConfig() {
    ControllerConfig c;
    SetSegments(c, 1);
    TcopPosition &p = c.channelCop.pairs[0][0];
    p.input = 0xA010; // 10001-10016
    p.inputCount = 16;
    p.output = 0xE030; // 40001, BCD
    p.outputCount = 1;
    c.channelCop.pairs[0][1].input = 0xC020; // 30001
    c.channelCop.pairs[0][1].inputCount = 1;
    c.channelCop.pairs[0][1].output = 0xA00F; // 00241-00256
    return c;
}

TEST(Relocation, WordsMoveWithTheLayout) {
    ControllerConfig c = PairConfig();
    // Copied before the sizes change, because a word has a meaning only under its own layout:
    // 0xC030 is 40001 here but 30001 once S3 has moved to 48.
    const StateLayout old = c.layout;
    c.size1 = 512;
    RecomputeLayout(c); // S3 48, S4 64
    const auto events = RelocateTrafficCop(c, old);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(c.channelCop.pairs[0][0].input, 0xA010);  // inputs start at bit 256 still
    EXPECT_EQ(c.channelCop.pairs[0][0].output, 0xE040); // keeps BCD
    EXPECT_EQ(c.channelCop.pairs[0][1].input, 0xC030);
    EXPECT_EQ(c.channelCop.pairs[0][1].output, 0xA00F);
}

TEST(Relocation, MovingTheInputsMovesDiscreteWords) {
    ControllerConfig c = PairConfig();
    const StateLayout old = c.layout;
    // 256 more coils push the inputs 16 words up, and the registers behind them move by the same
    // 16.
    c.size0 = 512;
    RecomputeLayout(c);
    RelocateTrafficCop(c, old);
    EXPECT_EQ(c.channelCop.pairs[0][0].input, 0xA020); // input word 16 -> 32
    EXPECT_EQ(c.channelCop.pairs[0][1].input, 0xC030); // register 32 -> 48
}

TEST(Relocation, ShrinkingAndStrayWordsAreInhibited) {
    ControllerConfig c = PairConfig();
    // Discrete words end at 31 and registers at 2095, so words 256 and 3000 have no reference to
    // carry over even before the resize.
    c.channelCop.pairs[3][2].input = 0xA000 | 0x100; // in neither range
    c.channelCop.pairs[3][2].output = 0xC000 | 3000; // in neither range
    const StateLayout old = c.layout;
    c.size0 = 16; // the coil word 15 no longer exists
    RecomputeLayout(c);
    const auto events = RelocateTrafficCop(c, old);
    EXPECT_EQ(c.channelCop.pairs[0][1].output, kInhibited);
    EXPECT_EQ(c.channelCop.pairs[0][1].outputCount, 0);
    EXPECT_EQ(c.channelCop.pairs[0][0].input, 0xA001);
    // Fatal on purpose, as the lines below index the list. A word that was valid but lost its
    // place gives PairError; one that was already stray gives IllegalInput or IllegalOutput. Words
    // that merely move, such as 0xA010 to 0xA001, give no event.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, RelocationEvent::PairError);
    EXPECT_EQ(events[0].pair, 0);
    EXPECT_EQ(events[1].kind, RelocationEvent::IllegalInput);
    EXPECT_EQ(events[1].pair, 3);
    EXPECT_EQ(events[1].position, 2);
    EXPECT_EQ(events[2].kind, RelocationEvent::IllegalOutput);
    EXPECT_EQ(c.channelCop.pairs[3][2].input, kInhibited);
}

ControllerConfig OneDrop() {
    ControllerConfig c;
    SelectModel(c, kK16AQ235);
    SetSegments(c, 1);
    // The number of cards to reserve room for, not the number placed; DropBlockReserve has to
    // cover what the tests put in the rack.
    c.cards = 4;
    return c;
}

// The reference is kept without its area digit: ref 9 with kind 1 stands for 10009. Fields are
// filled directly, so none of the SetCardReference checks apply.
Slot EightPointInput(int ref) {
    Slot s;
    s.cardType = 3;
    s.variant = 1;
    s.inputBytes = 1;
    s.mode = CardMode::DiscreteInput;
    s.inputKind = 1;
    s.inputRef = ref;
    return s;
}

std::vector<uint16_t> BlockOf(const ControllerConfig &c) {
    std::vector<uint16_t> image(200, 0);
    const auto length = WriteDropBlock(c, image, 0, DropBlockReserve(c));
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning void. A
    // failed write yields an empty vector.
    EXPECT_TRUE(length);
    image.resize(length ? *length : 0);
    return image;
}

uint16_t Sum(const std::vector<uint16_t> &b) {
    uint16_t sum = 0;
    // The last word is the checksum itself and stays out of the sum, which wraps at 16 bits.
    // Writing k + 1 < size also keeps an empty vector from underflowing.
    for (size_t k = 0; k + 1 < b.size(); ++k)
        sum = static_cast<uint16_t>(sum + b[k]);
    return sum;
}

// The slot entries of drop 1 (behind the block and record headers, before the checksum).
std::vector<uint16_t> Entries(const std::vector<uint16_t> &b) {
    // Word 0 counts the whole block, checksum included: 8 header words, two 3-word entries and the
    // checksum make 15.
    EXPECT_EQ(b.back(), Sum(b));
    EXPECT_EQ(b[0], b.size());
    return {b.begin() + 8, b.end() - 1};
}

TEST(DropBlock, TwoHalvesOfAGroupShareOneEntry) {
    ControllerConfig c = OneDrop();
    c.dropCop.drops[0].racks[0][3] = EightPointInput(1);
    c.dropCop.drops[0].racks[0][4] = EightPointInput(9);
    const auto b = BlockOf(c);
    EXPECT_EQ(b[7], 2); // two entries, not three
    // The first word holds the slot in its second hex digit and the card type in the low byte, the
    // next the input and output byte counts, then the reference, with 0x8000 marking a discrete
    // one. Points 1-8 and 9-16 fill one 16-point group, so no placeholder is added.
    EXPECT_EQ(Entries(b), (std::vector<uint16_t>{0x1403, 0x0100, 0x8001, 0x1503, 0x0100, 0x8009}));
}

TEST(DropBlock, PlaceholdersAndPasses) {
    struct Case {
        const char *what;
        std::vector<std::pair<int, Slot>> slots; // slot number in rack 1
        std::vector<uint16_t> entries;
        int count;
    };
    Slot second = EightPointInput(9);
    Slot reg = EightPointInput(5);
    reg.mode = CardMode::Bin;
    reg.inputKind = 3;
    Slot both;
    both.cardType = 80;
    both.inputBytes = both.outputBytes = 1;
    both.mode = CardMode::DiscreteInput;
    both.inputKind = 1;
    both.inputRef = 17;
    both.outputKind = 0;
    both.outputRef = 33;
    // Despite the name this card drives a register: kind 4, reference 7, BCD, which is written as
    // 0x4007.
    Slot coils;
    coils.cardType = 4;
    coils.outputBytes = 2;
    coils.mode = CardMode::Bcd;
    coils.outputKind = 4;
    coils.outputRef = 7;
    // An 8-point card without its partner gets a placeholder whose first word is 0, placed where
    // the missing half belongs: after points 1-8, before points 9-16. For a register card the
    // placeholder comes first and repeats the same register. Cards with inputs are written before
    // output-only ones, whatever their slot order.
    const Case cases[] = {
        {"first half alone",
         {{4, EightPointInput(1)}},
         {0x1403, 0x0100, 0x8001, 0, 0x0100, 0x8009},
         2},
        {"second half alone", {{4, second}}, {0, 0x0100, 0x8001, 0x1403, 0x0100, 0x8009}, 2},
        {"register 8-point card", {{4, reg}}, {0, 0x0100, 5, 0x1403, 0x0100, 5}, 2},
        {"inputs and outputs", {{4, both}}, {0x1450, 0x0101, 0x8011, 0x8021}, 1},
        {"inputs before outputs",
         {{1, coils}, {2, both}},
         {0x1250, 0x0101, 0x8011, 0x8021, 0x1104, 0x0002, 0x4007},
         2},
    };
    for (const Case &k : cases) {
        // A fresh configuration per case, so cards of one case cannot pair up with those of the
        // next.
        ControllerConfig c = OneDrop();
        for (auto &[slot, s] : k.slots)
            c.dropCop.drops[0].racks[0][slot - 1] = s;
        const auto b = BlockOf(c);
        EXPECT_EQ(Entries(b), k.entries) << k.what;
        EXPECT_EQ(b[7], k.count) << k.what;
    }
}

// The lone half card writes two entries, itself and its placeholder, yet a reserve of one card is
// enough for both.
TEST(DropBlock, MoreCardsThanReservedFailTheWrite) {
    ControllerConfig c = OneDrop();
    c.cards = 0;
    c.dropCop.drops[0].racks[0][3] = EightPointInput(1);
    EXPECT_EQ(BuildConfigImage(c, {}, 0).error, kTrafficCopOverflow);
    c.cards = 1;
    EXPECT_EQ(BuildConfigImage(c, {}, 0).error, kAllocated);
}

TEST(DropBlock, RoundTripThroughTheImage) {
    ControllerConfig c;
    SelectModel(c, kK16BQ235);
    SetSegments(c, 3);
    c.cards = 20;
    c.dropCop.drops[1].timeout = 250;
    c.dropCop.drops[1].portAddress = 5;
    // A reference, so the cards land in c and can later be compared with the decoded ones.
    auto &rack = c.dropCop.drops[1].racks[2];
    rack[0] = EightPointInput(1);
    // Points 17-24 stand alone and need a placeholder, while slots 1 and 3 form a group although
    // this card sits between them.
    rack[1] = EightPointInput(17);
    rack[2] = EightPointInput(9);
    Slot reg;
    reg.cardType = 71;
    reg.inputBytes = 4;
    reg.mode = CardMode::Bcd;
    reg.inputKind = 3;
    reg.inputRef = 12;
    rack[10] = reg;
    const ImageBuild first = BuildConfigImage(c, {}, 0);
    ASSERT_EQ(first.error, kAllocated);
    ControllerConfig back;
    FunctionCatalogue cat;
    const ImageRead read = DecodeConfigImage(first.image, back, cat);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(back.drops, 3);
    EXPECT_EQ(back.cards, 20);
    const Drop &d = back.dropCop.drops[1];
    EXPECT_EQ(d.timeout, 250);
    EXPECT_EQ(d.portAddress, 5);
    for (int s : {0, 1, 2, 10}) {
        EXPECT_EQ(d.racks[2][s].cardType, rack[s].cardType) << s;
        EXPECT_EQ(d.racks[2][s].inputRef, rack[s].inputRef) << s;
        EXPECT_EQ(d.racks[2][s].inputKind, rack[s].inputKind) << s;
        EXPECT_EQ(d.racks[2][s].mode, rack[s].mode) << s;
    }
    // Encoding the decoded configuration again must give the same words, which also catches a
    // placeholder read back as a real card.
    EXPECT_EQ(BuildConfigImage(back, {}, 0).image, first.image);
}

TEST(WriteWarnings, DropsAndReservedSlots) {
    ControllerConfig c;
    SelectModel(c, kK16XQ235);
    SetSegments(c, 8);
    EXPECT_TRUE(CheckWriteWarnings(c).dropsExceedMaximum);
    EXPECT_FALSE(CheckWriteWarnings(c).cardsInReservedSlots);
    c.dropCop.drops[0].racks[0][0] = EightPointInput(1); // drop 1 may use them
    EXPECT_FALSE(CheckWriteWarnings(c).cardsInReservedSlots);
    // Slot 3 of rack 1 counts as reserved in drop 2.
    c.dropCop.drops[1].racks[0][2] = EightPointInput(1);
    EXPECT_TRUE(CheckWriteWarnings(c).cardsInReservedSlots);
}

Slot CardOf(int code) {
    const CardRow *row = FindCard(code);
    EXPECT_NE(row, nullptr) << code;
    Slot s;
    // EXPECT_NE does not stop the function, so an unknown code must leave before row is
    // dereferenced.
    if (!row) return s;
    s.cardType = row->code;
    s.variant = row->variant;
    s.inputBytes = row->inputBytes;
    s.outputBytes = row->outputBytes;
    return s;
}

// The whole span of the card must fit, not just its first reference. 10249 is also misaligned for
// 16 points, yet the result is Invalid, so the range is judged before the alignment. NotMod8
// covers 16-point cards too.
TEST(CardReference, RulesOfTheDropEditor) {
    ControllerConfig c; // sizes 256/256/16/2048
    struct Case {
        int card;
        TcopSide side;
        long ref;
        CardRefusal refusal;
    } cases[] = {
        {3, TcopSide::Input, 10009, CardRefusal::None},    // 8 points: 1 after a multiple of 8
        {5, TcopSide::Input, 10009, CardRefusal::NotMod8}, // 16 points: of 16
        {5, TcopSide::Input, 10017, CardRefusal::None},
        {5, TcopSide::Input, 10249, CardRefusal::Invalid}, // 10249-10264 passes 256 inputs
        {5, TcopSide::Input, 10241, CardRefusal::None},
        {3, TcopSide::Output, 1, CardRefusal::NotAllowed},
        {2, TcopSide::Output, 10001, CardRefusal::Invalid}, // outputs take 0xxxx and 4xxxx
        {71, TcopSide::Input, 30016, CardRefusal::Invalid}, // 2 registers from 30016 pass 16
        {71, TcopSide::Input, 30015, CardRefusal::None},
        {70, TcopSide::Output, 42047, CardRefusal::None},
        {70, TcopSide::Output, 42048, CardRefusal::Invalid},
        {4, TcopSide::Output, 9, CardRefusal::NotMod8},
        {3, TcopSide::Input, 0, CardRefusal::Invalid},
    };
    for (const Case &k : cases) {
        Slot s = CardOf(k.card);
        EXPECT_EQ(SetCardReference(c, s, k.side, k.ref), k.refusal) << k.card << " " << k.ref;
    }
    Slot bidir = CardOf(80);
    ASSERT_EQ(SetCardReference(c, bidir, TcopSide::Input, 10001), CardRefusal::None);
    // Once the inputs are discrete, the outputs of the same card may not be registers. The refusal
    // leaves the slot's output reference at 0.
    EXPECT_EQ(SetCardReference(c, bidir, TcopSide::Output, 40001), CardRefusal::Mix);
    EXPECT_EQ(bidir.outputRef, 0);
    EXPECT_EQ(SetCardReference(c, bidir, TcopSide::Output, 17), CardRefusal::None);
    EXPECT_EQ(CardReferences(bidir, TcopSide::Output)->first, 17);
    EXPECT_EQ(CardReferences(bidir, TcopSide::Output)->last, 24);
}

TEST(CardReference, StateRamBeyond8kIsRefused) {
    ControllerConfig c;
    c.size0 = c.size1 = 8192;
    c.size3 = 4096;
    c.size4 = 9999;
    RecomputeLayout(c);  // S4 = 5120: register 40001 + 3071 is word 8191
    Slot s = CardOf(70); // two registers
    // Two registers take words 8190 and 8191. One further, the second would be word 8192: still
    // within size4, hence Illegal and not Invalid.
    EXPECT_EQ(SetCardReference(c, s, TcopSide::Output, 40001 + 3070), CardRefusal::None);
    EXPECT_EQ(SetCardReference(c, s, TcopSide::Output, 40001 + 3071), CardRefusal::Illegal);
}

TEST(CardCopy, FollowsTheRangesAndStopsAtARefusal) {
    ControllerConfig c;
    c.size1 = 64;
    RecomputeLayout(c);
    std::array<Slot, kSlots> rack{};
    rack[0] = CardOf(5); // 16 inputs
    ASSERT_EQ(SetCardReference(c, rack[0], TcopSide::Input, 10017), CardRefusal::None);
    // Each copy starts where the previous card's 16 points end. The first refusal ends the run,
    // but the copies already made stay in the rack.
    const CardCopy copy = CopyCard(c, rack, 1, 5);
    EXPECT_EQ(copy.copied, 2); // 10033 and 10049; 10065 passes 64 inputs
    EXPECT_EQ(copy.refusal, CardRefusal::Invalid);
    EXPECT_EQ(rack[1].inputRef, 33);
    EXPECT_EQ(rack[2].inputRef, 49);
    EXPECT_FALSE(rack[3].Occupied());
    EXPECT_FALSE(rack[4].Occupied());
}

// FindCard withholds rows that FindCardRow still finds, as 184 shows. Type 14 has more than one
// variant, and FindCard gives variant 1.
TEST(CardTable, ModulesAreNotOffered) {
    EXPECT_EQ(FindCard(184), nullptr);
    EXPECT_EQ(FindCard(120), nullptr);
    EXPECT_EQ(FindCard(1), nullptr);
    ASSERT_NE(FindCard(14), nullptr);
    EXPECT_EQ(FindCard(14)->variant, 1);
    EXPECT_EQ(FindCardRow(14, 2)->description, "RELAY NC 8 PNT OUTPUT ");
    EXPECT_EQ(FindCard(89)->inputBytes, 64);
    EXPECT_NE(FindCardRow(184, 1), nullptr);
}

} // namespace
} // namespace config
