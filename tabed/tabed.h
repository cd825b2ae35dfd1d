// TABED, the state table editor: edits off line the values a controller's
// coils, inputs and registers start from (.STA) and its extended registers
// (.EXT), creates a state table file of given sizes, and exports or imports a
// range of values as text.  It ends by starting MAINMENU.
#pragma once

#include "platform/platform.h"

namespace tabed {

void RunTabed(plat::Platform &platform);

// Help topics: the main menu's items, the edit fields, the Create menu.
inline constexpr int kMainMenuTopics = 333;   // Edit Reference .. Return: 333-336
inline constexpr int kFieldTopics = 377;      // reference, mode, quantity: 377-379
inline constexpr int kCreateMenuTopics = 382; // 0xxxx .. Previous: 382-387

// Failing steps shown after "Line Error:".
namespace step {
inline constexpr int Edit = 110, ReadLine = 111, WriteValue = 112, Mnemonic = 115, Create = 120,
                     Export = 130, Import = 135;
}

} // namespace tabed
