/*
 * Runs the exchanges that open, describe and close a connection to the controller. Login goes from
 * opening the port through the log-in command and a readiness query to three readers that fill a
 * copy of the controller description, and the caller's description is replaced only when all three
 * succeed. The readers chain their requests so that the first failure stops further traffic.
 * Abandon is the common way out for failed log-ins and for Logout. ReadStatus stands apart and
 * changes nothing but its own result.
 */
#include "vkt8/session.h"

#include <vector>

#include "config/config_words.h"

namespace vkt8 {

namespace {

namespace word = config::word;

// The controller's configuration words the module keeps.
bool ReadTables(OnlineLink &link, ControllerDescription &c) {
    // Each read is made only if the one before it succeeded, so testing the last result covers
    // them all. Nothing is stored in c until then. Of the four words read for coils and inputs,
    // the third is not kept.
    auto coils = link.ReadWords(word::kCoilCount, 4);
    auto inputs = coils ? link.ReadWords(word::kInputCount, 4) : std::nullopt;
    auto inputRegisters = inputs ? link.ReadWords(word::kInputRegisterCount, 2) : std::nullopt;
    auto holdingRegisters =
        inputRegisters ? link.ReadWords(word::kHoldingRegisterCount, 2) : std::nullopt;
    if (!holdingRegisters) return false;
    c.coilCount = (*coils)[0], c.coilTable = (*coils)[1], c.coilTable2 = (*coils)[3];
    c.inputCount = (*inputs)[0], c.inputTable = (*inputs)[1], c.inputTable2 = (*inputs)[3];
    c.inputRegisterCount = (*inputRegisters)[0], c.inputRegisterTable = (*inputRegisters)[1];
    c.holdingRegisterCount = (*holdingRegisters)[0];
    c.holdingRegisterTable = (*holdingRegisters)[1];
    c.Renumber();
    return true;
}

bool ReadLoadables(OnlineLink &link, ControllerDescription &c) {
    auto count = link.ReadWords(word::kFunctionCount, 1);
    if (!count) return false;
    // Only the low byte is the count: 0x1203 means 3 functions.
    c.loadableCount = (*count)[0] & 0xFF;
    // Login passes in a copy of the earlier description, so without this its old entries would
    // remain in slots the new controller does not fill.
    c.loadable = {};
    for (int k = 1; k <= c.loadableCount; ++k) {
        auto bytes = link.ReadDescriptor(k);
        if (!bytes) return false;
        // A descriptor that FromBytes does not accept is skipped without failing the log-in,
        // though loadableCount still includes it. If two share a slot, the later one stays.
        if (auto d = ElementDescriptor::FromBytes(bytes->data()))
            c.loadable[DescriptorSlot(d->Type())] = *d;
    }
    return true;
}

// Uses the same chain as ReadTables: w171 has a value only if all seven reads succeeded, and c is
// changed only after that.
bool ReadLimits(OnlineLink &link, ControllerDescription &c) {
    auto w101 = link.ReadWords(word::kStatus, 1);
    auto w75 = w101 ? link.ReadWords(word::kLogicStart, 1) : std::nullopt;
    auto w78 = w75 ? link.ReadWords(word::kMessageSlots, 2) : std::nullopt;
    auto w145 = w78 ? link.ReadWords(word::kMessageAreaSize, 2) : std::nullopt;
    auto w74 = w145 ? link.ReadWords(word::kLogicSize, 2) : std::nullopt;
    auto w106 = w74 ? link.ReadWords(word::kSegments, 1) : std::nullopt;
    auto w171 = w106 ? link.ReadWords(word::kExtendedFiles, 2) : std::nullopt;
    if (!w171) return false;
    c.constantLimit = ControllerDescription::ConstantLimitOf((*w101)[0]);
    c.messagePointerCount = (*w78)[0], c.messagePointerTable = (*w78)[1];
    c.messageAreaSize = (*w145)[0], c.messageAreaStart = (*w145)[1];
    c.logicSize = (*w74)[0], c.logicStart = (*w74)[1];
    c.segmentCount = (*w106)[0] & 0xFF;
    c.word171 = (*w171)[0], c.word172 = (*w171)[1];
    c.extended = ExtendedMemory::From(c.word171, c.word172);
    return true;
}

// Sends nothing to the controller, so a log-out command has to go out before this is called.
void Abandon(OnlineLink &link) {
    link.SetLoggedIn(false);
    link.Close();
}

} // namespace

LoginOutcome Login(OnlineLink &link, const ConnectionSettings &settings,
                   ControllerDescription &controller) {
    if (link.LoggedIn()) return LoginOutcome::AlreadyActive;
    if (!link.Open(settings)) return LoginOutcome::PortError;
    // Set before the controller has answered, so every failure from here on must go through
    // Abandon to take it back.
    link.SetLoggedIn(true);
    if (!link.Send(link.Connection().Login())) {
        Abandon(link);
        link.ClearStatus();
        return LoginOutcome::CommunicationError;
    }
    plclink::LinkRequest query = link.Connection().Programming(kDimAwarenessQuery, {});
    // Byte 5 is the last one looked at, so the expected length is its index plus one.
    query.replyLength = kReplyByte5 + 1;
    if (!link.Send(query)) {
        Abandon(link);
        return LoginOutcome::CommunicationError;
    }
    if (link.Reply().Byte(kReplyByte5) != 0) {
        Abandon(link);
        return LoginOutcome::DimAwareness;
    }
    // The readers change this copy step by step; a failure in the second or third leaves the
    // caller's description untouched.
    ControllerDescription read = controller;
    if (!ReadTables(link, read) || !ReadLoadables(link, read) || !ReadLimits(link, read)) {
        Abandon(link);
        return LoginOutcome::CommunicationError;
    }
    controller = read;
    return LoginOutcome::Done;
}

void Logout(OnlineLink &link) {
    link.Send(link.Connection().Logout());
    Abandon(link);
}

std::optional<StatusWords> ReadStatus(OnlineLink &link) {
    StatusWords s;
    auto pointer = link.ReadWords(word::kEndOfLogic, 1);
    if (!pointer) return std::nullopt;
    s.endOfLogicPointer = (*pointer)[0];
    // The first word read is itself an address: if it holds 2000, word 2000 is read next for the
    // end of the used logic.
    auto used = link.ReadWords(s.endOfLogicPointer, 1);
    auto w158 = used ? link.ReadWords(word::kLastMessageWord, 1) : std::nullopt;
    auto w159 = w158 ? link.ReadWords(word::kHighestMessage, 1) : std::nullopt;
    auto w96 = w159 ? link.ReadWords(word::kOptions, 1) : std::nullopt;
    auto w101 = w96 ? link.ReadWords(word::kStatus, 1) : std::nullopt;
    auto w105 = w101 ? link.ReadWords(word::kStatus5, 1) : std::nullopt;
    if (!w105) return std::nullopt;
    s.endOfUsedLogic = (*used)[0];
    s.highestMessageWord = (*w158)[0];
    s.highestMessageNumber = (*w159)[0];
    s.word96 = (*w96)[0], s.word101 = (*w101)[0], s.word105 = (*w105)[0];
    return s;
}

} // namespace vkt8
