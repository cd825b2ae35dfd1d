// Networks between the buffer, the program file and the library file:
// reading, inserting, replacing and deleting networks, paging, new networks,
// clearing the buffer.
//
// Reads go through the file's block cache.  Every change is made in a
// whole-file image and written back beside the file and renamed into place
// (ladder::ProgramImage), so a failed write leaves the old file as it was;
// the failure handler reports it.  Positions change only after the file has
// been written.
#include "ladder/network_edit.h"
#include "ladder/program_file.h"
#include "ladedit/editor.h"

namespace ladedit {

using namespace ladder;

std::string Editor::ProgramName() {
    return frame_.Settings().ProjectBase();
}
std::string Editor::LibraryName() {
    return frame_.Settings().LibraryBase();
}
std::string Editor::FileName(NetFile f) {
    return f == NetFile::Program ? ProgramName() : LibraryName();
}

NetworkPosition Editor::Position(NetFile f) const {
    return f == NetFile::Program ? NetworkPosition{buffer_.network, buffer_.networkRecord}
                                 : NetworkPosition{buffer_.libraryNetwork, buffer_.libraryRecord};
}

void Editor::SetPosition(NetFile f, NetworkPosition at) {
    (f == NetFile::Program ? buffer_.network : buffer_.libraryNetwork) = at.number;
    (f == NetFile::Program ? buffer_.networkRecord : buffer_.libraryRecord) = at.record;
    // A library that is the program file itself has just changed under the
    // other position: forget it rather than search from a shifted record.
    const NetFile other = f == NetFile::Program ? NetFile::Library : NetFile::Program;
    if (Position(other).number != 0 && platform_.files.SameFile(ProgramName(), LibraryName())) {
        (other == NetFile::Program ? buffer_.network : buffer_.libraryNetwork) = 0;
        (other == NetFile::Program ? buffer_.networkRecord : buffer_.libraryRecord) = 0;
    }
}

// The position a search starts from: the current network, or the beginning
// of the file when the record kept for it is no longer a network start.
NetworkPosition Editor::KnownPosition(NetFile f, RecordStore &file) {
    const NetworkPosition at = Position(f);
    if (at.number < 1 || at.record < 1 || at.record > file.Count() ||
        !IsStart(file.Read(at.record)))
        return {};
    return at;
}

void Editor::ShowStatusOf(NetFile f) {
    f == NetFile::Program ? ShowProgramStatus() : ShowLibraryStatus();
}

void Editor::ReadNetworkOf(NetFile f, int k) {
    if (k < 1) return;
    frame_.SetStep(step::ReadNetwork);
    FileRecords file(platform_.files, FileName(f), plat::Create::IfMissing);
    const NetworkSearch s = FindNetwork(file, KnownPosition(f, file), k);
    if (!s.found && s.at.number < 1) {
        ShowStatusOf(f);
        ShowEndOfFile();
        ShowCellCursor(); // the empty network on screen is still edited
        return;
    }
    const int row = row_, column = column_;
    ClearWorkArea();
    const LoadReport report = ReadNetwork(file, s.at.record, buffer_);
    SetPosition(f, s.at);
    DrawNetwork();
    if (f == NetFile::Library) MoveCursor(row, column);
    ShowStatusOf(f);
    if (!s.found) ShowEndOfFile();
    if (!report.Clean()) {
        const int lost =
            report.columnsDropped + report.nodesDropped + report.rowsWithoutNode + report.masksCut;
        // Short enough to stay beside the Enter symbol on the message row.
        ShowEditMessage("Damaged net: " + std::to_string(lost) + " left out");
    }
}

void Editor::ReadProgramNetwork(int k) {
    ReadNetworkOf(NetFile::Program, k);
}

void Editor::InsertNetworkOf(NetFile f, int k) {
    if (k < 1) return;
    frame_.SetStep(step::WriteNetwork);
    ProgramImage image(platform_.files, FileName(f));
    const auto at =
        InsertNetwork(image.Records(), KnownPosition(f, image.Records()), k, buffer_.Records());
    image.Commit();
    if (at) SetPosition(f, *at);
}

// The replaced network becomes the current one of its file.
bool Editor::ReplaceNetworkOf(NetFile f, int k) {
    if (k < 1) return false;
    frame_.SetStep(step::WriteNetwork);
    ProgramImage image(platform_.files, FileName(f));
    const auto at =
        ReplaceNetwork(image.Records(), KnownPosition(f, image.Records()), k, buffer_.Records());
    image.Commit();
    if (at) SetPosition(f, *at);
    return at.has_value();
}

void Editor::ReplaceProgramNetwork() {
    if (buffer_.network >= 1) ReplaceNetworkOf(NetFile::Program, buffer_.network);
}

void Editor::DeleteNetworksOf(NetFile f, int first, int count) {
    frame_.SetStep(step::DeleteNetwork);
    ProgramImage image(platform_.files, FileName(f));
    const bool deleted =
        DeleteNetworks(image.Records(), KnownPosition(f, image.Records()), first, count);
    image.Commit();
    if (deleted) {
        SetPosition(f, {});
        bufferDeleted_ = true;
    }
}

void Editor::DeleteAllOf(NetFile f) {
    if (!frame_.Confirm("Delete All Nets", false)) {
        frame_.ClearMessage();
        return;
    }
    frame_.SetStep(step::DeleteNetwork);
    // A file the user may not change is not deleted either (the directory
    // alone would allow it).
    if (platform_.files.Exists(FileName(f))) platform_.files.ReplacedPath(FileName(f));
    platform_.files.DeleteIfExists(FileName(f));
    SetPosition(f, {});
    bufferDeleted_ = true;
}

// The network on screen is written back silently, whatever file it came
// from, before the next one is read.  Work typed into an empty file is not
// thrown away: it becomes the file's first network, as New net would store it
// (what is left on screen of networks just deleted is not work).
// A file that may not be written is a message, and the network stays on
// screen unstored.
void Editor::Page(NetFile f, int delta) {
    const bool stored = frame_.RunRefusable([&] {
        if (Position(f).number >= 1)
            ReplaceNetworkOf(f, Position(f).number);
        else if (!bufferDeleted_ && buffer_.RecordCount() > 1 && HoldsNoNetwork(f))
            InsertNetworkOf(f, 1);
    });
    if (!stored) return;
    bufferDeleted_ = false;
    const int k = std::max(1, Position(f).number + delta);
    if (f == NetFile::Program) requested_ = k;
    ReadNetworkOf(f, k);
}

bool Editor::HoldsNoNetwork(NetFile f) {
    FileRecords file(platform_.files, FileName(f), plat::Create::IfMissing);
    return !FindNetwork(file, {}, 1).found;
}

void Editor::PageProgram(int delta) {
    Page(NetFile::Program, delta);
}

void Editor::NewNetwork() {
    MoveCursor(1, 1);
    const int current = buffer_.network;
    if (current >= 1) {
        ReplaceNetworkOf(NetFile::Program, current);
        buffer_.Clear();
        ClearWorkArea();
    }
    requested_ = current + 1;
    InsertNetworkOf(NetFile::Program, current + 1);
    DrawNetwork();
    ShowProgramStatus();
}

void Editor::ClearBuffer() {
    if (!frame_.Confirm("CLEAR NETWORK", false)) {
        frame_.ClearMessage();
        return;
    }
    ClearWorkArea();
    buffer_.Clear();
    DrawNetwork();
}

} // namespace ladedit
