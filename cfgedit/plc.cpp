// The PLC screen: model, memory, extended memory and redundancy.
#include "cfgedit/editor.h"
#include "common/colour_table.h"

namespace cfgedit {

namespace slot = common::slot;

void Editor::DrawPlc() {
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(12, 2, "    CONTROLLER     MEMORY     EXTENDED     REDUNDANT");
    Text(14, 6, config::ModelName(cfg_.model));
    Text(14, 21, config::MemoryLabel(cfg_.memory));
    Text(14, 31, config::ExtendedLabel(cfg_.extended));
    constexpr std::string_view kRedundant = "    YES NO  ";
    Text(14, 44, kRedundant.substr((std::clamp(cfg_.redundant, 1, 3) - 1) * 4, 3));
}

void Editor::PlcScreen() {
    for (;;) {
        ShowMainBar();
        DrawPlc();
        const int item =
            Bar("Style     Memory    Extended  Redundant Previous  ", 2, 10, plcItem_, topic::Plc);
        if (item == 0 || item == 5) {
            BlankRow(2);
            return;
        }
        bool matched = true;
        switch (item) {
        case 1:
            matched = config::SelectModel(cfg_, cfg_.model % config::kModelCount + 1);
            break;
        case 2:
            cfg_.memory = cfg_.memory % config::kMemoryRows + 1;
            matched = config::CheckMemory(cfg_);
            break;
        case 3:
            cfg_.extended = cfg_.extended % config::kExtendedRows + 1;
            matched = config::CheckMemory(cfg_);
            break;
        case 4:
            cfg_.redundant = cfg_.redundant % 3 + 1;
            break;
        }
        if (!matched) {
            frame_.UseColours(slot::FrameFg, slot::FrameBg);
            Text(20, 2, "CONTROLLER AND MEMORY SPECIFICATIONS DO NOT MATCH. CR TO CONTINUE");
            WaitEnter();
            BlankRow(20);
        }
    }
}

} // namespace cfgedit
