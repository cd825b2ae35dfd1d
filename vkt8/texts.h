// The on-line module's screen texts, all shown on row 2, and the two ways it
// turns numbers into text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vkt8 {

namespace msg {
// Connection, controller commands and ports.
inline constexpr std::string_view LoginActive = "LOGIN ACTIVE";
inline constexpr std::string_view LoginAlreadyActivated = "LOGIN ALREADY ACTIVATED";
inline constexpr std::string_view LogoutCompleted = "LOGOUT COMPLETED";
inline constexpr std::string_view NotLoggedIn = "NOT LOGGED IN";
// Stop, Start, Clear and Status say it with a trailing blank.
inline constexpr std::string_view NotLoggedInCommand = "NOT LOGGED IN ";
inline constexpr std::string_view InvalidWhileLoggedIn = "INVALID COMMAMD WHILE LOGIN IS ACTIVE";
inline constexpr std::string_view ControllerNotStopped = "CONTROLLER NOT STOPPED";
inline constexpr std::string_view ControllerNotRunning = "CONTROLLER NOT RUNNING";
inline constexpr std::string_view DimAwareness = "CONTROLLER IN DIM AWARENESS";
inline constexpr std::string_view CommunicationError = "COMMUNICATION ERROR";
inline constexpr std::string_view ErrorCode = "ERROR CODE ";
inline constexpr std::string_view BadTypeOrNumber = "BAD TYPE OR NUMBER";
inline constexpr std::string_view CoilUsed = "COIL USED ";
inline constexpr std::string_view EnterPcAddress = "ENTER PC ADDRESS :";
inline constexpr std::string_view BadAddress = "BAD ADDRESS";
inline constexpr std::string_view EnterMnemonicFile = "  ENTER MNEMONIC FILE: ";
inline constexpr std::string_view FileNotFound = "FILE NOT FOUND";
inline constexpr std::string_view MonitorType = "MONITOR TYPE:";
// Failures that end the module.
inline constexpr std::string_view ColourFileMissing = "COLOR CONFIGURATION FILE MISSING: VKT7.INI";
inline constexpr std::string_view SerialPortError = "SERIAL PORT ERROR";
inline constexpr std::string_view OfflineModuleNotFound = " OFFLINE MODULE NOT FOUND";
inline constexpr std::string_view MustBeRestarted = " PROGRAM MUST BE RESTARTED             ";
inline constexpr std::string_view ErrorInLine = "ERROR IN LINE";
inline constexpr std::string_view ErrorType = "  ERROR TYPE= ";
// Prompts of the editors.
inline constexpr std::string_view EnterNetwork = "ENTER NETWORK :";
inline constexpr std::string_view EnterFile = "ENTER FILE :";
inline constexpr std::string_view EnterMessageNumber = "ENTER MESSAGE NUMBER :";
inline constexpr std::string_view EnterReference = "ENTER REFERENCE :";
inline constexpr std::string_view EnterQuantity = "ENTER QUANTITY :";
inline constexpr std::string_view EnterMode = "ENTER MODE :";
inline constexpr std::string_view TopReference = "TOP REFERENCE?";
inline constexpr std::string_view MiddleReference = "MIDDLE REFERENCE?";
inline constexpr std::string_view BottomReference = "BOTTOM REFERENCE?";
// Listed with the editors' prompts; nothing asks it.
inline constexpr std::string_view DxLength = "DX  LENGTH :";
// Messages of the editors.
inline constexpr std::string_view BadFile = "BAD FILE";
inline constexpr std::string_view BadQuantity = "BAD QUANTITY";
inline constexpr std::string_view BadMode = "BAD MODE";
inline constexpr std::string_view NotAllowedInColumn11 = "NOT ALLOWED IN COLUMN 11";
inline constexpr std::string_view BadSegmentNumber = "BAD SEGMENT NUMBER";
inline constexpr std::string_view NoMessageFound = "NO MESSAGE FOUND";
inline constexpr std::string_view NotFound = "NOT FOUND";
inline constexpr std::string_view BadReference = "BAD REFERENCE";
inline constexpr std::string_view NoNetwork = "NO NETWORK";
inline constexpr std::string_view BadNetworkNumber = "BAD NETWORK NUMBER";
inline constexpr std::string_view EmptyController = "EMPTY CONTROLLER";
inline constexpr std::string_view RowBlock = "ROW BLOCK ";
inline constexpr std::string_view MessageEmpty = "MESSAGE EMPTY";
inline constexpr std::string_view NoElement = "NO ELEMENT";
inline constexpr std::string_view NoFunction = "NO FUNCTION";
inline constexpr std::string_view VerticalShortBlocked = "VERTICAL SHORT BLOCKED ";
// A message stored longer than the message words hold.
inline constexpr std::string_view MessageTooLong = "MESSAGE TOO LONG";
// Kept with the others; no operation shows them.
inline constexpr std::string_view BadLength = "BAD LENGTH";
inline constexpr std::string_view MemoryProtectOn = "MEMORY PROTECT ON";
} // namespace msg

// A whole number typed at a prompt: digits only (blanks around them
// ignored), at most 9 of them; nothing otherwise.
std::optional<long> TypedNumber(std::string_view text);

// A number as the module prints it: a leading blank (or the minus sign), then
// the digits.  12 gives " 12".
std::string NumberText(long n);

// A formatted line: each run of '#' takes the next number right-aligned in
// the run's width, each field from '\' to the next '\' the next text padded
// or cut to the field's width; everything else is copied.  A number too wide
// for its field is shown whole, after a '%', as the fields always did.
using UsingValue = std::variant<long, std::string_view>;
std::string FormatUsing(std::string_view pattern, std::initializer_list<UsingValue> values);

} // namespace vkt8
