/*
 * Draws the text-mode screens around the ladder editor and turns keys into answers. Row 2 work
 * rests on ClearRow2, which selects the colours Show then writes in; Message and Prompt start from
 * Show and blank the row when they end. The confirm box, exit box and status screen follow one
 * pattern: save the area, draw over it, wait for a key, put the area back, except that the exit
 * box stays up when the choice is to leave. Colours stay selected between writes, so they are
 * chosen before the drawing that needs them.
 */
#include "vkt8/screens.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "vkt8/texts.h"

namespace vkt8 {

using namespace plat::literals;
namespace slot = common::slot;

namespace {

// A single-line box from (top, left) to (bottom, left + inner + 1).
void SingleBox(plat::Screen &s, int top, int bottom, int left, int inner) {
    s.Write(top, left, std::string("┌"_cp) + plat::Repeat("─"_cp, inner) + std::string("┐"_cp));
    for (int row = top + 1; row < bottom; ++row)
        s.Write(row, left, std::string("│"_cp) + std::string(inner, ' ') + std::string("│"_cp));
    s.Write(bottom, left, std::string("└"_cp) + plat::Repeat("─"_cp, inner) + std::string("┘"_cp));
}

// Bits of word 105 in the order the status screen lists them.
struct ErrorCondition {
    // Bit number counted from 0 at the low end, tested as 1u << bit. Bit 14 has no entry, and bit
    // 15 is shown apart from the list, as PORT STOP.
    int bit;
    std::string_view text;
};
constexpr std::array<ErrorCondition, 14> kErrorConditions = {{
    {13, "CONTROLLER IN DIM AWARENESS"},
    {12, "ILLEGAL PORT ACTION"},
    {11, "ILLEGAL ORDER OF SOLVE TABLE"},
    {10, "NO (SON) AT START OF SEGMENT"},
    {9, "PAGE F RAM FAILED"},
    {8, "E.O.S. OR E.O.L. MISSING"},
    {7, "WDT EXPIRED"},
    {6, "REAL TIME CLOCK TEST FAILED"},
    {5, "CPU CHECK FAILED"},
    {4, "INVALID TRAFFIC COP"},
    {3, "INVALID NODE TYPE"},
    {2, "LOGIC CHECKSUM FAILED"},
    {1, "BACKUP CHECKSUM FAILED"},
    {0, "ILLEGAL CONFIGURATION"},
}};

} // namespace

// Calls the idle function again and again until a key is there or it returns false; with none set
// it goes straight to the blocking wait. The boxes and Message call frame_.WaitKey() instead and
// so do not pass through this loop.
plat::KeyCode Screens::WaitKey() {
    plat::Keyboard &keys = frame_.Platform().keyboard;
    while (idle_ && !keys.Available())
        if (!idle_()) break;
    Screen().Flush();
    return keys.Wait();
}

// Leaves the message colours selected, and Show depends on that because it selects none itself.
void Screens::ClearRow2() {
    frame_.UseColours(slot::MessageFg, slot::MessageBg);
    Screen().Write(2, 1, std::string(80, ' '));
}

// Cut at 80 characters so that the text ends at the last column of the row.
void Screens::Show(std::string_view text) {
    ClearRow2();
    Screen().Write(2, 1, text.substr(0, 80));
}

void Screens::Message(std::string_view text) {
    Show(text);
    while (frame_.WaitKey().ch != common::kEnter) {
    }
    ClearRow2();
}

std::string Screens::Prompt(std::string_view text) {
    Show(text);
    // The answer starts in the column after the text: "ENTER NETWORK :" has 15 characters, so
    // input starts in column 16 with 81 - 16 = 65 columns left. The cap of 79 keeps at least one
    // column for input however long the text is.
    int column = static_cast<int>(std::min<size_t>(text.size(), 79)) + 1;
    Screen().Locate(2, column);
    Screen().ShowCursor(true);
    std::string answer = plat::LineInput(Screen(), frame_.Platform().keyboard, 81 - column, false);
    Screen().ShowCursor(false);
    ClearRow2();
    return answer;
}

bool Screens::Confirm(std::string_view request) {
    plat::Screen &s = Screen();
    common::ScreenSave saved;
    // Top, bottom, left, right, matching the box drawn below: left 30 plus 18 inside plus 1 gives
    // 49. If the box changes size this must follow, or parts of it stay on the screen after the
    // restore.
    const common::Rect area{10, 17, 30, 49};
    saved.Save(s, area);
    frame_.UseColours(slot::ConfirmFg, slot::ConfirmBg);
    SingleBox(s, 10, 17, 30, 18);
    // Centres the request: 10 characters start in column 35, and 18 start in column 31 and fill
    // the inside of the box.
    s.Write(12, 40 - static_cast<int>(request.size()) / 2, request.substr(0, 18));
    s.Write(14, 37, "┌────┐"_cp);
    s.Write(15, 37, "│ OK │"_cp);
    s.Write(16, 37, "└────┘"_cp);
    plat::KeyCode k = frame_.WaitKey();
    saved.Restore(s, area);
    return k.ch == common::kEnter || k.ch == ' ' || k.ch == 'Y' || k.ch == 'y';
}

// Runs a three-line menu until Enter or Space takes the highlighted line. The texts are padded to
// the same 28 characters, so the highlight bar keeps its width as it moves.
Screens::ExitChoice Screens::ExitBox() {
    static constexpr std::array<std::string_view, 3> kChoices = {"         Exit to DOS        ",
                                                                 "   Exit to Offline Module   ",
                                                                 "           Cancel           "};
    plat::Screen &s = Screen();
    common::ScreenSave saved;
    const common::Rect area{10, 19, 24, 55};
    saved.Save(s, area);
    frame_.UseColours(slot::PullFg, slot::PullBg);
    SingleBox(s, 10, 19, 24, 30);
    s.Write(12, 32, "EXIT ONLINE MODULE");
    int chosen = 0;
    for (;;) {
        // All three lines are redrawn on every pass, which also takes the highlight off the line
        // just left.
        for (int i = 0; i < 3; ++i) {
            if (i == chosen)
                frame_.UseColours(slot::PullSelFg, slot::PullSelBg);
            else
                frame_.UseColours(slot::PullFg, slot::PullBg);
            s.Write(15 + i, 26, kChoices[static_cast<size_t>(i)]);
        }
        plat::KeyCode k = frame_.WaitKey();
        if (k.ch == common::kEnter || k.ch == ' ') break;
        // Both directions wrap round: Down from 2 gives 0, and Up from 0 gives (0 + 2) % 3 = 2.
        // Adding 2 instead of subtracting 1 keeps the index from going negative.
        if (common::IsExtended(k, common::scan::Down)) chosen = (chosen + 1) % 3;
        if (common::IsExtended(k, common::scan::Up)) chosen = (chosen + 2) % 3;
    }
    // For the other two choices the box is still on the screen when the method returns.
    if (chosen == 2) saved.Restore(s, area);
    return chosen == 0 ? ExitChoice::Dos : chosen == 1 ? ExitChoice::Offline : ExitChoice::Cancel;
}

// Works only from the two structures passed in and reads nothing from the link, so the caller
// fetches the status words first.
void Screens::StatusScreen(const ControllerDescription &c, const StatusWords &st,
                           std::string_view mnemonicFile) {
    plat::Screen &s = Screen();
    common::ScreenSave saved;
    const common::Rect all{1, 25, 1, 80};
    saved.Save(s, all);
    frame_.UseColours(slot::DialogFg, slot::DialogBg);
    s.Write(1, 10, std::string("╔"_cp) + plat::Repeat("═"_cp, 59) + std::string("╗"_cp));
    for (int row = 2; row <= 24; ++row)
        s.Write(row, 10, std::string("║"_cp) + std::string(59, ' ') + std::string("║"_cp));
    s.Write(25, 10, std::string("╚"_cp) + plat::Repeat("═"_cp, 59) + std::string("╝"_cp));

    // The controller gives an address, so the start of the message area is taken off to get a
    // count: 5000 with a start of 4800 gives 200. A result outside 1 to 30000, such as a negative
    // one when the word is 0, is shown as 0.
    long highestWords = long{st.highestMessageWord} - c.messageAreaStart;
    if (highestWords < 1 || highestWords > 30000) highestWords = 0;
    s.Write(2, 30, "VKT-8 ONLINE PROGRAMMING");
    s.Write(4, 20,
            FormatUsing("LADDER NODES=      #####   USED=    #####",
                        {long{c.logicSize}, long{st.endOfUsedLogic} - c.logicStart}));
    s.Write(5, 20,
            FormatUsing("MESSAGE POINTERS=  #####   HIGHEST= #####",
                        {long{c.messagePointerCount}, long{st.highestMessageNumber}}));
    s.Write(6, 20,
            FormatUsing("MESSAGE WORDS=     #####   HIGHEST= #####",
                        {long{c.messageAreaSize}, highestWords}));
    s.Write(8, 20, FormatUsing("0XXXX=     ####", {long{c.coilCount}}));
    s.Write(9, 20, FormatUsing("1XXXX=     ####", {long{c.inputCount}}));
    s.Write(10, 20, FormatUsing("3XXXX=     ####", {long{c.inputRegisterCount}}));
    s.Write(11, 20, FormatUsing("4XXXX=     ####", {long{c.holdingRegisterCount}}));
    s.Write(12, 20, FormatUsing("6XXXX=    #####", {c.extended.size}));
    s.Write(14, 20, FormatUsing("SEGMENTS=  ##", {long{c.segmentCount}}));
    s.Write(15, 20, FormatUsing("DX FUNCTIONS= ##", {long{c.loadableCount}}));
    s.Write(16, 20, std::string("MNEMONIC FILE= ") + std::string(mnemonicFile.substr(0, 35)));
    s.Write(17, 20, FormatUsing("SKIP FUNC  \\ \\", {(st.word96 & 0x8000) ? "YES" : "NO "}));

    s.Write(8, 47, st.Stopped() ? "CONTROLLER STOPPED" : "CONTROLLER RUNNING");
    // The sense of the bits differs from line to line: a set 0x20 means memory protect is off,
    // while a set 0x10 means the battery is bad.
    s.Write(9, 47, (st.word101 & 0x100) ? "16 BIT CPU" : "24 BIT CPU");
    s.Write(10, 47, (st.word101 & 0x20) ? "MEM PROTECT OFF" : "MEM PROTECT ON ");
    s.Write(11, 47, (st.word101 & 0x10) ? "BATTERY BAD" : "BATTERY OK ");
    s.Write(12, 47, (st.word105 & 0x8000) ? "PORT STOP" : "NO PORT STOP");

    // Counted in a pass of its own, because the total decides where the heading and the first row
    // go before anything is written.
    int present = 0;
    for (const ErrorCondition &e : kErrorConditions)
        if (st.word105 & (1u << e.bit)) ++present;
    // Two conditions a row from row 20; more than ten would run past the
    // box, so then the list starts two rows higher and its heading moves
    // beside the skip function line.
    int firstRow = 20;
    if (present > 10) {
        firstRow = 18;
        s.Write(17, 44, "ERROR CONDITIONS (IF ANY)");
    } else {
        s.Write(19, 27, "ERROR CONDITIONS (IF ANY)");
    }
    int k = 0;
    for (const ErrorCondition &e : kErrorConditions) {
        if (!(st.word105 & (1u << e.bit))) continue;
        ++k;
        // Odd entries go to column 42 and even ones to column 12, so the first condition stands on
        // the right. With all 14 set the rows run from 18 to 24, the last inside the box. A text
        // may have 28 characters at most, which from column 42 ends at 69, just before the border.
        s.Write(firstRow + (k - 1) / 2, 12 + 30 * (k % 2), e.text);
    }
    frame_.WaitKey();
    saved.Restore(s, all);
}

void Screens::DrawEditorScreen() {
    frame_.DrawFrame();
    plat::Screen &s = Screen();
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    // Puts a branch on rows 4, 7, 10 and so on to 22, each followed by two plain rail rows.
    for (int row = 4; row <= 24; ++row)
        s.Write(row, 1, (row - 1) % 3 == 0 ? "├"_cp : "│"_cp);
}

// The fixed field widths let new numbers overwrite the old ones in place. A number too wide
// lengthens the line: a node count of 100 prints as %100 and pushes the segment to the right.
void Screens::DrawStatusLine(int network, int nodeCount, int segment) {
    frame_.UseColours(slot::StatusFg, slot::StatusBg);
    Screen().Write(25, 2,
                   FormatUsing(" NETWORK  ####  NODE COUNT ##  SEGMENT ##",
                               {long{network}, long{nodeCount}, long{segment}}));
}

} // namespace vkt8
