/*
 * Prints a paged usage listing of one mnemonic file on a line-mode console. Run asks for a base
 * name, loads the file into file_ and then shows the header counts, a map of used and unused
 * entries per section, and the network comments. The display methods read just that loaded image,
 * so they may run only after the load and the check for a header record. Problems found before
 * that point go through Fail, which ends the run.
 */
#include "symlist/symlist.h"

#include <algorithm>
#include <string>

#include "common/file_name.h"
#include "mnemonic/mnemonic_file.h"
#include "mnemonic/mnemonic_io.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/line_mode.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace symlist {

namespace {

using mnemonic::Section;

constexpr std::string_view kRulerTens = "                1        2          3         4         5";
// The seven leading blanks match the five-character label and two spaces in front of each map
// line, so the digits stand above the marks.
constexpr std::string_view kRulerUnits =
    "       12345678901234567890123456789012345678901234567890";
constexpr int kPerLine = 50;    // marks on a line
constexpr int kPerScreen = 500; // marks before a pause
constexpr int kNetworksPerPage = 50;

std::string SectionName(Section s) {
    return s == Section::Networks ? "Networks" : std::string(1, TypeDigit(s)) + "xxxx's";
}

class Symlist {
public:
    explicit Symlist(plat::Platform &p) : p_(p), con_(p) {}

    void Run() {
        con_.Clear();
        const std::string typed = con_.AskTrimmed("enter file");
        if (typed.empty()) return Fail("No file name given");
        // The extension is refused before ".mne" is added; otherwise "job.mne" would become
        // "job.mne.mne".
        if (plat::HasExtension(typed))
            return Fail(typed + ": give the name without an extension; \".mne\" is added");
        if (const std::string fault = common::BaseNameFault(typed); !fault.empty())
            return Fail(typed + ": " + fault);
        fileName_ = typed + ".mne";
        // Just the file access is guarded. Once the image is in memory, the listing needs nothing
        // more from the disk.
        try {
            if (!p_.files.Exists(fileName_)) return Fail(fileName_ + ": file not found");
            file_ = mnemonic::LoadMnemonicFile(p_.files, fileName_);
        } catch (const plat::IoError &e) {
            return Fail(plat::DescribeIoError(e));
        }
        // ShowCounts reads record 1 without testing for it, so an image with no records has to be
        // turned away here.
        if (file_.Records() == 0) return Fail(fileName_ + ": no header record");
        ShowCounts();
        for (Section s : mnemonic::kReferenceSections)
            ShowMap(s);
        ShowMap(Section::Networks);
        ListNetworkComments();
    }

private:
    // A failure before anything is shown: the line, and an answer so that it
    // can be read before the program ends.
    void Fail(const std::string &line) {
        con_.EndLine();
        con_.PrintLine(line);
        Pause();
    }

    void Pause() { con_.Pause(); }

    // Entries of a section shown: the header's count, at most 9999.
    int Shown(Section s) const {
        // The header may claim more than a section can hold. Limiting it here keeps the map loops
        // and the four-digit labels in range, while ShowCounts prints the real figure and a
        // warning.
        return std::min(file_.Counts().Size(s), mnemonic::kMaxSectionSize);
    }

    void ShowCounts() {
        const mnemonic::Header &h = file_.Counts();
        con_.Clear();
        con_.PrintAt(6, 7, "File:      " + plat::Fit(fileName_, 31));
        int row = 8;
        for (Section s : mnemonic::kReferenceSections)
            con_.PrintAt(row++, 7, plat::Fit(SectionName(s) + ":", 10) + std::to_string(h.Size(s)));
        con_.PrintAt(13, 7, "Networks: " + std::to_string(h.networks));
        con_.PrintLine();
        con_.PrintLine();
        for (Section s : mnemonic::CountsNotNumbers(file_.At(1)))
            con_.PrintLine("The header's " + SectionName(s) + " count is not a number: it reads 0");
        for (Section s : {Section::Coils, Section::Inputs, Section::InputRegisters,
                          Section::HoldingRegisters, Section::Networks})
            if (h.Size(s) > mnemonic::kMaxSectionSize)
                con_.PrintLine(SectionName(s) + ": " + std::to_string(h.Size(s)) +
                               " is more than 9999; the map shows the first 9999");
        if (file_.Records() < h.TotalRecords())
            con_.PrintLine("The file holds " + std::to_string(file_.Records()) + " of the " +
                           std::to_string(h.TotalRecords()) +
                           " records its header counts; the missing ones count as unused");
        Pause();
    }

    // Entry i of a section is used when its record (a network's first
    // comment line) holds a mnemonic or a comment.  A record the file does
    // not hold counts as unused.
    bool Used(Section s, int i) const {
        // Entry 1 lies on the section's first record, and later entries follow at RecordsPerEntry
        // intervals. The long operand makes the multiplication run in long rather than int.
        const long record =
            file_.Counts().FirstRecord(s) + long{mnemonic::RecordsPerEntry(s)} * (i - 1);
        // Has must come before At, since a file may be shorter than its header says.
        return file_.Has(record) && !file_.At(record).IsBlank();
    }

    // The type digit ("N" for networks) and the number in four digits.
    static std::string Label(Section s, int i) {
        return mnemonic::TypeDigit(s) + plat::ZeroPadded(i, 4);
    }

    void ShowMap(Section s) {
        con_.Clear();
        con_.PrintLine(kRulerTens);
        con_.PrintLine(kRulerUnits);
        const int count = Shown(s);
        for (int i = 1; i <= count; ++i) {
            // Pauses before marks 501, 1001 and so on. A section of exactly 500 gets just the
            // pause at the end of the map.
            if (i % kPerScreen == 1 && i > 1) {
                con_.EndLine();
                Pause();
            }
            // A new labelled line starts at marks 1, 51, 101 and so on, so 120 entries give two
            // full lines and one of 20 marks.
            if (i % kPerLine == 1) {
                con_.EndLine();
                con_.Print(Label(s, i) + "  ");
            }
            con_.Print(Used(s, i) ? "x" : "o");
        }
        con_.EndLine();
        Pause();
    }

    void ListNetworkComments() {
        const int count = Shown(Section::Networks);
        for (int n = 1; n <= count; ++n) {
            // This is also true for network 1, so the list starts with a pause and a form feed
            // before its first page.
            if (n % kNetworksPerPage == 1) {
                con_.EndLine();
                Pause();
                con_.Print("\f");
            }
            con_.Print(Label(Section::Networks, n) + "  ");
            // Used has confirmed that the first comment line exists and is not blank, which is why
            // the record number below is dereferenced directly. An unused network shows its label
            // alone.
            if (Used(Section::Networks, n))
                con_.PrintGlyphs(
                    file_.At(*mnemonic::NetworkLineRecord(file_.Counts(), n, 1)).Line());
            con_.PrintLine();
        }
        con_.EndLine();
        Pause();
    }

    plat::Platform &p_;
    plat::LineConsole con_;
    std::string fileName_;
    mnemonic::Image file_;
};

} // namespace

void RunSymlist(plat::Platform &p) {
    Symlist(p).Run();
}

} // namespace symlist
