// The Clean (with Map EOS), Merge and Cutter screens.
#include <algorithm>
#include <cstdlib>

#include "ladtools/program.h"

#include "common/file_name.h"
#include "ladtools/segments.h"
#include "ladtools/text.h"
#include "platform/files.h"

namespace ladtools {

namespace {

// Twelve headings of five characters, matching the four-digit numbers that are shown at columns 5,
// 10, 15 and so on up to 60.
constexpr std::string_view kNetHeading =
    " NET  NET  NET  NET  NET  NET  NET  NET  NET  NET  NET  NET  ";

// A number with a sign place and a trailing blank.
std::string SignedNumber(long n) {
    return (n < 0 ? "-" : " ") + std::to_string(std::labs(n)) + " ";
}

} // namespace

// Blanks the old name on the screen and edits an empty field in its place. The result stops at the
// first blank, so a name cannot contain one, and a field that starts with a blank counts as empty.
// Without a blank, find returns npos and the whole text is kept.
std::string Ladtools::EditName(int row, int column, int blank, int width) {
    Display(row, column, std::string(static_cast<std::size_t>(blank), ' '));
    frame.UseColours(common::slot::WorkFg, common::slot::WorkBg);
    const common::FieldResult r = frame.FieldEdit(width, row, column, "", 1);
    return r.text.substr(0, r.text.find(' '));
}

void Ladtools::DrawNetHeading() {
    Display(20, 5, kNetHeading);
}

// ---------------------------------------------------------------- Clean

void Ladtools::DrawCleanDisplay() {
    Display(8, 30, "SOURCE FILE=  " + Fit(params.source.substr(0, 12), 12));
    Display(9, 30, "OUTPUT FILE=  " + Fit(params.output.substr(0, 12), 12));
    // The shorter text is padded with blanks so that it covers what the longer one left on the
    // screen. The insert line below does the same.
    Display(10, 30, removeEos_ ? "REMOVE EOS FROM FILE=  YES" : "REMOVE EOS FROM FILE=  NO ");
    Display(11, 30,
            insertEos_ ? "INSERT EOS AT THESE LOCATIONS" : "DO NOT INSERT EOS             ");
}

void Ladtools::CleanUtility() {
    DrawCleanDisplay();
    RunUtilityBar(cleanMenu_, cleanChosen_, [this] {
        DrawCleanDisplay();
        return true;
    });
}

// The answer, an empty one too, is the output.
void Ladtools::PromptCleanOutput() {
    // A refused name leaves the previous output in place. The environment name is set together
    // with the output, so the two stay a pair.
    const std::string answer = Ask("OUTPUT  ");
    if (answer.empty() || Usable(answer, common::BaseNameFault(answer))) {
        params.output = answer;
        params.outputEnvironment = answer.empty() ? "" : EnvironmentName(answer);
    }
    BlankRow(4);
}

// Starts from an empty list, so locations entered earlier are lost even if the first answer is
// empty. An empty answer ends the entry and leaves the remaining places at -1, which the copy
// passes over.
void Ladtools::EnterEosLocations() {
    eosLocations_ = NoEosLocations();
    Display(19, 30, "insert AT networks ");
    for (int row = 21; row <= 24; ++row)
        Write(row, 2, std::string(76, ' '), common::slot::FrameFg, common::slot::FrameBg);
    DrawNetHeading();
    for (std::size_t i = 0; i < eosLocations_.size();) {
        const std::string answer = Ask("ENTER NET ");
        if (answer.empty()) break;
        // Nine digits are more than a valid network number needs and stay below 2147483647, so
        // they fit a long of 32 bits.
        const long n =
            common::FieldNumber(answer.substr(0, std::min<std::size_t>(answer.size(), 9)));
        if (n < 0 || n > 9999) {
            Refuse("BAD NET");
            // The index does not advance, so the same place is asked for again.
            continue;
        }
        eosLocations_[i] = static_cast<int>(n);
        // Twelve numbers to a row: i = 12 gives r = 2 and c = 1, shown at row 22, column 5, and
        // the last place, i = 31, lands at row 23, column 40.
        const int r = static_cast<int>(i) / 12 + 1, c = static_cast<int>(i) % 12 + 1;
        Display(20 + r, 5 * c, RightAligned(n, 4));
        ++i;
    }
    BlankRow(4);
}

// Copies the whole source into an empty image under the remove and insert settings, then saves it
// with the source's environment. An empty name, or an output equal to the source, ends the method
// before anything on the screen changes.
void Ladtools::ProceedClean() {
    if (params.source.empty() || params.output.empty() || OutputIsSource()) return;
    Write(19, 2, std::string(78, ' '), common::slot::FrameFg, common::slot::FrameBg);
    BlankErrorArea();
    const std::string copied = CopiedSourceEnvironment();
    params.from = 1;
    params.to = 9999;
    errors.Prepare(params.list);
    ProgramImage output;
    // With search left false the copy starts at record 1, so records ahead of the first network
    // are kept as well.
    CopyRequest request{.remove = removeEos_, .insert = insertEos_, .locations = eosLocations_};
    WalkEnd end;
    {
        FileStep s(*this, step::ReadSource, params.source + "  FILE ERROR");
        end = CopyNetworks(p.files, errors, params.source, output, request);
    }
    // After an abort a null pointer goes in place of the bytes, so the partial copy is not handed
    // over.
    SaveOutput({params.output, end == WalkEnd::Aborted ? nullptr : &output.Bytes(),
                params.outputEnvironment, copied, step::CopyEnvironment,
                params.sourceEnvironment + " FILE ERROR"});
    ShowOutcome(end == WalkEnd::Aborted ? "CLEAN ABORTED" : "CLEAN COMPLETED");
}

// Reads the map first and draws it afterwards, so a file error in the reading step comes before
// any mark is shown. The source is not changed.
void Ladtools::MapEosUtility() {
    if (params.source.empty()) return;
    BlankErrorArea();
    Display(19, 30, "MAP END OF SEGMENTS");
    DrawNetHeading();
    EosMap map;
    {
        FileStep s(*this, step::ReadSource, params.source + "  FILE ERROR");
        map = MapEos(p.files, params.source);
    }
    // Rows 21-23 hold 36 marks; the count of any further ones is shown at
    // the end of row 19.
    long hidden = 0;
    for (std::size_t r = 0; r < map.rows.size(); ++r)
        for (std::size_t c = 0; c < map.rows[r].size(); ++c) {
            // Three rows of twelve fit above row 24, which is needed for the closing texts.
            // Further marks are counted instead of drawn.
            if (r >= 3) {
                ++hidden;
                continue;
            }
            Display(21 + static_cast<int>(r), 5 * static_cast<int>(c + 1),
                    RightAligned(map.rows[r][c], 4));
        }
    if (hidden > 0) Display(19, 55, "MORE MARKS " + RightAligned(hidden, 5));
    if (map.endOfLogic) {
        // The end of logic opened a row of its own in the map, so this lands below the marks: five
        // marks make two rows, and EOL goes to row 22. The cap keeps it on row 24 for long maps.
        const int row = std::min(20 + static_cast<int>(map.rows.size()), 24);
        Display(row, 5, "EOL " + RightAligned(map.end, 4));
    } else {
        Display(24, 5, "END OF FILE AT" + SignedNumber(map.end));
    }
    Display(24, 50, "current net= " + RightAligned(map.end, 4));
    Display(24, 30, "utility done");
}

// ---------------------------------------------------------------- Merge

void Ladtools::DrawMergeDisplay() {
    Display(7, 30, "SOURCE FILES    ");
    for (int k = 1; k <= 8; ++k) {
        const std::string line = "MERGE  " + std::to_string(k) + "  " +
                                 Fit(mergeSlots_[static_cast<std::size_t>(k - 1)].name, 35);
        if (k == mergeSlot_)
            Write(7 + k, 12, line, kCurrentFg, kCurrentBg);
        else
            Display(7 + k, 12, line);
    }
    Display(16, 12, "OUTPUT FILE= " + Fit(params.output, 36));
    Display(17, 12, mergeAppend_ ? "APPEND OUTPUT = YES" : "APPEND OUTPUT = NO ");
}

void Ladtools::MergeUtility() {
    // The selection returns to the first slot whenever the screen is entered.
    mergeSlot_ = 1;
    DrawMergeDisplay();
    RunUtilityBar(mergeMenu_, mergeChosen_, [this] {
        DrawMergeDisplay();
        return true;
    });
}

// Sets or clears the selected source slot. An empty name clears the slot, while a refused one
// changes nothing. The output file is not accepted as a source, since the merge would then read
// and replace the same file.
void Ladtools::MergeSource() {
    ProgramSlot &slot = mergeSlots_[static_cast<std::size_t>(mergeSlot_ - 1)];
    const std::string name = EditName(7 + mergeSlot_, 22, 34, 34);
    if (name.empty()) {
        slot = {};
    } else if (!Usable(name, common::BaseNameFault(name))) {
        // refused on the prompt line; the slot keeps its file
    } else if (SameName(name, params.output)) {
        Refuse("USED AS OUTPUT FILE");
    } else {
        slot.name = name;
        slot.environment = EnvironmentName(name);
        MoveSlot(mergeSlot_, 1);
    }
}

// The opposite check to the one in MergeSource: the new output must not be named in any of the
// slots. The output and its environment change after all slots have passed.
void Ladtools::MergeOutput() {
    const std::string name = EditName(16, 25, 34, 34);
    if (!Usable(name, common::BaseNameFault(name))) return;
    for (const ProgramSlot &slot : mergeSlots_)
        if (SameName(name, slot.name)) {
            Refuse("USED AS SOURCE FILE");
            return;
        }
    params.output = name;
    params.outputEnvironment = EnvironmentName(name);
}

// Merges the named slots, in slot order, into one image and writes it after the last copy. With
// Append the image starts as the existing output and is compared with that output's environment.
// Otherwise it starts empty, and the first named slot supplies the environment.
void Ladtools::ProceedMerge() {
    bool aborted = false;
    if (!params.output.empty()) {
        // Checked again here because params.output is shared with the other screens and can change
        // after the slots were filled.
        for (const ProgramSlot &slot : mergeSlots_)
            if (SameName(slot.name, params.output)) {
                Refuse("USED AS SOURCE FILE");
                return;
            }
        ProgramImage output;
        const ProgramSlot *first = nullptr; // the first named slot
        for (const ProgramSlot &slot : mergeSlots_)
            if (!first && !slot.name.empty()) first = &slot;
        // Without Append the output starts empty, with the first program's
        // environment: both are written with the merged program at the end.
        std::string environmentText;
        std::vector<std::string> environmentLines;
        if (!mergeAppend_ && first) {
            FileStep e(*this, step::CopyEnvironment, first->environment + " FILE ERROR");
            environmentText = CopiedEnvironment(p.files, first->environment);
            // The environment is split into lines from memory, because the output's environment
            // file is not written until the merge is saved.
            plat::TextReader lines(environmentText, params.outputEnvironment);
            while (auto line = lines.ReadLine())
                environmentLines.push_back(std::move(*line));
        } else {
            FileStep s(*this, step::WriteOutput, params.output + "  FILE ERROR");
            // Without Append this branch is reached only when no slot is named, and the existing
            // output is then deleted.
            if (mergeAppend_)
                output.Load(p.files, params.output);
            else
                p.files.DeleteIfExists(params.output);
        }
        bool copied = false;
        if (first) errors.Prepare(params.list);
        for (int k = 1; first && k <= 8 && !aborted; ++k) {
            const ProgramSlot &slot = mergeSlots_[static_cast<std::size_t>(k - 1)];
            if (slot.name.empty()) continue;
            mergeSlot_ = k;
            bool equal;
            {
                FileStep e(*this, step::CopyEnvironment, params.outputEnvironment + " FILE ERROR");
                // With Append the lines come from the output's own environment file. Otherwise
                // they are those of the first named slot, so later slots must agree with it.
                const auto outputLines =
                    mergeAppend_ ? p.files.ReadLines(params.outputEnvironment) : environmentLines;
                FileStep f(*this, step::CopyEnvironment, slot.environment + " FILE ERROR");
                equal = CompareEnvironments(p.files.ReadLines(slot.environment), outputLines);
            }
            if (!equal) {
                // A mismatch skips just this slot, and the remaining ones are still tried.
                Display(4, 7, "ENVIRONMENT FILE MISMATCH " + SignedNumber(k));
                continue;
            }
            params.from = 1;
            params.to = 9999;
            // The Clean settings are switched off, in line with the default request passed below,
            // which keeps the source's marks and inserts none.
            removeEos_ = insertEos_ = false;
            errors.Prepare(params.list);
            FileStep r(*this, step::ReadSource, slot.name + "  FILE ERROR");
            // The image is carried from slot to slot, so the networks of slot 2 follow those of
            // slot 1.
            aborted = CopyNetworks(p.files, errors, slot.name, output, {}) == WalkEnd::Aborted;
            // Set after an abort too, so the networks copied before the key was pressed are still
            // saved. It stays false when all named slots were mismatched.
            copied = true;
        }
        if (!mergeAppend_ && first) {
            SaveOutput({params.output, copied ? &output.Bytes() : nullptr, params.outputEnvironment,
                        environmentText, step::CopyEnvironment,
                        first->environment + " FILE ERROR"});
        } else if (copied) {
            // With Append the output already has a matching environment, so the program alone is
            // written.
            FileStep s(*this, step::WriteOutput, params.output + "  FILE ERROR");
            output.Save(p.files, params.output);
        }
    }
    mergeSlot_ = 1;
    ShowOutcome(aborted ? "MERGE ABORTED" : "MERGE COMPLETED");
}

// ---------------------------------------------------------------- Cutter

void Ladtools::DrawCutterDisplay() {
    Display(7, 12, "SOURCE FILE= " + Fit(params.source, 28));
    Display(10, 17, "OUTPUT FILES           APPEND   FROM    TO");
    for (int k = 1; k <= 8; ++k) {
        const ProgramSlot &slot = cutterSlots_[static_cast<std::size_t>(k - 1)];
        // A first network of 0 means that no range was entered, and both number columns stay
        // blank. A last network of 9999 is shown as LAST.
        const bool set = slot.first != 0;
        const std::string line = std::to_string(k) + "  " + Fit(slot.name, 29) + " " +
                                 (slot.name.empty() ? "   "
                                  : slot.append     ? "YES"
                                                    : "NO ") +
                                 "   " + (set ? RightAligned(slot.first, 4) : std::string(4, ' ')) +
                                 "   " +
                                 (!set                ? std::string(4, ' ')
                                  : slot.last == 9999 ? std::string("LAST")
                                                      : RightAligned(slot.last, 4));
        if (k == cutterSlot_)
            Write(11 + k, 8, line, kCurrentFg, kCurrentBg);
        else
            Display(11 + k, 8, line);
    }
}

void Ladtools::CutterUtility() {
    DrawCutterDisplay();
    RunUtilityBar(cutterMenu_, cutterChosen_, [this] {
        DrawCutterDisplay();
        return true;
    });
}

// Refuses a source that one of the output slots already names, and leaves the old source and its
// environment in place when it does.
void Ladtools::CutterSource() {
    const std::string name = EditName(7, 25, 29, 28);
    if (!Usable(name, common::BaseNameFault(name))) return;
    for (const ProgramSlot &slot : cutterSlots_)
        if (SameName(name, slot.name)) {
            Refuse("USED AS OUTPUT FILE");
            return;
        }
    params.source = name;
    params.sourceEnvironment = EnvironmentName(name);
    nextItem_ = 2;
}

void Ladtools::CutterOutput() {
    ProgramSlot &slot = cutterSlots_[static_cast<std::size_t>(cutterSlot_ - 1)];
    const std::string name = EditName(11 + cutterSlot_, 11, 29, 29);
    if (name.empty()) {
        // Clearing the name keeps the slot's range and append setting, unlike the merge slots,
        // which are cleared whole.
        slot.name.clear();
        slot.environment.clear();
    } else if (!Usable(name, common::BaseNameFault(name))) {
        // refused on the prompt line; the slot keeps its file
    } else if (SameName(name, params.source)) {
        Refuse("USED AS SOURCE FILE");
    } else {
        slot.name = name;
        slot.environment = EnvironmentName(name);
        nextItem_ = 4;
    }
}

void Ladtools::CutterFrom() {
    ProgramSlot &slot = cutterSlots_[static_cast<std::size_t>(cutterSlot_ - 1)];
    if (PromptNetwork("FROM NET= ", "BAD NET NUMBER ", slot.first, 1, 9999)) nextItem_ = 5;
}

void Ladtools::CutterTo() {
    ProgramSlot &slot = cutterSlots_[static_cast<std::size_t>(cutterSlot_ - 1)];
    // The last network may not lie below the first: with a first of 20, 20 to 9999 is asked for.
    // The max raises the limit to 1 while no first network has been entered.
    if (!PromptNetwork("LAST NET= ", "BAD NET NUMBER ", slot.last, std::max(slot.first, 1), 9999))
        return;
    MoveSlot(cutterSlot_, 1);
    nextItem_ = 2;
}

// Cuts one range of networks out of the source for each usable slot and saves every result before
// the next slot begins. An abort therefore leaves the outputs of earlier slots complete and the
// later ones untouched.
void Ladtools::ProceedCutter() {
    bool aborted = false;
    if (!params.source.empty()) {
        // Repeated before the run because the source is shared with other screens and may now name
        // one of the outputs.
        for (const ProgramSlot &slot : cutterSlots_)
            if (SameName(slot.name, params.source)) {
                Refuse("USED AS SOURCE FILE");
                return;
            }
        removeEos_ = insertEos_ = false;
        errors.Prepare(params.list);
        for (int k = 1; k <= 8 && !aborted; ++k) {
            const ProgramSlot &slot = cutterSlots_[static_cast<std::size_t>(k - 1)];
            if (slot.name.empty()) continue;
            cutterSlot_ = k;
            // A slot without a sound range is passed over before anything
            // is touched.
            if (slot.first < 1 || slot.last < slot.first) continue;
            const std::string copied = CopiedSourceEnvironment();
            ProgramImage output;
            if (slot.append) {
                FileStep s(*this, step::WriteOutput, slot.name + "  FILE ERROR");
                // The loaded records stay in front, and the cut networks go after the last logic
                // record. Without Append the image is empty and the result replaces the file.
                output.Load(p.files, slot.name);
            }
            params.from = slot.first;
            params.to = slot.last;
            {
                FileStep r(*this, step::ReadSource, params.source + "  FILE ERROR");
                // The search starts the copy at the first network's start record. For 5 to 8 the
                // count begins at 4, rises to 5 on that record, and the start of network 9 ends
                // the copy.
                aborted = CopyNetworks(p.files, errors, params.source, output,
                                       {.first = slot.first, .last = slot.last, .search = true}) ==
                          WalkEnd::Aborted;
            }
            // The bytes are handed over after an abort as well, so this slot's output holds the
            // networks copied up to the key.
            SaveOutput({slot.name, &output.Bytes(), slot.environment, copied, step::CopyEnvironment,
                        params.sourceEnvironment + " FILE ERROR"});
        }
    }
    // After an abort the selection stays on the slot that was interrupted.
    if (!aborted) cutterSlot_ = 1;
    ShowOutcome(aborted ? "OPERATION ABORTED" : "OPERATION COMPLETED");
}

} // namespace ladtools
