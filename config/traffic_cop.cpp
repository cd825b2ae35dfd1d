/*
 * Keeps both styles of the I/O map in agreement with the state-RAM layout. For channel pairs, a
 * word packs a mode and a state-RAM address; it is made from a reference, turned back into one,
 * checked against the areas, and moved when the layout changes. For drops, a slot keeps reference
 * numbers that SetCardReference checks before storing, CopyCard continues along a rack, and
 * WriteDropBlock and ReadDropBlock carry to and from a checksummed block of words. The layout and
 * the sizes in the configuration must agree before any of this is called.
 */
#include "config/traffic_cop.h"

#include <algorithm>

#include "config/card_table.h"

namespace config {

namespace {

// Both ends belong to the range; one whose high is below its low holds nothing.
struct Range {
    int low, high;
    bool Holds(int a) const { return a >= low && a <= high; }
};

Range DiscreteWords(const StateLayout &l, TcopSide side) {
    // Discrete limits are bit numbers and are divided down to words: bits 256 to 511 are words 16
    // to 31. Register limits are word addresses already.
    return side == TcopSide::Input ? Range{l.s1 / 16, l.e1 / 16} : Range{l.s0 / 16, l.e0 / 16};
}
Range RegisterWords(const StateLayout &l, TcopSide side) {
    return side == TcopSide::Input ? Range{l.s3, l.e3} : Range{l.s4, l.e4};
}

int PointCount(uint16_t w) {
    if ((w & kModeMask) == kInhibited) return 0;
    return (w & kModeMask) == kDiscreteWord ? 16 : 1;
}

} // namespace

std::optional<uint16_t> ChannelWordForReference(const ControllerConfig &c, TcopSide side,
                                                long ref) {
    const StateLayout &l = c.layout;
    // Stays -1 when the reference is of the wrong kind for the side, does not start a group of 16
    // or lies beyond the configured size; all of these end in nullopt below.
    long address = -1;
    uint16_t mode = kDiscreteWord;
    if (side == TcopSide::Output && ref >= 1 && ref <= 9999) {
        // A discrete word covers 16 points, so only 1, 17, 33 and so on are taken. With s0 = 0,
        // coil 33 gives word 2 and the result 0xA002.
        if ((ref - 1) % 16 == 0 && ref - 1 < c.size0) address = (l.s0 + ref - 1) / 16;
    } else if (side == TcopSide::Input && ref >= 10001 && ref <= 19999) {
        if ((ref - 10001) % 16 == 0 && ref - 10001 < c.size1) address = (l.s1 + ref - 10001) / 16;
    } else if (side == TcopSide::Input && ref >= 30001 && ref <= 39999) {
        // A reference number does not tell BIN from BCD, so registers come out as BIN.
        mode = kRegisterBin;
        if (ref - 30001 < c.size3) address = l.s3 + ref - 30001;
    } else if (side == TcopSide::Output && ref >= 40001 && ref <= 49999) {
        mode = kRegisterBin;
        if (ref - 40001 < c.size4) address = l.s4 + ref - 40001;
    }
    if (address < 0 || address > kAddressMask) return std::nullopt;
    return static_cast<uint16_t>(mode | address);
}

std::optional<ReferenceRange> ReferencesOfChannelWord(const ControllerConfig &c, TcopSide side,
                                                      uint16_t word) {
    const StateLayout &l = c.layout;
    const long a = word & kAddressMask;
    switch (word & kModeMask) {
    case kDiscreteWord: {
        // The inverse of ChannelWordForReference: word 2 with s0 = 0 gives coils 33 to 48. The
        // address is not checked against the layout here; ChannelWordFaultOf does that.
        const long first = side == TcopSide::Input ? 10001 + a * 16 - l.s1 : 1 + a * 16 - l.s0;
        return ReferenceRange{first, first + 15};
    }
    case kRegisterBin:
    case kRegisterBcd: {
        const long r = side == TcopSide::Input ? 30001 + a - l.s3 : 40001 + a - l.s4;
        return ReferenceRange{r, r};
    }
    default:
        return std::nullopt;
    }
}

bool ChannelWordInLayout(const StateLayout &l, TcopSide side, uint16_t word) {
    return ChannelWordFaultOf(l, side, word) == ChannelWordFault::None;
}

ChannelWordFault ChannelWordFaultOf(const StateLayout &l, TcopSide side, uint16_t word) {
    using F = ChannelWordFault;
    const uint16_t mode = word & kModeMask;
    // An inhibited position is sound whatever its address bits hold.
    if (mode == kInhibited) return F::None;
    if (mode != kDiscreteWord && mode != kRegisterBin && mode != kRegisterBcd)
        return F::UnknownMode;
    const int a = word & kAddressMask;
    const bool discrete = mode == kDiscreteWord;
    const TcopSide other = side == TcopSide::Input ? TcopSide::Output : TcopSide::Input;
    if ((discrete ? DiscreteWords(l, side) : RegisterWords(l, side)).Holds(a)) return F::None;
    // The wrong kind is tested on both sides before the wrong side is, so a discrete word in
    // either register area is reported as DiscreteAtRegister. What is left for the next test is
    // the right kind on the other side.
    if ((discrete ? RegisterWords(l, side) : DiscreteWords(l, side)).Holds(a) ||
        (discrete ? RegisterWords(l, other) : DiscreteWords(l, other)).Holds(a))
        return discrete ? F::DiscreteAtRegister : F::RegisterAtDiscrete;
    if ((discrete ? DiscreteWords(l, other) : RegisterWords(l, other)).Holds(a))
        return side == TcopSide::Input ? F::InputAtOutput : F::OutputAtInput;
    return F::OutsideAreas;
}

namespace {

// Moves one word; returns false when it was in neither old range.
bool RelocateWord(uint16_t &w, int &count, TcopSide side, const StateLayout &old,
                  const StateLayout &now, bool &pairError) {
    // An empty position has nothing to move and is no error, so it counts as handled.
    if ((w & kModeMask) == kInhibited) return true;
    const int a = w & kAddressMask;
    int moved;
    bool fits;
    uint16_t mode;
    // The area that held the address in the old layout decides the kind, not the mode bits. A word
    // found in the discrete area therefore leaves with the discrete mode.
    if (DiscreteWords(old, side).Holds(a)) {
        // The offset within the area is kept: if the area's start moves from word 16 to word 32,
        // word 18 becomes 34.
        moved = a + (DiscreteWords(now, side).low - DiscreteWords(old, side).low);
        fits = DiscreteWords(now, side).Holds(moved);
        mode = kDiscreteWord;
    } else if (RegisterWords(old, side).Holds(a)) {
        moved = a + (RegisterWords(now, side).low - RegisterWords(old, side).low);
        fits = RegisterWords(now, side).Holds(moved);
        // Keeps the register's BIN or BCD choice.
        mode = w & kModeMask;
    } else {
        w = kInhibited;
        count = 0;
        return false;
    }
    // The area shrank and the word fell off its end. It is emptied and flagged through pairError,
    // yet the result is true, because false is kept for words that had no place in the old layout.
    if (!fits || moved > kAddressMask) {
        w = kInhibited;
        count = 0;
        pairError = true;
        return true;
    }
    w = static_cast<uint16_t>(mode | moved);
    count = PointCount(w);
    return true;
}

} // namespace

// The new layout must already be in c.layout, and `old` must be the one the words were written
// for. A second call with the same `old` would shift the words again.
std::vector<RelocationEvent> RelocateTrafficCop(ControllerConfig &c, const StateLayout &old) {
    std::vector<RelocationEvent> events;
    for (int n = 0; n < kChannelPairs; ++n) {
        bool pairError = false;
        for (int p = 0; p < kPositions; ++p) {
            TcopPosition &pos = c.channelCop.pairs[n][p];
            if (!RelocateWord(pos.input, pos.inputCount, TcopSide::Input, old, c.layout, pairError))
                events.push_back({RelocationEvent::IllegalInput, n, p});
            if (!RelocateWord(pos.output, pos.outputCount, TcopSide::Output, old, c.layout,
                              pairError))
                events.push_back({RelocationEvent::IllegalOutput, n, p});
        }
        // One event stands for the whole pair, however many of its words were lost; its position 0
        // points at no particular one.
        if (pairError) events.push_back({RelocationEvent::PairError, n, 0});
    }
    return events;
}

CardRefusal SetCardReference(const ControllerConfig &c, Slot &slot, TcopSide side, long ref) {
    const bool input = side == TcopSide::Input;
    const int bytes = input ? slot.inputBytes : slot.outputBytes;
    // Each refusal returns before the slot is written, so a refused reference leaves the slot as
    // it was.
    if (bytes <= 0) return CardRefusal::NotAllowed;
    const StateLayout &l = c.layout;
    const long discreteBase = input ? 10000 : 0, registerBase = input ? 30000 : 40000;
    const int discreteSize = input ? c.size1 : c.size0, registerSize = input ? c.size3 : c.size4;
    const int otherBytes = input ? slot.outputBytes : slot.inputBytes;
    const int otherRef = input ? slot.outputRef : slot.inputRef;
    const int otherKind = input ? slot.outputKind : slot.inputKind;
    const bool otherDiscrete = otherKind == (input ? 0 : 1);
    bool discrete;
    long n, lastWord;
    if (ref > discreteBase && ref <= discreteBase + 9999 && (input || ref >= 1)) {
        discrete = true;
        n = ref - discreteBase;
        // The whole card must fit, not just its first point: with 256 inputs, a card of 16 points
        // can start no later than 10241.
        if (n + DiscretePoints(bytes) - 1 > discreteSize) return CardRefusal::Invalid;
        // A one-byte card may start at 1, 9, 17 and so on; a larger one only at the start of a
        // 16-point group, such as 1, 17 or 33.
        if ((n - 1) % 8 != 0 || (bytes > 1 && (n - 1) % 16 != 0)) return CardRefusal::NotMod8;
        lastWord = ((input ? l.s1 : l.s0) + n - 1 + DiscretePoints(bytes) - 1) / 16;
    } else if (ref > registerBase && ref <= registerBase + 9999) {
        discrete = false;
        n = ref - registerBase;
        if (n + RegisterCount(bytes) - 1 > registerSize) return CardRefusal::Invalid;
        lastWord = (input ? l.s3 : l.s4) + n - 1 + RegisterCount(bytes) - 1;
    } else {
        return CardRefusal::Invalid;
    }
    // A slot has a single mode for both sides, so inputs and outputs must both be discrete or both
    // be registers. A side without a reference does not restrict the other.
    if (otherBytes > 0 && otherRef > 0 && otherDiscrete != discrete) return CardRefusal::Mix;
    if (lastWord > kAddressMask) return CardRefusal::Illegal;
    if (input) {
        slot.inputKind = discrete ? 1 : 3;
        slot.inputRef = static_cast<int>(n);
    } else {
        slot.outputKind = discrete ? 0 : 4;
        slot.outputRef = static_cast<int>(n);
    }
    if (discrete) {
        slot.mode = input ? CardMode::DiscreteInput : CardMode::DiscreteOutput;
    } else if (slot.mode != CardMode::Bcd) {
        // BCD survives a change to another register; coming from a discrete mode, the card starts
        // as BIN.
        slot.mode = CardMode::Bin;
    }
    return CardRefusal::None;
}

std::optional<ReferenceRange> CardReferences(const Slot &slot, TcopSide side) {
    const bool input = side == TcopSide::Input;
    const int bytes = input ? slot.inputBytes : slot.outputBytes;
    const int ref = input ? slot.inputRef : slot.outputRef;
    if (bytes <= 0 || ref <= 0) return std::nullopt;
    const int kind = input ? slot.inputKind : slot.outputKind;
    const bool discrete = kind == 0 || kind == 1;
    // Puts the kind back in front of the number: kind 1 with 17 gives 10017, kind 4 with 1 gives
    // 40001.
    const long first = kind * 10000L + ref;
    const long span = discrete ? DiscretePoints(bytes) : RegisterCount(bytes);
    return ReferenceRange{first, first + span - 1};
}

CardCopy CopyCard(const ControllerConfig &c, std::array<Slot, kSlots> &rack, int from, int count) {
    CardCopy out;
    for (int k = from + 1; k <= kSlots && k <= from + count; ++k) {
        // `from` and k count slots from 1, so k - 2 is the slot before k. After the first round
        // this is the copy just made, which lets the references run on along the rack.
        const Slot &prev = rack[k - 2];
        Slot copy = prev;
        // Cleared so that a side the previous card leaves unset stays unset, and the mix check
        // sees only what was placed on the copy itself.
        copy.inputRef = copy.outputRef = 0;
        for (TcopSide side : {TcopSide::Input, TcopSide::Output}) {
            const auto range = CardReferences(prev, side);
            if (!range) continue;
            // A card on 10001 to 10016 is followed by a copy at 10017.
            out.refusal = SetCardReference(c, copy, side, range->last + 1);
            if (out.refusal != CardRefusal::None) {
                // The refused slot is emptied, whatever it held. Copies made before it stay and
                // are counted in `copied`.
                rack[k - 1] = Slot{};
                return out;
            }
        }
        // SetCardReference rewrites the mode as it places each side, so the previous card's mode
        // is put back last.
        copy.mode = prev.mode;
        rack[k - 1] = copy;
        ++out.copied;
    }
    return out;
}

namespace {

// One place for each slot of a drop, 5 * 11 = 55, as a card leaves at most one placeholder.
constexpr size_t kPendingPlaces = kRacks * kSlots;

// The mode takes the top two bits of a reference word, above the 14 bits of the number.
uint16_t ModeBits(CardMode m) {
    switch (m) {
    case CardMode::Bcd:
        return 0x4000;
    case CardMode::DiscreteInput:
    case CardMode::DiscreteOutput:
        return 0x8000;
    default:
        return 0;
    }
}

// Builds one drop record at `r`; false when the pending list overflows.
bool WriteDropRecord(const ControllerConfig &c, int d, std::vector<uint16_t> &b, size_t r) {
    const Drop &drop = c.dropCop.drops[d - 1];
    // The five header words are length, drop number, timeout, port address and entry count. They
    // are filled in last, when length and count are known.
    size_t len = 5;
    int count = 0;
    std::vector<size_t> pending;
    auto ensure = [&](size_t k) {
        if (k >= b.size()) b.resize(k + 16, 0);
    };
    auto at = [&](size_t k) -> uint16_t & { return b[k]; };
    for (int pass = 0; pass < 2; ++pass) {
        for (int rack = 1; rack <= kRacks; ++rack) {
            for (int slot = 1; slot <= kSlots; ++slot) {
                const Slot &s = drop.racks[rack - 1][slot - 1];
                // Cards with discrete inputs go into the record in the first pass, the others in
                // the second, each pass in rack and slot order.
                if (!s.Occupied() || (s.inputKind == 1) != (pass == 0)) continue;
                const size_t e = r + len;
                // An entry with its placeholder takes six words, so the buffer is grown before any
                // of them is written.
                ensure(e + 6);
                const uint16_t m = ModeBits(s.mode);
                const uint16_t inRef = (s.inputRef & 0x3FFF) | m;
                const uint16_t outRef = (s.outputRef & 0x3FFF) | m;
                // Rack 2, slot 3, card type 0x15 packs to 0x2315.
                at(e) = static_cast<uint16_t>(rack * 4096 + slot * 256 + (s.cardType & 0xFF));
                at(e + 1) =
                    static_cast<uint16_t>((s.inputBytes & 0xFF) * 256 + (s.outputBytes & 0xFF));
                if (s.inputBytes > 0 && s.outputBytes > 0) {
                    at(e + 2) = inRef;
                    at(e + 3) = outRef;
                    len += 4;
                    ++count;
                    continue;
                }
                at(e + 2) = s.inputBytes > 0 ? inRef : outRef;
                if (s.inputBytes == 1 || s.outputBytes == 1) {
                    // An 8-point card is half of a 16-point group: it fills the
                    // placeholder its partner left, or leaves one for it.
                    const bool discrete = m == 0x8000;
                    auto match = std::find_if(pending.begin(), pending.end(), [&](size_t q) {
                        return at(q + 1) == at(e + 1) && at(q + 2) == at(e + 2);
                    });
                    if (discrete && match != pending.end()) {
                        // Only the first word was open; byte counts and reference already agree.
                        // Neither len nor count moves, so the next entry overwrites the words just
                        // written at e.
                        at(*match) = at(e);
                        pending.erase(match);
                        continue;
                    }
                    ++count;
                    const int refNumber = s.inputBytes > 0 ? s.inputRef : s.outputRef;
                    if (pending.size() >= kPendingPlaces) return false;
                    // The first half of a group has numbers such as 1 or 17, the second 9 or 25.
                    // For 17 the card's entry comes first, then a placeholder for 25.
                    if (discrete && (refNumber & 0xF) != 9) {
                        at(e + 5) = static_cast<uint16_t>(at(e + 2) + 8);
                        at(e + 4) = at(e + 1);
                        at(e + 3) = 0;
                        pending.push_back(e + 3);
                    } else {
                        // The entry moves back three words behind a leading placeholder, so a card
                        // at 25 stands after the place kept for 17. A one-byte register card takes
                        // this path too, but its leading entry is not offered to other cards.
                        at(e + 3) = at(e);
                        at(e + 4) = at(e + 1);
                        at(e + 5) = at(e + 2);
                        at(e) = 0;
                        if (discrete) {
                            at(e + 2) = static_cast<uint16_t>(at(e + 2) - 8);
                            pending.push_back(e);
                        }
                    }
                    len += 3;
                }
                len += 3;
                ++count;
            }
        }
    }
    ensure(r + len);
    at(r) = static_cast<uint16_t>(len);
    at(r + 1) = static_cast<uint16_t>(d);
    at(r + 2) = static_cast<uint16_t>(drop.timeout);
    at(r + 3) = static_cast<uint16_t>(drop.portAddress);
    at(r + 4) = static_cast<uint16_t>(count);
    b.resize(std::max(b.size(), r + len));
    return true;
}

} // namespace

std::optional<int> WriteDropBlock(const ControllerConfig &c, std::span<uint16_t> image, size_t at,
                                  int reserve) {
    const int drops = std::clamp(c.drops, 0, kDrops);
    std::vector<uint16_t> b(3, 0);
    b[2] = static_cast<uint16_t>(drops);
    // Counts the length word, a zero word, the number of drops and the closing checksum. With no
    // drops the block is 4, 0, 0, 4.
    size_t length = 4;
    size_t r = 3;
    for (int d = 1; d <= drops; ++d) {
        if (!WriteDropRecord(c, d, b, r)) return std::nullopt;
        const size_t len = b[r];
        length += len;
        r += len;
        if (length > static_cast<size_t>(std::max(reserve, 0))) return std::nullopt;
    }
    // Nothing is copied into the image until the finished length is known to fit both the reserve
    // and the image, so a refusal leaves the image unchanged.
    if (length > static_cast<size_t>(std::max(reserve, 0)) || at + length > image.size())
        return std::nullopt;
    // Cuts off the spare words WriteDropRecord grew and leaves the last one for the checksum.
    b.resize(length, 0);
    b[0] = static_cast<uint16_t>(length);
    uint16_t sum = 0;
    for (size_t k = 0; k + 1 < length; ++k)
        sum = static_cast<uint16_t>(sum + b[k]);
    b[length - 1] = sum;
    std::copy(b.begin(), b.end(), image.begin() + at);
    return static_cast<int>(length);
}

void ReadDropBlock(std::span<const uint16_t> words, size_t at, int reserve, ControllerConfig &c,
                   std::vector<std::string> &problems) {
    // Words past the end read as 0, so damaged lengths cannot lead outside the data.
    auto word = [&](size_t k) -> uint16_t { return k < words.size() ? words[k] : 0; };
    if (at + 3 > words.size()) {
        problems.push_back("TRAFFIC COP LIES OUTSIDE THE FILE");
        return;
    }
    size_t length = word(at);
    if (length < 4 || at + length > words.size()) {
        problems.push_back("TRAFFIC COP BLOCK LENGTH " + std::to_string(length) + " IS NOT SOUND");
        // With an unusable length the records are still tried, within the reserve or what is left
        // of the file. The checksum is not tested then, as its place is unknown.
        length = std::min(words.size() - at, static_cast<size_t>(std::max(reserve, 4)));
    } else {
        uint16_t sum = 0;
        for (size_t k = 0; k + 1 < length; ++k)
            sum = static_cast<uint16_t>(sum + word(at + k));
        if (sum != word(at + length - 1)) problems.push_back("TRAFFIC COP CHECKSUM DOES NOT MATCH");
    }
    int drops = word(at + 2);
    if (drops > kDrops) {
        problems.push_back("TRAFFIC COP HOLDS " + std::to_string(drops) + " DROPS; 32 READ");
        drops = kDrops;
    }
    c.drops = drops;
    // Solves DropBlockReserve for the cards: a reserve of 74 words with 2 drops gives (74 - 10 -
    // 4) / 6 = 10.
    c.cards = std::clamp((reserve - 5 * drops - 4) / 6, 0, 1024);
    const size_t end = at + length; // records end before the checksum word
    size_t r = at + 3;
    for (int k = 0; k < drops; ++k) {
        const size_t len = word(r);
        // A record needs its five header words and must leave room for the checksum. A bad length
        // ends the reading, because the next record could not be found.
        if (len < 5 || r + len + 1 > end) {
            problems.push_back("DROP RECORD " + std::to_string(k + 1) + " IS NOT SOUND");
            return;
        }
        const int number = word(r + 1);
        if (number < 1 || number > kDrops) {
            problems.push_back("DROP NUMBER " + std::to_string(number) + " SKIPPED");
            r += len;
            continue;
        }
        // Slots that no entry names keep what they held, so empty the traffic cop beforehand if
        // nothing old should remain.
        Drop &drop = c.dropCop.drops[number - 1];
        drop.timeout = word(r + 2);
        drop.portAddress = word(r + 3);
        int entries = word(r + 4);
        size_t e = r + 5;
        while (entries-- > 0 && e + 3 <= r + len) {
            const uint16_t w0 = word(e), w1 = word(e + 1);
            const int in = w1 >> 8, out = w1 & 0xFF;
            const size_t size = in > 0 && out > 0 ? 4 : 3;
            // The loop has made sure of three words only; a two-sided entry needs a fourth.
            if (e + size > r + len) break;
            const int rack = w0 >> 12, slot = (w0 >> 8) & 0xF;
            // This must come before the rack and slot check, which would report a placeholder as
            // rack 0.
            if (w0 == 0) { // placeholder for the other half of a group
                e += size;
                continue;
            }
            if (rack < 1 || rack > kRacks || slot < 1 || slot > kSlots) {
                problems.push_back("DROP " + std::to_string(number) + ": RACK/SLOT " +
                                   std::to_string(rack * 100 + slot) + " SKIPPED");
                e += size;
                continue;
            }
            Slot &s = drop.racks[rack - 1][slot - 1];
            s = Slot{};
            s.cardType = w0 & 0xFF;
            // The record carries no variant, so a card read back gets 1.
            s.variant = 1;
            s.inputBytes = in;
            s.outputBytes = out;
            auto take = [&](uint16_t ref, bool input) {
                // Bit 15 marks discrete and bit 14 BCD: 0x8011 on the input side is input 10017,
                // 0x4001 on the output side is register 40001 in BCD.
                const int kind = input ? (ref & 0x8000 ? 1 : 3) : (ref & 0x8000 ? 0 : 4);
                s.mode = ref & 0x8000 ? (input ? CardMode::DiscreteInput : CardMode::DiscreteOutput)
                         : ref & 0x4000 ? CardMode::Bcd
                                        : CardMode::Bin;
                (input ? s.inputKind : s.outputKind) = kind;
                (input ? s.inputRef : s.outputRef) = ref & 0x3FFF;
            };
            if (in > 0) take(word(e + 2), true);
            // The output reference follows the input one when there is one, and otherwise takes
            // its place.
            if (out > 0) take(word(e + (in > 0 ? 3 : 2)), false);
            e += size;
        }
        r += len;
    }
}

} // namespace config
