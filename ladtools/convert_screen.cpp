// The Convert and Sizes screens.
#include <cmath>
#include <cstdlib>

#include "ladtools/convert.h"
#include "ladtools/program.h"
#include "ladtools/text.h"

namespace ladtools {

namespace slot = common::slot;

namespace {

// A number with a sign place: " 5", "-5".
std::string Signed(long n) {
    // The sign is written separately, so std::labs keeps to_string from adding a second minus.
    return (n < 0 ? "-" : " ") + std::to_string(std::labs(n));
}

} // namespace

// Drawn before the bar opens and again after each item, so a changed name or network number shows
// at once. A last network of 9999 is the default and the highest that PromptTo takes, and is shown
// as LAST.
void Ladtools::DrawConvertDisplay() {
    Display(16, 10, "SOURCE FILE= " + Fit(params.source, 22));
    Display(17, 10, "OUTPUT FILE= " + Fit(params.output, 22));
    Display(18, 10, "LIST FILE=  " + Fit(params.list, 22));
    Display(19, 10, "FROM NETWORK  " + RightAligned(params.from, 4));
    Display(19, 35,
            "TO NETWORK    " +
                (params.to == 9999 ? std::string("LAST") : Fit(Signed(params.to), 4)));
    DrawSizesTable();
}

void Ladtools::DrawSizesTable() {
    const ConversionTable &t = conversion_;
    Display(8, 27, "OLD         NEW      RELOCATION");
    // Columns 39 and 48 are where NEW and RELOCATION stand in the heading just drawn from column
    // 27 (27 + 12 and 27 + 21). If its spacing changes, these two must change with it.
    Write(8, 39, "NEW", t.newActive ? kCurrentFg : slot::WorkFg,
          t.newActive ? kCurrentBg : slot::WorkBg);
    Write(8, 48, "RELOCATION", t.newActive ? slot::WorkFg : kCurrentFg,
          t.newActive ? slot::WorkBg : kCurrentBg);
    const char *rows[] = {"0XXXX", "1XXXX", "3XXXX", "4XXXX", "CONST"};
    for (int r = 0; r < 5; ++r)
        Display(10 + r, 16, rows[r]);
    for (std::size_t r = 0; r < 4; ++r) {
        const int row = 10 + static_cast<int>(r);
        Display(row, 26, RightAligned(t.old[r], 4));
        Display(row, 38, RightAligned(t.now[r], 4));
        Display(row, 48, RightAligned(t.relocation[r], 4));
    }
    Display(14, 26, t.oldLargeConstants ? " 9999" : "  999");
    Display(14, 38, t.newLargeConstants ? " 9999" : "  999");
}

void Ladtools::ConvertUtility() {
    DrawConvertDisplay();
    RunUtilityBar(convertMenu_, convertChosen_, [this] {
        DrawConvertDisplay();
        return true;
    });
}

// Each entry reads the environment and refills the table, so sizes and relocations typed on an
// earlier visit are dropped.
void Ladtools::SizesBar() {
    {
        FileStep s(*this, step::ReadEnvironment, params.sourceEnvironment + " FILE ERROR");
        ReadLadderEnvironment(p.files, params.sourceEnvironment, environment);
    }
    conversion_.Fill(environment);
    DrawSizesTable();
    RunUtilityBar(sizesMenu_, sizesChosen_, [this] {
        DrawSizesTable();
        // Proceed sets closeSizes_. It is cleared here so that the next visit does not close after
        // its first item, and row 3 is blanked because a false return leaves the bar without the
        // menu's escape action.
        if (!closeSizes_) return true;
        closeSizes_ = false;
        BlankRow(3);
        return false;
    });
}

void Ladtools::PromptSize(int row) {
    static const char *prompts[] = {"ENTER 0XXXX=", "ENTER 1XXXX=", "ENTER 3XXXX=", "ENTER 4XXXX="};
    const std::string answer = Ask(prompts[row]);
    if (!answer.empty()) {
        const double typed = std::strtod(answer.c_str(), nullptr);
        const long bound = row <= 1 ? 8192 : 9999;
        // A number too large for lround, or not finite, becomes bound + 1 so that the range test
        // refuses it: for row 0, 1e12 becomes 8193. Fractions are rounded, so 99.6 becomes 100.
        const long value =
            std::isfinite(typed) && std::fabs(typed) < 1e9 ? std::lround(typed) : bound + 1;
        const std::size_t r = static_cast<std::size_t>(row);
        // Both columns share the bound, and a new size must also pass NewSizeAllowed. Relocations
        // may be negative: -16 is taken for any row.
        if (value < -bound || value > bound ||
            (conversion_.newActive && !ConversionTable::NewSizeAllowed(row, value)))
            Refuse("BAD VALUE ");
        else if (conversion_.newActive)
            conversion_.now[r] = static_cast<int>(value);
        else
            conversion_.relocation[r] = static_cast<int>(value);
    }
    BlankRow(4);
}

// Reached from the Sizes bar, so environment and conversion_ have been filled by SizesBar. The
// name test comes first because the output must not replace the program being read.
void Ladtools::ProceedConvert() {
    if (params.source.empty() || params.output.empty() || OutputIsSource()) {
        ShowOutcome("CONVERSION ABORTED");
        return;
    }
    const LadderEnvironment converted = ConvertedEnvironment(environment, conversion_);
    BlankErrorArea();
    errors.Prepare(params.list);
    ConvertHandler convert(environment, converted, conversion_);
    // Converted records gather in memory, so the output program is not touched until the walk has
    // returned. A read error leaves before SaveOutput.
    RecordBuffer output;
    WalkEnd end;
    {
        FileStep s(*this, step::ReadSource, params.source + "  FILE ERROR");
        end = WalkNetworks(p.files, errors, converted, {params.source, params.from, params.to},
                           convert, &output);
    }
    // The output environment file is written with the program it describes.
    SaveOutput({params.output, &output.Bytes(), params.outputEnvironment,
                ladder::FormatEnvironment(converted.file), step::WriteOutput,
                params.outputEnvironment + " FILE ERROR"});
    ShowOutcome(end == WalkEnd::Aborted ? "CONVERSION ABORTED" : "CONVERSION COMPLETED");
}

} // namespace ladtools
