// The on-line module's screen: row 2 for prompts and messages, its confirm
// box, exit box and status screen, and the empty ladder editor around them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/frame.h"
#include "vkt8/controller_description.h"
#include "vkt8/online_link.h"
#include "vkt8/session.h"

namespace vkt8 {

class Screens : public MessageLine {
public:
    explicit Screens(common::Frame &frame) : frame_(frame) {}

    common::Frame &Frame() { return frame_; }
    plat::Screen &Screen() { return frame_.Screen(); }

    // Run while no key waits; returns false when it has nothing to do, and
    // then the wait for the key blocks.
    void SetIdle(std::function<bool()> idle) { idle_ = std::move(idle); }
    plat::KeyCode WaitKey();

    // Row 2: blanked before and after.  A message waits for Enter, ignoring
    // other keys; Show leaves its text standing; Prompt reads the answer on
    // the same row after the text.
    void ClearRow2();
    void Message(std::string_view text) override;
    void Show(std::string_view text);
    std::string Prompt(std::string_view text);

    // Rows 10-17, columns 30-49: the request and an OK button.  Enter, Space,
    // Y and y confirm.
    bool Confirm(std::string_view request);

    enum class ExitChoice { Dos, Offline, Cancel };
    ExitChoice ExitBox();

    // The status screen over the whole editor; any key restores it.
    void StatusScreen(const ControllerDescription &controller, const StatusWords &status,
                      std::string_view mnemonicFile);

    // The ladder editor's furniture: rows 1-3 and 25, the rails of rows 4-24
    // and the status line.
    void DrawEditorScreen();
    void DrawStatusLine(int network, int nodeCount, int segment);

private:
    common::Frame &frame_;
    std::function<bool()> idle_;
};

} // namespace vkt8
