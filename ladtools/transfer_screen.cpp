// The Mnem-Ref and Ref-Mnem screens.
#include <memory>

#include "ladtools/program.h"

#include "common/file_name.h"
#include "ladtools/text.h"
#include "ladtools/transfer.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/files.h"

namespace ladtools {

namespace {

// Only the two given spellings match, so ".Inx" does not. Both must have the same length, since
// the end of the text is cut to the size of the lower-case one.
bool EndsWith(std::string_view text, std::string_view lower, std::string_view upper) {
    if (text.size() < lower.size()) return false;
    const std::string_view end = text.substr(text.size() - lower.size());
    return end == lower || end == upper;
}

} // namespace

void Ladtools::DrawTransferDisplay(bool toReferences) {
    Display(10, 12, "SOURCE FILE= " + Fit(params.source, 30));
    // A first network of 0 stands for no range chosen yet and blanks both fields. With from 12 and
    // to 9999 they read "0012" and "LAST".
    const bool shown = params.from != 0;
    Display(12, 12, "FROM NETWORK= " + (shown ? LowDigits(params.from, 4) : std::string(4, ' ')));
    Display(12, 43,
            "TO NETWORK= " + (!shown              ? std::string(4, ' ')
                              : params.to == 9999 ? std::string("LAST")
                                                  : LowDigits(params.to, 4)));
    Display(14, 12, "OUTPUT FILE= " + Fit(params.output, 38));
    if (toReferences)
        Display(16, 12, "MNEMONIC INDEX= " + Fit(params.index, 33));
    else
        Display(16, 12, "MNEMONIC FILE= " + Fit(params.mnemonics, 37));
    Display(18, 12, "LIST DEVICE= " + Fit(params.list, 28));
}

void Ladtools::TransferUtility(bool toReferences) {
    DrawTransferDisplay(toReferences);
    RunUtilityBar(toReferences ? mnemRefMenu_ : refMnemMenu_,
                  toReferences ? mnemRefChosen_ : refMnemChosen_, [this, toReferences] {
                      DrawTransferDisplay(toReferences);
                      return true;
                  });
}

// The index (Mnem-Ref) or the mnemonic file (Ref-Mnem); a name without its
// extension is warned of and the utility runs at once.
void Ladtools::PromptTransferFile(bool toReferences) {
    const std::string answer = Ask(toReferences ? "INDEX= " : "MNEMONIC= ");
    // An answer that is not usable leaves the stored name as it was, because the assignment comes
    // after this test.
    if (!Usable(answer, common::FileNameFault(answer))) {
        BlankRow(4);
        return;
    }
    (toReferences ? params.index : params.mnemonics) = answer;
    DrawTransferDisplay(toReferences);
    if (toReferences ? EndsWith(answer, ".inx", ".INX") : EndsWith(answer, ".mne", ".MNE")) {
        BlankRow(4);
        return;
    }
    Refuse(toReferences ? "WARNING MISSING .INX" : "WARNING MISSING .MNE");
    ProceedTransfer(toReferences);
}

// Runs the transfer with the names and range in params: read the environment, build the handler
// for the direction, walk the source into memory, then save. It returns without a message of its
// own when source or output is empty or both are the same file.
void Ladtools::ProceedTransfer(bool toReferences) {
    if (params.source.empty() || params.output.empty() || OutputIsSource()) return;
    errors.Prepare(params.list);
    const std::string copied = CopiedSourceEnvironment();
    {
        // The braces end this FileStep as soon as the environment is read, so that the one for the
        // source below does not overlap it.
        FileStep s(*this, step::ReadEnvironment, params.sourceEnvironment + " FILE ERROR");
        ReadLadderEnvironment(p.files, params.sourceEnvironment, environment);
    }
    // The handler must be built after the environment is read, since its constructor takes its
    // limits from it.
    std::unique_ptr<NodeHandler> handler;
    if (toReferences)
        handler = std::make_unique<MnemRefHandler>(environment,
                                                   mnemonic::LoadIndex(p.files, params.index));
    else
        handler = std::make_unique<RefMnemHandler>(
            environment, mnemonic::LoadMnemonicFile(p.files, params.mnemonics));
    // The walk writes to memory only; the output file is left to SaveOutput, after the source has
    // been read and closed.
    RecordBuffer output;
    WalkEnd end;
    {
        FileStep s(*this, step::ReadSource, params.source + "  FILE ERROR");
        end = WalkNetworks(p.files, errors, environment, {params.source, params.from, params.to},
                           *handler, &output);
    }
    // After an aborted walk the buffer holds only part of the networks, so a null pointer is
    // passed in place of its bytes.
    SaveOutput({params.output, end == WalkEnd::Aborted ? nullptr : &output.Bytes(),
                params.outputEnvironment, copied, step::CopyEnvironment,
                params.sourceEnvironment + " FILE ERROR"});
    ShowOutcome(end == WalkEnd::Aborted ? "OPERATION ABORTED" : "OPERATION COMPLETED");
}

} // namespace ladtools
