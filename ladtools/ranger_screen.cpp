// The Ranger screen.
#include "ladtools/program.h"
#include "ladtools/ranger.h"
#include "ladtools/text.h"

namespace ladtools {

// Shows the twenty entries in two blocks of ten, with the selected one in the current-entry
// colours.
void Ladtools::DrawRangerDisplay() {
    Display(7, 5, "FROM      TO   OFFSET");
    Display(7, 45, "FROM      TO   OFFSET");
    for (int k = 1; k <= 20; ++k) {
        const RangeEntry &e = ranges_[static_cast<std::size_t>(k - 1)];
        const std::string line = Fit(e.from, 5) + "   " + Fit(e.to, 5) + "   " + Fit(e.offset, 6);
        // Entries 1-10 fill rows 8-17 at column 5, and 11-20 the same rows at column 45: k = 13
        // gives 12 % 10 + 8 = row 10.
        const int row = 7 + (k - 1) % 10 + 1, column = k <= 10 ? 5 : 45;
        if (k == rangeEntry_)
            Write(row, column, line, kCurrentFg, kCurrentBg);
        else
            Display(row, column, line);
    }
    Display(19, 5, "SOURCE= " + Fit(params.source, 25));
    Display(19, 45, "OUTPUT= " + Fit(params.output, 25));
}

void Ladtools::RangerUtility() {
    DrawRangerDisplay();
    RunUtilityBar(rangerMenu_, rangerChosen_, [this] {
        DrawRangerDisplay();
        return true;
    });
}

// An empty answer leaves the entry alone. An answer whose number is 0 clears the whole entry,
// offset included, not just the reference asked for.
void Ladtools::RangerReference(bool from) {
    RangeEntry &e = ranges_[static_cast<std::size_t>(rangeEntry_ - 1)];
    const std::string answer = Ask(from ? "Enter From Reference " : "Enter To Reference ");
    if (!answer.empty()) {
        if (common::FieldNumber(answer) == 0)
            e = {};
        else
            (from ? e.from : e.to) = ReferenceText(answer);
    }
    BlankRow(4);
    nextItem_ = from ? 4 : 5;
}

void Ladtools::RangerOffset() {
    RangeEntry &e = ranges_[static_cast<std::size_t>(rangeEntry_ - 1)];
    const std::string answer = Ask("Enter Offset ");
    if (!answer.empty()) {
        if (common::FieldNumber(answer) == 0) {
            e = {};
        } else {
            e.offset = OffsetText(answer);
            // Moves on to the next entry and wraps at the end: 5 becomes 6, and 20 % 20 + 1
            // returns to 1. An offset of 0 clears the entry and stays on it.
            rangeEntry_ = rangeEntry_ % 20 + 1;
        }
    }
    BlankRow(4);
    nextItem_ = 3;
}

// Does nothing without both file names or when the output is the source. The environment must be
// read before the entries are parsed, because the bases of the ranges are computed from it. The
// moved program is built in memory and handed to SaveOutput after the whole source has been
// copied.
void Ladtools::ProceedRanger() {
    if (params.source.empty() || params.output.empty() || OutputIsSource()) return;
    errors.Prepare(params.list);
    const std::string copied = CopiedSourceEnvironment();
    {
        FileStep s(*this, step::ReadEnvironment, params.sourceEnvironment + " FILE ERROR");
        ReadLadderEnvironment(p.files, params.sourceEnvironment, environment);
    }
    const std::vector<ParsedRange> ranges = ParseRanges(ranges_, ComputeRanges(environment));
    errors.Prepare(params.list);
    RecordBuffer output;
    {
        FileStep s(*this, step::ReadSource, params.source + "  FILE ERROR");
        RangeCopy(p.files, errors, params.source, output, ranges);
    }
    SaveOutput({params.output, &output.Bytes(), params.outputEnvironment, copied,
                step::CopyEnvironment, params.sourceEnvironment + " FILE ERROR"});
    ShowOutcome("Operation Complete");
}

} // namespace ladtools
