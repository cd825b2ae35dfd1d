// The search of the program file by function and reference: the names it
// offers and the test that makes a record a hit.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ladder/environment.h"
#include "ladder/node.h"

namespace ladedit {

inline constexpr int kSearchNames = 66;
inline constexpr int kFirstFunctionName = 32; // 32-63: sub-code + 8 x (type - 28)
inline constexpr int kLengthName = 64;        // "DXLEN": any function by its length
inline constexpr int kAnyName = 65;           // "ANY  "
inline constexpr int kResultPositions = 48;

// Node type names 0-31, the environment's function names 32-63 (six
// characters at most), "DXLEN", "ANY  ".
std::array<std::string, kSearchNames> SearchNames(const ladder::EnvironmentFile &env);

// The reference to search for as the user types it: "ALL" (any text that
// "ALLall" contains), a five-digit reference of kind 0, 1, 3 or 4 within the
// controller's sizes, or one to four digits (a constant or a length).
// nullopt for anything else.
std::optional<std::string> SearchReference(std::string_view typed,
                                           const ladder::ReferenceRanges &ranges);

// A record is a hit when ((value ^ target value) & value mask) |
// ((code ^ target code) & code mask) is 0 and its node takes the kind of
// reference asked for.
struct SearchTarget {
    enum class Fit { Any, Function, Discrete, Register, Constant };
    int code = 0, codeMask = 0;
    int value = 0, valueMask = 0;
    Fit fit = Fit::Any;

    bool Matches(const ladder::Node &record) const;
};

// name: 0-65; reference: as SearchReference gives it.
SearchTarget MakeSearchTarget(int name, std::string_view reference,
                              const ladder::ReferenceRanges &ranges);

// What a hit shows after "REF= ": a function's length, five spaces for the
// types below contacts, the reference of a discrete or register node, a
// constant's number.
std::string HitReference(const ladder::Node &record, const ladder::ReferenceRanges &ranges);

} // namespace ladedit
