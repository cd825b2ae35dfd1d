// DX functions: the 16 op codes of the controller's block instructions and
// their slots, the function catalogue, and the loadable blocks that DX
// libraries and configuration files carry (16-bit words, high byte first).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/controller_config.h"

namespace config {

// Op codes 1E, 3E .. FE are slots 0-7; 1F, 3F .. FF slots 8-15.
inline int SlotOfOpCode(int opCode) {
    return opCode / 32 + 8 * (opCode % 2);
}
inline int OpCodeOfSlot(int slot) {
    return (slot % 8) * 32 + 0x1E + (slot > 7 ? 1 : 0);
}
inline bool IsDxOpCode(int opCode) {
    return opCode >= 0 && opCode <= 0xFF && (opCode & 0x1E) == 0x1E;
}
// Slots 0, 1 hold the standard functions, 3 and 4 the extended ones.
inline bool IsLoadableSlot(int slot) {
    return slot == 2 || (slot >= 5 && slot < kDxSlots);
}

// Function indices of the catalogue.
inline constexpr int kFirstLibraryPlace = 5;
inline constexpr int kLastLibraryPlace = 39; // 35 places
inline constexpr int kFirstConfigPlace = 41;
inline constexpr int kConfigPlaces = 16;
inline constexpr int kCataloguePlaces = kFirstConfigPlace + kConfigPlaces;

inline bool IsLibraryPlace(int index) {
    return index >= kFirstLibraryPlace && index <= kLastLibraryPlace;
}
inline bool IsConfigPlace(int index) {
    return index >= kFirstConfigPlace && index < kCataloguePlaces;
}

struct CatalogueEntry {
    std::string name; // library: 4-character name + op-code byte; configuration: 4 characters
    int position = 0; // first record of the block (from 1), 0 = empty
    int length = 0;   // block length in words
    bool Empty() const { return position == 0; }
};

struct FunctionCatalogue {
    std::array<CatalogueEntry, kCataloguePlaces> places{};
    int libraryModel = 0; // model whose library was loaded, 0 = none
};

// A loadable block as it lies in a word array.
struct LoadableBlock {
    int length = 0; // words, including the length word
    int nodes = 0;
    int opCode = 0;
    std::string name;                     // 4 characters
    std::array<uint8_t, 16> definition{}; // bytes 2..17 of the block
};

// Reads the block at word `at`: nullopt when its length is 0 or it does not
// fit within `words`, or its header does not fit within its own length.
std::optional<LoadableBlock> ParseLoadableBlock(std::span<const uint16_t> words, size_t at);

// The 2n + 5 byte values of a function's definition line, with the op code
// of the slot the function occupies.
std::vector<int> DefinitionValues(const LoadableBlock &block, int slotOpCode);

// What a loadable block to be built holds: its ladder definition and body.
struct LoadableBlockContents {
    std::string name; // 4 characters
    int opCode = 0;
    int largestLength = 0;
    std::vector<std::pair<int, int>> nodes; // mask and flags, top node first (1-3)
    std::vector<uint16_t> body;
};
// The block's words, length word first; the header is padded to a word.
std::vector<uint16_t> EncodeLoadableBlock(const LoadableBlockContents &source);

// One block of a walk over the loadable blocks of a word array.
struct BlockPlace {
    int position = 0; // record of its first word (word + 1); 0 = an empty place
    int length = 0;   // words, including the length word
    std::string name; // the 4 bytes at 2n + 7 .. 2n + 10
};
struct BlockWalk {
    std::vector<BlockPlace> blocks;
    bool endMark = false; // the walk ended on a zero length word
    std::string problem;  // why the walk ended before its end; empty when it did not
};
// Walks the blocks from word `from` to word `end` (exclusive), each block's
// first word its length, as DXLIB lists a DX library or a configuration's
// loadable area.  A length of 0 or the end ends the walk.  A block that runs
// past `end`, is too short to hold its name (fewer than 2n + 11 bytes) or
// has more than 3 nodes is not taken and ends the walk; so does a block
// beyond the first `most`.
BlockWalk WalkLoadableBlocks(std::span<const uint16_t> words, size_t from, size_t end, int most);

// Result of scanning a DX library.
struct LibraryScan {
    int blocks = 0;
    std::vector<std::string> problems;
};

// Fills catalogue places 5-39 from the words of a DX library file; places
// outside 1-3 nodes are not catalogued.
LibraryScan CatalogueLibrary(std::span<const uint16_t> words, FunctionCatalogue &cat, int model);

// Empties the library places.
void ClearLibraryPlaces(FunctionCatalogue &cat);

// The DX library of a model's family.
inline const char *LibraryNameFor(int model) {
    return model >= 3 ? "DXK16" : "DXK12";
}
// The DX list file of an R model.
inline const char *RModelListName(int model) {
    return model == kK16R20 ? "DXR20" : model == kK16R10 ? "DXR10" : "DXR05";
}

} // namespace config
