// The colour table: 51 signed slots loaded from VKT7.INI in the working
// directory.  Colours a/b everywhere mean foreground slot a, background slot b.
// Slot 33 is the coil display option and slot 35 the display adapter
// (1 = colour screen, anything else monochrome); the rest are colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr int kColourSlots = 51;
inline constexpr int kDefinedColourSlots = 36; // slots 0-35 have a meaning

// Slot numbers with a role shared by every framed program.
namespace slot {
inline constexpr int Border = 0, FrameFg = 1, FrameBg = 2, WorkBg = 3, WorkFg = 4;
inline constexpr int BannerBg = 6, BannerFg = 7, CursorFg = 8;
inline constexpr int BarBg = 10, BarFg = 11, BarHighFg = 12;
inline constexpr int PullBg = 13, PullFg = 14, PullSelFg = 15, PullSelBg = 34;
inline constexpr int DialogBg = 16, DialogFg = 17, ValueFg = 18;
inline constexpr int ErrorBg = 19, ErrorFg = 20, ConfirmFg = 21, ConfirmBg = 22;
inline constexpr int MessageBg = 24, MessageFg = 10;
inline constexpr int StatusFg = 26, StatusBg = 27;
inline constexpr int CoilDisplay = 33, Adapter = 35;
} // namespace slot

struct ColourTable {
    std::array<int16_t, kColourSlots> slot{};
    // How many slots VKT7.INI supplied (at most 51).  Writing keeps them all,
    // and never fewer than the 36 defined slots, so values another program keeps
    // in the spare slots survive.
    int slotsRead = kDefinedColourSlots;

    int operator[](int i) const { return slot.at(static_cast<std::size_t>(i)); }
    bool Colour() const { return slot[slot::Adapter] == 1; }
    bool CoilsInColumn11() const { return slot[slot::CoilDisplay] == 1; }
};

// The table used when VKT7.INI is missing.
ColourTable DefaultColourTable();

// VKT7.INI codec over the file's lines: one signed decimal number per line,
// slot 0 first; missing slots read 0, lines after the 51st are ignored, a line
// that holds no number reads 0.
ColourTable ParseColourTable(const std::vector<std::string> &lines);
// The lines to write: " 14 " / "-1 " for every slot read, at least slots 0-35.
std::vector<std::string> FormatColourTable(const ColourTable &table);

} // namespace common
