// Builds the help files SHINX and SHELP from the help text sources
// (data/help/*.txt; the format is described in data/help/README.txt).
//
//   helpbuild OUTPUT_DIR SOURCE.txt...
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/help_files.h"
#include "platform/cp437.h"

namespace {

// An entry comes into being at its topic line, so a topic without text stays in the map with no
// lines; main gives it the same empty index entry as a number that was never defined.
struct Topic {
    std::vector<std::string> lines; // CP437
    std::string where;
};

// Returns false every time, so a caller can report and leave with one return statement.
bool Fail(const std::string &where, const std::string &what) {
    std::cerr << where << ": " << what << "\n";
    return false;
}

// Number of code points in a UTF-8 line.
std::size_t Utf8Length(const std::string &s) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have 10 as their top two bits and are passed over; an accented
    // letter stored as C3 A9 counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// All sources fill the same map, so a topic number repeated in a later file is refused too. Text
// goes to the latest topic line of its own file; a source cannot carry on a topic begun in
// another.
bool ReadSource(const std::string &path, std::map<int, Topic> &topics) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path, "cannot be read");
    std::string line;
    int number = 0;
    // Stays valid while topics are added, since a std::map does not move its elements.
    Topic *current = nullptr;
    // Drops the blank lines at the end of a topic, so spacing before the next topic line makes no
    // records. Blank lines inside the text are kept.
    auto finish = [&] {
        if (current)
            while (!current->lines.empty() &&
                   current->lines.back().find_first_not_of(' ') == std::string::npos)
                current->lines.pop_back();
    };
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        if (!line.empty() && line[0] == '@') {
            finish();
            std::istringstream head(line.substr(1));
            int topic = 0;
            // Only the number is read; anything after it on the topic line is ignored.
            if (!(head >> topic) || topic < 1 || topic > 99999)
                return Fail(where, "a topic line needs a number from 1 to 99999");
            if (topics.count(topic))
                return Fail(where, "topic " + std::to_string(topic) + " is already defined at " +
                                       topics[topic].where);
            current = &topics[topic];
            current->where = where;
            continue;
        }
        if (!current) {
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            return Fail(where, "text before the first topic line");
        }
        if (Utf8Length(line) > static_cast<std::size_t>(common::kHelpTextWidth))
            return Fail(where, "line longer than " + std::to_string(common::kHelpTextWidth) +
                                   " characters");
        const std::string cp = plat::Utf8ToCp437(line);
        // CP437 has one byte per character, so a size that differs from the code point count shows
        // that the line did not convert one for one.
        if (cp.size() != Utf8Length(line))
            return Fail(where, "a character the screen does not have");
        current->lines.push_back(cp);
    }
    finish();
    return true;
}

bool Write(const std::string &path, const std::string &bytes) {
    const std::string temp = path + ".tmp";
    {
        // The stream lives in its own block so that it is closed before the file is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return Fail(temp, "cannot be written");
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) return Fail(path, "cannot be replaced");
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::cerr << "usage: helpbuild OUTPUT_DIR SOURCE.txt...\n";
        return 2;
    }
    std::map<int, Topic> topics;
    for (int i = 2; i < argc; ++i)
        if (!ReadSource(argv[i], topics)) return 1;

    // The index covers every topic up to the highest, and at least the ten
    // records a reader needs to accept the file.
    const int last = std::max(topics.empty() ? 0 : topics.rbegin()->first,
                              common::kHelpIndexMinimum / common::kHelpIndexRecord);
    std::string index, text;
    // Records count from 1 and run on across topics: if topic 1 has three lines its entry is 1 and
    // 3, and the next topic with text starts at record 4.
    int nextRecord = 1;
    for (int t = 1; t <= last; ++t) {
        common::HelpTopicEntry entry;
        if (auto it = topics.find(t); it != topics.end() && !it->second.lines.empty()) {
            entry = {nextRecord, static_cast<int>(it->second.lines.size())};
            for (const auto &l : it->second.lines) {
                const auto rec = common::EncodeHelpText(t, l);
                text.append(rec.begin(), rec.end());
                ++nextRecord;
            }
        }
        const auto rec = common::EncodeHelpIndex(entry);
        index.append(rec.begin(), rec.end());
    }
    const std::string dir = argv[1];
    return Write(dir + "/SHINX", index) && Write(dir + "/SHELP", text) ? 0 : 1;
}
