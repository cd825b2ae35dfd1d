/*
 * Moves a configuration between memory and its file of words. Reading decodes into copies and
 * hands them over at the end, then remembers the file's name, because catalogue positions read
 * from it mean something in that file alone. Writing gathers the loadable blocks, library ones
 * first, builds the image and touches the file only when the build reports no error.
 */
#include "config/config_file.h"

#include <algorithm>

#include "platform/files.h"

namespace config {

std::vector<uint8_t> BytesFromWords(std::span<const uint16_t> words) {
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    }
    return bytes;
}

// The high byte comes first, so 0x12 0x34 becomes 0x1234. An odd last byte is dropped: 5 bytes
// give 2 words.
std::vector<uint16_t> WordsFromBytes(std::span<const uint8_t> bytes) {
    std::vector<uint16_t> words(bytes.size() / 2);
    for (size_t k = 0; k < words.size(); ++k)
        words[k] = static_cast<uint16_t>(bytes[2 * k] << 8 | bytes[2 * k + 1]);
    return words;
}

std::vector<uint16_t> ReadWordFile(plat::FileSystem &fs, std::string_view name) {
    if (!fs.Exists(name)) return {};
    const std::vector<uint8_t> bytes = fs.ReadAll(name);
    return WordsFromBytes(bytes);
}

ConfigRead ReadConfigurationBytes(std::span<const uint8_t> bytes, ControllerConfig &c,
                                  FunctionCatalogue &cat) {
    ConfigRead out;
    if (bytes.size() < 2 * static_cast<size_t>(kFixedWords)) return out;
    const std::vector<uint16_t> words = WordsFromBytes(bytes);
    // The decoder changes its arguments as it goes, so it works on copies; an exception part way
    // leaves the caller's configuration and catalogue as they were.
    ControllerConfig read = c;
    FunctionCatalogue places = cat;
    out.problems = DecodeConfigImage(words, read, places).problems;
    out.found = true;
    c = std::move(read);
    cat = std::move(places);
    return out;
}

ConfigRead ReadConfiguration(plat::FileSystem &fs, std::string_view name, ControllerConfig &c,
                             FunctionCatalogue &cat) {
    if (!fs.Exists(name)) return {};
    const std::vector<uint8_t> bytes = fs.ReadAll(name);
    ConfigRead out = ReadConfigurationBytes(bytes, c, cat);
    if (out.found) c.oldFileName = std::string(name);
    return out;
}

namespace {

bool SameName(plat::FileSystem &fs, std::string_view a, std::string_view b) {
    return !b.empty() && fs.SameFile(a, b);
}

// Appends `length` words from `at` (a record number) when the source holds them.
bool CopyBlock(const std::vector<uint16_t> &source, int position, int length,
               std::vector<BlockWords> &blocks) {
    // Positions count records from 1. Position 177 with length 40 means words 176 to 215, and word
    // 176 must itself hold 40, since a block starts with its own length; a mismatch shows that the
    // source has changed since it was catalogued.
    const size_t at = static_cast<size_t>(position - 1);
    if (position < 1 || length < 1 || at + length > source.size() || source[at] != length)
        return false;
    blocks.emplace_back(source.begin() + at, source.begin() + at + length);
    return true;
}

} // namespace

ConfigWrite WriteConfiguration(plat::FileSystem &fs, std::string_view name,
                               const ControllerConfig &c, const FunctionCatalogue &cat) {
    ConfigWrite out;
    std::vector<BlockWords> blocks;
    int listed = 0;
    if (IsRModel(c.model)) {
        listed = ReadListedFunctionCount(fs, c.model).value_or(0);
    } else {
        std::vector<uint16_t> library, old;
        bool libraryRead = false, oldRead = false;
        for (int s = 2; s < kDxSlots; ++s) {
            const int index = c.dxSlots[s];
            if (!IsLoadableSlot(s) || !IsLibraryPlace(index) || cat.places[index].Empty()) continue;
            // The library is read at most once, and not at all when no slot needs it.
            if (!libraryRead) library = ReadWordFile(fs, LibraryNameFor(c.model));
            libraryRead = true;
            const CatalogueEntry &e = cat.places[index];
            if (!CopyBlock(library, e.position, e.length, blocks)) ++out.libraryBlocksMissing;
        }
        for (int s = 2; s < kDxSlots; ++s) {
            const int index = c.dxSlots[s];
            if (!IsLoadableSlot(s) || !IsConfigPlace(index) || cat.places[index].Empty()) continue;
            // A block's position belongs to the file read earlier. Under another name there is
            // nothing to copy from, so each such function is counted as refused.
            if (!SameName(fs, name, c.oldFileName)) {
                ++out.oldCopiesRefused;
                continue;
            }
            // The old contents must be fetched before WriteAll below replaces them.
            if (!oldRead) old = ReadWordFile(fs, name);
            oldRead = true;
            const CatalogueEntry &e = cat.places[index];
            if (!CopyBlock(old, e.position, e.length, blocks)) ++out.oldCopiesRefused;
        }
    }
    const ImageBuild image = BuildConfigImage(c, blocks, listed);
    out.error = image.error;
    if (out.error != kAllocated) return out;
    fs.WriteAll(name, BytesFromWords(image.image));
    out.warnings = CheckWriteWarnings(c);
    return out;
}

std::optional<int> ReadListedFunctionCount(plat::FileSystem &fs, int model) {
    if (!IsRModel(model) || !fs.Exists(RModelListName(model))) return std::nullopt;
    auto reader = fs.OpenRead(RModelListName(model));
    const auto line = reader->ReadLine();
    if (!line) return std::nullopt;
    size_t at = line->find_first_not_of(' ');
    if (at == std::string::npos) return std::nullopt;
    size_t end = line->find_last_not_of(' ');
    const std::string digits = line->substr(at, end - at + 1);
    // At most two digits reach stoi, so it cannot overflow. " 7 " gives 7, while "-1", "007" and,
    // through the range test below, "33" give nullopt.
    if (digits.empty() || digits.size() > 2 ||
        !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return std::nullopt;
    const int n = std::stoi(digits);
    if (n > 32) return std::nullopt;
    return n;
}

} // namespace config
