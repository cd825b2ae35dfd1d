// The traffic cop editors: the channel-pair editor and the drop editor, and
// the drop listing of the configuration listing.
#include "cfgedit/editor.h"
#include "common/colour_table.h"

namespace cfgedit {

namespace slot = common::slot;

void Editor::TrafficCopScreen() {
    ShowParametersBar();
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(12, 20, "THE TRAFFIC COP EDITOR IS NOT INSTALLED");
    Text(14, 25, "HIT CARRIAGE RETURN TO CONTINUE");
    WaitEnter();
}

void Editor::ListTrafficCop(plat::ListDevice&) {}

}  // namespace cfgedit
