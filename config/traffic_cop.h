// The two styles of I/O map: channel-pair words that name state-RAM words,
// and drops of racks of cards.  Reference conversion, relocation after a size
// change, and the drop-style block of the configuration area.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/controller_config.h"

namespace config {

enum class TcopSide { Input, Output };

// The channel-pair word for a typed reference (00001.., 10001.., 30001..,
// 40001..): inputs take 1xxxx and 3xxxx, outputs 0xxxx and 4xxxx; discrete
// references start a group of 16 and lie within the configured size.  A
// state-RAM word above 0x1FFF is refused, since it would spill into the mode.
std::optional<uint16_t> ChannelWordForReference(const ControllerConfig &c, TcopSide side, long ref);

// The first and last reference a channel-pair word covers (e.g. 10017-10032),
// nullopt for an inhibited word.
struct ReferenceRange {
    long first = 0, last = 0;
};
std::optional<ReferenceRange> ReferencesOfChannelWord(const ControllerConfig &c, TcopSide side,
                                                      uint16_t word);

// Whether a word is a sound entry of the side under the layout.
bool ChannelWordInLayout(const StateLayout &l, TcopSide side, uint16_t word);

// Why a channel word is not a sound entry of its side, by the area of state
// RAM its address lies in.
enum class ChannelWordFault {
    None,
    UnknownMode,        // bits 13-15 are no mode
    OutsideAreas,       // the address lies in none of the four reference areas
    DiscreteAtRegister, // a discrete word whose address is a register's
    RegisterAtDiscrete, // a register word whose address is a discrete word's
    InputAtOutput,      // an input word whose address is the outputs' (coils, 4xxxx)
    OutputAtInput,      // an output word whose address is the inputs' (1xxxx, 3xxxx)
};
ChannelWordFault ChannelWordFaultOf(const StateLayout &l, TcopSide side, uint16_t word);

// What relocation reports, in the order it happens.
struct RelocationEvent {
    enum Kind {
        IllegalInput,  // "ILLEGAL REF #": input word in neither old range
        IllegalOutput, // "ERROR REF #": output word in neither old range
        PairError,     // "ERROR IN C/PAIR ": a moved word fell outside the new layout
    } kind;
    int pair = 0;     // 0..15
    int position = 0; // 0..15 (not for PairError)
};

// Moves every non-empty channel-pair word from the old layout to the
// current one; words that do not fit are inhibited.
std::vector<RelocationEvent> RelocateTrafficCop(ControllerConfig &c, const StateLayout &old);

// Why a drop-card reference was refused.
enum class CardRefusal {
    None,
    NotAllowed, // "INPUT NOT ALLOWED" / "OUTPUT NOT ALLOWED"
    Invalid,    // "INVALID REFERENCE": wrong kind, or beyond the configured size
    NotMod8,    // "NOT MOD 8": a discrete group starts 1 after a multiple of 8 (16)
    Mix,        // "CAN NOT MIX DISC AND REG"
    Illegal,    // "ILLEGAL REFERENCE ": beyond state-RAM word 0x1FFF
};

// Sets the input (1xxxx or 3xxxx) or output (0xxxx or 4xxxx) reference of the
// card in `slot`; the slot is unchanged when the reference is refused.
CardRefusal SetCardReference(const ControllerConfig &c, Slot &slot, TcopSide side, long ref);

// The first and last reference of a side of the card, as typed (10001-10008);
// nullopt when the side has no bytes or no reference yet.
std::optional<ReferenceRange> CardReferences(const Slot &slot, TcopSide side);

// Copies the card of slot `from` (1-11) of a rack into the next `count` slots,
// each with references following the previous card's; stops at slot 11 and at
// the first copy whose reference is refused (that copy is erased).
struct CardCopy {
    int copied = 0;
    CardRefusal refusal = CardRefusal::None;
};
CardCopy CopyCard(const ControllerConfig &c, std::array<Slot, kSlots> &rack, int from, int count);

// Writes the drop-style block at word `at` of `image`: returns its length,
// or nullopt when it would need more than `reserve` words or the image end.
std::optional<int> WriteDropBlock(const ControllerConfig &c, std::span<uint16_t> image, size_t at,
                                  int reserve);

// Reads the drop-style block at word `at` into the configuration's drops,
// skipping what does not fit the drop, rack and slot bounds.
void ReadDropBlock(std::span<const uint16_t> words, size_t at, int reserve, ControllerConfig &c,
                   std::vector<std::string> &problems);

} // namespace config
