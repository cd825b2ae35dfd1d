/*
 * Checks the translation between the text of a message format and its 16-bit words, in both
 * directions and under the File and Online rules. A translated message starts with a header
 * holding its length, then a number left at 0 and the count of data words the format needs; the
 * elements follow. Tables pair texts with words, or with the error and position expected, and
 * decoding is also fed hand-made words that the translator would not produce. The last test covers
 * the byte order of stored words.
 */
#include "message/words.h"

#include <gtest/gtest.h>

#include <string>

namespace message {
namespace {

// Puts the three leading words before the elements and counts them in the length: the single
// element 0x0300 gives 0x8004, 0, 0, 0x0300.
Words Message(const Words &elements, int dataWords) {
    Words w{MakeWord(kHeaderCode, static_cast<int>(elements.size()) + 3), 0,
            static_cast<uint16_t>(dataWords)};
    w.insert(w.end(), elements.begin(), elements.end());
    return w;
}

// Every element in its normalised text form, its words and its data words.
struct ElementCase {
    const char *text;
    Words words;
    // Words of data the element consumes, including repeats: "3(I5,),I5," needs 3 * 2 + 2 = 8.
    int dataWords;
};

// The high byte is the element code and the low byte its count or operand, 0 where no count is
// written. Numeric fields add the width less one to a base code: B10 is 0x20 + 9 = 0x29, and 99 of
// them give 0x2963. Text stores its length in characters and then two characters per word, padded
// with zero. Characters are packed in the data too, so 5A needs three words.
const ElementCase kElements[] = {
    {"[0D],", {0x010D}, 0},
    {"[FF],", {0x01FF}, 0},
    {"'AB',", {0x0202, 0x4142}, 0},
    {"'ABC',", {0x0203, 0x4142, 0x4300}, 0},
    {"'',", {0x0200}, 0},
    {"3X,", {0x0303}, 0},
    {"X,", {0x0300}, 0},
    {"2(A,),", {0x0402, 0x1000, 0x0500}, 2},
    {"3(I5,),I5,", {0x0403, 0x0C00, 0x0500, 0x0C00}, 8},
    {"/,", {0x0602}, 0},
    {"5A,", {0x1005}, 3},
    {"A,", {0x1000}, 1},
    {"2I4,", {0x0B02}, 2},
    {"I5,", {0x0C00}, 2},
    {"3I8,", {0x0F03}, 6},
    {"2F1,", {0x8802}, 2},
    {"F8,", {0x8F00}, 2},
    {"4O6,", {0x1D04}, 4},
    {"O1,", {0x1800}, 1},
    {"H4,", {0x3300}, 1},
    {"2H1,", {0x3002}, 2},
    {"B16,", {0x2F00}, 1},
    {"3B1,", {0x2003}, 3},
    {"99B10,", {0x2963}, 99},
};

TEST(MessageElements, TranslateToTheirWordsAndDecodeBack) {
    for (const auto &c : kElements) {
        const Translation t = Translate(c.text, Checks::File);
        ASSERT_TRUE(t.ok()) << c.text << ": " << t.errors[0].message;
        EXPECT_EQ(t.words, Message(c.words, c.dataWords)) << c.text;
        const Decoding d = Decode(t.words, Checks::File);
        EXPECT_FALSE(d.illegalFormat) << c.text;
        EXPECT_EQ(d.text, c.text);
        // Decoded text has to be usable as input again, so the trip is closed by translating it
        // once more.
        EXPECT_EQ(Translate(d.text, Checks::File).words, t.words) << c.text;
    }
}

TEST(MessageTranslation, WholeMessages) {
    const Translation t = Translate("'AB',2I4,/,", Checks::File);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.words, (Words{0x8007, 0, 2, 0x0202, 0x4142, 0x0B02, 0x0602}));
    // An empty text is valid and gives just the three leading words.
    EXPECT_EQ(Translate("", Checks::File).words, (Words{0x8003, 0, 0}));
    // Trailing blanks are not part of the text; other blanks make counts.
    EXPECT_EQ(Translate("X,    ", Checks::File).words, (Words{0x8004, 0, 0, 0x0300}));
    EXPECT_EQ(Translate(" 2X,", Checks::File).words, (Words{0x8004, 0, 0, 0x0302}));
    // A second "(" replaces the factor; ")" sets it back to 1.
    EXPECT_EQ(Translate("2(3(A,),A,", Checks::File).words[2], 4);
    // The decoded text of a message translates back to the same words.
    const Words stored{0x8009, 0, 0, 0x0205, 0x5052, 0x4553, 0x5300, 0x0303, 0x0B02};
    // Length 5 takes three words, and the zero byte that fills the last one is not part of the
    // text.
    EXPECT_EQ(Decode(stored, Checks::File).text, "'PRESS',3X,2I4,");
}

struct ErrorCase {
    std::string text;
    // Counts characters from 1. It is not always the start of the element: for "100X," it is 4,
    // the key letter after the count.
    int position;
    const char *message;
};

TEST(MessageTranslation, ErrorsAndTheirPositions) {
    // Each "X," makes one word, so 247 of them and the three leading words fill the 250 allowed.
    const std::string x247 = [] {
        std::string s;
        for (int i = 0; i < 247; ++i)
            s += "X,";
        return s;
    }();
    // In the last case 240 elements and the leading words make 243, and the text needs 1 + 10
    // more. The error points at its opening quote, character 481.
    const ErrorCase cases[] = {
        {"[0d],", 1, "NOT VALID HEX"},
        {"[0D]", 1, "NO END ] OR NOT 2 CHAR CODE"},
        {"'A',[0D]X,", 5, "NO END ] OR NOT 2 CHAR CODE"},
        {"100X,", 4, "TOO MANY CHARACTERS "},
        {"0X,", 2, "RANGE TO SMALL <1"},
        {"ZX,", 2, "RANGE TO SMALL <1"},
        {"I9,", 1, "INTERGER 1-8 ONLY"},
        {"F0,", 1, "INTERGER 1-8 ONLY"},
        {"I", 1, "INTERGER 1-8 ONLY"},
        {"O7,", 1, "VALID OCT 1-6"},
        {"H5,", 1, "VALID HEX 1-4"},
        {"B17,", 1, "VALID BIN 1-16"},
        {"B0,", 1, "VALID BIN 1-16"},
        {"'A',B4", 5, "NO COMMA AFTER "},
        {"(", 1, "REPEAT <1 "},
        {"'AB", 1, "NO END OF TEXT"},
        {"X,,", 3, "illegal field no key character"},
        {x247 + "X,", 495, "MESSAGE TOO LONG"},
        {"'" + std::string(256, 'C') + "',", 1, "MESSAGE TOO LONG"},
        {x247.substr(0, 480) + "'" + std::string(20, 'C') + "',", 481, "MESSAGE TOO LONG"},
    };
    for (const auto &c : cases) {
        const Translation t = Translate(c.text, Checks::File);
        ASSERT_EQ(t.errors.size(), 1u) << c.text.substr(0, 40);
        EXPECT_EQ(t.errors[0].position, c.position) << c.text.substr(0, 40);
        EXPECT_EQ(t.errors[0].message, c.message) << c.text.substr(0, 40);
    }
    // Exactly at the limits.
    EXPECT_EQ(Translate(x247, Checks::File).words.size(), 250u);
    // 255 characters need 128 words, plus one for the element and three in front.
    EXPECT_EQ(Translate("'" + std::string(255, 'C') + "',", Checks::File).words.size(), 132u);
}

TEST(MessageTranslation, OnlineChecks) {
    // Lower-case hex digits and a count of 0 for a group are taken.
    EXPECT_EQ(Translate("[0d],", Checks::Online).words, (Words{0x8004, 0, 0, 0x010D}));
    // A count of 0 is stored as 0, yet the group's data is counted once, so the data word count is
    // 1.
    EXPECT_EQ(Translate("0(I4,),", Checks::Online).words,
              (Words{0x8006, 0, 1, 0x0400, 0x0B00, 0x0500}));
    // A width runs to the comma or the closing parenthesis.
    EXPECT_EQ(Translate("2(B12),", Checks::Online).words,
              (Words{0x8006, 0, 2, 0x0402, 0x2B00, 0x0500}));
    // Leading zeros are accepted because the value 5 is what counts.
    EXPECT_EQ(Translate("005X,", Checks::Online).words, (Words{0x8004, 0, 0, 0x0305}));
    const ErrorCase cases[] = {
        {"2(3(I4,),),", 4, "REPETITION ALREADY"},
        {"100X,", 4, "ILLEGAL VALUE FOR QUANITY"},
        {"-1X,", 3, "ILLEGAL VALUE FOR QUANITY"},
        {"I9,", 1, "ILLEGAL VALUE FOR FORMAT DIGIT COUNT"},
        {"B17,", 1, "ILLEGAL VALUE FOR FORMAT DIGIT COUNT"},
        {"[0DX,", 1, "CONTROL MISSING ]"},
        {"[0D,", 1, ""},
        {"'AB", 1, "MISSING END OF TEXT"},
        {"X,'", 3, ""},
        {",X,", 1, "MISSING KEY LETTER"},
        {"'" + std::string(256, 'C') + "',", 1, "STRING TOO LONG"},
    };
    for (const auto &c : cases) {
        const Translation t = Translate(c.text, Checks::Online);
        // Some cases expect an empty message, so the number of errors is what proves the refusal.
        ASSERT_EQ(t.errors.size(), 1u) << c.text.substr(0, 40);
        EXPECT_EQ(t.errors[0].position, c.position) << c.text.substr(0, 40);
        EXPECT_EQ(t.errors[0].message, c.message) << c.text.substr(0, 40);
    }
    // The translation goes on after an element in error.
    const Translation t = Translate("I9,O7,'" + std::string(256, 'C') + "',3X,", Checks::Online);
    ASSERT_EQ(t.errors.size(), 3u);
    // "I9," takes three characters, which puts the O of the second bad element at 4.
    EXPECT_EQ(t.errors[1].position, 4);
    // The final 3X still yields its word although three elements before it failed.
    EXPECT_EQ(t.words.back(), 0x0303);
    // Up to 252 words.
    std::string x;
    // 249 elements and the three leading words make 252, two more than the File rules allow. One
    // further element is refused.
    for (int i = 0; i < 249; ++i)
        x += "X,";
    EXPECT_TRUE(Translate(x, Checks::Online).ok());
    EXPECT_EQ(Translate(x + "X,", Checks::Online).errors.at(0).message, "MESSAGE TOO LONG");
}

TEST(MessageDecoding, CodesWithoutTextAndTheEnd) {
    // Codes 7, 0x12-0x17, 0x80-0x87 and 0x90 up add nothing; 0x40-0x7F end.
    EXPECT_EQ(Decode(Message({0x0700, 0x1201, 0x1700, 0x8000, 0x8705, 0x9000, 0xFF00, 0x0300}, 0),
                     Checks::File)
                  .text,
              "X,");
    EXPECT_EQ(Decode(Message({0x0300, 0x4000, 0x0300}, 0), Checks::File).text, "X,");
    // Decoding accepts codes beyond what translation allows: 0x1E is 0x18 + 6 and reads as O7,
    // though O7 is refused as input.
    EXPECT_EQ(Decode(Message({0x1100, 0x1E02, 0x3F00}, 0), Checks::File).text, "A,2O7,H16,");
    const Decoding bad = Decode(Message({0x0300, 0x0000, 0x0300}, 0), Checks::File);
    // Code 0 sets the flag and ends decoding, so the text before it is kept and the element after
    // it is dropped.
    EXPECT_TRUE(bad.illegalFormat);
    EXPECT_EQ(bad.text, "X,");
    // Nothing is read past the message or past the words given.
    EXPECT_EQ(Decode(Words{0x8005, 1, 0, 0x0209, 0x4142, 0x4344}, Checks::File).text, "'AB',");
    // The header claims 250 words where four are given, so the shorter of the two sets the limit.
    EXPECT_EQ(Decode(Words{0x80FA, 1, 0, 0x0300}, Checks::File).text, "X,");
    EXPECT_EQ(Decode(Words{}, Checks::File).text, "");
    // On line, a count of 1 is left out as well.
    EXPECT_EQ(Decode(Message({0x0B01, 0x0302}, 1), Checks::Online).text, "I4,2X,");
    // Under the File rules a stored count of 1 is written out, which keeps it distinct from a
    // count of 0, decoded as plain "I4,".
    EXPECT_EQ(Decode(Message({0x0B01}, 1), Checks::File).text, "1I4,");
}

TEST(MessageWords, RecordsHoldTheCodeByteFirst) {
    const Words w{0x8004, 0x0102, 0xFF00};
    const std::vector<uint8_t> b{0x80, 0x04, 0x01, 0x02, 0xFF, 0x00};
    EXPECT_EQ(ToBytes(w), b);
    EXPECT_EQ(FromBytes(b), w);
    // An odd byte at the end makes no word and is dropped.
    EXPECT_EQ(FromBytes(std::vector<uint8_t>{0x80, 0x04, 0x01}), (Words{0x8004}));
}

} // namespace
} // namespace message
