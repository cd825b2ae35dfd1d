// The connection's sequences: log-in with the reading of the controller
// description, log-out, and the words the status screen shows.
#pragma once

#include <cstdint>
#include <optional>

#include "vkt8/connection_settings.h"
#include "vkt8/controller_description.h"
#include "vkt8/online_link.h"

namespace vkt8 {

enum class LoginOutcome { Done, AlreadyActive, PortError, CommunicationError, DimAwareness };

// Opens the port, logs in, asks whether the controller is ready and reads its
// description.  Only a log-in that the controller accepted and reads that all
// came back whole count; otherwise the port is closed, the module is logged
// out and the description stays as it was.
LoginOutcome Login(OnlineLink &link, const ConnectionSettings &settings,
                   ControllerDescription &controller);
// The log-out command, whatever its answer; the port closed.
void Logout(OnlineLink &link);

// The controller-state words of the status screen.
struct StatusWords {
    uint16_t endOfLogicPointer = 0;    // word 107
    uint16_t endOfUsedLogic = 0;       // the word at that address
    uint16_t highestMessageWord = 0;   // word 158
    uint16_t highestMessageNumber = 0; // word 159
    uint16_t word96 = 0, word101 = 0, word105 = 0;

    bool Stopped() const { return word101 & 0x40; }
};
std::optional<StatusWords> ReadStatus(OnlineLink &link);

} // namespace vkt8
