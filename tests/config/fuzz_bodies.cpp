/*
 * Turns bytes into words and checks two walks over them against rules that hold for any input:
 * first the whole file as a library of at most 40 blocks, then the loadable area as a
 * configuration of at most 15. The first broken rule comes back as text, with the kind of file in
 * front.
 */
#include "fuzz_bodies.h"

#include "config/config_file.h"
#include "config/config_image.h"
#include "config/dx.h"

namespace config::fuzz {

namespace {

std::string CheckWalk(const BlockWalk &walk, std::span<const uint16_t> words, size_t from,
                      size_t end, int most) {
    if (static_cast<int>(walk.blocks.size()) > most) return "more places than the catalogue has";
    size_t at = from;
    for (const BlockPlace &b : walk.blocks) {
        // `position` is 1-based, `at` 0-based.
        if (b.position != static_cast<int>(at) + 1) return "a place does not follow the one before";
        if (b.length < 1 || at + static_cast<size_t>(b.length) > end) return "a place runs out";
        if (words[at] != b.length) return "a place's length is not its first word";
        if (b.name.size() != 4) return "a name is not 4 bytes";
        at += static_cast<size_t>(b.length);
    }
    if (walk.endMark && (at >= end || words[at] != 0)) return "an end mark that is not there";
    // A walk that ends before `end` has to give a reason, an end mark or a problem; a silent stop
    // would hide blocks.
    if (walk.problem.empty() && !walk.endMark && at < end) return "the walk stopped early unsaid";
    return {};
}

} // namespace

std::string CheckLoadableWalks(std::span<const uint8_t> bytes) {
    const std::vector<uint16_t> words = WordsFromBytes(bytes);
    const BlockWalk library = WalkLoadableBlocks(words, 0, words.size(), 40);
    if (auto e = CheckWalk(library, words, 0, words.size(), 40); !e.empty()) return "library: " + e;
    const LoadableArea area = LoadableAreaOf(words);
    if (!area.none.empty()) return {};
    if (area.from > area.end || area.end > words.size())
        return "configuration: area outside the file";
    const BlockWalk config = WalkLoadableBlocks(words, area.from, area.end, 15);
    if (auto e = CheckWalk(config, words, area.from, area.end, 15); !e.empty())
        return "configuration: " + e;
    return {};
}

} // namespace config::fuzz
