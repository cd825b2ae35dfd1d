// The configuration area as the controller holds it: a fixed table of 176
// words followed by the loadable DX blocks, the traffic cop, the segment
// scheduler and the remote port tables.  Building the image computes the
// controller's memory map; decoding fills a ControllerConfig back from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/controller_config.h"
#include "config/dx.h"

namespace config {

inline constexpr int kImageWords = 16001;
inline constexpr int kFixedWords = 176;
using ConfigImage = std::vector<uint16_t>;

// Outcome of the memory allocation.
enum AllocationError : int {
    kAllocated = 0,
    kDiscretesTooLarge = 2,
    kRegistersTooLarge = 3,
    kTotalTooLarge = 4,
    kTrafficCopOverflow = 5, // the drop block needs more than its reserve
    kImageOverflow = 6,      // the written areas run past the image
    kNoLogicSpace = 7,       // nothing left for user logic
};
// The message shown for an allocation error.
std::string_view AllocationMessage(int error);

// The size check alone: 0, 2, 3 or 4.
int CheckSizes(const ControllerConfig &c);

// A loadable block copied into the image: its words, length word first.
using BlockWords = std::vector<uint16_t>;

struct ImageBuild {
    int error = kAllocated;
    ConfigImage image; // words 0 .. word 72 - 1 when error is 0
};

// Builds the image of a configuration.  `blocks` are the loadable blocks to
// copy, in file order; `listedFunctions` is the count of an R model's DX
// list file.
ImageBuild BuildConfigImage(const ControllerConfig &c, std::span<const BlockWords> blocks,
                            int listedFunctions);

// Reading a configuration image back.
struct ImageRead {
    std::vector<std::string> problems; // what was skipped, in plain words
};

// Where a configuration file's loadable blocks lie, as DXLIB lists them.
// There are none when the low byte of word 98 (the number of DX functions)
// is below 19, when the model code of word 48 is a K16's (above 100) and
// word 98 is below 21, or when it is an R model's (0x0801-0x08FF: its word
// 176 is the traffic cop).  Otherwise the blocks start at word 176 and lie
// before the traffic cop (word 89), or before the end of a file whose word
// 89 points elsewhere.
struct LoadableArea {
    std::size_t from = 0, end = 0; // words from .. end - 1
    int functions = 0;             // the low byte of word 98
    std::string none;              // why there are no loadable functions; empty when there may be
    // Whether `blocks` loadable blocks agree with word 98: 18 standard
    // functions and the blocks, 2 more when the extended functions are on.
    bool Holds(int blocks) const { return functions - blocks == 18 || functions - blocks == 20; }
};
LoadableArea LoadableAreaOf(std::span<const uint16_t> words);

// Fills `c` from the words of a configuration file (at least 176 words) and
// the catalogue's configuration places and slots from its loadable blocks.
ImageRead DecodeConfigImage(std::span<const uint16_t> words, ControllerConfig &c,
                            FunctionCatalogue &cat);

// Warnings after a successful write.
struct WriteWarnings {
    bool dropsExceedMaximum = false;
    bool cardsInReservedSlots = false;
    // Channel pairs beyond the segments, or drops beyond the number of drops,
    // hold entries that the file has no room for.
    bool trafficCopNotWritten = false;
    // A drop card refers beyond the reference sizes (sizes lowered after the
    // card was placed).
    bool referencesBeyondSizes = false;
};
WriteWarnings CheckWriteWarnings(const ControllerConfig &c);

} // namespace config
