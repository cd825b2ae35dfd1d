// The Environment menu: choosing the loadable DX functions and creating the
// project's environment file from the configuration.
#include <algorithm>

#include "cfgedit/editor.h"
#include "common/colour_table.h"
#include "config/config_file.h"
#include "config/environment.h"
#include "ladder/environment.h"
#include "platform/files.h"

namespace cfgedit {

namespace slot = common::slot;
namespace scan = common::scan;

namespace {

constexpr std::string_view kHitReturn = "HIT CARRIAGE RETURN TO CONTINUE";

} // namespace

void Editor::EnvironmentMenu() {
    // The bar is a member rather than a local line because SelectDx draws it again above its own
    // selection line.
    RunLine(envBar_, [this] { ShowMainBar(); });
}

// ------------------------------------------------------------------ Select Dx

std::string Editor::FunctionName(int index) const {
    // An empty slot holds 0, so it comes out as four blanks, as does an index past the catalogue.
    // The fixed width lets a new name overwrite the old one completely on the screen.
    if (index <= 0 || index >= config::kCataloguePlaces) return "    ";
    std::string name = catalogue_.places[index].name.substr(0, 4);
    name.resize(4, ' ');
    return name;
}

void Editor::LoadStandardNames() {
    // The standard functions' names come from the installation's DXPROM.
    static constexpr int kSlotOfIndex[] = {0, 0, 1, 3, 4};
    if (!p_.files.Exists(config::kStandardFunctions)) return;
    const std::vector<std::string> lines = p_.files.ReadLines(config::kStandardFunctions);
    // Lines are taken in pairs, a definition and then its name. Testing at + 1 keeps a last
    // definition without a name from reading past the end, and the limit of 40 stops after 20
    // pairs.
    for (size_t at = 0; at + 1 < lines.size() && at < 40; at += 2) {
        const auto values = config::ParseDefinitionLine(lines[at]);
        if (!values) continue;
        // The first value is a count n and the op code comes after 2n further values: with n = 3
        // it is at index 7.
        const int code = (*values)[2 * (*values)[0] + 1];
        // Places 1 to 4 of the catalogue belong to slots 0, 1, 3 and 4, so a definition with
        // another op code leaves the catalogue alone. The name is cut to four characters and
        // carries no op code byte, unlike the library entries SelectFunction reads.
        for (int index = 1; index <= 4; ++index)
            if (code == config::OpCodeOfSlot(kSlotOfIndex[index]))
                catalogue_.places[index] = {lines[at + 1].substr(0, 4), 1, 0};
    }
}

void Editor::DrawSelectDx() {
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    BlankRow(7);
    const int family = catalogue_.libraryModel >= 3 ? 16 : 12;
    // Model 0 means no library was read. It has to be tested first, since the family worked out
    // above would count it as a K12 library.
    if (catalogue_.libraryModel == 0) {
        Text(7, 22, "NO LOADABLE FILE LOADED");
    } else if ((cfg_.model >= 3 ? 16 : 12) != family) {
        // Families are compared, not models, so a library catalogued for one model of 3 or above
        // also suits the others of that range.
        Text(7, 22, "LOADABLE FILE MIS MATCH CONTROLLER SELECTED");
    } else {
        Text(7, 22, family == 16 ? "K16 LOADABLE FILE SELECTED" : "K12 LOADABLE FILE SELECTED");
    }
    for (int k = config::kFirstLibraryPlace; k <= config::kLastLibraryPlace; ++k) {
        const int fg = k == libraryCursor_ ? slot::BarHighFg : slot::FrameFg;
        // Eight names go on a row, eight columns apart: place 10 is drawn at row 10, column 24.
        Text(9 + k / 8, 8 + 8 * (k % 8), FunctionName(k), fg,
             fg == slot::FrameFg ? slot::FrameBg : slot::BarBg);
    }
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(17, 25, "FUNCTIONS IN CONTROLLER BY OP CODE");
    Text(18, 8, " 1E      3E      5E      7E      9E      BE      DE      FE ");
    Text(21, 8, " 1F      3F      5F      7F      9F      BF      DF      FF ");
    for (int s = 0; s < config::kDxSlots; ++s) {
        const bool cursor = s == slotCursor_;
        // The two rows of slots lie three screen rows apart, each under its op code line: slot 9
        // is drawn at row 22, column 16, below the label on row 21.
        Text(19 + 3 * (s / 8), 8 + 8 * (s % 8), FunctionName(cfg_.dxSlots[s]),
             cursor ? slot::BarHighFg : slot::FrameFg, cursor ? slot::BarBg : slot::FrameBg);
    }
}

// Slot 3 alone decides the direction and both slots are then written, so the pair ends up equal
// even if only one was filled before. The values 3 and 4 are the catalogue places
// LoadStandardNames fills.
void Editor::ToggleExtended() {
    const bool on = cfg_.dxSlots[3] == 0;
    cfg_.dxSlots[3] = on ? 3 : 0;
    cfg_.dxSlots[4] = on ? 4 : 0;
}

void Editor::ClearSlot(int s) {
    if (s == 3 || s == 4) { // the extended functions come and go together
        cfg_.dxSlots[3] = cfg_.dxSlots[4] = 0;
    } else if (s >= 2) {
        // Slots 0 and 1 match neither branch, so a request to clear them changes nothing.
        cfg_.dxSlots[s] = 0;
    }
}

void Editor::SelectFunction() {
    // The range test relies on the order of the model constants. It runs before the chosen place
    // is looked at, so these models get the extended pair even when the selection is then refused.
    if (cfg_.model >= config::kK16AQ227 && cfg_.model <= config::kK16XQ235) {
        cfg_.dxSlots[3] = 3;
        cfg_.dxSlots[4] = 4;
    }
    const config::CatalogueEntry &e = catalogue_.places[libraryCursor_];
    // An empty library place works as an eraser: it clears the slot under the Controller cursor,
    // not one derived from the library cursor.
    if (e.Empty()) {
        ClearSlot(slotCursor_);
        return;
    }
    // A library name carries its op code as a fifth character. The cast matters where char is
    // signed: 0x9E would otherwise arrive as -98 and match no slot.
    const int opCode = static_cast<unsigned char>(e.name.size() > 4 ? e.name[4] : 0);
    const int s = config::SlotOfOpCode(opCode);
    if (!config::IsDxOpCode(opCode) || !config::IsLoadableSlot(s)) {
        Refuse(4, 1, " OP CODE OF A STANDARD FUNCTION: NOT SELECTED  CR TO CONTINUE");
        return;
    }
    // The op code picks the slot, so the Controller cursor plays no part and a function already
    // there is replaced.
    cfg_.dxSlots[s] = libraryCursor_;
}

void Editor::SelectDx() {
    const int model = cfg_.model;
    const std::vector<uint16_t> library =
        config::ReadWordFile(p_.files, config::LibraryNameFor(model));
    // Passing model 0 for an empty library is what makes DrawSelectDx report that no loadable file
    // is loaded.
    const config::LibraryScan scan =
        config::CatalogueLibrary(library, catalogue_, library.empty() ? 0 : model);
    // This follows the library scan so that the standard names in places 1 to 4 stand whatever the
    // scan did to the catalogue.
    LoadStandardNames();
    // A damaged library is catalogued as far as it is sound; say what was left out.
    for (const std::string &problem : scan.problems) {
        ShowMainBar();
        Refuse(4, 1,
               std::string(config::LibraryNameFor(model)) + ": " + problem + "  CR TO CONTINUE");
    }
    // Library and Controller move a cursor over the library's places or the
    // configuration's slots until Esc.
    auto cursorOver = [this](bool lib) {
        // The flag is captured by value because the action runs from the menu long after
        // cursorOver has returned.
        return [this, lib] {
            frame_.UseColours(slot::BarFg, slot::BarBg);
            BlankRow(4);
            Text(
                4, 1,
                lib ? " Use Cursor Keys to position Cursor,CR to select, and ESC to exit function"
                    : " Use Cursor Keys to position Cursor,DEL to erase, and ESC to exit function");
            int &cursor = lib ? libraryCursor_ : slotCursor_;
            // Slots 0 and 1 are out of the cursor's reach, in keeping with ClearSlot, which does
            // not touch them.
            const int low = lib ? config::kFirstLibraryPlace : 2;
            const int high = lib ? config::kLastLibraryPlace : config::kDxSlots - 1;
            for (;;) {
                DrawSelectDx();
                const plat::KeyCode k = frame_.WaitKey();
                if (common::IsKey(k, common::kEsc)) break;
                // Left and Right wrap round at the ends, while Up and Down move a whole row of
                // eight and stay put when that would leave the range.
                if (common::IsExtended(k, scan::Right)) cursor = cursor == high ? low : cursor + 1;
                if (common::IsExtended(k, scan::Left)) cursor = cursor == low ? high : cursor - 1;
                if (common::IsExtended(k, scan::Up) && cursor - 8 >= low) cursor -= 8;
                if (common::IsExtended(k, scan::Down) && cursor + 8 <= high) cursor += 8;
                if (lib && common::IsKey(k, common::kEnter)) SelectFunction();
                if (!lib && common::IsExtended(k, scan::Del)) ClearSlot(slotCursor_);
                if (!lib && (common::IsKey(k, 'E') || common::IsKey(k, 'e'))) ToggleExtended();
            }
            BlankRow(4);
        };
    };
    // Clear, Extended and Select work on the cursors as Library and Controller last left them, so
    // those two items are normally used first.
    const common::Menu choice{
        .items = {{"Library", 0, topic::SelectDx, cursorOver(true)},
                  {"Controller", 0, topic::SelectDx + 1, cursorOver(false)},
                  {"Clear", 0, topic::SelectDx + 2, [this] { ClearSlot(slotCursor_); }},
                  {"Extended", 0, topic::SelectDx + 3, [this] { ToggleExtended(); }},
                  {"Select", 0, topic::SelectDx + 4, [this] { SelectFunction(); }},
                  {.label = "Previous", .closes = true}},
        .form = common::MenuForm::Line,
        .row = 3,
        .cell = 12};
    RunLine(choice, dxItem_, [this] {
        ShowMainBar();
        envBar_.Draw();
        DrawSelectDx();
    });
}

// ------------------------------------------------------------------ Init Evironment

void Editor::CreateEnvironment() {
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(20, 15, "WARNING DO NOT USE WITH EXISTING LADDER PROGRAMS");
    Text(21, 6, "SEE CONVERT FUNCTIONS IN THE LADDER UTILITES FOR MORE INFORMATION");
    const std::string_view prompt = "ENTER Y TO BEGIN THE CREATION OF ENVIRONMENT FILE:";
    Text(22, 14, prompt);
    p_.screen.ShowCursor(true);
    // The field is five characters wide so that the word MKEVN fits as well as a single Y.
    const common::FieldResult r =
        frame_.FieldEdit(5, 22, 14 + static_cast<int>(prompt.size()), "", 1);
    p_.screen.ShowCursor(false);
    std::string answer = r.text;
    // For a blank answer the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased. The min below covers the same case for the leading blanks.
    answer.erase(answer.find_last_not_of(' ') + 1);
    answer.erase(0, std::min(answer.size(), answer.find_first_not_of(' ')));
    if (answer != "Y" && answer != "y" && answer != "MKEVN") return;
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    auto stop = [&](std::string_view message) {
        Text(23, 5, message);
        WaitEnter();
    };
    // A plain Y is refused once the project's ladder file has content; a missing or zero-length
    // file passes. MKEVN leaves this test out.
    if (answer != "MKEVN") {
        const auto length = p_.files.Length(project_);
        if (length && *length > 0) {
            Text(23, 19, "LADDER FILE EXISTS. CAN NOT CREATE .EVN");
            WaitEnter();
            return;
        }
    }
    Text(8, 27, "CREATING ENVIRONMENT FILE");
    frame_.SetStep(130);
    // The environment is built in memory first. Each fault below returns before WriteEnvironment,
    // so a failed creation leaves the environment file as it was.
    const config::EnvironmentMade made = config::DeriveEnvironment(p_.files, cfg_, catalogue_);
    using Fault = config::EnvironmentFault;
    const std::string listName = config::RModelListName(cfg_.model);
    switch (made.fault) {
    case Fault::None:
        break;
    case Fault::ListMissing:
        return stop(listName + " NOT FOUND OR NOT A FUNCTION LIST, CREATION ABORTED");
    case Fault::StandardIncomplete:
        return stop("DXPROM NOT FOUND OR INCOMPLETE, CREATION ABORTED");
    case Fault::ListIncomplete:
        return stop(listName + " INCOMPLETE, CREATION ABORTED");
    case Fault::ConfigurationFunction:
        return stop("DX func selected from Configuration not in Library, Creation aborted");
    case Fault::LibraryFunctionMissing:
        return stop("DX FUNCTION NOT FOUND IN LIBRARY, CREATION ABORTED");
    }
    ladder::WriteEnvironment(p_.files, environmentFile_, made.environment);
    Text(10, 21, "CREATION OF ENVIRONMENT FILE COMPLETED");
    Text(12, 24, kHitReturn);
    WaitEnter();
}

} // namespace cfgedit
