// The reference editor: 15 lines of live values from the controller's
// discretes, registers and extended memory, each a run of one class shown in
// one of six modes.  Values typed are queued and written on the next idle
// pass; between keys the lines are read again one after another.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "vkt8/controller_description.h"
#include "vkt8/online_link.h"
#include "vkt8/screens.h"

namespace vkt8 {

enum RefMode { kModeNone = 0, kModeD = 1, kModeB, kModeO, kModeA, kModeS, kModeH };

struct EditorLine {
    int mode = kModeNone;
    int file = 0;           // class 6 only
    int referenceClass = 0; // 0, 1, 3, 4 or 6
    int reference = 0;      // from 1; from 0 (a record) for class 6
    int quantity = 0;
    std::array<int16_t, 36> values{}; // discretes: bit 0 the state, bit 1 disabled
};

inline constexpr int kEditorLines = 15;

// Values a line holds and the columns each takes, by mode.
int ModeCapacity(int mode);
int ModeWidth(int mode);
// A value as the line shows it in its mode, padded to the mode's width.
std::string FormatValue(int mode, int16_t value);
// The entry field read in a mode; nothing when it is no value of the mode.
std::optional<int16_t> ConvertEntry(int mode, std::string_view field);

class ReferenceEditor {
public:
    ReferenceEditor(Screens &screens, OnlineLink &link, const ControllerDescription &controller);

    // Draws the editor and runs its menu until Prev.
    void Run();
    bool Shown() const { return shown_; }
    // One write from the queue or one line read; false when there is nothing
    // to do.
    bool IdlePass();

    const EditorLine &Line(int n) const { return lines_[static_cast<size_t>(n)]; }
    const std::string &Queue() const { return queue_; }

private:
    void DrawScreen();
    void DrawLine(int n);
    void DrawCursorInfo();
    bool Key(plat::KeyCode key);
    void Move(int line, int position);
    void SetReference();
    void SetMode();
    void SetQuantity();
    void SetFile();
    void EditString();
    void Queue(const EditorLine &line, int index);
    bool RunFits(const EditorLine &line, int reference, int quantity) const;
    long ClassLimit(const EditorLine &line) const;
    void Refresh(int n);
    void SendFirstQueued();

    Screens &screens_;
    OnlineLink &link_;
    const ControllerDescription &controller_;
    std::array<EditorLine, kEditorLines + 1> lines_{}; // [1..15]
    std::string queue_;
    int failedSends_ = 0; // of the write at the front of the queue
    int line_ = 1, position_ = 0;
    int nextRefresh_ = 1;
    std::string field_ = std::string(16, ' ');
    bool shown_ = false;
};

} // namespace vkt8
