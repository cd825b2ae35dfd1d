/*
 * Builds, stores and searches a name-sorted list that leads from a mnemonic to a record number.
 * Build gathers the size markers and the named records of an Image and sorts them; FromBytes and
 * ToBytes convert the list without sorting it. FindRecord and Counts search by bisection and so
 * depend on that order. FindReference joins the two: the name gives a record number, and the
 * marker sizes turn it into a reference. IndexName spells stored names and search keys alike.
 */
#include "mnemonic/mnemonic_index.h"

#include <algorithm>
#include <cstring>

namespace mnemonic {

namespace {

// Byte order: unsigned comparison of the five name bytes.
bool NameLess(const std::array<char, kNameLength> &a, const std::array<char, kNameLength> &b) {
    // memcmp compares bytes as unsigned, so CP437 characters above 0x7F sort after the letters
    // even where char is signed. Sort and searches must share this order.
    return std::memcmp(a.data(), b.data(), kNameLength) < 0;
}

constexpr std::array<std::pair<Section, char>, 4> kMarkers = {{
    {Section::Coils, '0'},
    {Section::Inputs, '1'},
    {Section::InputRegisters, '3'},
    {Section::HoldingRegisters, '4'},
}};

std::array<char, kNameLength> MarkerName(char digit) {
    return {'!', '!', '!', '!', digit};
}

// The index keeps 16 bits; a larger number is held at 65535 instead of wrapping round to a low
// record number. Four sections of 9999 end at record 1 + 4 x 9999 = 39997, which fits.
uint16_t ClampRecord(long n) {
    return static_cast<uint16_t>(std::clamp<long>(n, 0, 0xFFFF));
}

} // namespace

std::array<char, kNameLength> IndexName(std::string_view name) {
    std::array<char, kNameLength> out;
    out.fill(' ');
    for (std::size_t i = 0; i < out.size() && i < name.size(); ++i) {
        const char c = name[i];
        out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

void SortIndex(std::vector<IndexRecord> &records) {
    std::stable_sort(
        records.begin(), records.end(),
        [](const IndexRecord &a, const IndexRecord &b) { return NameLess(a.name, b.name); });
}

Index Index::Build(const Image &file, const IndexProgress &progress) {
    Index index;
    const Header &h = file.Counts();
    index.records_.reserve(
        static_cast<std::size_t>(4 + std::min(h.ReferenceRecords(), file.Records())));
    long bytes = 0;
    auto add = [&](IndexRecord r) {
        index.records_.push_back(r);
        // Progress counts entries as they are gathered, before the sort: 28 bytes after the four
        // markers.
        bytes += kIndexRecordLength;
        if (progress) progress(bytes);
    };
    // Markers go in first, so the stable sort keeps "!!!!0" ahead of a mnemonic spelt the same.
    // Counts and FindRecord rely on this.
    for (const auto &[section, digit] : kMarkers)
        add({MarkerName(digit), ClampRecord(h.Size(section))});
    for (Section s : kReferenceSections) {
        const long first = h.FirstRecord(s);
        for (long rec = first; rec < first + file.PresentEntries(s); ++rec) {
            const Record &r = file.At(rec);
            if (r.HasName()) add({IndexName(r.Name()), ClampRecord(rec)});
        }
    }
    SortIndex(index.records_);
    return index;
}

Index Index::FromBytes(std::string_view bytes) {
    Index index;
    const std::size_t n = bytes.size() / kIndexRecordLength;
    index.records_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const char *p = bytes.data() + i * kIndexRecordLength;
        std::memcpy(index.records_[i].name.data(), p, kNameLength);
        // Each byte becomes unsigned before the shift, or a byte of 0x80 and above could extend
        // its sign over the other half. Bytes 2C 01 give 0x012C = 300.
        index.records_[i].record =
            static_cast<uint16_t>(static_cast<uint8_t>(p[5]) | static_cast<uint8_t>(p[6]) << 8);
    }
    return index;
}

std::string Index::ToBytes() const {
    std::string out(records_.size() * kIndexRecordLength, '\0');
    for (std::size_t i = 0; i < records_.size(); ++i) {
        char *p = out.data() + i * kIndexRecordLength;
        std::memcpy(p, records_[i].name.data(), kNameLength);
        p[5] = static_cast<char>(records_[i].record & 0xFF); // low byte first
        p[6] = static_cast<char>(records_[i].record >> 8);
    }
    return out;
}

std::optional<long> Index::FindRecord(std::string_view name) const {
    // IndexName cuts to five characters, so without this test "PUMP12" would find "PUMP1".
    if (name.size() > kNameLength) {
        // A longer name matches only when the rest is blank.
        if (name.find_first_not_of(' ', kNameLength) != std::string_view::npos) return std::nullopt;
    }
    const auto key = IndexName(name);
    if (std::all_of(key.begin(), key.end(), [](char c) { return c == ' '; })) return std::nullopt;
    auto it =
        std::lower_bound(records_.begin(), records_.end(), key,
                         [](const IndexRecord &r, const auto &k) { return NameLess(r.name, k); });
    // A marker comes before a mnemonic spelt like it; it is no reference.
    const bool marker = std::any_of(kMarkers.begin(), kMarkers.end(),
                                    [&](const auto &m) { return MarkerName(m.second) == key; });
    if (marker && it != records_.end() && it->name == key) ++it;
    // lower_bound stops at the first name not below the key, which may be a different name or the
    // end.
    if (it == records_.end() || it->name != key) return std::nullopt;
    return it->record;
}

Header Index::Counts() const {
    Header h;
    for (const auto &[section, digit] : kMarkers) {
        const auto key = MarkerName(digit);
        const auto it = std::lower_bound(
            records_.begin(), records_.end(), key,
            [](const IndexRecord &r, const auto &k) { return NameLess(r.name, k); });
        if (it != records_.end() && it->name == key) h.Size(section) = it->record;
    }
    return h;
}

std::optional<Reference> Index::FindReference(std::string_view name) const {
    const auto record = FindRecord(name);
    if (!record) return std::nullopt;
    // The sizes are those saved in the index, not the mnemonic file's present ones. With C0 = 100
    // the coils fill records 2 to 101, so record 102 is input 1.
    return ReferenceOfRecord(Counts(), *record);
}

} // namespace mnemonic
