// The configuration image of every model, word by word, and its reading back.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "config/config_image.h"

namespace config {
namespace {

using Words = std::map<int, uint16_t>;

// A default configuration of the model with two segments.
ControllerConfig TwoSegments(int model) {
    ControllerConfig c;
    SelectModel(c, model);
    SetSegments(c, 2);
    return c;
}

ConfigImage Build(const ControllerConfig &c, std::span<const BlockWords> blocks = {}) {
    // A failed build is recorded but does not stop the test, so a caller that indexes the image
    // should be sure of its size first.
    ImageBuild b = BuildConfigImage(c, blocks, 0);
    EXPECT_EQ(b.error, kAllocated);
    return b.image;
}

// Sizes 256/256/16/2048: D0 = D1 = 16, R4 = 128, S3 = 32, S4 = 48.
const Words kStateWords = {
    {53, 256},    {54, 0x8000}, {58, 256},     {59, 0x8010},  {62, 16},      {63, 0x8020},
    {64, 2048},   {65, 0x8030}, {81, 2096},    {82, 0x8000},  {83, 32},      {52, 15},
    {80, 15},     {71, 0x1400}, {103, 0x8000}, {105, 0x8000}, {144, 0x8000}, {108, 4},
    {128, 0x100}, {106, 2},     {76, 16},      {95, 16},
};

// Words below T0: 61 = T0-16, 56 = T0-32, 60 = T0-48, 55 = T0-64, 67 = 55-128, 66 = 67-128.
Words TopWords(uint16_t t0) {
    // The address `down` words below t0, with the top bit set; words 68 and 69 store theirs
    // without that bit. For t0 = 0x1000 word 61 is 0x8000 | 0x0FF0 = 0x8FF0, word 67 is 0x8F40 and
    // word 68 plain 0x0FC0. Words 56 and 84 come out equal.
    auto top = [&](int down) { return static_cast<uint16_t>(0x8000 | (t0 - down)); };
    return {{61, top(16)},
            {56, top(32)},
            {60, top(48)},
            {55, top(64)},
            {67, top(192)},
            {66, top(320)},
            {84, top(32)},
            {68, static_cast<uint16_t>(t0 - 64)},
            {69, static_cast<uint16_t>(t0 - 32)}};
}

// K12 family: tables at 176 (inputs), 208 (outputs), 240 (scheduler, 64 words); file of
// 304 words; controller areas from 304: 113 = 320, 117 = 2416, 115 = 2448, 119 = 2480,
// 120 = 2736, user logic from 2737.
const Words kK12Words = {
    {89, 176},     {90, 208},     {91, 32},      {93, 240},  {94, 64},      {126, 304},
    {127, 304},    {72, 304},     {77, 304},     {113, 320}, {112, 2096},   {114, 32},
    {117, 2416},   {116, 32},     {115, 2448},   {118, 256}, {119, 2480},   {120, 2736},
    {121, 480},    {122, 481},    {98, 18},      {99, 1},    {142, 2},      {143, 2},
    {48, 0x0044},  {107, 0xB78A}, {111, 0xF985}, {123, 1},   {125, 1},      {129, 1},
    {130, 0xAE},   {131, 1},      {132, 0xAE},   {133, 10},  {134, 0xB500}, {135, 0x100},
    {136, 0xB600}, {141, 1},
};

// K16 families: ASCII port 0x5BE0 (parity 0), ports in the controller form 0x7FEE.
Words K16Words(uint16_t portBase) {
    // The three ports take four words apiece from word 129, and their third words lie 0x100 apart:
    // with 0x9000, words 131, 135 and 139 are 0x9000, 0x9100 and 0x9200.
    return {{115, 0x5BE0}, {142, 1}, {143, 1},      {141, 10},
            {98, 18},      {129, 1}, {130, 0x7FEE}, {131, portBase},
            {132, 1},      {133, 1}, {134, 0x7FEE}, {135, static_cast<uint16_t>(portBase + 0x100)},
            {136, 1},      {137, 1}, {138, 0x7FEE}, {139, static_cast<uint16_t>(portBase + 0x200)},
            {140, 1}};
}

// Channel-pair K16: tables at 176 and 208, scheduler at 240 (129 words), file of 369
// words; 77 = 369, 120 = 385, 121 = 545, 118 = 706.
const Words kK16PairWords = {
    {89, 176}, {90, 208}, {91, 32},   {93, 240},  {94, 129},  {126, 369}, {127, 369},
    {72, 369}, {77, 369}, {120, 385}, {121, 545}, {122, 546}, {118, 706},
};

// Drop style: block of 14 words at 176, scheduler at 190, file of 319 words;
// 51 = 335, 70 = 463, 91 = 623, 120 = 634, 118 = 121 = 827.
const Words kDropWords = {
    {89, 176}, {90, 14},  {91, 623}, {93, 190},  {94, 129},  {126, 319}, {127, 319}, {72, 319},
    {77, 319}, {51, 335}, {70, 463}, {120, 634}, {118, 827}, {121, 827}, {122, 828},
};

// What a model adds to kStateWords: `family` is shared with related models, `own` belongs to the
// row. A word found in none of the three lists is expected to be 0, so a row needs no entry for
// it.
struct ModelCase {
    int model;
    Words family;
    Words own;
};
// The model's name in test listings (the words would print as raw bytes).
void PrintTo(const ModelCase &c, std::ostream *os) {
    *os << ModelName(c.model);
}

// On a repeated key the later list wins, so a model's own words can replace those of its family.
Words Merge(std::initializer_list<Words> parts) {
    Words all;
    for (const Words &w : parts)
        for (auto [k, v] : w)
            all[k] = v;
    return all;
}

class EveryModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(EveryModel, FixedTableWordByWord) {
    const ModelCase &m = GetParam();
    const ConfigImage image = Build(TwoSegments(m.model));
    const Words expected = Merge({kStateWords, m.family, m.own});
    // Asserted first, since the loop below reads 176 words whatever the image's size.
    ASSERT_GE(image.size(), 176u);
    for (int k = 0; k < 176; ++k) {
        const auto it = expected.find(k);
        EXPECT_EQ(image[k], it == expected.end() ? 0 : it->second) << "word " << k;
    }
    EXPECT_EQ(image.size(), image[72]);
}

// Builds an image, decodes it into a new configuration and builds again; equal words show that
// decoding loses nothing the image carries for these models.
TEST_P(EveryModel, RoundTripGivesTheSameWords) {
    const ModelCase &m = GetParam();
    const ControllerConfig original = TwoSegments(m.model);
    const ConfigImage first = Build(original);
    ControllerConfig back;
    FunctionCatalogue cat;
    const ImageRead read = DecodeConfigImage(first, back, cat);
    // front() on an empty list would be undefined, but gtest evaluates the streamed text just when
    // the expectation fails, and then there is a problem to show.
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();
    // The rows of these two models hold the same words, 0x0901 in word 48 included, so their files
    // cannot be told apart and both read back as kK16AQ227.
    EXPECT_EQ(back.model, m.model == kK16XQ227 ? kK16AQ227 : m.model);
    EXPECT_EQ(back.memory, original.memory);
    EXPECT_EQ(back.segments, 2);
    EXPECT_EQ(Build(back), first);
}

const Words kK16A = TopWords(0x1000);
const Words kK16B = TopWords(0x3200);

// In the K16 rows words 75 and 74 add up to 2 less than the memory: 785 + 3309 = 825 + 3269 = 906
// + 3188 = 4094 = 4096 - 2, while kK16R20 has 8190, kK16R05 3070 and kK16R10 2046. kK12M keeps
// back 80 words: 2737 + 1279 = 4096 - 80. In these rows an area that grows in front of the user
// logic raises word 75 and lowers word 74 by as much. The R rows list no word 111, so 0 is
// expected there.
INSTANTIATE_TEST_SUITE_P(
    Models, EveryModel,
    ::testing::Values(ModelCase{kK12M,
                                Merge({kK12Words, TopWords(0x3500)}),
                                {{100, 2}, {101, 0xF1E0}, {75, 2737}, {74, 1279}}},
                      // K12L: logic start made even; round((2 x 1358 - 2) / 3 - 79) = 826.
                      ModelCase{kK12L,
                                Merge({kK12Words, TopWords(0x3500)}),
                                {{100, 12}, {101, 0xF0E0}, {75, 2738}, {74, 826}}},
                      ModelCase{kK16AQ227,
                                Merge({kK16PairWords, K16Words(0x9000), kK16A}),
                                {{48, 0x0901},
                                 {107, 0x9489},
                                 {111, 0xF84B},
                                 {99, 1},
                                 {100, 2},
                                 {101, 0xF1E0},
                                 {75, 785},
                                 {74, 3309}}},
                      ModelCase{kK16AQ235,
                                Merge({kDropWords, K16Words(0x9000), kK16A}),
                                {{48, 0x0911},
                                 {107, 0x94EE},
                                 {111, 0xF4B6},
                                 {96, 1},
                                 {50, 0x9300},
                                 {99, 1},
                                 {100, 2},
                                 {101, 0xF1E0},
                                 {75, 906},
                                 {74, 3188}}},
                      ModelCase{kK16BQ227,
                                Merge({kK16PairWords, K16Words(0xB200), kK16B}),
                                {{48, 0x0921},
                                 {107, 0xB689},
                                 {111, 0xFAF4},
                                 {96, 2},
                                 {99, 1},
                                 {100, 12},
                                 {101, 0xF0E0},
                                 {75, 825},
                                 {74, 3269}}},
                      ModelCase{kK16BQ235,
                                Merge({kDropWords, K16Words(0xB200), kK16B}),
                                {{48, 0x0931},
                                 {107, 0xB6EE},
                                 {111, 0xF627},
                                 {96, 3},
                                 {50, 0xB500},
                                 {99, 1},
                                 {100, 12},
                                 {101, 0xF0E0},
                                 {75, 946},
                                 {74, 3148}}},
                      ModelCase{kK16XQ227,
                                Merge({kK16PairWords, K16Words(0x9000), kK16A}),
                                {{48, 0x0901},
                                 {107, 0x9489},
                                 {111, 0xF84B},
                                 {99, 1},
                                 {100, 2},
                                 {101, 0xF1E0},
                                 {75, 785},
                                 {74, 3309}}},
                      ModelCase{kK16XQ235,
                                Merge({kDropWords, K16Words(0x9000), kK16A}),
                                {{48, 0x0918},
                                 {107, 0x94EE},
                                 {111, 0xF2E0},
                                 {96, 1},
                                 {50, 0x9300},
                                 {99, 1},
                                 {100, 2},
                                 {101, 0xF1E0},
                                 {75, 906},
                                 {74, 3188}}},
                      // R models sit on memory rows 14 (10k), 11 (4k) and 10 (2k).
                      ModelCase{kK16R20,
                                Merge({kDropWords, K16Words(0x9000), kK16A}),
                                {{48, 0x0801},
                                 {107, 0x94EE},
                                 {96, 1},
                                 {50, 0x9300},
                                 {99, 2},
                                 {100, 2},
                                 {101, 0xF1E0},
                                 {75, 906},
                                 {74, 7284}}},
                      ModelCase{kK16R10,
                                Merge({kDropWords, K16Words(0x9000), kK16A}),
                                {{48, 0x0821},
                                 {107, 0x94EE},
                                 {96, 1},
                                 {50, 0x9300},
                                 {99, 1},
                                 {100, 2},
                                 {101, 0xF1E1},
                                 {175, 0x0080},
                                 {75, 906},
                                 {74, 1140}}},
                      ModelCase{kK16R05,
                                Merge({kDropWords, K16Words(0x9000), kK16A}),
                                {{48, 0x0811},
                                 {107, 0x9380},
                                 {96, 1},
                                 {50, 0x9300},
                                 {99, 1},
                                 {100, 1},
                                 {101, 0xF1E1},
                                 {175, 0x20A0},
                                 {75, 906},
                                 {74, 2164}}}),
    [](const auto &info) {
        // gtest accepts letters, digits and underscores in the name of a parameterised test and
        // needs the names to differ, so other characters of the model name are dropped.
        std::string n(ModelName(info.param.model));
        std::string out;
        // isalnum is undefined for negative values other than EOF, which a plain char may hold;
        // the cast keeps the argument in range.
        for (char ch : n)
            if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
        return out;
    });

TEST(VariableAreas, ChannelPairSchedulerAndRemotePorts) {
    ControllerConfig c = TwoSegments(kK16AQ227);
    // A pair has 16 words, so pair index 1 and position index 3 land at 176 + 16 + 3 = 195. 0xA010
    // is 0xA000 with word address 16, the first word of inputs. The output table, 32 words on,
    // keeps 0x8000 at the same position.
    c.channelCop.pairs[1][3].input = 0xA010; // pair 2, position 4: 10001-10016
    // Two remote ports lengthen the file by four words, from 369 to 373; without them word 126
    // equals the file's length.
    c.remotePorts = 2;
    c.remotePortWords[0] = 0x1234;
    c.remotePortWords[1] = 0x5678;
    const ConfigImage image = Build(c);
    EXPECT_EQ(image[176 + 16 + 3], 0xA010);
    EXPECT_EQ(image[208 + 16 + 3], 0x8000);
    // On a K16 a segment takes four words and 0xFFFF closes the list; the fourth word repeats the
    // segment's number in both bytes, 0x0101 and 0x0202.
    const std::vector<uint16_t> solve(image.begin() + 240, image.begin() + 249);
    EXPECT_EQ(solve, (std::vector<uint16_t>{1, 0xFFFF, 0xFFFF, 0x0101, 2, 0xFFFF, 0xFFFF, 0x0202,
                                            0xFFFF}));
    EXPECT_EQ(image[126], 369);
    EXPECT_EQ(image[369], 0x1234);
    EXPECT_EQ(image[370], 0x5678);
    EXPECT_EQ(image[371], 0);
    EXPECT_EQ(image[72], 373);
    EXPECT_EQ(image.size(), 373u);
}

TEST(VariableAreas, K12SchedulerOneWordPerEntry) {
    const ConfigImage image = Build(TwoSegments(kK12M));
    // A K12 entry is just the segment's number; 0xFFFF closes the list, and unused space behind it
    // holds 0.
    EXPECT_EQ(image[240], 1);
    EXPECT_EQ(image[241], 2);
    EXPECT_EQ(image[242], 0xFFFF);
    EXPECT_EQ(image[243], 0);
}

TEST(VariableAreas, EmptyDropsBlockAndChecksum) {
    const ConfigImage image = Build(TwoSegments(kK16AQ235));
    const std::vector<uint16_t> block(image.begin() + 176, image.begin() + 190);
    // 14 is the block's length and word 2 the number of drops. Two records of 5 words follow, {5,
    // 1, 3, 0, 0} and {5, 2, 3, 0, 0}, each opening with its length and drop number. The last word
    // is the sum of the 13 before it: 14 + 2 + 9 + 10 = 35. A change to any of them changes the
    // checksum.
    EXPECT_EQ(block, (std::vector<uint16_t>{14, 0, 2, 5, 1, 3, 0, 0, 5, 2, 3, 0, 0, 35}));
}

TEST(SizeCheck, RulingAndLimits) {
    struct Case {
        // Coils and inputs share one limit: on memory 1 of a K12M 1024 + 1024 = 2048 passes and
        // 1040 + 1024 = 2064 does not. On memory 10 the limit is 512, so 256 + 272 = 528 fails, as
        // do 513 holding registers. kK12L and kK16BQ227 allow far more discretes, and there the
        // combined total decides.
        int model, size0, size1, size4, memory;
        int error;
    } cases[] = {
        {kK12M, 256, 256, 2048, 1, kAllocated}, // S4 is left out of the register check
        {kK12M, 1024, 1024, 16, 1, kAllocated},
        {kK12M, 1040, 1024, 16, 1, kDiscretesTooLarge},
        {kK12M, 256, 256, 2049, 1, kRegistersTooLarge},
        {kK16R20, 256, 256, 16, 10, kAllocated},
        {kK16R20, 256, 272, 16, 10, kDiscretesTooLarge}, // 512 on the 2k row
        {kK16R20, 256, 256, 513, 10, kRegistersTooLarge},
        // (size0 + size1) / 8 + size4 + S4' + 2 R4: 128 + 9999 + 80 + 1250 = 11457
        {kK12L, 512, 512, 9999, 1, kAllocated},
        {kK12L, 8192, 8192, 9999, 1, kTotalTooLarge},
        {kK16BQ227, 4096, 4096, 9999, 1, kTotalTooLarge},
        {kK16AQ227, 2048, 16, 16, 1, kDiscretesTooLarge},
    };
    for (const Case &k : cases) {
        ControllerConfig c;
        c.model = k.model;
        c.memory = k.memory;
        c.size0 = k.size0;
        c.size1 = k.size1;
        c.size4 = k.size4;
        EXPECT_EQ(CheckSizes(c), k.error)
            << ModelName(k.model) << " " << k.size0 << "/" << k.size1 << "/" << k.size4;
    }
}

TEST(Allocation, FailsWhenNoLogicSpaceIsLeft) {
    ControllerConfig c;
    c.asciiWords = 32767; // far beyond a 4k controller
    const ImageBuild b = BuildConfigImage(c, {}, 0);
    EXPECT_EQ(b.error, kNoLogicSpace);
    c.memory = 9; // 64k leaves room; the free count is stored as its 16-bit pattern
    c.asciiWords = 100;
    const ImageBuild big = BuildConfigImage(c, {}, 0);
    ASSERT_EQ(big.error, kAllocated);
    // The free count is above 32767 here, which a signed 16-bit word could not hold. 80 words are
    // kept back, as in the kK12M row above. Word 99 counts units of 4k: 16 x 4096 = 65536.
    EXPECT_EQ(big.image[74], static_cast<uint16_t>(65536 - big.image[75] - 80));
    EXPECT_EQ(big.image[174], 0x5555);
    EXPECT_EQ(big.image[99], 16);
}

TEST(Allocation, MessagesAndAsciiText) {
    ControllerConfig c;
    c.messages = 10;
    c.asciiWords = 100;
    const ConfigImage image = Build(c);
    // The message table, then the text, then the user logic.
    EXPECT_EQ(image[78], 10);
    // Word 79 points to the table of 10 words, word 146 to the text behind it, and word 158 to the
    // word just before the text. When one area grows, the pointers behind it have to move along.
    EXPECT_EQ(image[145], 100);
    EXPECT_EQ(image[146], image[79] + 10);
    EXPECT_EQ(image[158], image[146] - 1);
    EXPECT_EQ(image[75], image[146] + 100);
}

TEST(Extended, WordsAndReadBack) {
    // Read as 10000 x word 171 + word 172, row 2 holds 26383 = 9999 + 16384, and a further row
    // adds 16384: row 3 is 42767, row 7 is 108303. The split is decimal, so word 172 stays below
    // 10000.
    const std::pair<int, int> words[] = {{2, 6383}, {4, 2767}, {5, 9151},
                                         {7, 5535}, {9, 1919}, {10, 8303}};
    for (int row = 2; row <= 7; ++row) {
        ControllerConfig c;
        c.model = kK16AQ227;
        c.extended = row;
        const ConfigImage image = Build(c);
        EXPECT_EQ(image[171], words[row - 2].first);
        EXPECT_EQ(image[172], words[row - 2].second);
        ControllerConfig back;
        FunctionCatalogue cat;
        DecodeConfigImage(image, back, cat);
        EXPECT_EQ(back.extended, row);
    }
}

TEST(RoundTrip, PortsSpecialsAndScheduler) {
    ControllerConfig c;
    SelectModel(c, kK16BQ227);
    SetSegments(c, 3);
    c.ports[0] = {0x1F, 17, 5}; // 19200, 2 stop bits, ODD, ASCII
    c.ports[2] = {0xC3, 247, 20};
    c.specials = {true, 10, 100, 77, true, 200, 300, {12, true, true, 3}};
    // Three segments fill entries 0 to 2, so after decoding entry 3 must be Eol. In this entry 5
    // is the output and 0xC005 the control word, and both have to come back.
    c.solveTable[1] = {SolveMode::Controlled, 2, 2, 5, 0xC005};
    c.solveTable[2] = {SolveMode::Wdt, 0, 0, 0, 0};
    const ConfigImage image = Build(c);
    // Timer register 10 is the tenth holding register, and these begin at word 48 = 16 + 16 + 16.
    // That makes 48 + 9 = 57, stored as 0x8039.
    EXPECT_EQ(image[157], 0x8000 | (48 + 10 - 1));
    ControllerConfig back;
    FunctionCatalogue cat;
    DecodeConfigImage(image, back, cat);
    EXPECT_EQ(back.ports[0].word, 0x1F);
    EXPECT_EQ(back.ports[0].address, 17);
    EXPECT_EQ(back.ports[0].delay, 5);
    EXPECT_EQ(back.ports[2].word, 0xC3);
    EXPECT_EQ(back.specials.timerRegister, 10);
    EXPECT_EQ(back.specials.clockRegisters, 100);
    EXPECT_EQ(back.specials.batteryCoil, 77);
    EXPECT_TRUE(back.specials.skips);
    EXPECT_TRUE(back.specials.channelsRemote);
    EXPECT_EQ(back.specials.asciiOutput, 200);
    EXPECT_EQ(back.specials.asciiInput, 300);
    EXPECT_EQ(back.specials.asciiPort.baud, 12);
    EXPECT_EQ(back.specials.asciiPort.parity, 3);
    EXPECT_TRUE(back.specials.asciiPort.twoStop);
    EXPECT_EQ(back.solveTable[1].mode, SolveMode::Controlled);
    EXPECT_EQ(back.solveTable[1].control, 0xC005);
    EXPECT_EQ(back.solveTable[1].output, 5);
    EXPECT_EQ(back.solveTable[2].mode, SolveMode::Wdt);
    EXPECT_EQ(back.solveTable[3].mode, SolveMode::Eol);
    EXPECT_EQ(Build(back), image);
}

TEST(RoundTrip, AsciiPortParities) {
    for (int parity = 0; parity < 4; ++parity) {
        // eightData and twoStop go through all four combinations in the loop, so a field that ran
        // over into its neighbour in the packed word would show.
        const AsciiPort p{5, parity % 2 == 0, parity > 1, parity};
        const AsciiPort back = AsciiPortFromWord(AsciiPortWord(p));
        EXPECT_EQ(back.parity, parity);
        EXPECT_EQ(back.eightData, p.eightData);
        EXPECT_EQ(back.twoStop, p.twoStop);
    }
}

// A loadable block: length 8, one node (mask 0x10, flags 0x40), op code, largest
// length 0x20, name, one word of body.
BlockWords Block(uint8_t opCode, const char *name) {
    // Packs two bytes with the high one first. The largest length takes the byte before the name,
    // so the name straddles the words: FIFO becomes 0x2046, 0x4946, 0x4F00. `name` is read up to
    // index 3, so pass four letters.
    auto pair = [](int high, int low) { return static_cast<uint16_t>(high << 8 | low); };
    return {8,
            pair(1, 0x10),
            pair(0x40, opCode),
            pair(0, 0),
            pair(0x20, name[0]),
            pair(name[1], name[2]),
            pair(name[3], 0),
            0xBEEF};
}

TEST(Loadables, CopiedCountedAndFoundAgain) {
    ControllerConfig c;
    SelectModel(c, kK16AQ235);
    SetSegments(c, 1);
    // Slots 3 and 4 hold extended functions, which have no block in the file but are counted: 18 +
    // 2 + 1 = 21. The block goes to 176-183, the end mark to 184, and the traffic cop starts at
    // 185.
    c.dxSlots[3] = 3;
    c.dxSlots[4] = 4;
    c.dxSlots[9] = 5;
    const BlockWords blocks[] = {Block(0x3F, "FIFO")};
    const ConfigImage image = Build(c, blocks);
    EXPECT_EQ(image[98], 21);
    EXPECT_EQ(image[176], 8);
    EXPECT_EQ(image[183], 0xBEEF);
    EXPECT_EQ(image[184], 0); // the end mark
    EXPECT_EQ(image[89], 185);
    ControllerConfig back;
    FunctionCatalogue cat;
    const ImageRead read = DecodeConfigImage(image, back, cat);
    EXPECT_TRUE(read.problems.empty());
    // The function's source has changed: slot 9 now names the first of the configuration's own
    // places instead of library place 5. The place's name has no op code behind it, and its
    // 1-based position turns word 176 into 177.
    EXPECT_EQ(back.dxSlots[9], kFirstConfigPlace);
    EXPECT_EQ(back.dxSlots[3], 3);
    EXPECT_EQ(back.dxSlots[4], 4);
    EXPECT_EQ(cat.places[kFirstConfigPlace].name, "FIFO");
    EXPECT_EQ(cat.places[kFirstConfigPlace].position, 177);
    EXPECT_EQ(cat.places[kFirstConfigPlace].length, 8);
}

TEST(BadInput, UnsoundFilesAreReadAsFarAsTheyGo) {
    // The sound image has 319 words, and the patches are written by plain index, so their keys
    // must stay below that. Word 178 is the number of drops, 179 the first record's length and 180
    // its drop number.
    ConfigImage image = Build(TwoSegments(kK16AQ235));
    struct Case {
        const char *what;
        std::map<int, uint16_t> patch;
    } cases[] = {
        {"word count beyond the file", {{72, 60000}}},
        {"model word in no row", {{48, 0x0777}}},
        {"traffic cop beyond the file", {{89, 0xFFF0}}},
        {"drops beyond 32", {{178, 300}}},
        {"drop record length running away", {{179, 0x7FFF}}},
        {"drop number 0", {{180, 0}}},
        {"scheduler beyond the file", {{93, 0xFFFF}, {94, 0xFFFF}}},
        {"remote ports beyond the file", {{124, 30}, {126, 0xFFF0}}},
        {"loadables claimed", {{98, 30}, {176, 0xFFFF}}},
        {"loadable looping at zero", {{98, 30}, {89, 2000}}},
        {"sizes out of range", {{53, 0}, {58, 40000}, {62, 0}, {64, 0xFFFF}}},
        {"timer outside the registers", {{157, 0xFFFF}}},
        {"memory row out of range", {{99, 200}}},
    };
    for (const Case &k : cases) {
        ConfigImage bad = image;
        for (auto [w, v] : k.patch)
            bad[w] = v;
        ControllerConfig c;
        FunctionCatalogue cat;
        const ImageRead read = DecodeConfigImage(bad, c, cat);
        EXPECT_FALSE(read.problems.empty()) << k.what;
        // A problem is reported, yet the configuration stays within its ranges: even a model word
        // found in no row leaves a model number of at least 1.
        EXPECT_GE(c.model, 1) << k.what;
        EXPECT_LE(c.drops, kDrops) << k.what;
        // Whatever was read can be written again.
        (void)BuildConfigImage(c, {}, 0);
    }
}

// Channel words that point into the wrong area are inhibited, and the
// message names the area they point into.  Sizes 256/256/16/2048: coil words
// 0-15, input words 16-31, input registers 32-47, holding registers 48-2095.
TEST(BadInput, ChannelWordsOutsideTheirAreaAreInhibitedAndSayWhy) {
    ControllerConfig c = TwoSegments(kK12M);
    ConfigImage image = Build(c);
    // The top three bits are the mode, the low 13 the word address. Seven words are refused but
    // six messages come out, since 40 and 50 both put a discrete word at registers, whether input
    // or holding, and are counted together.
    image[176] = 0xA000 | 40;   // discrete input word at an input register
    image[177] = 0xC000 | 20;   // register input word at an input word
    image[178] = 0xA000 | 50;   // discrete input word at a holding register
    image[179] = 0xA000 | 3;    // discrete input word at a coil word
    image[180] = 0xC000 | 3000; // beyond the holding registers
    image[208] = 0xA000 | 5;    // coil word 5: sound
    image[209] = 0x2000 | 100;  // no such mode
    image[210] = 0xE000 | 40;   // holding register output word at an input register
    ControllerConfig back;
    FunctionCatalogue cat;
    const ImageRead read = DecodeConfigImage(image, back, cat);
    EXPECT_EQ(read.problems,
              (std::vector<std::string>{
                  "2 TRAFFIC COP DISCRETE WORDS AT REGISTER ADDRESSES READ AS INHIBITED",
                  "1 TRAFFIC COP REGISTER WORDS AT DISCRETE ADDRESSES READ AS INHIBITED",
                  "1 TRAFFIC COP INPUT WORDS AT OUTPUT ADDRESSES READ AS INHIBITED",
                  "1 TRAFFIC COP OUTPUT WORDS AT INPUT ADDRESSES READ AS INHIBITED",
                  "1 TRAFFIC COP WORDS OF NO KNOWN MODE READ AS INHIBITED",
                  "1 TRAFFIC COP WORDS OUTSIDE THE 0X,1X,3X,4X AREAS READ AS INHIBITED"}));
    EXPECT_EQ(back.channelCop.pairs[0][0].input, kInhibited);
    EXPECT_EQ(back.channelCop.pairs[0][1].input, kInhibited);
    EXPECT_EQ(back.channelCop.pairs[0][0].output, 0xA005);
    // The sound word keeps its value and gets a count of 16, the coils of one word.
    EXPECT_EQ(back.channelCop.pairs[0][0].outputCount, 16);
    EXPECT_EQ(back.channelCop.pairs[0][1].output, kInhibited);
}

// A channel-pair K16 of more than 16 segments: the table words of pairs 17-32
// are written inhibited and read back without a word of complaint, while a
// live word among them is reported.
TEST(VariableAreas, ChannelPairsBeyondSixteenAreInhibitedAndReadQuietly) {
    ControllerConfig c;
    SelectModel(c, kK16AQ227);
    SetSegments(c, 32);
    // The last position of pair 16: 15 x 16 + 15 = 255 in the table. 32 segments make a table of
    // 512 words, so its upper half has no counterpart among the 16 pairs.
    c.channelCop.pairs[15][15].output = 0xA000 | 1;
    ConfigImage image = Build(c);
    EXPECT_EQ(image[91], 512);
    const long in = image[89], out = image[90];
    EXPECT_EQ(image[out + 255], 0xA001);
    for (int k = 256; k < 512; ++k) {
        EXPECT_EQ(image[in + k], kInhibited) << k;
        EXPECT_EQ(image[out + k], kInhibited) << k;
    }
    ControllerConfig back;
    FunctionCatalogue cat;
    ImageRead read = DecodeConfigImage(image, back, cat);
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();
    EXPECT_EQ(back.segments, 32);
    EXPECT_EQ(back.channelCop.pairs[15][15].output, 0xA001);

    // 300 = 18 x 16 + 12 is position 13 of pair 19. Word 17 is in itself a sound input address, so
    // its place in the table is the one thing to report.
    image[in + 300] = 0xA000 | 17;
    read = DecodeConfigImage(image, back, cat);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_NE(read.problems[0].find("BEYOND 16 CHANNEL PAIRS"), std::string::npos);
}

// Entries the file has no room for (channel pairs beyond the segments, drops
// beyond the number of drops) are reported after writing.
TEST(WriteWarnings, EntriesBeyondTheSegmentsOrDropsAreNotWritten) {
    ControllerConfig pairs = TwoSegments(kK12M);
    EXPECT_FALSE(CheckWriteWarnings(pairs).trafficCopNotWritten);
    pairs.channelCop.pairs[1][0].input = 0xA010; // pair 2: written
    EXPECT_FALSE(CheckWriteWarnings(pairs).trafficCopNotWritten);
    pairs.channelCop.pairs[2][5].output = 0xA001; // pair 3: beyond two segments
    EXPECT_TRUE(CheckWriteWarnings(pairs).trafficCopNotWritten);

    ControllerConfig drops = TwoSegments(kK16AQ235);
    drops.dropCop.drops[1].racks[0][5].cardType = 3; // drop 2: written
    EXPECT_FALSE(CheckWriteWarnings(drops).trafficCopNotWritten);
    drops.dropCop.drops[2].racks[4][10].cardType = 3; // drop 3 of 2
    EXPECT_TRUE(CheckWriteWarnings(drops).trafficCopNotWritten);
    // The style the model does not use is not written either way.
    drops.channelCop.pairs[9][0].input = 0xA010;
    // Takes the card out of drop 3 again, so that the channel entry is the one thing left that
    // could raise the warning.
    drops.dropCop.drops[2].racks[4][10].cardType = 0;
    EXPECT_FALSE(CheckWriteWarnings(drops).trafficCopNotWritten);
}

// Sizes lowered after cards were placed leave references the drop editor
// would refuse now; writing says so.
TEST(WriteWarnings, CardReferencesBeyondTheSizes) {
    ControllerConfig c = TwoSegments(kK16AQ235);
    // Both references end exactly at the default sizes, 10256 at input 256 and 42048 at register
    // 2048. Lowering size1 by 16 or size4 by 1 therefore leaves part of a card outside.
    Slot &in = c.dropCop.drops[1].racks[0][4];
    in = Slot{5, 1, 2, 0, CardMode::DiscreteInput, 1, 241, 0, 0}; // 10241-10256
    Slot &out = c.dropCop.drops[0].racks[2][0];
    out = Slot{71, 1, 0, 4, CardMode::Bin, 0, 0, 4, 2047}; // 42047-42048
    EXPECT_FALSE(CheckWriteWarnings(c).referencesBeyondSizes);
    c.size1 = 240;
    EXPECT_TRUE(CheckWriteWarnings(c).referencesBeyondSizes);
    // size1 is restored before size4 is lowered, so the second warning can come just from the
    // register card; removing that card clears it.
    c.size1 = 256;
    c.size4 = 2047;
    EXPECT_TRUE(CheckWriteWarnings(c).referencesBeyondSizes);
    c.dropCop.drops[0].racks[2][0] = Slot{};
    EXPECT_FALSE(CheckWriteWarnings(c).referencesBeyondSizes);
}

// Random files of every length never read outside the image.
TEST(BadInput, BoundedFuzzRun) {
    std::mt19937 rng(12345);
    const ConfigImage seed = Build(TwoSegments(kK16AQ235));
    for (int round = 0; round < 3000; ++round) {
        ConfigImage words = seed;
        // 176 to 575 words against the seed's 319: shorter files lose their tail, longer ones gain
        // zeros, and the fixed table is never cut.
        words.resize(176 + rng() % 400);
        const int flips = 1 + rng() % 12;
        for (int f = 0; f < flips; ++f) {
            const size_t at = rng() % words.size();
            // About a third of the changes are numbers below 400, which can pass for a length or a
            // position inside the file and so get further into decoding than a random 16-bit
            // value.
            words[at] = static_cast<uint16_t>(rng() % 3 == 0 ? rng() % 400 : rng());
        }
        ControllerConfig c;
        FunctionCatalogue cat;
        // Nothing is compared: the run passes when decoding and building both return. The fixed
        // seed gives the same files each time.
        DecodeConfigImage(words, c, cat);
        (void)BuildConfigImage(c, {}, 0);
    }
}

} // namespace
} // namespace config
