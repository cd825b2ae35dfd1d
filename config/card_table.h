// The cards a drop's racks take: code, variant, input and output bytes and
// the description the drop editor shows, and the checks of the references a
// card is given.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "config/controller_config.h"
#include "config/traffic_cop.h"

namespace config {

struct CardRow {
    int code = 0;
    int variant = 0;
    int inputBytes = 0, outputBytes = 0;
    std::string_view description;  // 22 characters
};

// Every row: the drop's own modules first (CPU, ASCII and remote I/O
// interfaces, never offered as cards), then the cards, then a row of zeros.
std::span<const CardRow> CardTable();

// The card row for a code typed at the card prompt: codes 1..99 among the
// cards only; the first variant when a code has two.  nullptr when unknown.
const CardRow* FindCard(int code);

// The description of a slot's card, by code and variant; nullptr when the
// table does not hold it.
const CardRow* DescribeCard(int code, int variant);

// "W402" for card code 2.
std::string CardName(int code);

// Discrete points and registers a side of b bytes covers.
inline int CardPoints(int bytes) { return 8 * bytes; }
inline int CardRegisters(int bytes) { return (bytes + 1) / 2; }

// A reference as a slot holds it: kind 0, 1, 3 or 4 and its number from 1.
struct CardReference {
    int kind = 0;
    int number = 0;
    bool Discrete() const { return kind == 0 || kind == 1; }
    long Typed() const { return kind * 10000L + number; }
};

enum class CardRefCheck {
    Ok,
    Invalid,   // wrong kind for the side, or its last point beyond the size
    NotMod8,   // a discrete reference not at the start of a byte (or word)
    Illegal,   // its state-RAM words reach beyond the 8K state RAM
};

// Checks a typed reference (10009, 40001, 17 for coil 00017 ...) for a side
// of `bytes` bytes under the configuration's sizes and layout.
CardRefCheck CheckCardReference(const ControllerConfig& c, TcopSide side, int bytes, long typed,
                                CardReference& out);

}  // namespace config
