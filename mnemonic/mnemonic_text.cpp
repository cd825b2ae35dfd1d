/*
 * Converts a mnemonic Image to text lines with fixed columns and applies such lines to an existing
 * Image. ExportLines writes the references that are not blank, then the networks. ImportLines
 * checks each entry line against the same columns and either sets one record or notes the line
 * number and a reason for skipping it; the number of records stays the same. During an import
 * NameOwners follows every rename, so a line is judged against the names left by the lines before
 * it.
 */
#include "mnemonic/mnemonic_text.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "mnemonic/mnemonic_index.h"
#include "platform/text.h"

namespace mnemonic {

namespace {

// Column layout of the text lines (0-based).
constexpr std::size_t kRefNameAt = 6, kRefCommentAt = 12;
// A reference line such as "40001 PUMP1 text" has the reference in columns 0-4, the mnemonic in
// 6-10 and the comment in 12-59, with blanks at 5 and 11.
constexpr std::size_t kRefEnd = kRefCommentAt + kCommentLength; // 60
// A network line such as "N0012:3 text" has the network number in columns 1-4 and the line number
// at 6. The text from column 8 on is a whole 53-byte record, as network lines have no mnemonic
// field.
constexpr std::size_t kNetColonAt = 5, kNetLineAt = 6, kNetTextAt = 8;
constexpr std::size_t kNetEnd = kNetTextAt + kRecordLength; // 61

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A line without the spaces and line ends at its right.
std::string_view TrimLineEnd(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Characters from..to (exclusive) of a line, padded with spaces.
std::string Field(std::string_view line, std::size_t from, std::size_t to) {
    // substr throws when it starts past the end, so the start is held to the line's length; a
    // column the line does not reach reads as spaces.
    return plat::Fit(line.substr(std::min(from, line.size())), static_cast<int>(to - from));
}

// Reads the four digits after the first character: "40001" gives 1, "N0012:3" gives 12. The length
// test comes first to keep the iterators inside the line.
std::optional<int> Number4(std::string_view line) {
    if (line.size() < 5 || !std::all_of(line.begin() + 1, line.begin() + 5, IsDigit))
        return std::nullopt;
    return std::stoi(std::string(line.substr(1, 4)));
}

// Who holds which mnemonic, kept up to date while lines are applied.
class NameOwners {
public:
    explicit NameOwners(const Image &file) {
        for (Section s : kReferenceSections) {
            const long first = file.Counts().FirstRecord(s);
            for (long r = first; r < first + file.PresentEntries(s); ++r)
                if (file.At(r).HasName()) Add(file.At(r).Name(), r);
        }
    }
    // True when a reference other than `record` has the name.
    bool TakenByOther(std::string_view name, long record) const {
        const auto it = owners_.find(Key(name));
        return it != owners_.end() && std::any_of(it->second.begin(), it->second.end(),
                                                  [record](long r) { return r != record; });
    }
    void Rename(std::string_view from, std::string_view to, long record) {
        const auto it = owners_.find(Key(from));
        // The old name is released before the new one is entered, so an unchanged name is not
        // listed twice. A blank name is not entered and therefore never counts as taken.
        if (it != owners_.end()) std::erase(it->second, record);
        if (!plat::IsBlank(to)) Add(to, record);
    }

private:
    // Names are compared as the index spells them: "pump1" and "PUMP1" are one name, since a
    // lookup could not tell them apart.
    static std::string Key(std::string_view name) {
        const auto k = IndexName(name);
        return {k.begin(), k.end()};
    }
    void Add(std::string_view name, long record) { owners_[Key(name)].push_back(record); }
    // A list for each name, because the file may already hold duplicates; renaming one holder must
    // leave the others in place.
    std::unordered_map<std::string, std::vector<long>> owners_;
};

} // namespace

std::vector<std::string> ExportLines(const Image &file) {
    std::vector<std::string> lines;
    const Header &h = file.Counts();
    for (Section s : kReferenceSections) {
        for (int n = 1; n <= file.PresentEntries(s); ++n) {
            const Record &r = *file.Find({s, n});
            if (r.IsBlank()) continue;
            lines.push_back(FormatReference({s, n}) + ' ' + std::string(r.Name()) + ' ' +
                            std::string(r.Comment()));
        }
    }
    for (int net = 1; net <= file.PresentEntries(Section::Networks); ++net) {
        const long first = *RecordOf(h, {Section::Networks, net});
        bool any = false;
        for (int k = 0; k < kLinesPerNetwork; ++k)
            any = any || !plat::IsBlank(file.At(first + k).Line());
        // A network with text on one line is written with all five, so an import also restores its
        // blank lines.
        if (!any) continue;
        for (int k = 0; k < kLinesPerNetwork; ++k)
            lines.push_back("N" + plat::ZeroPadded(net, 4) + ':' + std::to_string(k + 1) + ' ' +
                            std::string(file.At(first + k).Line()));
    }
    return lines;
}

ImportResult ImportLines(Image &file, const std::vector<std::string> &lines) {
    ImportResult result;
    NameOwners owners(file);
    std::set<long> seen; // records already set by this import
    int lineNo = 0;
    for (const std::string &raw : lines) {
        // Counts blank and ignored lines too, so that reported numbers match the text.
        ++lineNo;
        const std::string_view line = TrimLineEnd(raw);
        if (line.empty()) continue;
        auto skip = [&](const char *reason) { result.skipped.push_back({lineNo, reason}); };

        if (line[0] == 'N') {
            const auto net = Number4(line);
            // The length test must precede the colon test; it also makes the line digit at column
            // 6 readable further down.
            if (!net || line.size() <= kNetLineAt || line[kNetColonAt] != ':') {
                skip("Missing Fields");
                continue;
            }
            // This bound is what lets the record lookup below be dereferenced without a test.
            if (*net < 1 || *net > file.PresentEntries(Section::Networks)) {
                skip("Invalid Net Number");
                continue;
            }
            const char lineDigit = line[kNetLineAt];
            if (lineDigit < '1' || lineDigit > '5' ||
                (line.size() > kNetLineAt + 1 && line[kNetLineAt + 1] != ' ')) {
                skip("Invalid Line Number");
                continue;
            }
            if (line.size() > kNetEnd) {
                skip("Comment Too Long");
                continue;
            }
            const long record = *NetworkLineRecord(file.Counts(), *net, lineDigit - '0');
            // Marked as seen after the other checks, so a rejected line does not use up its record
            // and a later correct line can still set it.
            if (!seen.insert(record).second) {
                skip("Duplicate Reference");
                continue;
            }
            file.At(record).SetLine(Field(line, kNetTextAt, kNetEnd));
            ++result.applied;
            continue;
        }
        if (!IsDigit(line[0])) continue; // not an entry line

        const auto section = SectionOfDigit(line[0]);
        const auto number = Number4(line);
        if (!section || *section == Section::Networks || !number ||
            (line.size() > 5 && line[5] != ' ')) {
            skip("Illegal Reference Number");
            continue;
        }
        if (*number < 1 || *number > file.PresentEntries(*section)) {
            skip("Illegal Reference Number");
            continue;
        }
        // Column 11 must be blank: in "40001 PUMP12" the "2" falls there.
        if (line.size() > kRefNameAt + kNameLength && line[kRefNameAt + kNameLength] != ' ') {
            skip("Mnemonic Too Long");
            continue;
        }
        if (line.size() > kRefEnd) {
            skip("Comment Too Long");
            continue;
        }
        Record &r = *file.Find({*section, *number});
        const long record = *RecordOf(file.Counts(), {*section, *number});
        const std::string name = Field(line, kRefNameAt, kRefNameAt + kNameLength);
        // Only a new name has to be free. A record may keep its own name, or change its case, even
        // if the file already holds that name twice. To move a name from one reference to another,
        // the line that gives it up must come first.
        if (!plat::IsBlank(name) && IndexName(name) != IndexName(r.Name()) &&
            owners.TakenByOther(name, record)) {
            skip("Duplicate Mnemonic");
            continue;
        }
        if (!seen.insert(record).second) {
            skip("Duplicate Reference");
            continue;
        }
        // Must run before SetName: r.Name() is a view of the record's bytes and would already show
        // the new name, leaving the old one listed as taken.
        owners.Rename(r.Name(), name, record);
        r.SetName(name);
        // A line replaces the whole entry: "40001" alone blanks both mnemonic and comment.
        r.SetComment(Field(line, kRefCommentAt, kRefEnd));
        ++result.applied;
    }
    return result;
}

} // namespace mnemonic
