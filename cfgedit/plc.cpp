// The PLC screen: model, memory, extended memory and redundancy.
#include "cfgedit/editor.h"
#include "common/colour_table.h"

namespace cfgedit {

namespace slot = common::slot;

// Paints the headings at row 12 and the current values beneath them at row 14. It only reads cfg_,
// so PlcScreen can run it in its drawing callback after a change.
void Editor::DrawPlc() {
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(12, 2, "    CONTROLLER     MEMORY     EXTENDED     REDUNDANT");
    Text(14, 6, config::ModelName(cfg_.model));
    Text(14, 21, config::MemoryLabel(cfg_.memory));
    Text(14, 31, config::ExtendedLabel(cfg_.extended));
    constexpr std::string_view kRedundant = "    YES NO  ";
    // The string holds three cells of four characters, so value 1 starts at 0 and shows blanks, 2
    // starts at 4 and shows YES, 3 starts at 8 and shows NO. The clamp keeps the offset inside the
    // string, as substr throws past the end.
    Text(14, 44, kRedundant.substr((std::clamp(cfg_.redundant, 1, 3) - 1) * 4, 3));
}

void Editor::PlcScreen() {
    // Every change but Redundant is checked against the model's memory.
    auto checked = [this](std::function<bool()> change) {
        // The change runs first and reports whether the result fits. On false the message stays
        // until Enter, and this wrapper does not undo what the change stored.
        return [this, change] {
            if (change()) return;
            frame_.UseColours(slot::FrameFg, slot::FrameBg);
            Text(20, 2, "CONTROLLER AND MEMORY SPECIFICATIONS DO NOT MATCH. CR TO CONTINUE");
            WaitEnter();
            BlankRow(20);
        };
    };
    const common::Menu plc{.items = {{"Style", 0, topic::Plc, checked([this] {
                                          return config::SelectModel(
                                              cfg_, cfg_.model % config::kModelCount + 1);
                                      })},
                                     {"Memory", 0, topic::Plc + 1, checked([this] {
                                          // Steps through 1 to kMemoryRows and wraps to 1. The new
                                          // value is stored before the check, so a mismatch still
                                          // leaves it selected and the next press moves on from
                                          // there.
                                          cfg_.memory = cfg_.memory % config::kMemoryRows + 1;
                                          return config::CheckMemory(cfg_);
                                      })},
                                     {"Extended", 0, topic::Plc + 2, checked([this] {
                                          cfg_.extended = cfg_.extended % config::kExtendedRows + 1;
                                          return config::CheckMemory(cfg_);
                                      })},
                                     {"Redundant", 0, topic::Plc + 3,
                                      [this] { cfg_.redundant = cfg_.redundant % 3 + 1; }},
                                     {.label = "Previous", .closes = true}},
                           .form = common::MenuForm::Line,
                           .row = 2,
                           .cell = 10};
    RunLine(plc, plcItem_, [this] {
        ShowMainBar();
        DrawPlc();
    });
}

} // namespace cfgedit
