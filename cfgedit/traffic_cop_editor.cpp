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

std::string RangeText(const std::optional<config::ReferenceRange> &r) {
    if (!r) return std::string(11, ' ');
    return Digits(r->first, 5) + "-" + Digits(r->last, 5);
}

int PositionRow(int p) {
    return p < 8 ? 8 + p : 9 + p;
}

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
        const config::TcopPosition &pos = cfg_.channelCop.pairs[pair][p];
        for (int column = 0; column < 2; ++column) {
            const TcopSide side = column == 0 ? TcopSide::Input : TcopSide::Output;
            const uint16_t word = column == 0 ? pos.input : pos.output;
            const std::string label =
                copW400_ ? Digits(p + 1, 2) + "/" + Digits(p + 17, 2) : Padded(p % 8 + 1, 5);
            // An inhibited position has no description, whatever it held
            // before a relocation or a file read inhibited it.
            std::string description = (word & config::kModeMask) == config::kInhibited
                                          ? ""
                                          : descriptions_[pair][p][column];
            description.resize(4, ' ');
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
    const std::string extra = {static_cast<char>(scan::Up),   static_cast<char>(scan::Down),
                               static_cast<char>(scan::PgUp), static_cast<char>(scan::PgDn),
                               static_cast<char>(scan::Left), static_cast<char>(scan::Right)};
    auto refusal = [&](std::string_view message) {
        Text(4, 35, message, slot::BarHighFg, slot::BarBg);
        frame_.WaitKey();
        BlankRow(4);
    };
    for (;;) {
        ShowParametersBar();
        DrawChannelPair(copPair_);
        const int item =
            Bar("Ref Num  Inhib    Bcd/Bin  W400     W100     Erase    Default  Previous ", 3, 9,
                copItem_, topic::ChannelCop, extra);
        config::TcopPosition &pos = cfg_.channelCop.pairs[copPair_][copRow_];
        const TcopSide side = copColumn_ == 0 ? TcopSide::Input : TcopSide::Output;
        uint16_t &word = copColumn_ == 0 ? pos.input : pos.output;
        int &count = copColumn_ == 0 ? pos.inputCount : pos.outputCount;
        std::string &description = descriptions_[copPair_][copRow_][copColumn_];
        auto points = [](uint16_t w) {
            return (w & config::kModeMask) == config::kDiscreteWord ? 16 : 1;
        };
        switch (item) {
        case 0:
        case 8:
            BlankRow(3);
            return;
        case 1: {
            const Answer a = Ask(4, 1, "ENTER REFERENCE ", 5);
            BlankRow(4);
            if (a.IsEmpty()) break;
            const auto w =
                a.IsNumber() ? config::ChannelWordForReference(cfg_, side, a.value) : std::nullopt;
            if (!w) {
                refusal("ILLEGAL REFERENCE ");
                break;
            }
            word = *w;
            count = points(word);
            // A short description of what the position drives.
            Text(4, 1, "ENTER DESCRIPTION ", slot::BarFg, slot::BarBg);
            frame_.UseColours(slot::BarHighFg, slot::BarBg);
            const common::FieldResult d = frame_.FieldEdit(4, 4, 19, description, 1);
            if (!d.escaped()) description = d.text;
            BlankRow(4);
            break;
        }
        case 2:
            word = config::kInhibited;
            count = 0;
            description.clear();
            break;
        case 3:
            if ((word & 0xC000) == 0xC000) word ^= 0x2000;
            break;
        case 4:
            copW400_ = true;
            break;
        case 5:
            copW400_ = false;
            break;
        case 6: {
            Text(4, 1, "ARE YOU SURE [Y/N]", slot::BarFg, slot::BarBg);
            const plat::KeyCode k = frame_.WaitKey();
            BlankRow(4);
            if (k.ch == 'Y' || k.ch == 'y') {
                Text(4, 1, "ERASING DATA", slot::BarFg, slot::BarBg);
                config::ResetTrafficCop(cfg_, config::TrafficCopStyle::ChannelPair);
                descriptions_ = {};
                BlankRow(4);
            }
            break;
        }
        case 7: {
            const Answer first = Ask(4, 1, "ENTER REFERENCE ", 5);
            BlankRow(4);
            if (first.IsEmpty()) break;
            const Answer n = Ask(4, 1, "ENTER # OF SLOTS", 2);
            BlankRow(4);
            if (n.IsEmpty()) break;
            if (!n.IsNumber() || n.value < 1 || copRow_ + n.value > config::kPositions) {
                refusal("BAD NUMBER");
                break;
            }
            // Every reference is checked before any position changes.
            std::vector<uint16_t> words;
            for (long k = 0; k < n.value && first.IsNumber(); ++k) {
                const long step = words.empty() ? 0 : points(words.front());
                const auto w = config::ChannelWordForReference(cfg_, side, first.value + k * step);
                if (!w) break;
                words.push_back(*w);
            }
            if (static_cast<long>(words.size()) != n.value) {
                refusal("ILLEGAL REFERENCE ");
                break;
            }
            for (long k = 0; k < n.value; ++k) {
                config::TcopPosition &at = cfg_.channelCop.pairs[copPair_][copRow_ + k];
                (copColumn_ == 0 ? at.input : at.output) = words[k];
                (copColumn_ == 0 ? at.inputCount : at.outputCount) = points(words[k]);
            }
            break;
        }
        case 9:
            copRow_ = (copRow_ + 15) % 16;
            break;
        case 10:
            copRow_ = (copRow_ + 1) % 16;
            break;
        case 11:
            copPair_ = (copPair_ + 15) % 16;
            break;
        case 12:
            copPair_ = (copPair_ + 1) % 16;
            break;
        case 13:
            copColumn_ = 0;
            break; // Left: the inputs
        case 14:
            copColumn_ = 1;
            break; // Right: the outputs
        }
    }
}

// ------------------------------------------------------------------ drops

void Editor::DrawRack(const config::Drop &drop, int dropNumber, int rack) {
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(7, 2, "RACK/SLOT  CARD     INPUT/OUTPUT    INPUT/OUTPUT  MODE   DESCRIPTION");
    for (int s = 1; s <= config::kSlots; ++s) {
        const config::Slot &card = drop.racks[rack - 1][s - 1];
        const int row = 8 + s;
        const bool current = s == slot_;
        frame_.UseColours(current ? slot::BarHighFg : slot::FrameFg,
                          current ? slot::BarBg : slot::FrameBg);
        // An empty slot is a blank row.
        std::string line(78, ' ');
        if (card.Occupied()) {
            line.replace(1, 3, Digits(100 * rack + s, 3));
            const config::CardRow *row = config::FindCardRow(card.cardType, card.variant);
            auto put = [&](int column, std::string_view text) {
                line.replace(column - 2, text.size(), text);
            };
            put(13, "W" + Digits(card.cardType + 400, 3));
            if (card.inputBytes > 0)
                put(22, RangeText(config::CardReferences(card, TcopSide::Input)));
            if (card.outputBytes > 0)
                put(38, RangeText(config::CardReferences(card, TcopSide::Output)));
            const bool discrete = card.mode == config::CardMode::DiscreteInput ||
                                  card.mode == config::CardMode::DiscreteOutput;
            put(52, discrete ? "DISC" : card.mode == config::CardMode::Bcd ? "BCD" : "BIN");
            put(58, row ? row->description : std::string_view("UNKNOWN CARD         "));
        }
        Text(row, 2, line);
    }
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(25, 1,
         "      DROP " + Padded(dropNumber, 2) + "   RACK  " + std::to_string(rack) + "  SLOT  " +
             Padded(slot_, 2) + "  RS 232 PORT " + Padded(drop.portAddress, 2) + "  TIME OUT " +
             Padded(drop.timeout, 3));
}

void Editor::DropEditor() {
    const std::string extra = {
        static_cast<char>(scan::Up),       static_cast<char>(scan::Down),
        static_cast<char>(scan::PgUp),     static_cast<char>(scan::PgDn),
        static_cast<char>(scan::CtrlPgUp), static_cast<char>(scan::CtrlPgDn)};
    config::Drop work = cfg_.dropCop.drops[drop_];
    auto changeDrop = [&](int next) {
        cfg_.dropCop.drops[drop_] = work; // the working copy goes back first
        drop_ = (next % config::kDrops + config::kDrops) % config::kDrops;
        work = cfg_.dropCop.drops[drop_];
    };
    auto refuse = [&](std::string_view message) {
        Refuse(4, 35, std::string(message) + "  CR TO CONT");
    };
    for (;;) {
        ShowParametersBar();
        DrawRack(work, drop_ + 1, rack_);
        const int item =
            Bar("Card   Input  Output Mode   Copy   Erase  Time   RS232  Clear  Drop   Prev   ", 3,
                7, cardItem_, topic::DropCop, extra);
        config::Slot &card = work.racks[rack_ - 1][slot_ - 1];
        switch (item) {
        case 0:
        case 11:
            cfg_.dropCop.drops[drop_] = work;
            BlankRow(3);
            return;
        case 1: {
            if (cfg_.cards == 0) {
                refuse("NO CARDS SET UP IN SIZES MENU");
                break;
            }
            const Answer a = Ask(4, 1, "ENTER CARD TYPE?  W4", 3);
            BlankRow(4);
            if (a.IsEmpty()) break;
            const config::CardRow *row = a.IsNumber() && a.value >= 1 && a.value <= 99
                                             ? config::FindCard(static_cast<int>(a.value))
                                             : nullptr;
            card = config::Slot{};
            if (!row) {
                refuse("INVALID CARD");
                break;
            }
            card.cardType = row->code;
            card.variant = row->variant;
            card.inputBytes = row->inputBytes;
            card.outputBytes = row->outputBytes;
            break;
        }
        case 2:
        case 3: {
            const TcopSide side = item == 2 ? TcopSide::Input : TcopSide::Output;
            if ((side == TcopSide::Input ? card.inputBytes : card.outputBytes) <= 0) {
                refuse(RefusalText(config::CardRefusal::NotAllowed, side));
                break;
            }
            for (;;) {
                const Answer a = Ask(
                    4, 1, side == TcopSide::Input ? "ENTER INPUT REF " : "ENTER OUTPUT REF ", 5);
                BlankRow(4);
                if (a.IsEmpty()) break;
                const config::CardRefusal r =
                    a.IsNumber() ? config::SetCardReference(cfg_, card, side, a.value)
                                 : config::CardRefusal::Invalid;
                if (r == config::CardRefusal::None) break;
                refuse(RefusalText(r, side));
                if (r != config::CardRefusal::Mix) break; // a mix is asked again
            }
            break;
        }
        case 4:
            if (card.mode == config::CardMode::Bin)
                card.mode = config::CardMode::Bcd;
            else if (card.mode == config::CardMode::Bcd)
                card.mode = config::CardMode::Bin;
            break;
        case 5: {
            if (!card.Occupied()) break;
            const Answer a = Ask(4, 1, "HOW MANY SLOTS ", 2);
            BlankRow(4);
            if (!a.IsNumber() || a.value < 1 || a.value > 11) break;
            const config::CardCopy copy =
                config::CopyCard(cfg_, work.racks[rack_ - 1], slot_, static_cast<int>(a.value));
            if (copy.refusal != config::CardRefusal::None)
                refuse(RefusalText(copy.refusal, TcopSide::Input));
            break;
        }
        case 6:
            card = config::Slot{};
            break;
        case 7: {
            const Answer a = Ask(4, 1, "ENTER TIME OUT VALUE ", 3);
            BlankRow(4);
            if (a.IsNumber() && a.value <= 999) work.timeout = static_cast<int>(a.value);
            break;
        }
        case 8: {
            const Answer a = Ask(4, 1, "ENTER PORT ADDRESS ", 2);
            BlankRow(4);
            if (a.IsNumber() && a.value <= 31)
                work.portAddress = static_cast<int>(a.value + (a.value != 0 && a.value % 2 == 0));
            break;
        }
        case 9: {
            Text(4, 1, "DO YOU WISH TO CLEAR DROP   ", slot::BarFg, slot::BarBg);
            const plat::KeyCode k = frame_.WaitKey();
            BlankRow(4);
            if (k.ch == 'Y' || k.ch == 'y') work.racks = {};
            break;
        }
        case 10: {
            const Answer a = Ask(4, 1, "ENTER DROP    ", 2);
            BlankRow(4);
            if (a.IsEmpty()) {
                changeDrop(drop_ + 1);
            } else if (a.IsNumber() && a.value >= 1 && a.value <= config::kDrops) {
                changeDrop(static_cast<int>(a.value) - 1);
            }
            break;
        }
        case 12:
            slot_ = std::max(1, slot_ - 1);
            break;
        case 13:
            slot_ = std::min(config::kSlots, slot_ + 1);
            break;
        case 14:
            rack_ = rack_ % config::kRacks + 1;
            slot_ = 1;
            break;
        case 15:
            rack_ = (rack_ + config::kRacks - 2) % config::kRacks + 1;
            slot_ = 1;
            break;
        case 16:
            changeDrop(drop_ + 1);
            break;
        case 17:
            changeDrop(drop_ - 1);
            break;
        }
    }
}

// ------------------------------------------------------------------ listing

void Editor::ListTrafficCop(plat::ListDevice &out) {
    auto print = [&](int first, int last) { PrintRows(out, first, last); };
    auto stopped = [&] { return p_.keyboard.Poll().has_value(); };
    if (!config::IsDropStyle(cfg_.model)) {
        if (cfg_.segments < 1 || cfg_.segments > config::kChannelPairs) return;
        const int keepPair = copPair_;
        copPair_ = -1; // no position highlighted
        for (int n = 0; n < cfg_.segments; ++n) {
            ShowMainBar();
            DrawChannelPair(n);
            print(6, 24);
            if (n % 2 == 0) {
                out.NewLine();
                out.NewLine();
                out.NewLine();
            } else {
                out.FormFeed();
            }
            if (stopped()) break;
        }
        copPair_ = keepPair;
        return;
    }
    const int keepSlot = slot_;
    slot_ = 0;
    for (int d = 0; d < config::kDrops; ++d) {
        const config::Drop &drop = cfg_.dropCop.drops[d];
        for (int rack = 1; rack <= config::kRacks; ++rack) {
            ShowMainBar();
            DrawRack(drop, d + 1, rack);
            print(rack == 1 ? 7 : 9, 19);
        }
        out.WriteLine("   DROP=" + Padded(d + 1, 2) +
                      "   RS 232 PORT= " + Padded(drop.portAddress, 2) +
                      "   TIME OUT= " + Padded(drop.timeout, 2) + " ");
        out.FormFeed();
        if (stopped()) break;
    }
    slot_ = keepSlot;
}

} // namespace cfgedit
