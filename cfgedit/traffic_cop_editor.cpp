// The traffic cop editors: the channel-pair editor and the drop editor, and
// their part of the configuration listing.
#include <algorithm>

#include "cfgedit/editor.h"
#include "cfgedit/text.h"
#include "common/colour_table.h"
#include "config/card_table.h"
#include "platform/keyboard.h"
#include "platform/list_device.h"
#include "platform/screen.h"

namespace cfgedit {

namespace slot = common::slot;
namespace scan = common::scan;
using config::TcopSide;

namespace {

// Only the bits under kModeMask decide the text, and a pattern that matches no case reads as
// inhibited. Each result is four characters wide, so the fields to its right stay aligned.
std::string ModeText(uint16_t word) {
    switch (word & config::kModeMask) {
    case config::kDiscreteWord:
        return "DISC";
    case config::kRegisterBin:
        return "BIN ";
    case config::kRegisterBcd:
        return "BCD ";
    default:
        return "INHB";
    }
}

// The blank result is 11 characters, the width of two five-digit numbers and a dash such as
// 00001-00016. It thus keeps the columns in line and overwrites an older range.
std::string RangeText(const std::optional<config::ReferenceRange> &r) {
    if (!r) return std::string(11, ' ');
    return ZeroPadded(r->first, 5) + "-" + ZeroPadded(r->last, 5);
}

// Leaves screen row 16 empty between the two halves: positions 0 to 7 go to rows 8 to 15, and
// position 8 onwards starts at row 17.
int PositionRow(int p) {
    return p < 8 ? 8 + p : 9 + p;
}

// The side matters only for NotAllowed. A value without a case here gives an empty text, so
// callers test for None before they show a refusal.
std::string_view RefusalText(config::CardRefusal r, TcopSide side) {
    switch (r) {
    case config::CardRefusal::NotAllowed:
        return side == TcopSide::Input ? "INPUT NOT ALLOWED" : "OUTPUT NOT ALLOWED";
    case config::CardRefusal::Invalid:
        return "INVALID REFERENCE";
    case config::CardRefusal::NotMod8:
        return "NOT MOD 8";
    case config::CardRefusal::Mix:
        return "CAN NOT MIX DISC AND REG";
    case config::CardRefusal::Illegal:
        return "ILLEGAL REFERENCE ";
    default:
        return "";
    }
}

} // namespace

// The model alone decides which editor runs. ListTrafficCop makes the same test, so screen and
// listing show the same kind of traffic cop.
void Editor::TrafficCopScreen() {
    if (config::IsDropStyle(cfg_.model)) {
        DropEditor();
    } else {
        ChannelPairEditor();
    }
}

// ------------------------------------------------------------------ channel pairs

void Editor::DrawChannelPair(int pair) {
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(6, 20, "CHANNEL PAIR [" + PairText(pair + 1) + "]   TRAFFIC COP");
    Text(7, 2, "POSITION  MODE   INPUT-REF");
    Text(7, 40, "  POSITION  MODE   OUTPUT-REF");
    for (int p = 0; p < config::kPositions; ++p) {
        // The pair index counts from 0 here, while the heading above shows it from 1.
        // ListTrafficCop also calls this method and prints the rows it leaves on the screen.
        const config::TcopPosition &pos = cfg_.channelCop.pairs[pair][p];
        for (int column = 0; column < 2; ++column) {
            const TcopSide side = column == 0 ? TcopSide::Input : TcopSide::Output;
            const uint16_t word = column == 0 ? pos.input : pos.output;
            // Both label forms are five characters wide. For p = 8 the W400 form gives 09/25,
            // while the other form starts again at 1 for the second half.
            const std::string label = copW400_ ? ZeroPadded(p + 1, 2) + "/" + ZeroPadded(p + 17, 2)
                                               : RightAligned(p % 8 + 1, 5);
            // An inhibited position has no description, whatever it held
            // before a relocation or a file read inhibited it.
            std::string description = (word & config::kModeMask) == config::kInhibited
                                          ? ""
                                          : descriptions_[pair][p][column];
            // Cuts or pads the local copy to four characters, so a shorter text wipes what stood
            // there before. The stored description keeps its full length.
            description.resize(4, ' ');
            // The pair is compared as well as row and column, which lets ListTrafficCop switch the
            // highlight off by setting copPair_ to -1.
            const bool current = pair == copPair_ && p == copRow_ && column == copColumn_;
            frame_.UseColours(current ? slot::BarHighFg : slot::FrameFg,
                              current ? slot::BarBg : slot::FrameBg);
            Text(PositionRow(p), column == 0 ? 4 : 44,
                 label + "   " + ModeText(word) + "   " +
                     RangeText(config::ReferencesOfChannelWord(cfg_, side, word)) + "    " +
                     description);
        }
    }
}

void Editor::ChannelPairEditor() {
    // Shows the message until a key is pressed and then clears its row, so the next prompt on row
    // 4 starts on a blank line.
    auto refusal = [this](std::string_view message) {
        Text(4, 35, message, slot::BarHighFg, slot::BarBg);
        frame_.WaitKey();
        BlankRow(4);
    };
    // The position under the cursor: its word, point count and description
    // on the side of the cursor's column.
    auto side = [this] { return copColumn_ == 0 ? TcopSide::Input : TcopSide::Output; };
    // The accessors return references into cfg_ and descriptions_, looked up anew at each call.
    // They therefore follow the cursor, and edits take effect at once, unlike the working copy in
    // DropEditor.
    auto position = [this]() -> config::TcopPosition & {
        return cfg_.channelCop.pairs[copPair_][copRow_];
    };
    auto word = [=, this]() -> uint16_t & {
        return copColumn_ == 0 ? position().input : position().output;
    };
    auto count = [=, this]() -> int & {
        return copColumn_ == 0 ? position().inputCount : position().outputCount;
    };
    auto description = [this]() -> std::string & {
        return descriptions_[copPair_][copRow_][copColumn_];
    };
    // A discrete word covers 16 points and any other word counts as 1. The fill command also uses
    // this number as the distance between successive references.
    auto points = [](uint16_t w) {
        return (w & config::kModeMask) == config::kDiscreteWord ? 16 : 1;
    };
    // Takes a reference for the position under the cursor. An empty answer changes nothing, and a
    // refused one returns before the word or count is touched.
    auto reference = [=, this] {
        const Answer a = Ask(4, 1, "ENTER REFERENCE ", 5);
        BlankRow(4);
        if (a.IsEmpty()) return;
        // An answer that is not a number becomes an empty optional, so it ends in the same refusal
        // as a number that has no channel word.
        const auto w =
            a.IsNumber() ? config::ChannelWordForReference(cfg_, side(), a.value) : std::nullopt;
        if (!w) {
            refusal("ILLEGAL REFERENCE ");
            return;
        }
        word() = *w;
        count() = points(*w);
        // A short description of what the position drives.
        Text(4, 1, "ENTER DESCRIPTION ", slot::BarFg, slot::BarBg);
        frame_.UseColours(slot::BarHighFg, slot::BarBg);
        // Escape here keeps the old description only. The word and count were stored before this
        // prompt and stay changed.
        const common::FieldResult d = frame_.FieldEdit(4, 4, 19, description(), 1);
        if (!d.escaped()) description() = d.text;
        BlankRow(4);
    };
    auto erase = [this] {
        Text(4, 1, "ARE YOU SURE [Y/N]", slot::BarFg, slot::BarBg);
        const plat::KeyCode k = frame_.WaitKey();
        BlankRow(4);
        // Any key other than Y or y cancels. The descriptions are kept outside cfg_, so they are
        // cleared separately and for all pairs, not just the one shown.
        if (k.ch == 'Y' || k.ch == 'y') {
            Text(4, 1, "ERASING DATA", slot::BarFg, slot::BarBg);
            config::ResetTrafficCop(cfg_, config::TrafficCopStyle::ChannelPair);
            descriptions_ = {};
            BlankRow(4);
        }
    };
    // Fills positions from the cursor down from one reference on.
    auto fill = [=, this] {
        // Collects a start reference and a slot count, works out all the words, and only then
        // writes them. An empty answer to either prompt leaves the pair as it was.
        const Answer first = Ask(4, 1, "ENTER REFERENCE ", 5);
        BlankRow(4);
        if (first.IsEmpty()) return;
        const Answer n = Ask(4, 1, "ENTER # OF SLOTS", 2);
        BlankRow(4);
        if (n.IsEmpty()) return;
        // The run must end within kPositions counted from the cursor row, or the writes further
        // down would run past the end of the pair.
        if (!n.IsNumber() || n.value < 1 || copRow_ + n.value > config::kPositions) {
            refusal("BAD NUMBER");
            return;
        }
        // Every reference is checked before any position changes.
        std::vector<uint16_t> words;
        // The first word sets the step for the whole run: if reference 1 gives a discrete word,
        // the next ones tried are 1 + 16 = 17 and 33, while a register word moves on by 1. A start
        // that is not a number leaves the list empty.
        for (long k = 0; k < n.value && first.IsNumber(); ++k) {
            const long step = words.empty() ? 0 : points(words.front());
            const auto w = config::ChannelWordForReference(cfg_, side(), first.value + k * step);
            if (!w) break;
            words.push_back(*w);
        }
        // The loop stops at the first reference without a word, so a short list means that one
        // failed. The count is at least 1 here, so an empty list is refused too.
        if (static_cast<long>(words.size()) != n.value) {
            refusal("ILLEGAL REFERENCE ");
            return;
        }
        for (long k = 0; k < n.value; ++k) {
            config::TcopPosition &at = cfg_.channelCop.pairs[copPair_][copRow_ + k];
            (copColumn_ == 0 ? at.input : at.output) = words[k];
            (copColumn_ == 0 ? at.inputCount : at.outputCount) = points(words[k]);
        }
    };
    namespace K = plat::keys;
    // Adding 15 modulo 16 steps back by one without going negative: 0 becomes 15. Row and pair
    // thus wrap at both ends and stay valid as indices for the accessors above.
    const common::Menu line{
        .items = {{"Ref Num", 0, topic::ChannelCop, reference},
                  {"Inhib", 0, topic::ChannelCop + 1,
                   [=] {
                       // Word, count and description are cleared together, so no point count or
                       // text from the earlier reference stays behind on an inhibited position.
                       word() = config::kInhibited;
                       count() = 0;
                       description().clear();
                   }},
                  {"Bcd/Bin", 0, topic::ChannelCop + 2,
                   [=] {
                       // Only a word with both top bits set is changed. The exclusive or flips one
                       // bit and leaves the rest alone, so 0xC000 becomes 0xE000 and a second
                       // press brings it back.
                       if ((word() & 0xC000) == 0xC000) word() ^= 0x2000;
                   }},
                  {"W400", 0, topic::ChannelCop + 3, [this] { copW400_ = true; }},
                  {"W100", 0, topic::ChannelCop + 4, [this] { copW400_ = false; }},
                  {"Erase", 0, topic::ChannelCop + 5, erase},
                  {"Default", 0, topic::ChannelCop + 6, fill},
                  {.label = "Previous", .closes = true}},
        .form = common::MenuForm::Line,
        .row = 3,
        .cell = 9,
        // The cursor keys move over the positions, the page keys over the
        // pairs, Left and Right between inputs and outputs.
        .keys = {{K::Up, [this] { copRow_ = (copRow_ + 15) % 16; }},
                 {K::Down, [this] { copRow_ = (copRow_ + 1) % 16; }},
                 {K::PgUp, [this] { copPair_ = (copPair_ + 15) % 16; }},
                 {K::PgDn, [this] { copPair_ = (copPair_ + 1) % 16; }},
                 {K::Left, [this] { copColumn_ = 0; }},
                 {K::Right, [this] { copColumn_ = 1; }}}};
    // The drawing callback reads copPair_ when it runs, so it shows the pair that the page keys
    // last selected.
    RunLine(line, copItem_, [this] {
        ShowParametersBar();
        DrawChannelPair(copPair_);
    });
}

// ------------------------------------------------------------------ drops

void Editor::DrawRack(const config::Drop &drop, int dropNumber, int rack) {
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(7, 2, "RACK/SLOT  CARD     INPUT/OUTPUT    INPUT/OUTPUT  MODE   DESCRIPTION");
    for (int s = 1; s <= config::kSlots; ++s) {
        // Rack and slot count from 1, as they appear on the screen, and are lowered by one only
        // for the array access. A rack of 0 would index before the array.
        const config::Slot &card = drop.racks[rack - 1][s - 1];
        const int row = 8 + s;
        // A slot_ of 0 matches no row, as the loop starts at 1. ListTrafficCop relies on this to
        // draw racks without a highlight.
        const bool current = s == slot_;
        frame_.UseColours(current ? slot::BarHighFg : slot::FrameFg,
                          current ? slot::BarBg : slot::FrameBg);
        // An empty slot is a blank row.
        std::string line(78, ' ');
        if (card.Occupied()) {
            // Rack and slot form one number: rack 2, slot 5 gives 205.
            line.replace(1, 3, ZeroPadded(100 * rack + s, 3));
            // The lookup can give null, which is handled at the description below. This name hides
            // the screen row only inside the block; the Text call after it uses the integer again.
            const config::CardRow *row = config::FindCardRow(card.cardType, card.variant);
            // Takes screen columns. The line is drawn from column 2, so column 13 is offset 11.
            // Overwriting the same number of characters keeps the line at 78 as long as the text
            // fits.
            auto put = [&](int column, std::string_view text) {
                line.replace(column - 2, text.size(), text);
            };
            // The stored type leaves out the 400: type 7 is shown as W407. The card prompt
            // likewise has W4 in its text and asks only for the rest.
            put(13, "W" + ZeroPadded(card.cardType + 400, 3));
            if (card.inputBytes > 0)
                put(22, RangeText(config::CardReferences(card, TcopSide::Input)));
            if (card.outputBytes > 0)
                put(38, RangeText(config::CardReferences(card, TcopSide::Output)));
            // Both discrete modes share one label. Of the others only Bcd is named, and what
            // remains is shown as BIN.
            const bool discrete = card.mode == config::CardMode::DiscreteInput ||
                                  card.mode == config::CardMode::DiscreteOutput;
            put(52, discrete ? "DISC" : card.mode == config::CardMode::Bcd ? "BCD" : "BIN");
            put(58, row ? row->description : std::string_view("UNKNOWN CARD         "));
        }
        Text(row, 2, line);
    }
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(25, 1,
         "      DROP " + RightAligned(dropNumber, 2) + "   RACK  " + std::to_string(rack) +
             "  SLOT  " + RightAligned(slot_, 2) + "  RS 232 PORT " +
             RightAligned(drop.portAddress, 2) + "  TIME OUT " + RightAligned(drop.timeout, 3));
}

// Edits one drop through lambdas that hold the local copy by reference, so they must not outlive
// this call. Changes reach cfg_ in two places only: changeDrop and the last statement.
void Editor::DropEditor() {
    // The drop is edited in a working copy that goes back on leaving and
    // before another drop is taken.
    config::Drop work = cfg_.dropCop.drops[drop_];
    // The copy is stored before drop_ moves, otherwise it would overwrite the wrong drop. The
    // remainder is taken twice because it can be negative in C++: next = -1 ends up as kDrops - 1.
    auto changeDrop = [&](int next) {
        cfg_.dropCop.drops[drop_] = work;
        drop_ = (next % config::kDrops + config::kDrops) % config::kDrops;
        work = cfg_.dropCop.drops[drop_];
    };
    auto refuse = [this](std::string_view message) {
        Refuse(4, 35, std::string(message) + "  CR TO CONT");
    };
    // Looks up the slot in the working copy at each call, so it follows rack_ and slot_. Both must
    // be at least 1.
    auto card = [&]() -> config::Slot & { return work.racks[rack_ - 1][slot_ - 1]; };
    auto cardType = [&] {
        if (cfg_.cards == 0) {
            refuse("NO CARDS SET UP IN SIZES MENU");
            return;
        }
        const Answer a = Ask(4, 1, "ENTER CARD TYPE?  W4", 3);
        BlankRow(4);
        if (a.IsEmpty()) return;
        // The range test comes first, so FindCard is called only with 1 to 99. Both a bad number
        // and a failed lookup end as null and share one refusal.
        const config::CardRow *row = a.IsNumber() && a.value >= 1 && a.value <= 99
                                         ? config::FindCard(static_cast<int>(a.value))
                                         : nullptr;
        config::Slot &c = card();
        // Resetting the slot drops the references and mode of the previous card. It happens before
        // the row is tested, so an invalid type leaves the slot empty, while an empty answer above
        // leaves it untouched.
        c = config::Slot{};
        if (!row) {
            refuse("INVALID CARD");
            return;
        }
        c.cardType = row->code;
        c.variant = row->variant;
        c.inputBytes = row->inputBytes;
        c.outputBytes = row->outputBytes;
    };
    auto reference = [&](TcopSide side) {
        // The side is captured by value because it is a parameter of the outer lambda, which has
        // returned by the time the menu runs this one.
        return [&, side] {
            config::Slot &c = card();
            // A card without bytes on this side has nothing to address, so it is refused before
            // any prompt. An empty slot with zero bytes is refused the same way.
            if ((side == TcopSide::Input ? c.inputBytes : c.outputBytes) <= 0) {
                refuse(RefusalText(config::CardRefusal::NotAllowed, side));
                return;
            }
            // Success, an empty answer or any refusal except a mix ends the loop. After a mix, the
            // empty answer is the way out without a reference.
            for (;;) {
                const Answer a = Ask(
                    4, 1, side == TcopSide::Input ? "ENTER INPUT REF " : "ENTER OUTPUT REF ", 5);
                BlankRow(4);
                if (a.IsEmpty()) break;
                const config::CardRefusal r = a.IsNumber()
                                                  ? config::SetCardReference(cfg_, c, side, a.value)
                                                  : config::CardRefusal::Invalid;
                if (r == config::CardRefusal::None) break;
                refuse(RefusalText(r, side));
                if (r != config::CardRefusal::Mix) break; // a mix is asked again
            }
        };
    };
    auto copy = [&] {
        if (!card().Occupied()) return;
        const Answer a = Ask(4, 1, "HOW MANY SLOTS ", 2);
        BlankRow(4);
        // A count outside 1 to 11, or no number at all, ends the command without a message.
        if (!a.IsNumber() || a.value < 1 || a.value > 11) return;
        // The copy works on the rack in the working copy, so its result reaches cfg_ only when the
        // drop is stored.
        const config::CardCopy copied =
            config::CopyCard(cfg_, work.racks[rack_ - 1], slot_, static_cast<int>(a.value));
        if (copied.refusal != config::CardRefusal::None)
            refuse(RefusalText(copied.refusal, TcopSide::Input));
    };
    // A number at row 4 taken when `take` accepts it.
    auto number = [&](std::string_view prompt, int width, std::function<void(long)> take) {
        // Prompt, width and action are captured by value since they are parameters of a call that
        // ends before the menu uses them. The prompt is only a view, so its text must live longer;
        // the callers pass string literals.
        return [&, prompt, width, take] {
            const Answer a = Ask(4, 1, prompt, width);
            BlankRow(4);
            if (a.IsNumber()) take(a.value);
        };
    };
    namespace K = plat::keys;
    const common::Menu line{
        .items = {{"Card", 0, topic::DropCop, cardType},
                  {"Input", 0, topic::DropCop + 1, reference(TcopSide::Input)},
                  {"Output", 0, topic::DropCop + 2, reference(TcopSide::Output)},
                  {"Mode", 0, topic::DropCop + 3,
                   [&] {
                       // Swaps Bin and Bcd. A card in a discrete mode matches neither test and
                       // keeps its mode.
                       config::Slot &c = card();
                       if (c.mode == config::CardMode::Bin)
                           c.mode = config::CardMode::Bcd;
                       else if (c.mode == config::CardMode::Bcd)
                           c.mode = config::CardMode::Bin;
                   }},
                  {"Copy", 0, topic::DropCop + 4, copy},
                  {"Erase", 0, topic::DropCop + 5, [&] { card() = config::Slot{}; }},
                  {"Time", 0, topic::DropCop + 6,
                   number("ENTER TIME OUT VALUE ", 3,
                          [&](long v) {
                              // A larger value is dropped without a message, and the old time out
                              // stays.
                              if (v <= 999) work.timeout = static_cast<int>(v);
                          })},
                  {"RS232", 0, topic::DropCop + 7,
                   number("ENTER PORT ADDRESS ", 2,
                          [&](long v) {
                              // An even address other than 0 is raised to the next odd one: 4
                              // becomes 5 and 30 becomes 31, so the result never passes 31. Odd
                              // addresses and 0 are stored as entered.
                              if (v <= 31)
                                  work.portAddress = static_cast<int>(v + (v != 0 && v % 2 == 0));
                          })},
                  {"Clear", 0, topic::DropCop + 8,
                   [&] {
                       Text(4, 1, "DO YOU WISH TO CLEAR DROP   ", slot::BarFg, slot::BarBg);
                       const plat::KeyCode k = frame_.WaitKey();
                       BlankRow(4);
                       // Only the racks are emptied. The port address and time out of the drop
                       // stay as they were.
                       if (k.ch == 'Y' || k.ch == 'y') work.racks = {};
                   }},
                  {"Drop", 0, topic::DropCop + 9,
                   [&] {
                       const Answer a = Ask(4, 1, "ENTER DROP    ", 2);
                       BlankRow(4);
                       // An empty answer moves to the next drop, wrapping after the last. A number
                       // counts from 1 and is lowered to the index that changeDrop expects; one
                       // out of range is ignored.
                       if (a.IsEmpty()) {
                           changeDrop(drop_ + 1);
                       } else if (a.IsNumber() && a.value >= 1 && a.value <= config::kDrops) {
                           changeDrop(static_cast<int>(a.value) - 1);
                       }
                   }},
                  {.label = "Prev", .closes = true}},
        .form = common::MenuForm::Line,
        .row = 3,
        .cell = 7,
        // The cursor keys move over the slots, the page keys over the racks,
        // Ctrl with them over the drops.
        .keys = {{K::Up, [this] { slot_ = std::max(1, slot_ - 1); }},
                 {K::Down, [this] { slot_ = std::min(config::kSlots, slot_ + 1); }},
                 {K::PgUp,
                  [this] {
                      // Page Up counts upwards and goes from the last rack to 1. The cursor
                      // returns to slot 1 on each rack change.
                      rack_ = rack_ % config::kRacks + 1;
                      slot_ = 1;
                  }},
                 {K::PgDn,
                  [this] {
                      // Steps back by one in the range 1 to kRacks: rack 2 gives 1, and rack 1
                      // gives kRacks. Adding kRacks first keeps the remainder from going negative.
                      rack_ = (rack_ + config::kRacks - 2) % config::kRacks + 1;
                      slot_ = 1;
                  }},
                 {K::CtrlPgUp, [&] { changeDrop(drop_ + 1); }},
                 {K::CtrlPgDn, [&] { changeDrop(drop_ - 1); }}}};
    // Draws from the working copy, so edits show before they are stored. The drop number is raised
    // by one for display.
    RunLine(line, cardItem_, [&] {
        ShowParametersBar();
        DrawRack(work, drop_ + 1, rack_);
    });
    // Stores the drop that is current on leaving; those visited earlier were stored by changeDrop.
    cfg_.dropCop.drops[drop_] = work;
}

// ------------------------------------------------------------------ listing

void Editor::ListTrafficCop(plat::ListDevice &out) {
    auto print = [&](int first, int last) { PrintRows(out, first, last); };
    // A waiting key ends the listing. It is polled after a whole pair or drop, so the one in
    // progress is still printed in full.
    auto stopped = [&] { return p_.keyboard.Poll().has_value(); };
    if (!config::IsDropStyle(cfg_.model)) {
        // The segment count is the number of pairs to list, so a value outside the pair table ends
        // the listing here, before copPair_ is changed.
        if (cfg_.segments < 1 || cfg_.segments > config::kChannelPairs) return;
        const int keepPair = copPair_;
        copPair_ = -1; // no position highlighted
        for (int n = 0; n < cfg_.segments; ++n) {
            // Each pair is drawn on the screen first and then rows 6 to 24 are printed, so a
            // change to the layout of DrawChannelPair also changes the listing.
            ShowMainBar();
            DrawChannelPair(n);
            print(6, 24);
            // Two pairs share a page: an even index is followed by three blank lines, an odd one
            // by a form feed.
            if (n % 2 == 0) {
                out.NewLine();
                out.NewLine();
                out.NewLine();
            } else {
                out.FormFeed();
            }
            if (stopped()) break;
        }
        // Also reached after a key press, since that only breaks the loop. Without it the editor
        // would later index the pairs with -1.
        copPair_ = keepPair;
        return;
    }
    const int keepSlot = slot_;
    slot_ = 0;
    for (int d = 0; d < config::kDrops; ++d) {
        // Reads the stored drops. DropEditor writes its working copy back before it returns, so
        // its edits are included.
        const config::Drop &drop = cfg_.dropCop.drops[d];
        for (int rack = 1; rack <= config::kRacks; ++rack) {
            ShowMainBar();
            DrawRack(drop, d + 1, rack);
            // Rack 1 prints from row 7 to take in the column heading; later racks start at row 9
            // with the first slot, so each drop has one heading.
            print(rack == 1 ? 7 : 9, 19);
        }
        // DrawRack puts these values on row 25, outside the printed rows, so the listing writes
        // them itself after the last rack.
        out.WriteLine("   DROP=" + RightAligned(d + 1, 2) +
                      "   RS 232 PORT= " + RightAligned(drop.portAddress, 2) +
                      "   TIME OUT= " + RightAligned(drop.timeout, 2) + " ");
        out.FormFeed();
        if (stopped()) break;
    }
    // Puts the editor's cursor back, also after an early stop. A slot_ left at 0 would break the
    // indexing in DropEditor.
    slot_ = keepSlot;
}

} // namespace cfgedit
