// The on-line ASCII message editor: messages read from and written to the
// controller's message area, edited in their text form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "message/words.h"
#include "vkt8/controller_description.h"
#include "vkt8/online_link.h"
#include "vkt8/screens.h"

namespace vkt8 {

inline constexpr int kMessageTextLength = 1120;
inline constexpr int kMessageWordsMax = 252;
inline constexpr int kWordsPerFrame = 17;

// The frames a message goes out in: at most 17 words each, flag 1 for a
// message of fewer than 18 words, else 0 for the first, 2 for those after it
// and 255 for the last.
struct MessageFrame {
    uint8_t flag;
    std::vector<uint16_t> words;
};
std::vector<MessageFrame> MessageFrames(const message::Words &words);

class MessageEditor {
public:
    MessageEditor(Screens &screens, OnlineLink &link, const ControllerDescription &controller);

    // Draws the editor and runs its menu until Prev.
    void Run();

    int Number() const { return number_; }
    const std::string &Text() const { return text_; }
    const message::Words &Words() const { return words_; }

private:
    void Draw();
    std::optional<int> AskNumber(bool emptyIsCurrent);
    void ReadMessage();
    void WriteMessage();
    void EditMessage();
    void Clear();
    void DeleteMessage();
    // The delete of message `number` and the frames of its words; false at
    // the first exchange that failed.
    bool Delete(int number);
    bool SendMessage(int number, const message::Words &words);
    // A refused command reports the controller's error; no reply says so.
    void ReportFailure();

    Screens &screens_;
    OnlineLink &link_;
    const ControllerDescription &controller_;
    int number_ = 0;
    std::string text_;
    message::Words words_;
    int dataWords_ = 0;
};

} // namespace vkt8
