// MSGEDIT, the ASCII message editor: reads, writes, deletes, plays back,
// compacts, imports and exports the messages of the project's message file
// (.ASC), written in the message text syntax.  It ends by starting MAINMENU.
#pragma once

#include <optional>
#include <string>

#include "common/menu.h"
#include "message/message_file.h"
#include "platform/platform.h"

namespace msgedit {

void RunMsgedit(plat::Platform &platform);

// Help topics.
namespace topic {
inline constexpr int Edit = 476, Clean = 477, Spec = 478, Return = 479, Import = 480, Export = 481,
                     Read = 482, Write = 483, Create = 484, EditText = 485, Pback = 486,
                     Delete = 487, Prev = 488, Screen = 489, Device = 490, EditorKeys = 491;
}

// Failing steps shown after "Line Error:".
namespace step {
inline constexpr int Start = 100, Read = 110, Write = 120, Delete = 130, Clean = 140, Import = 150,
                     Export = 160, PlayBack = 170;
}

// The text area: from row 5, column 2, 78 characters a row.
inline constexpr int kTextRow = 5, kTextColumn = 2, kTextWidth = 78, kMaxTextLength = 1199;

class Msgedit {
public:
    explicit Msgedit(plat::Platform &platform);
    void Run();

private:
    void Start();
    void Exit();

    void Read();
    void Write();
    void Create();
    void Edit();
    void PlayOnScreen();
    void PlayOnDevice();
    void Delete();
    void DeleteRange();
    void DeleteAll();
    void Clean();
    void Import();
    void Export();

    // The text editor over the text area; true when it ended with Enter.
    bool EditText(int &position);
    // Translates the text: on success the words and the normalised text
    // become current; on an error its message stays on row 2.
    std::optional<int> Translate();
    void DeleteOne(int from, int to);

    // A number typed after a prompt on row 2; nothing after Esc.
    std::optional<long> AskNumber(std::string_view prompt);
    // A message on row 2, waiting for a key.
    void Report(std::string_view text);
    // Runs a menu action that writes: a file the user may not write, or a
    // directory that is not there, is said on the message row.
    void Refusable(void (Msgedit::*action)());
    void ReportStatus(message::FileStatus status);
    // The two names of the Import and Export box; nothing after Esc.
    std::optional<std::pair<std::string, std::string>> AskNames(std::string input,
                                                                std::string output);
    void DrawText();
    void DrawStatus();
    void Redraw();

    plat::Platform &p_;
    common::Frame frame_;
    std::string file_;   // the message file
    std::string device_; // the list device
    std::string text_;
    message::Words words_; // the message last translated or read; empty when none
    int number_ = 0;

    common::Menu spec_;
    common::Menu pback_;
    common::Menu messages_;
    common::Menu main_;
    common::MenuBar bar_;
};

} // namespace msgedit
