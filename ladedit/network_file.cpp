// Networks between the buffer and the program file: reading network k and
// paging, which first writes the edited network back.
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

void Editor::ReadProgramNetwork(int k) {
    if (k < 1) return;
    frame_.SetStep(step::ReadNetwork);
    FileRecords file(platform_.files, ProgramName(), plat::Create::IfMissing);
    const NetworkSearch s = FindNetwork(file, {buffer_.network, buffer_.networkRecord}, k);
    if (!s.found && s.at.number < 1) {
        ShowStatus();
        ShowEndOfFile();
        return;
    }
    ClearWorkArea();
    const LoadReport report = ReadNetwork(file, s.at.record, buffer_);
    buffer_.network = s.at.number;
    buffer_.networkRecord = s.at.record;
    DrawNetwork();
    ShowProgramStatus();
    if (!s.found) ShowEndOfFile();
    if (!report.Clean()) {
        const int lost =
            report.columnsDropped + report.nodesDropped + report.rowsWithoutNode + report.masksCut;
        ShowEditMessage("Damaged network: " + std::to_string(lost) + " items left out");
    }
}

void Editor::ReplaceProgramNetwork() {
    frame_.SetStep(step::WriteNetwork);
    FileRecords file(platform_.files, ProgramName(), plat::Create::IfMissing);
    if (buffer_.networkRecord < 1 || buffer_.networkRecord > file.Count()) return;
    const int length = NetworkLength(file, buffer_.networkRecord);
    ReplaceRecords(file, buffer_.networkRecord, length, buffer_.Records());
}

void Editor::PageProgram(int delta) {
    if (buffer_.network >= 1) ReplaceProgramNetwork();
    const int k = std::max(1, buffer_.network + delta);
    requested_ = k;
    ReadProgramNetwork(k);
}

} // namespace ladedit
