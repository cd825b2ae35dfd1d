// Help files for the frame and menu tests: topic t holds the lines
// "topic t line 1" .. "topic t line n".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/help_files.h"
#include "platform/files.h"

namespace common::test {

// SHINX/SHELP with the given topics and their line counts (an index of at
// least 10 topics); indexBytes cuts the index, textRecords the text.
inline void WriteHelpFiles(plat::FileSystem &files, const std::map<int, int> &topicLines,
                           std::optional<size_t> indexBytes = {},
                           std::optional<size_t> textRecords = {}) {
    std::vector<uint8_t> index, text;
    int next = 1;
    const int last = std::max(10, topicLines.empty() ? 0 : topicLines.rbegin()->first);
    for (int t = 1; t <= last; ++t) {
        HelpTopicEntry e;
        if (auto it = topicLines.find(t); it != topicLines.end()) {
            e = {next, it->second};
            for (int i = 1; i <= it->second; ++i, ++next) {
                auto r =
                    EncodeHelpText(t, "topic " + std::to_string(t) + " line " + std::to_string(i));
                text.insert(text.end(), r.begin(), r.end());
            }
        }
        auto r = EncodeHelpIndex(e);
        index.insert(index.end(), r.begin(), r.end());
    }
    if (indexBytes) index.resize(*indexBytes);
    if (textRecords) text.resize(*textRecords * kHelpTextRecord);
    files.WriteAll("SHINX", index);
    files.WriteAll("SHELP", text);
}

// Line n of a topic as the help box shows it (52 characters).
inline std::string HelpText(int topic, int n) {
    std::string s = "topic " + std::to_string(topic) + " line " + std::to_string(n);
    s.resize(52, ' ');
    return s;
}

} // namespace common::test
