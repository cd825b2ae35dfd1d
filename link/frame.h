// Frames of the controller link.  A frame is the station address, the function
// code, the function's data and the check value (low byte first).  Requests and
// replies have the same layout; a reply whose function code has 128 added is an
// exception reply, its first data byte the exception code.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace plclink {

// Offsets within a frame.
inline constexpr size_t kStationOffset = 0;
inline constexpr size_t kFunctionOffset = 1;
inline constexpr size_t kExceptionCodeOffset = 2;
// Programming requests: the count of the bytes that follow, then the sub-function.
inline constexpr size_t kCountOffset = 2;
inline constexpr size_t kSubFunctionOffset = 3;

inline constexpr uint8_t kExceptionFlag = 128;
inline constexpr uint8_t kExceptionBusy = 5;
inline constexpr uint8_t kExceptionNak = 7;

inline constexpr uint8_t kReadHoldingRegisters = 3;
inline constexpr uint8_t kPollFunction = 14;
inline constexpr uint8_t kReadExtended = 20;
inline constexpr uint8_t kWriteExtended = 21;
inline constexpr uint8_t kPcxferProgramming = 126;
inline constexpr uint8_t kOnlineProgramming = 13;

// Sub-functions of the programming function.
enum SubFunction : uint8_t {
    kStop = 1,
    kStart = 2,
    kReadWords = 3,
    kWriteWords = 4,
    kReadLogic = 6,
    kWriteLogic = 7,
    kLogin = 25,
    kLogout = 26,
    kReadDescriptor = 42,
    kClearLogic = 43,
    kBeforeConfiguration = 53,
    kEndOfDownload = 54,
    kWriteMessageWords = 57,
    kClearAscii = 58,
};

inline constexpr size_t kMaxRequestBytes = 100;
inline constexpr size_t kMaxReplyBytes = 255;

// One request: station address, function code, data; the check value is added
// when the frame is built.  A normal reply counts only when it holds at least
// replyLength bytes (check value excluded), plus replyCountScale times the byte
// at replyCountOffset when that is set (replies that carry their own length).
struct LinkRequest {
    std::vector<uint8_t> bytes;
    size_t replyLength = 2;
    int replyCountOffset = -1;
    size_t replyCountScale = 0;
    // Wait for the controller's acknowledge by polling after the reply (the
    // on-line module's editing commands).
    bool acknowledgePolling = false;
    // A request that changes the controller (inserts, deletes, writes) is not
    // sent again after a damaged reply: the controller may have acted on it.
    bool repeatable = true;

    uint8_t Station() const { return bytes.size() > 0 ? bytes[0] : 0; }
    uint8_t Function() const { return bytes.size() > 1 ? bytes[1] : 0; }
    // The sub-function of a programming request, 0 for any other request.
    uint8_t SubFunctionOf(uint8_t programmingFunction) const;
};

// A node of ladder logic as it travels: a type byte and a 16-bit value, high
// byte first.
struct LinkNode {
    uint8_t type = 0;
    uint16_t value = 0;
    bool operator==(const LinkNode &) const = default;
};

// The bytes of one reply without the check value.  Words travel high byte first.
class LinkReply {
public:
    LinkReply() = default;
    explicit LinkReply(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    const std::vector<uint8_t> &Bytes() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }
    // A byte beyond the reply reads as 0.
    uint8_t Byte(size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
    uint16_t Word(size_t offset) const;
    std::vector<uint16_t> Words(size_t offset, size_t count) const;
    std::vector<LinkNode> Nodes(size_t offset, size_t count) const;
    bool IsException() const { return Byte(kFunctionOffset) >= kExceptionFlag; }

private:
    std::vector<uint8_t> bytes_;
};

// True when a normal reply (no exception) can be the answer to the request:
// it carries the request's function and, for a programming request, its
// sub-function and, for reads of words and logic, the quantity and address
// the request asked for.  An on-line reply whose sub-function has 128 added
// answers its request too: there is no such thing.  `reply` is without its
// check value.
bool ReplyAnswers(const LinkRequest &request, std::span<const uint8_t> reply);

// The request bytes followed by their check value, low byte first.
std::vector<uint8_t> BuildFrame(std::span<const uint8_t> request);
// True when the last two bytes are the check value of the bytes before them.
bool CheckValueMatches(std::span<const uint8_t> frame);

// A word address as page, high and low byte.  Reads and writes of words, logic
// and messages (sub-functions 3, 4, 7, 57) reach addresses from 0x8000 as page
// 15 with the high byte reduced by 128; every other request sends page 0 and the
// full high byte.
struct WordAddress {
    uint8_t page = 0, high = 0, low = 0;
    bool operator==(const WordAddress &) const = default;
};
WordAddress EncodeWordAddress(uint32_t address, uint8_t subFunction);

// An extended register number (10000 is the first register of file 1) as file
// and record.
struct ExtendedAddress {
    uint16_t file = 0;
    uint16_t record = 0;
};
ExtendedAddress EncodeExtendedAddress(uint32_t registerNumber);

// The typed requests of the link, for one station and one programming function
// (126 for the transfer program, 13 on line).  Quantities are one byte; the
// callers keep them within the reply buffer (46 words at the most).
class RequestBuilder {
public:
    RequestBuilder(uint8_t station, uint8_t programmingFunction)
        : station_(station), programming_(programmingFunction) {}

    LinkRequest ReadHoldingRegisters(uint32_t start, uint32_t quantity) const;
    LinkRequest Poll() const;
    LinkRequest ReadExtended(uint32_t registerNumber, uint8_t count) const;
    LinkRequest WriteExtended(uint32_t registerNumber, std::span<const uint16_t> words) const;

    LinkRequest Stop() const { return Single(kStop); }
    LinkRequest Start() const { return Single(kStart); }
    LinkRequest Login() const { return Single(kLogin); }
    LinkRequest Logout() const { return Single(kLogout); }
    LinkRequest ClearLogic() const { return Single(kClearLogic); }
    LinkRequest BeforeConfiguration() const { return Single(kBeforeConfiguration); }
    LinkRequest EndOfDownload() const { return Single(kEndOfDownload); }
    LinkRequest ClearAscii() const { return Single(kClearAscii); }

    LinkRequest ReadWords(uint32_t address, uint8_t count) const;
    LinkRequest ReadWordsAt(WordAddress at, uint8_t count) const;
    LinkRequest WriteWords(uint32_t address, std::span<const uint16_t> words) const;
    LinkRequest ReadLogic(uint32_t address, uint8_t count) const;
    LinkRequest WriteLogic(uint32_t address, std::span<const LinkNode> nodes) const;
    LinkRequest ReadDescriptor(uint8_t number) const;
    LinkRequest WriteMessageWords(uint32_t address, std::span<const uint16_t> words) const;

    // Any programming request: count, sub-function, parameters.
    LinkRequest Programming(uint8_t subFunction, std::span<const uint8_t> parameters) const;
    // Any request: station, function code, data (the user-typed frames).
    LinkRequest Raw(uint8_t function, std::span<const uint8_t> data) const;

private:
    LinkRequest Single(uint8_t subFunction) const { return Programming(subFunction, {}); }
    LinkRequest AddressedWords(uint8_t sub, WordAddress at, std::span<const uint16_t> words) const;

    uint8_t station_;
    uint8_t programming_;
};

// Offsets of the data in the replies the callers read.
inline constexpr size_t kReadWordsDataOffset = 8;   // sub-functions 3 and 6
inline constexpr size_t kExtendedDataOffset = 5;    // function 20
inline constexpr size_t kDescriptorCountOffset = 4; // sub-function 42: N
// A descriptor of N is bytes 4 to 2N + 8 of the reply; its name the next four.
inline constexpr size_t kDescriptorOffset = 4;

} // namespace plclink
