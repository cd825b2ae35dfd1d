// The link's screen side, recorded: trace rows, printed lines, messages and
// error boxes, with scripted answers at the boxes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "link/link.h"

namespace linktest {

struct RecordingUi : plclink::LinkUi {
    std::vector<std::pair<int, std::string>> traceRows;
    std::vector<std::string> printed;
    std::vector<std::string> messages; // message | output trace
    std::vector<std::string> boxes;
    std::vector<bool> escapeAtBox; // answers, in turn; then any other key

    void WriteTraceRow(int row, std::string_view text) override {
        traceRows.emplace_back(row, text);
    }
    void PrintTrace(std::string_view out, std::string_view in) override {
        printed.emplace_back(out);
        printed.emplace_back(in);
    }
    void ShowLinkMessage(std::string_view m, std::string_view out) override {
        messages.push_back(std::string(m) + "|" + std::string(out));
    }
    bool ErrorBox(std::string_view text) override {
        boxes.emplace_back(text);
        if (escapeAtBox.empty()) return false;
        bool esc = escapeAtBox.front();
        escapeAtBox.erase(escapeAtBox.begin());
        return esc;
    }
};

} // namespace linktest
