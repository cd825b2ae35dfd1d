// The traffic cop editors driven by keys: the channel-pair editor of the
// K12 and Q227 models and the drop editor of the Q235 and R models.
#include <cstring>

#include "cfgedit_fixture.h"

namespace cfgedit {
namespace {

// Drives both traffic cop editors with queued keys and compares screen cells, the configuration
// read back and the printed listing. The default model opens the channel-pair editor; DropModel
// switches to the Q235, sets cards and drops and leaves the Parameters bar open, from which
// OpenTcop enters the drop editor. Chan and DropItem pick from the bar of their own editor. Run
// plays the script at the end, so loops queue their cases first and callbacks copy the case they
// check. Such cases share one editor session, and a later case starts from what the earlier ones
// left.
class TrafficCopEditorTest : public CfgeditTest {
protected:
    int dropAt = 1, chanAt = 1, cardAt = 1;

    // From the main bar to a size prompt of the Sizes screen and back to the
    // Parameters bar.
    void SetSize(int item, const char *value, bool warns = false) {
        // The Sizes bar must already be open, and it stays open, so callers send the Esc
        // themselves. The extra Enter below answers a warning that the new size brings up.
        Pick(sizeAt, item, sizeItems);
        h.keys.Type(value, K::Enter);
        if (warns) h.keys.Type(K::Enter);
    }
    int sizeItems = 9;

    // A Q235 model with cards and drops set up; the Parameters bar left open.
    void DropModel(const char *cards = "20", const char *drops = "2") {
        ChooseModel(config::kK16AQ235);
        // This model's Sizes bar has ten entries against nine by default. SetSize passes the count
        // to Pick, so it has to be right before any later size change.
        sizeItems = 10;
        Parameters(2);
        Pick(sizeAt, 9, 10);
        Pick(dropAt, 1, 5);
        h.keys.Type(drops, K::Enter);
        Pick(dropAt, 2, 5);
        // The cards are typed after the drops, although they come first in the parameter list. One
        // Esc closes the cards and drops menu, the other the Sizes bar.
        h.keys.Type(cards, K::Enter, K::Esc, K::Esc);
    }
    void OpenTcop() { Pick(parAt, 3, 7); }
    void Chan(int item) { Pick(chanAt, item, 8); }
    void DropItem(int item) { Pick(cardAt, item, 11); }
    // Leaves the editor and the Parameters bar for the main bar.
    void LeaveToMain() { h.keys.Type(K::Esc, K::Esc); }

    // The width counts screen cells, not bytes: after conversion to UTF-8 a line-drawing character
    // takes more than one byte of the string.
    std::string At(int row, int col, int width) {
        return plat::Cp437ToUtf8(h.screen.Text(row, col, width));
    }
    // Row 4 as the messages show it.
    std::string Message() {
        std::string m = At(4, 35, 45);
        // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole string is
        // erased and the result is empty.
        m.erase(m.find_last_not_of(' ') + 1);
        return m;
    }
};

// --------------------------------------------------------------- channel pairs

TEST_F(TrafficCopEditorTest, ChannelRefNumTakesOnlyReferencesOfTheSideAndSizes) {
    struct Case {
        bool output;
        const char *typed;
        const char *shown; // mode and range at the position, or nullptr when refused
    } cases[] = {
        {false, "10017", "DISC   10017-10032"},
        {false, "10018", nullptr},
        {false, "10241", "DISC   10241-10256"},
        {false, "10257", nullptr},
        {false, "40001", nullptr},
        {false, "00001", nullptr},
        {false, "30016", "BIN    30016-30016"},
        {false, "30017", nullptr},
        {true, "00001", "DISC   00001-00016"},
        {true, "00002", nullptr},
        {true, "10001", nullptr},
        {true, "42048", "BIN    42048-42048"},
        {true, "42049", nullptr},
        {true, "30001", nullptr},
        {false, "1a", nullptr},
        {true, "-1", nullptr},
        {false, "0", nullptr},
    };
    Parameters(3);
    for (const Case &c : cases) {
        // Pressing the key of the side the cursor is already on leaves it there, so consecutive
        // cases for the same side need no special treatment.
        h.keys.Type(c.output ? K::Right : K::Left);
        Chan(2); // inhibit first, so a refusal shows as an empty position
        Chan(1);
        h.keys.Type(c.typed, K::Enter);
        if (c.shown) {
            h.keys.Type(K::Enter); // the description prompt
        } else {
            // The case is copied into the callback, because the loop has finished by the time Run
            // plays it.
            h.keys.Then([&, c] { EXPECT_EQ(Message(), "ILLEGAL REFERENCE") << c.typed; })
                .Type(K::Enter);
        }
        h.keys.Then([&, c] {
            // The output half of the screen lies 40 columns to the right of the input half, and
            // the mode stands 8 columns after the position label.
            const int col = c.output ? 44 : 4;
            const std::string want = c.shown ? c.shown : "INHB";
            EXPECT_EQ(At(8, col + 8, static_cast<int>(want.size())), want) << c.typed;
        });
    }
    Run(Ends::Waiting());
}

TEST_F(TrafficCopEditorTest, ChannelPositionsLabelsModesAndKeys) {
    Parameters(3);
    // Positions 1 to 8 are on rows 8 to 15 and positions 9 to 16 on rows 17 to 24, with row 16
    // blank between them.
    h.keys.Then([&] {
        EXPECT_EQ(At(6, 20, 34), "CHANNEL PAIR [01/02]   TRAFFIC COP");
        EXPECT_EQ(At(7, 2, 26), "POSITION  MODE   INPUT-REF");
        EXPECT_EQ(At(8, 4, 12), "01/17   INHB");
        EXPECT_EQ(At(24, 44, 12), "16/32   INHB");
        EXPECT_EQ(At(16, 4, 5), "     ");
    });
    // A register on input 2 with a description, then BCD.
    h.keys.Type(K::Down);
    Chan(1);
    h.keys.Type("30005", K::Enter, "PUMP", K::Enter);
    Chan(3);
    h.keys.Then([&] { EXPECT_EQ(At(9, 4, 34), "02/18   BCD    30005-30005    PUMP"); });
    // W100 labels; Bcd/Bin back; on a discrete word it does nothing.
    Chan(5);
    // W100 numbering starts again in the second group of eight, so position 9, on row 17, is
    // labelled 1.
    h.keys.Then([&] {
        EXPECT_EQ(At(9, 4, 5), "    2");
        EXPECT_EQ(At(17, 4, 5), "    1");
    });
    Chan(3);
    h.keys.Then([&] { EXPECT_EQ(At(9, 12, 4), "BIN "); });
    // PgUp from pair 1 wraps to pair 16; PgDn comes back.
    h.keys.Type(K::PgUp).Then([&] { EXPECT_EQ(At(6, 33, 7), "[31/32]"); });
    h.keys.Type(K::PgDn);
    // Leaving and coming back keeps the description; Inhib clears it.
    h.keys.Type(K::Esc);
    Pick(parAt, 3, 7);
    // The W100 labels are kept over leaving the editor as well as the description.
    h.keys.Then([&] { EXPECT_EQ(At(9, 4, 34), "    2   BIN    30005-30005    PUMP"); });
    Chan(2);
    h.keys.Then([&] { EXPECT_EQ(At(9, 4, 34), "    2   INHB                      "); });
    Chan(1);
    // The same reference is entered again, but the description prompt must not offer the old PUMP,
    // because inhibiting removed it. The script ends with this prompt still open.
    h.keys.Type("30005", K::Enter).Then([&] { EXPECT_EQ(At(4, 19, 4), "    "); });
    Run(Ends::Waiting());
}

TEST_F(TrafficCopEditorTest, ChannelDefaultFillsConsecutiveReferences) {
    Parameters(3);
    h.keys.Type(K::Down, K::Down); // position 3
    Chan(7);
    // Discrete words advance by 16: 10001, 10017, 10033 and 10049 go to positions 3 to 6, on rows
    // 10 to 13. Position 7, on row 14, is left inhibited.
    h.keys.Type("10001", K::Enter, "4", K::Enter).Then([&] {
        EXPECT_EQ(At(10, 12, 18), "DISC   10001-10016");
        EXPECT_EQ(At(13, 12, 18), "DISC   10049-10064");
        EXPECT_EQ(At(14, 12, 4), "INHB");
    });
    // Position 3 + 15 slots runs past position 16.
    Chan(7);
    // Fifteen slots from position 3 would end at position 17. Fourteen is the most that fits.
    h.keys.Type("30001", K::Enter, "15", K::Enter)
        .Then([&] { EXPECT_EQ(Message(), "BAD NUMBER"); })
        .Type(K::Enter);
    // Two discrete words from 10241 reach past the 256 inputs.
    Chan(7);
    h.keys.Type("10241", K::Enter, "2", K::Enter)
        .Then([&] { EXPECT_EQ(Message(), "ILLEGAL REFERENCE"); })
        .Type(K::Enter);
    // 13 registers from 30005 reach past 3XXXX = 16: nothing changes.
    Chan(7);
    // Registers advance by 1, so the thirteenth would be 30017. The whole run is checked before
    // anything is stored, which is why position 3 still shows the discrete word from the first
    // fill.
    h.keys.Type("30005", K::Enter, "13", K::Enter)
        .Then([&] { EXPECT_EQ(Message(), "ILLEGAL REFERENCE"); })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(At(10, 12, 4), "DISC"); });
    Chan(7);
    // Twelve registers end exactly at 30016, the last one, and at position 14, which is one slot
    // fewer than the refused run.
    h.keys.Type("30005", K::Enter, "12", K::Enter).Then([&] {
        EXPECT_EQ(At(10, 12, 18), "BIN    30005-30005");
        EXPECT_EQ(At(22, 12, 18), "BIN    30016-30016"); // position 14
        EXPECT_EQ(At(23, 12, 4), "INHB");
    });
    // Letters and zero slots are refused too.
    Chan(7);
    // The second Enter answers the refusal; without it the next pick would go to the message and
    // not to the bar.
    h.keys.Type("30001", K::Enter, "x", K::Enter).Type(K::Enter);
    Chan(7);
    h.keys.Type("30001", K::Enter, "0", K::Enter).Type(K::Enter).Then([&] {
        EXPECT_EQ(At(10, 12, 18), "BIN    30005-30005");
    });
    // Erase: n keeps everything, y inhibits every pair.
    Chan(6);
    // The question is answered by a single key, with no Enter after it.
    h.keys.Type("n").Then([&] { EXPECT_EQ(At(10, 12, 4), "BIN "); });
    Chan(6);
    h.keys.Type("y").Then([&] { EXPECT_EQ(At(10, 12, 4), "INHB"); });
    Run(Ends::Waiting());
}

// A position that a size change inhibits loses its description with it.
TEST_F(TrafficCopEditorTest, ChannelDescriptionGoesWithAnInhibitedPosition) {
    Parameters(3);
    h.keys.Type(K::Right);
    Chan(1);
    // 00241-00256 is the last word of the 256 outputs, so any cut in the output size puts it out
    // of range.
    h.keys.Type("00241", K::Enter, "LAMP", K::Enter).Then([&] {
        EXPECT_EQ(At(8, 52, 26), "DISC   00241-00256    LAMP");
    });
    h.keys.Type(K::Esc);
    Pick(parAt, 2, 7);
    SetSize(1, "16");
    // Lowering the outputs to 16 reports the lost position at once. Enter clears that message and
    // Esc closes the Sizes bar, so that OpenTcop finds the Parameters bar.
    h.keys.Then([&] { EXPECT_TRUE(ScreenHas("ERROR IN C/PAIR")); }).Type(K::Enter, K::Esc);
    OpenTcop();
    // The 26 columns reach over the description too, so a leftover LAMP would fail the comparison.
    h.keys.Then([&] { EXPECT_EQ(At(8, 52, 26), "INHB                      "); });
    Run(Ends::Waiting());
}

// Registers above state-RAM word 0x1FFF would spill into the mode bits.
TEST_F(TrafficCopEditorTest, ChannelRefusesWordsBeyondTheStateRam) {
    Parameters(2);
    SetSize(4, "9999", true); // 4xxxx from word 48: 48144 is word 8191
    h.keys.Type(K::Esc);
    OpenTcop();
    h.keys.Type(K::Right);
    Chan(1);
    // The registers begin at word 48: 256 outputs and 256 inputs take 16 words each, and the 16
    // input registers take 16 more. 48144 is then 48 + 8143 = 8191, which is 0x1FFF. 48145 would
    // be 8192, although the size of 9999 allows it.
    h.keys.Type("48144", K::Enter, K::Enter).Then([&] {
        EXPECT_EQ(At(8, 52, 18), "BIN    48144-48144");
    });
    Chan(1);
    h.keys.Type("48145", K::Enter)
        .Then([&] { EXPECT_EQ(Message(), "ILLEGAL REFERENCE"); })
        .Type(K::Enter);
    Chan(7);
    // Six registers from 48140 end at 48145, one word too far. The fill is refused as a whole and
    // position 1 keeps 48144.
    h.keys.Type("48140", K::Enter, "6", K::Enter)
        .Then([&] { EXPECT_EQ(Message(), "ILLEGAL REFERENCE"); })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(At(8, 59, 11), "48144-48144"); });
    Run(Ends::Waiting());
}

TEST_F(TrafficCopEditorTest, ChannelEntriesSurviveWritingAndReading) {
    Parameters(2);
    // One segment serves one channel pair, so two are needed for the entry on pair 2 to be
    // written.
    SetSize(8, "2");
    h.keys.Type(K::Esc);
    OpenTcop();
    Chan(1);
    // 10033 starts the third input word. The outputs fill words 0 to 15, so it is word 16 + 2 = 18
    // in the file.
    h.keys.Type("10033", K::Enter, K::Enter);
    // Goes to pair 2, output side, position 2, which is pairs[1][1].output when read back.
    h.keys.Type(K::PgDn, K::Right, K::Down);
    Chan(1);
    h.keys.Type("40002", K::Enter, K::Enter);
    Chan(3);
    LeaveToMain();
    WriteConfig();
    Run(Ends::Waiting());
    const config::ControllerConfig c = ReadBack();
    EXPECT_EQ(c.channelCop.pairs[0][0].input, 0xA000 | 18); // inputs from bit 256
    EXPECT_EQ(c.channelCop.pairs[0][0].inputCount, 16);
    EXPECT_EQ(c.channelCop.pairs[1][1].output, 0xE000 | 49); // BCD at S4 + 1
    EXPECT_EQ(c.channelCop.pairs[1][1].outputCount, 1);
    // Position 1 of pair 2 was passed over without an entry, so it must come back inhibited.
    EXPECT_EQ(c.channelCop.pairs[1][0].output, config::kInhibited);
}

// An entry on a channel pair the segments do not reach is not in the file:
// writing says so.
TEST_F(TrafficCopEditorTest, ChannelEntriesBeyondTheSegmentsAreReportedOnWriting) {
    Parameters(2);
    SetSize(8, "1");
    h.keys.Type(K::Esc);
    OpenTcop();
    // With a single segment pair 2 can still be opened and edited. The entry is dropped when the
    // file is written, not when it is typed.
    h.keys.Type(K::PgDn);
    Chan(1);
    h.keys.Type("10001", K::Enter, K::Enter);
    Chan(8);
    h.keys.Type(K::Esc);
    Main(1);
    Pick(fileAt, 2, 4);
    // Both lines must be on the screen together: the dropped entry is a warning and does not stop
    // the writing. The check runs before the Enter that clears them.
    h.keys.Then([&] {
        EXPECT_TRUE(ScreenHas("TRAFFIC COP ENTRIES BEYOND THE SEGMENTS NOT WRITTEN"));
        EXPECT_TRUE(ScreenHas("WRITING OF CONFIGURATION FILE COMPLETED"));
    });
    h.keys.Type(K::Enter, K::Esc);
    Run(Ends::Waiting());
    EXPECT_EQ(ReadBack().channelCop.pairs[1][0].input, config::kInhibited);
}

// --------------------------------------------------------------- drops

TEST_F(TrafficCopEditorTest, DropCardAndReferenceEntries) {
    // The refusal, when there is one, answers the last entry of the case.
    struct Case {
        const char *card;
        const char *input; // nullptr: not entered
        const char *output;
        const char *message; // "" when every entry was taken
        const char *shown;   // card, input range, output range, mode as the row shows them
    } cases[] = {
        {"3", "10009", nullptr, "", "W403|10009-10016|           |DISC"},
        {"5", "10009", nullptr, "NOT MOD 8", "W405|           |           |BIN "},
        {"5", "10017", nullptr, "", "W405|10017-10032|           |DISC"},
        {"5", "10249", nullptr, "INVALID REFERENCE", "W405|           |           |BIN "},
        {"5", "40001", nullptr, "INVALID REFERENCE", "W405|           |           |BIN "},
        {"71", "30015", nullptr, "", "W471|30015-30016|           |BIN "},
        {"71", "30016", nullptr, "INVALID REFERENCE", "W471|           |           |BIN "},
        {"2", "10001", nullptr, "INPUT NOT ALLOWED", "W402|           |           |BIN "},
        {"3", nullptr, "00001", "OUTPUT NOT ALLOWED", "W403|           |           |BIN "},
        {"2", nullptr, "00009", "", "W402|           |00009-00016|DISC"},
        {"2", nullptr, "00005", "NOT MOD 8", "W402|           |           |BIN "},
        {"81", "30001", "40003", "", "W481|30001-30001|40003-40003|BIN "},
        {"120", nullptr, nullptr, "INVALID CARD", "    |           |           |    "},
        {"1", nullptr, nullptr, "INVALID CARD", "    |           |           |    "},
        {"99", nullptr, nullptr, "INVALID CARD", "    |           |           |    "},
        {"0", nullptr, nullptr, "INVALID CARD", "    |           |           |    "},
        {"a1", nullptr, nullptr, "INVALID CARD", "    |           |           |    "},
        {"3", "1x", nullptr, "INVALID REFERENCE", "W403|           |           |BIN "},
        {"3", "-10001", nullptr, "INVALID REFERENCE", "W403|           |           |BIN "},
    };
    DropModel();
    OpenTcop();
    for (const Case &c : cases) {
        // Item 0 means that the bar item was already picked, as for the card number. The flag
        // marks the entry that the expected message answers; earlier entries of the case have to
        // be accepted.
        auto step = [&](int item, const char *typed, bool last) {
            if (item > 0) DropItem(item);
            // A side the card lacks is refused before any prompt.
            if (!(last && std::string_view(c.message).ends_with("NOT ALLOWED")))
                h.keys.Type(typed, K::Enter);
            if (last && *c.message) {
                h.keys
                    .Then([&, c, typed] {
                        EXPECT_EQ(Message(), std::string(c.message) + "  CR TO CONT")
                            << c.card << " " << typed;
                    })
                    .Type(K::Enter);
            }
        };
        // Entering a card starts the slot afresh: ranges from the case before are gone, so all
        // cases can use slot 1.
        DropItem(1);
        step(0, c.card, !c.input && !c.output);
        if (c.input) step(2, c.input, !c.output);
        if (c.output) step(3, c.output, true);
        h.keys.Then([&, c] {
            const std::string shown =
                At(9, 13, 4) + "|" + At(9, 22, 11) + "|" + At(9, 38, 11) + "|" + At(9, 52, 4);
            EXPECT_EQ(shown, c.shown) << c.card;
        });
    }
    Run(Ends::Waiting());
}

// The description column shows all 22 characters of the card table.
TEST_F(TrafficCopEditorTest, DropRowShowsTheWholeCardDescription) {
    DropModel();
    OpenTcop();
    DropItem(1);
    h.keys.Type("10", K::Enter, K::Down);
    DropItem(1);
    h.keys.Type("68", K::Enter).Then([&] {
        // The description fills columns 58 to 79, and column 80 holds the frame. One character
        // more would overwrite the frame.
        EXPECT_EQ(At(9, 58, 22), "110 VAC  8 PNT ISO/OUT");
        EXPECT_EQ(At(10, 58, 22), "REG MUX OUTPUT 1-I 2-O");
        EXPECT_EQ(At(10, 80, 1), "║");
    });
    Run(Ends::Waiting());
}

// A card placed before the inputs were made fewer is written as it is, with
// a warning.
TEST_F(TrafficCopEditorTest, DropCardBeyondLoweredSizesIsReportedOnWriting) {
    DropModel();
    OpenTcop();
    DropItem(1);
    h.keys.Type("5", K::Enter);
    DropItem(2);
    // 10241-10256 fits the 256 inputs now and lies wholly beyond the 240 set below.
    h.keys.Type("10241", K::Enter, K::Esc);
    Pick(parAt, 2, 7);
    // SetSize uses the ten entries that DropModel stored in sizeItems. The two Esc after it leave
    // the Sizes and the Parameters bar, since Main starts from the main bar.
    SetSize(2, "240");
    h.keys.Type(K::Esc, K::Esc);
    Main(1);
    Pick(fileAt, 2, 4);
    h.keys.Then([&] {
        EXPECT_TRUE(ScreenHas("CARD REFERENCES BEYOND THE SIZES OF 0X,1X,3X,4X"));
        EXPECT_TRUE(ScreenHas("WRITING OF CONFIGURATION FILE COMPLETED"));
    });
    h.keys.Type(K::Enter, K::Esc);
    Run(Ends::Waiting());
}

TEST_F(TrafficCopEditorTest, DropBidirectionalCardMayNotMixDiscreteAndRegister) {
    DropModel();
    OpenTcop();
    DropItem(1);
    h.keys.Type("80", K::Enter);
    DropItem(2);
    h.keys.Type("10001", K::Enter);
    DropItem(3);
    // The input is discrete, so a register is refused as output. The prompt then returns by
    // itself, and 00017 is typed without picking the item again.
    h.keys.Type("40001", K::Enter)
        .Then([&] { EXPECT_EQ(Message(), "CAN NOT MIX DISC AND REG  CR TO CONT"); })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(At(4, 1, 17), "ENTER OUTPUT REF "); }) // asked again
        .Type("00017", K::Enter)
        .Then([&] {
            EXPECT_EQ(At(9, 22, 11) + At(9, 38, 11) + At(9, 52, 4), "10001-1000800017-00024DISC");
            EXPECT_EQ(At(9, 58, 21), "BI DIR  8 PNT (I&O)  ");
        });
    Run(Ends::Waiting());
}

TEST_F(TrafficCopEditorTest, DropWithoutCardsInTheSizes) {
    DropModel("0");
    OpenTcop();
    DropItem(1);
    // The message comes at the pick, before any card number is asked for. It is left unanswered,
    // and the run ends there.
    h.keys.Then([&] { EXPECT_EQ(Message(), "NO CARDS SET UP IN SIZES MENU  CR TO CONT"); });
    Run(Ends::Waiting());
}

TEST_F(TrafficCopEditorTest, DropTimeOutPortAndDropPrompts) {
    struct Case {
        int item;
        const char *typed;
        const char *status; // row 25 from column 8
    } cases[] = {
        {8, "4", "DROP  1   RACK  1  SLOT   1  RS 232 PORT  5  TIME OUT   3"},
        {8, "0", "DROP  1   RACK  1  SLOT   1  RS 232 PORT  0  TIME OUT   3"},
        {8, "31", "DROP  1   RACK  1  SLOT   1  RS 232 PORT 31  TIME OUT   3"},
        {8, "32", "DROP  1   RACK  1  SLOT   1  RS 232 PORT 31  TIME OUT   3"},
        {8, "-2", "DROP  1   RACK  1  SLOT   1  RS 232 PORT 31  TIME OUT   3"},
        {7, "999", "DROP  1   RACK  1  SLOT   1  RS 232 PORT 31  TIME OUT 999"},
        {7, "t", "DROP  1   RACK  1  SLOT   1  RS 232 PORT 31  TIME OUT 999"},
        {10, "33", "DROP  1   RACK  1  SLOT   1  RS 232 PORT 31  TIME OUT 999"},
        {10, "", "DROP  2   RACK  1  SLOT   1  RS 232 PORT  0  TIME OUT   3"},
        {10, "32", "DROP 32   RACK  1  SLOT   1  RS 232 PORT  0  TIME OUT   3"},
        {10, "", "DROP  1   RACK  1  SLOT   1  RS 232 PORT 31  TIME OUT 999"},
    };
    DropModel();
    OpenTcop();
    for (const Case &c : cases) {
        DropItem(c.item);
        h.keys.Type(c.typed, K::Enter).Then([&, c] {
            EXPECT_EQ(At(25, 7, 57), c.status) << c.item << " " << c.typed;
        });
    }
    Run(Ends::Waiting());
}

TEST_F(TrafficCopEditorTest, DropKeysMoveBetweenSlotsRacksAndDrops) {
    DropModel();
    OpenTcop();
    // Up on slot 1 and Down on slot 11 stop at the end and do not wrap: twelve Downs are two more
    // than needed to get from 1 to 11.
    h.keys.Type(K::Up).Then([&] { EXPECT_EQ(At(25, 26, 8), "SLOT   1"); });
    for (int k = 0; k < 12; ++k)
        h.keys.Type(K::Down);
    h.keys.Then([&] { EXPECT_EQ(At(25, 26, 8), "SLOT  11"); });
    // PgDn lowers the rack number here and PgUp raises it, the reverse of the channel editor. From
    // rack 1 PgDn wraps to 5 and returns to slot 1; two PgUp then give 1 and 2. The Ctrl keys step
    // through the 32 drops in the same way.
    h.keys.Type(K::PgDn).Then([&] { EXPECT_EQ(At(25, 17, 17), "RACK  5  SLOT   1"); });
    h.keys.Type(K::PgUp, K::PgUp).Then([&] { EXPECT_EQ(At(25, 17, 7), "RACK  2"); });
    h.keys.Type(K::CtrlPgDn).Then([&] { EXPECT_EQ(At(25, 7, 7), "DROP 32"); });
    h.keys.Type(K::CtrlPgUp, K::CtrlPgUp).Then([&] { EXPECT_EQ(At(25, 7, 7), "DROP  2"); });
    Run(Ends::Waiting());
}

TEST_F(TrafficCopEditorTest, DropCopyStopsAtARefusedReference) {
    DropModel();
    OpenTcop();
    DropItem(1);
    h.keys.Type("5", K::Enter);
    DropItem(2);
    h.keys.Type("10209", K::Enter); // 10209-10224; copies at 10225, 10241, then 10257
    DropItem(5);
    // Unlike the channel fill, copying is not checked as a whole: the two copies made before 10257
    // is refused stay, and the remaining slots are left empty.
    h.keys.Type("5", K::Enter)
        .Then([&] { EXPECT_EQ(Message(), "INVALID REFERENCE  CR TO CONT"); })
        .Type(K::Enter)
        .Then([&] {
            EXPECT_EQ(At(10, 22, 11), "10225-10240");
            EXPECT_EQ(At(11, 22, 11), "10241-10256");
            EXPECT_EQ(At(12, 3, 20), std::string(20, ' '));
            EXPECT_EQ(At(13, 3, 20), std::string(20, ' '));
        });
    // Mode: BCD on a register card and kept by a copy; BIN again.
    h.keys.Type(K::Down, K::Down, K::Down, K::Down, K::Down);
    DropItem(1);
    h.keys.Type("73", K::Enter);
    DropItem(2);
    h.keys.Type("30003", K::Enter);
    DropItem(4);
    DropItem(5);
    // Card 73 takes four registers, so the copy starts at 30003 + 4 = 30007, and it inherits the
    // BCD mode.
    h.keys.Type("1", K::Enter).Then([&] {
        EXPECT_EQ(At(14, 22, 11) + At(14, 52, 4), "30003-30006BCD ");
        EXPECT_EQ(At(15, 22, 11) + At(15, 52, 4), "30007-30010BCD ");
    });
    // Erase and Clear.
    DropItem(6);
    // Erase empties just the slot under the cursor. The next check finds slot 1, labelled 101 for
    // rack 1 and slot 01, still there.
    h.keys.Then([&] { EXPECT_EQ(At(14, 3, 3), "   "); });
    DropItem(9);
    h.keys.Type("n").Then([&] { EXPECT_EQ(At(9, 3, 3), "101"); });
    DropItem(9);
    h.keys.Type("Y").Then([&] {
        // Rows 9 to 19 are the eleven slots of the rack.
        for (int row = 9; row <= 19; ++row)
            EXPECT_EQ(At(row, 3, 3), "   ") << row;
    });
    Run(Ends::Waiting());
}

TEST_F(TrafficCopEditorTest, DropRefusesRegistersBeyondTheStateRam) {
    DropModel();
    Pick(parAt, 2, 7);
    SetSize(4, "9999", true); // 4xxxx from word 48
    h.keys.Type(K::Esc);
    OpenTcop();
    DropItem(1);
    h.keys.Type("70", K::Enter); // two registers
    DropItem(3);
    // The last register of the card counts, not the first: 48143-48144 ends at word 8191. 48144
    // would need 48145 as well, word 8192, and is refused although it is itself within the limit.
    h.keys.Type("48143", K::Enter).Then([&] { EXPECT_EQ(At(9, 38, 11), "48143-48144"); });
    DropItem(3);
    h.keys.Type("48144", K::Enter)
        .Then([&] { EXPECT_EQ(Message(), "ILLEGAL REFERENCE   CR TO CONT"); })
        .Type(K::Enter);
    DropItem(5);
    // The copy would have to start at 48145, so slot 2 stays empty.
    h.keys.Type("1", K::Enter)
        .Then([&] { EXPECT_EQ(Message(), "ILLEGAL REFERENCE   CR TO CONT"); })
        .Type(K::Enter)
        .Then([&] { EXPECT_EQ(At(10, 3, 3), "   "); });
    Run(Ends::Waiting());
}

TEST_F(TrafficCopEditorTest, DropWorkingCopySurvivesDropChangesAndTheFile) {
    DropModel();
    OpenTcop();
    h.keys.Type(K::CtrlPgUp); // drop 2
    DropItem(8);
    h.keys.Type("6", K::Enter);
    h.keys.Type(K::PgUp, K::Down); // rack 2, slot 2
    DropItem(1);
    h.keys.Type("3", K::Enter);
    DropItem(2);
    h.keys.Type("10009", K::Enter);
    // Going to drop 3 and back keeps the cursor on rack 2, slot 2 as well as the card. The label
    // 202 is the rack followed by the two-digit slot.
    h.keys.Type(K::CtrlPgUp, K::CtrlPgDn).Then([&] {
        EXPECT_EQ(At(25, 7, 35), "DROP  2   RACK  2  SLOT   2  RS 232");
        EXPECT_EQ(At(10, 3, 3) + At(10, 13, 4) + At(10, 22, 11), "202W40310009-10016");
    });
    LeaveToMain();
    WriteConfig();
    Run(Ends::Waiting());
    const config::ControllerConfig c = ReadBack();
    const config::Drop &d = c.dropCop.drops[1];
    // The port was typed as 6 and is stored as 7, the same step as from 4 to 5 on the status line.
    // 0 and 31 are taken as typed.
    EXPECT_EQ(d.portAddress, 7);
    const config::Slot &s = d.racks[1][1];
    EXPECT_EQ(s.cardType, 3);
    // The eight points of the card are one byte, and the reference is kept without its leading
    // type digit: 10009 becomes 9. Drops, racks and slots count from 0 in the file's structures.
    EXPECT_EQ(s.inputBytes, 1);
    EXPECT_EQ(s.inputKind, 1);
    EXPECT_EQ(s.inputRef, 9);
    EXPECT_EQ(s.mode, config::CardMode::DiscreteInput);
}

// Copies and the time-out go into the file with the working drop.
TEST_F(TrafficCopEditorTest, DropCopiesAndTimeOutAreWritten) {
    DropModel("10");
    OpenTcop();
    DropItem(1);
    h.keys.Type("3", K::Enter);
    DropItem(2);
    h.keys.Type("10009", K::Enter);
    DropItem(7);
    h.keys.Type("250", K::Enter);
    // To drop 2 and back: the card and the time-out were kept.
    h.keys.Type(K::CtrlPgUp).Then([&] { EXPECT_EQ(At(25, 7, 7), "DROP  2"); });
    h.keys.Type(K::CtrlPgDn).Then([&] {
        EXPECT_EQ(At(9, 13, 4), "W403");
        EXPECT_EQ(At(25, 52, 12), "TIME OUT 250");
    });
    // Copy into two more slots, then Drop 3 by number.
    DropItem(5);
    // The copies follow on in steps of eight points, 10017 and then 10025, so the second one is on
    // row 11, slot 3.
    h.keys.Type("2", K::Enter).Then([&] { EXPECT_EQ(At(11, 22, 11), "10025-10032"); });
    // Moving to another drop before leaving means that drop 1 has to have been stored on the way,
    // copies included, for the values below to be read back.
    DropItem(10);
    h.keys.Type("3", K::Enter).Then([&] { EXPECT_EQ(At(25, 7, 7), "DROP  3"); });
    LeaveToMain();
    WriteConfig();
    Run(Ends::Waiting());
    const auto c = ReadBack();
    const auto &rack = c.dropCop.drops[0].racks[0];
    EXPECT_EQ(rack[0].inputRef, 9);
    EXPECT_EQ(rack[1].inputRef, 17);
    EXPECT_EQ(rack[2].inputRef, 25);
    EXPECT_EQ(c.dropCop.drops[0].timeout, 250);
}

TEST_F(TrafficCopEditorTest, ListingPrintsEveryDropAndRack) {
    DropModel();
    OpenTcop();
    DropItem(1);
    h.keys.Type("5", K::Enter);
    DropItem(2);
    h.keys.Type("10001", K::Enter);
    LeaveToMain();
    Main(1);
    Pick(fileAt, 3, 4);
    h.keys.Type(K::Enter, "TCOP", K::Enter);
    Run(Ends::Waiting());
    const std::string printed = h.Printed("LPT1");
    EXPECT_NE(printed.find("RACK/SLOT  CARD     INPUT/OUTPUT"), std::string::npos);
    EXPECT_NE(
        printed.find(" 101       W405     10001-10016" + std::string(19, ' ') + "DISC  110 VAC 16"),
        std::string::npos);
    // The line closes the page of a drop: a form feed follows it. Port 0 and time-out 3 are the
    // values of a drop that was never edited there.
    EXPECT_NE(printed.find("   DROP= 1   RS 232 PORT=  0   TIME OUT=  3 \r\n\f"),
              std::string::npos);
    // Two drops were set up in the sizes, yet the listing goes on to drop 32.
    EXPECT_NE(printed.find("   DROP=32   RS 232 PORT="), std::string::npos);
}

TEST_F(TrafficCopEditorTest, ListingPrintsTheChannelPairsOfTheSegments) {
    Parameters(2);
    SetSize(8, "3");
    h.keys.Type(K::Esc);
    OpenTcop();
    Chan(1);
    h.keys.Type("10001", K::Enter, "FAN", K::Enter);
    LeaveToMain();
    Main(1);
    Pick(fileAt, 3, 4);
    h.keys.Type(K::Enter, "TCOP", K::Enter);
    Run(Ends::Waiting());
    const std::string printed = h.Printed("LPT1");
    // Three segments give three pairs, so 05/06 is the last one listed and 07/08 must be absent.
    EXPECT_NE(printed.find("CHANNEL PAIR [05/06]"), std::string::npos);
    EXPECT_EQ(printed.find("CHANNEL PAIR [07/08]"), std::string::npos);
    EXPECT_NE(printed.find("  01/17   DISC   10001-10016    FAN "), std::string::npos);
}

} // namespace
} // namespace cfgedit
