// SYMBOLS, the mnemonic editor: creates, edits, resizes, copies, indexes,
// exports and imports the project's mnemonic file (.MNE) and builds its index
// (.INX).  It ends by starting MAINMENU.
#pragma once

#include <functional>
#include <string>

#include "common/frame.h"
#include "mnemonic/mnemonic_file.h"
#include "mnemonic/mnemonic_text.h"
#include "platform/platform.h"

namespace symbols {

void RunSymbols(plat::Platform &platform);

// Failing steps shown after "Line Error:".
namespace step {
inline constexpr int Create = 110, Adjust = 115, Edit = 120, NetComment = 125, InsertDelete = 130,
                     Copy = 140, Index = 150, Export = 160, Import = 170;
}

class Symbols {
public:
    explicit Symbols(plat::Platform &platform);
    void Run();

private:
    void MainLoop();
    void EditMenu();
    void CreateOrAdjust(bool adjust);
    void EditMnemonics();
    void EditNetworkComments();
    void InsertOrDelete(bool insert, bool networks);
    void CopyRecords();
    void BuildIndex();
    void ExportText();
    void ImportText();

    // "  File: " and the mnemonic file name in the bottom line of the frame.
    void ShowFileName();
    // A menu action whose file failures the user can mend are messages.
    std::function<void()> Refusable(std::function<void()> action);
    // Writes the file with the creating box counting records and bytes.
    void WriteWithProgress(const mnemonic::Image &image);
    // Asks for the text file of an export or import; empty when cancelled.
    std::string AskTextFile(bool import);
    void ShowImportReport(const mnemonic::ImportResult &result);

    plat::Platform &p_;
    common::Frame frame_;
    std::string mnemonicFile_;
    std::string indexFile_;
    int topItem_ = 1;
    int editItem_ = 1;
};

} // namespace symbols
