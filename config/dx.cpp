/*
 * Converts loadable blocks between 16-bit words and their parts, and lists them in a walk or in
 * the library places of a catalogue. The header is read in one place, ParseLoadableBlock, and the
 * walk and the catalogue both step from block to block by the length word until a zero length or
 * the end. They differ in strictness: WalkLoadableBlocks stops at the first unsound block, while
 * CatalogueLibrary skips one whose length still fits and goes on. Positions handed out count from
 * 1, so a reader subtracts 1 to get the word index.
 */
#include "config/dx.h"

#include <algorithm>

namespace config {

namespace {
// Byte b of the block starting at word `at`, high byte first.
uint8_t BlockByte(std::span<const uint16_t> words, size_t at, size_t b) {
    const size_t k = at + b / 2;
    // Reading past the end gives 0, so a one-word block at the very end yields a node count of 0
    // and is then refused as too short.
    if (k >= words.size()) return 0;
    return b % 2 == 0 ? words[k] >> 8 : words[k] & 0xFF;
}

constexpr size_t kMaxNodes = 3;
} // namespace

std::optional<LoadableBlock> ParseLoadableBlock(std::span<const uint16_t> words, size_t at) {
    if (at >= words.size()) return std::nullopt;
    LoadableBlock b;
    b.length = words[at];
    if (b.length == 0 || at + static_cast<size_t>(b.length) > words.size()) return std::nullopt;
    b.nodes = BlockByte(words, at, 2);
    const size_t n = b.nodes;
    // The name ends at byte 2n + 10, so the header needs 2n + 11 bytes: 13 for one node, hence at
    // least 7 words. A node count of 0 passes here; callers that need a node test for it.
    if (n > kMaxNodes || static_cast<size_t>(b.length) * 2 < 2 * n + 11) return std::nullopt;
    b.opCode = BlockByte(words, at, 2 * n + 3);
    for (size_t i = 0; i < 4; ++i)
        b.name.push_back(static_cast<char>(BlockByte(words, at, 2 * n + 7 + i)));
    for (size_t i = 0; i < b.definition.size(); ++i) {
        const size_t byte = 2 + i;
        // Bytes past the block's own length become 0, so nothing of the next block gets into the
        // definition.
        b.definition[i] = byte < static_cast<size_t>(b.length) * 2 ? BlockByte(words, at, byte) : 0;
    }
    return b;
}

std::vector<int> DefinitionValues(const LoadableBlock &block, int slotOpCode) {
    const int n = block.nodes;
    std::vector<int> v;
    for (int i = 0; i < 2 * n + 5; ++i)
        v.push_back(block.definition[i]);
    // With n = 2 there are 9 values and the op code is value 5. The slot's code replaces the one
    // stored in the block.
    v[2 * n + 1] = slotOpCode; // byte 2n + 3 of the block
    return v;
}

std::vector<uint16_t> EncodeLoadableBlock(const LoadableBlockContents &source) {
    std::vector<uint8_t> bytes = {0, 0, static_cast<uint8_t>(source.nodes.size())};
    for (auto [mask, flags] : source.nodes) {
        bytes.push_back(static_cast<uint8_t>(mask));
        bytes.push_back(static_cast<uint8_t>(flags));
    }
    bytes.push_back(static_cast<uint8_t>(source.opCode));
    bytes.push_back(0);
    bytes.push_back(static_cast<uint8_t>(source.largestLength >> 8));
    bytes.push_back(static_cast<uint8_t>(source.largestLength & 0xFF));
    for (size_t i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(i < source.name.size() ? source.name[i] : ' '));
    // The header has an odd 2n + 11 bytes, so one pad byte lets the body start on a word.
    if (bytes.size() % 2 != 0) bytes.push_back(0);
    std::vector<uint16_t> words;
    for (size_t i = 0; i < bytes.size(); i += 2)
        words.push_back(static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]));
    words.insert(words.end(), source.body.begin(), source.body.end());
    // Known only now: a one-node block with a 10-word body stores 7 + 10 = 17.
    words[0] = static_cast<uint16_t>(words.size());
    return words;
}

BlockWalk WalkLoadableBlocks(std::span<const uint16_t> words, size_t from, size_t end, int most) {
    BlockWalk walk;
    end = std::min(end, words.size());
    size_t at = from;
    for (; at < end && words[at] != 0; at += words[at]) {
        const size_t length = words[at];
        const std::string where = "BLOCK AT WORD " + std::to_string(at);
        if (static_cast<int>(walk.blocks.size()) >= most) {
            walk.problem = "MORE THAN " + std::to_string(most) + " BLOCKS: " + where +
                           " AND THOSE BEHIND IT ARE LEFT OUT";
            return walk;
        }
        if (at + length > end) {
            walk.problem = where + " RUNS PAST THE END (" + std::to_string(length) + " WORDS)";
            return walk;
        }
        // A one-word block has no byte 2 of its own; taking 0 keeps the next block's length from
        // being read as a node count.
        const size_t n = length >= 2 ? BlockByte(words, at, 2) : 0;
        if (n > kMaxNodes) {
            walk.problem = where + " HAS " + std::to_string(n) + " NODES";
            return walk;
        }
        if (2 * length < 2 * n + 11) {
            walk.problem = where + " IS TOO SHORT TO HOLD ITS NAME";
            return walk;
        }
        // The checks above cover every reason for ParseLoadableBlock to refuse, so the result
        // holds a block.
        const auto block = ParseLoadableBlock(words.first(end), at);
        walk.blocks.push_back({static_cast<int>(at) + 1, static_cast<int>(length), block->name});
    }
    walk.endMark = at < end && words[at] == 0;
    return walk;
}

void ClearLibraryPlaces(FunctionCatalogue &cat) {
    for (int k = kFirstLibraryPlace; k <= kLastLibraryPlace; ++k)
        cat.places[k] = CatalogueEntry{};
}

LibraryScan CatalogueLibrary(std::span<const uint16_t> words, FunctionCatalogue &cat, int model) {
    LibraryScan scan;
    ClearLibraryPlaces(cat);
    // Under 20 bytes no block fits: an empty library, as if none was loaded.
    cat.libraryModel = words.size() < 10 ? 0 : model;
    if (cat.libraryModel == 0) return scan;
    int place = kFirstLibraryPlace;
    size_t at = 0;
    while (at < words.size() && words[at] != 0) {
        if (at + words[at] > words.size()) {
            scan.problems.push_back("BLOCK AT WORD " + std::to_string(at) + " RUNS PAST THE FILE");
            break;
        }
        const auto block = ParseLoadableBlock(words, at);
        if (!block || block->nodes < 1) {
            scan.problems.push_back("BLOCK AT WORD " + std::to_string(at) + " SKIPPED");
        } else if (place > kLastLibraryPlace) {
            scan.problems.push_back("MORE THAN 35 BLOCKS; THE REST IS NOT SHOWN");
            break;
        } else {
            // The place advances only for a block that is taken, so skipped blocks leave no gaps.
            CatalogueEntry &e = cat.places[place++];
            e.name = block->name + static_cast<char>(block->opCode);
            e.position = static_cast<int>(at) + 1;
            e.length = block->length;
            ++scan.blocks;
        }
        at += words[at];
    }
    // A zero length ends the list; blocks behind it are not reached.
    if (at < words.size() && words[at] == 0 &&
        std::any_of(words.begin() + at, words.end(), [](uint16_t w) { return w != 0; }))
        scan.problems.push_back("ZERO-LENGTH BLOCK AT WORD " + std::to_string(at) +
                                "; THE BLOCKS BEHIND IT ARE NOT READ");
    return scan;
}

} // namespace config
