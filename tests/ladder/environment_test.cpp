/*
 * Feeds environment texts to the parser and compares the model class, the ranges, the function
 * table and the list of problems it returns. Parsing reports bad lines as data next to whatever
 * could be read, so the tests check both halves of the result. The later tests turn an environment
 * into text and parse it again, which ties the reader and the writer to one number layout. All
 * inputs are literals in memory and no file is touched.
 */
#include "ladder/environment.h"

#include <gtest/gtest.h>

namespace ladder {
namespace {

TEST(Environment, SixLinesWithNoFunctions) {
    const EnvironmentRead r =
        ParseEnvironment(" 1 \r\n 1920 \r\n 1024 \r\n 100 \r\n 1000 \r\n 0 \r\n");
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.environment.modelClass, 1);
    EXPECT_EQ(r.environment.ranges.coils, 1920);
    EXPECT_EQ(r.environment.ranges.inputs, 1024);
    EXPECT_EQ(r.environment.ranges.inputRegisters, 100);
    EXPECT_EQ(r.environment.ranges.holdingRegisters, 1000);
    // The limit follows the model class: 9999 for class 1 here, 1000 for class 0 in the next test.
    EXPECT_EQ(r.environment.ConstantLimit(), 9999);
    for (const auto &f : r.environment.functions)
        EXPECT_FALSE(f.Defined());
}

TEST(Environment, DefinitionsFiledByNodeCode) {
    // n = 2: masks and flags of the upper node and the function node, code 63
    // (type 31, sub-code 1), a carried value, largest length 1 x 256 + 44.
    const std::string text = " 0 \n 8192 \n 8192 \n 256 \n 9990 \n 2 \n"
                             " 2  68  64  4  1  63  9  1  44 \nMOVE \n"
                             " 1  5  0  28  0  0  10 \rBLKM\n";
    // A definition line holds 2n + 5 numbers: 9 for n = 2, 7 for n = 1. The text mixes LF with a
    // lone CR, and both must end a line.
    const EnvironmentRead r = ParseEnvironment(text);
    EXPECT_TRUE(r.problems.empty());
    // The slot comes from the node code, not from the order in the file. Code 63 is type 31 plus 1
    // x 32, and (31 - 28) x 8 + 1 = 25; code 28 likewise lands in slot 0.
    const FunctionDefinition &f = r.environment.functions[25];
    // Comparing addresses shows that Function(63) gives the table entry itself and not a copy.
    EXPECT_EQ(&f, &r.environment.Function(63));
    EXPECT_EQ(f.NodeCount(), 2);
    EXPECT_EQ(f.Mask(1), 68);
    EXPECT_EQ(f.Flags(1), 64);
    EXPECT_EQ(f.Mask(2), 4);
    EXPECT_EQ(f.NodeCode(), 63);
    EXPECT_EQ(f.LargestLength(), 300);
    // The definition allows 300, but model class 0 caps the length at 255.
    EXPECT_EQ(FunctionLengthLimit(r.environment.modelClass, f.LargestLength()), 255);
    EXPECT_EQ(r.environment.ConstantLimit(), 1000);
    EXPECT_EQ(f.ShortName(), "MOVE");
    EXPECT_EQ(r.environment.functions[0].ShortName(), "BLKM");
    EXPECT_EQ(r.environment.functions[0].LargestLength(), 10);
}

// Both definitions carry code 29 and so share slot 8. The second one wins silently: a duplicate is
// not listed as a problem.
TEST(Environment, LaterDefinitionReplacesEarlier) {
    const EnvironmentRead r = ParseEnvironment(" 1 \n 8 \n 8 \n 8 \n 8 \n 2 \n 1  4  0  29  0  0  "
                                               "5 \nOLD \n 1  4  0  29  0  0  6 \nNEW \n");
    EXPECT_TRUE(r.problems.empty());
    // Short names have four characters, so the blank after NEW stays, while the one after MOVE
    // above is cut off.
    EXPECT_EQ(r.environment.functions[8].ShortName(), "NEW ");
    EXPECT_EQ(r.environment.functions[8].LargestLength(), 6);
}

TEST(Environment, BadLinesAreReportedAndSkipped) {
    struct Case {
        const char *what;
        std::string text;
        std::vector<std::string> problems;
        int coils;
        int defined; // functions left defined
    };
    const std::string head = " 1 \n 100 \n 100 \n 10 \n 10 \n";
    const Case cases[] = {
        {"missing lines",
         " 1 \n 100 \n",
         {"line 3: missing", "line 4: missing", "line 5: missing", "line 6: missing"},
         100,
         0},
        {"not a number", " 1 \nmany\n 8 \n 8 \n 8 \n 0 \n", {"line 2: not a number"}, 8192, 0},
        {"fewer definitions than declared",
         head + " 3 \n 1  4  0  28  0  0  5 \nA\n",
         {"file ends after 1 of 3 definitions"},
         100,
         1},
        {"node count outside 0-3",
         head + " 2 \n 4  1  1  1  1  1  1  1  1  1  1  1  1 \nX\n"
                " 1  4  0  29  0  0  5 \nB\n",
         {"line 7: node count outside 0-3"},
         100,
         1},
        {"node code outside 0-255",
         head + " 1 \n 1  4  0  256  0  0  5 \nX\n",
         {"line 7: node code outside 0-255"},
         100,
         0},
        {"short definition line",
         head + " 1 \n 2  4  0  28 \nX\n",
         {"line 7: definition line too short"},
         100,
         0},
        {"huge numbers",
         head + " 1 \n 1  4  0  28  0  99999999999  5 \nX\n",
         {"line 7: not a definition"},
         100,
         0},
    };
    for (const Case &c : cases) {
        const EnvironmentRead r = ParseEnvironment(c.text);
        // The whole list is compared, so the order and the number of the problems matter as well
        // as their wording.
        EXPECT_EQ(r.problems, c.problems) << c.what;
        EXPECT_EQ(r.environment.ranges.coils, c.coils) << c.what;
        int defined = 0;
        for (const auto &f : r.environment.functions)
            defined += f.Defined();
        EXPECT_EQ(defined, c.defined) << c.what;
    }
}

TEST(Environment, SizesAloneNameOnlyLinesOneToFive) {
    const EnvironmentRead five = ParseEnvironmentSizes(" 1 \n 1920 \n 1024 \n 100 \n 1000 \n");
    EXPECT_TRUE(five.problems.empty());
    // The expected bases fit rounding up to a multiple of 16: (1920 + 1024) / 16 = 184 gives 192,
    // and 192 + 100 = 292 gives 304.
    EXPECT_EQ(five.environment.ranges.InputRegisterBase(), 192);
    EXPECT_EQ(five.environment.ranges.HoldingRegisterBase(), 304);
    EXPECT_EQ(
        ParseEnvironmentSizes(" 1 \n 8 \nmany\n").problems,
        (std::vector<std::string>{"line 3: not a number", "line 4: missing", "line 5: missing"}));
}

TEST(Environment, WrittenInTheTextNumberConvention) {
    EnvironmentFile env;
    env.modelClass = 1;
    env.ranges = {1920, 1024, 100, 1000};
    // The slot must suit the node code inside the list: 63 belongs in slot 25, where parsing the
    // text will file it again.
    env.functions[25] = {{2, 68, 64, 4, 1, 63, -9, 1, 44}, "MOVE "};
    const std::string text = FormatEnvironment(env);
    EXPECT_EQ(text, " 1 \r\n 1920 \r\n 1024 \r\n 100 \r\n 1000 \r\n 1 \r\n"
                    " 2  68  64  4  1  63 -9  1  44 \r\nMOVE \r\n");
    const EnvironmentRead back = ParseEnvironment(text);
    EXPECT_TRUE(back.problems.empty());
    EXPECT_EQ(FormatEnvironment(back.environment), text);
}

// A quantity word above 32767 is written as the signed number it is and read
// back as that word: a file the transfer program writes is one it reads.
TEST(Environment, AQuantityAbove32767ReadsBackAsItsWord) {
    const EnvironmentRead r =
        ParseEnvironment(" 1 \r\n -1 \r\n 256 \r\n 16 \r\n -32768 \r\n 0 \r\n");
    EXPECT_TRUE(r.problems.empty());
    // A negative number stands for itself plus 65536: -1 gives 65535 and -32768 gives 32768.
    EXPECT_EQ(r.environment.ranges.coils, 65535);
    EXPECT_EQ(r.environment.ranges.holdingRegisters, 32768);
    // -32768 is the lowest value a signed word can hold, so one below it is refused.
    EXPECT_FALSE(
        ParseEnvironment(" 1 \r\n -32769 \r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n").problems.empty());
    EXPECT_FALSE(ParseEnvironment(" -1 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n").problems.empty())
        << "the model class is no word";
}

} // namespace
} // namespace ladder
