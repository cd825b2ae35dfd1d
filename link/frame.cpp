/*
 * Turns typed requests into the bytes sent on the link, and checks and decodes the bytes that come
 * back. The programming requests gather their parameters and pass through Programming, which adds
 * count and sub-function, then through Raw, which puts station and function code in front; the
 * other requests go to Raw directly. The check value is no part of a LinkRequest: BuildFrame
 * appends it and CheckValueMatches tests it on a received frame. ReplyAnswers and LinkReply work
 * on the reply once those two bytes are removed, so their offsets count from the station byte.
 */
#include "link/frame.h"

#include <algorithm>

#include "link/crc.h"

namespace plclink {

namespace {

// Bits above the lower 16 are dropped: 0x12345 gives 0x23.
uint8_t High(uint32_t v) {
    return static_cast<uint8_t>((v >> 8) & 0xFF);
}
uint8_t Low(uint32_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}

void AppendWords(std::vector<uint8_t> &out, std::span<const uint16_t> words) {
    for (uint16_t w : words) {
        out.push_back(High(w));
        out.push_back(Low(w));
    }
}

} // namespace

uint8_t LinkRequest::SubFunctionOf(uint8_t programmingFunction) const {
    if (Function() != programmingFunction || bytes.size() <= kSubFunctionOffset) return 0;
    return bytes[kSubFunctionOffset];
}

// Byte yields 0 past the end, so a reply that stops between the two bytes gives a word with a zero
// low byte instead of an invalid read.
uint16_t LinkReply::Word(size_t offset) const {
    return static_cast<uint16_t>(Byte(offset) << 8 | Byte(offset + 1));
}

std::vector<uint16_t> LinkReply::Words(size_t offset, size_t count) const {
    std::vector<uint16_t> words;
    for (size_t i = 0; i < count; ++i)
        words.push_back(Word(offset + 2 * i));
    return words;
}

// Each node takes three bytes, so node 2 at offset 8 has its type at 14 and its value at 15 and
// 16.
std::vector<LinkNode> LinkReply::Nodes(size_t offset, size_t count) const {
    std::vector<LinkNode> nodes;
    for (size_t i = 0; i < count; ++i)
        nodes.push_back({Byte(offset + 3 * i), Word(offset + 3 * i + 1)});
    return nodes;
}

std::vector<uint8_t> BuildFrame(std::span<const uint8_t> request) {
    std::vector<uint8_t> frame(request.begin(), request.end());
    uint16_t crc = Crc16(request);
    frame.push_back(Low(crc));
    frame.push_back(High(crc));
    return frame;
}

bool CheckValueMatches(std::span<const uint8_t> frame) {
    // Below two bytes the subtraction would wrap around. Exactly two are refused as well, because
    // the check value of no bytes is 0xFFFF and a bare FF FF would otherwise match.
    if (frame.size() < 3) return false;
    uint16_t crc = Crc16(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == Low(crc) && frame[frame.size() - 1] == High(crc);
}

WordAddress EncodeWordAddress(uint32_t address, uint8_t subFunction) {
    WordAddress at{0, High(address), Low(address)};
    bool paged = subFunction == kReadWords || subFunction == kWriteWords ||
                 subFunction == kWriteLogic || subFunction == kWriteMessageWords;
    // Address 0x9C40 has high byte 156, sent as page 15 and 28. For kReadLogic, which is not in
    // the list, it stays page 0 and 156.
    if (paged && at.high > 127) {
        at.high = static_cast<uint8_t>(at.high - 128);
        at.page = 15;
    }
    return at;
}

// Register 25003 becomes file 2, record 5003; numbers below 10000 fall in file 0.
ExtendedAddress EncodeExtendedAddress(uint32_t registerNumber) {
    return {static_cast<uint16_t>(registerNumber / 10000),
            static_cast<uint16_t>(registerNumber % 10000)};
}

LinkRequest RequestBuilder::Raw(uint8_t function, std::span<const uint8_t> data) const {
    LinkRequest r;
    r.bytes = {station_, function};
    r.bytes.insert(r.bytes.end(), data.begin(), data.end());
    return r;
}

LinkRequest RequestBuilder::Programming(uint8_t sub, std::span<const uint8_t> parameters) const {
    // The count includes the sub-function itself, hence the 1: four parameters give a count of 5.
    std::vector<uint8_t> data{static_cast<uint8_t>(parameters.size() + 1), sub};
    data.insert(data.end(), parameters.begin(), parameters.end());
    return Raw(programming_, data);
}

// replyLength keeps its default of 2, so the number of registers returned is not checked against
// the quantity.
LinkRequest RequestBuilder::ReadHoldingRegisters(uint32_t start, uint32_t quantity) const {
    const uint8_t data[] = {High(start), Low(start), High(quantity), Low(quantity)};
    return Raw(kReadHoldingRegisters, data);
}

// Link::Classify replaces the reply lengths when the poll is to bring the answer to an earlier
// request.
LinkRequest RequestBuilder::Poll() const {
    return Raw(kPollFunction, {});
}

LinkRequest RequestBuilder::ReadExtended(uint32_t registerNumber, uint8_t count) const {
    ExtendedAddress at = EncodeExtendedAddress(registerNumber);
    // The leading 7 counts the bytes after it.
    const uint8_t data[] = {7, 6, 0, Low(at.file), High(at.record), Low(at.record), 0, count};
    LinkRequest r = Raw(kReadExtended, data);
    r.replyLength = kExtendedDataOffset + 2u * count;
    return r;
}

LinkRequest RequestBuilder::WriteExtended(uint32_t registerNumber,
                                          std::span<const uint16_t> words) const {
    ExtendedAddress at = EncodeExtendedAddress(registerNumber);
    // Seven fixed bytes follow the count, then two for each word, so three words give 13. Link
    // refuses requests over kMaxRequestBytes, which leaves room for 45 words.
    std::vector<uint8_t> data{
        Low(2 * words.size() + 7), 6, 0, Low(at.file), High(at.record), Low(at.record), 0,
        Low(words.size())};
    AppendWords(data, words);
    return Raw(kWriteExtended, data);
}

// Takes the address already split and sends its page unchanged; ReadWords does the splitting.
LinkRequest RequestBuilder::ReadWordsAt(WordAddress at, uint8_t count) const {
    const uint8_t parameters[] = {count, at.page, at.high, at.low};
    LinkRequest r = Programming(kReadWords, parameters);
    r.replyLength = kReadWordsDataOffset + 2u * count;
    return r;
}

LinkRequest RequestBuilder::ReadWords(uint32_t address, uint8_t count) const {
    return ReadWordsAt(EncodeWordAddress(address, kReadWords), count);
}

// Eight bytes precede the words, so 46 words fill the 100 bytes a request may have.
LinkRequest RequestBuilder::AddressedWords(uint8_t sub, WordAddress at,
                                           std::span<const uint16_t> words) const {
    std::vector<uint8_t> parameters{Low(words.size()), at.page, at.high, at.low};
    AppendWords(parameters, words);
    return Programming(sub, parameters);
}

LinkRequest RequestBuilder::WriteWords(uint32_t address, std::span<const uint16_t> words) const {
    return AddressedWords(kWriteWords, EncodeWordAddress(address, kWriteWords), words);
}

LinkRequest RequestBuilder::WriteMessageWords(uint32_t address,
                                              std::span<const uint16_t> words) const {
    return AddressedWords(kWriteMessageWords, EncodeWordAddress(address, kWriteMessageWords),
                          words);
}

LinkRequest RequestBuilder::ReadLogic(uint32_t address, uint8_t count) const {
    WordAddress at = EncodeWordAddress(address, kReadLogic);
    const uint8_t parameters[] = {count, at.page, at.high, at.low};
    LinkRequest r = Programming(kReadLogic, parameters);
    r.replyLength = kReadWordsDataOffset + 3u * count;
    return r;
}

// At three bytes a node after the eight leading ones, 30 nodes are the most that fit in a request.
LinkRequest RequestBuilder::WriteLogic(uint32_t address, std::span<const LinkNode> nodes) const {
    WordAddress at = EncodeWordAddress(address, kWriteLogic);
    std::vector<uint8_t> parameters{Low(nodes.size()), at.page, at.high, at.low};
    for (const LinkNode &n : nodes) {
        parameters.push_back(n.type);
        parameters.push_back(High(n.value));
        parameters.push_back(Low(n.value));
    }
    return Programming(kWriteLogic, parameters);
}

LinkRequest RequestBuilder::ReadDescriptor(uint8_t number) const {
    const uint8_t parameters[] = {number};
    LinkRequest r = Programming(kReadDescriptor, parameters);
    // N at offset 4, the descriptor to offset 2N + 8, the name in the next four.
    r.replyLength = 13;
    // With N = 5 the reply must hold 13 + 2 * 5 = 23 bytes: the descriptor ends at offset 18 and
    // the name takes 19 to 22.
    r.replyCountOffset = static_cast<int>(kDescriptorCountOffset);
    r.replyCountScale = 2;
    return r;
}

bool ReplyAnswers(const LinkRequest &request, std::span<const uint8_t> reply) {
    if (reply.size() <= kFunctionOffset || reply[kFunctionOffset] != request.Function())
        return false;
    const uint8_t fn = request.Function();
    if ((fn != kPcxferProgramming && fn != kOnlineProgramming) ||
        request.bytes.size() <= kSubFunctionOffset)
        return true;
    // Programming replies: count, sub-function, then what the request asked.
    // On line, the sub-function with 128 added answers that there is no such
    // thing (no logic to locate, no segment, nothing found).
    const uint8_t sub = request.bytes[kSubFunctionOffset];
    if (reply.size() <= kSubFunctionOffset) return false;
    const uint8_t echoed = reply[kSubFunctionOffset];
    // For example, 134 answers sub-function 6. This has to come before the test for an equal
    // sub-function, which would reject it.
    if (fn == kOnlineProgramming && sub < kExceptionFlag && echoed == sub + kExceptionFlag)
        return true;
    if (echoed != sub) return false;
    if (sub != kReadWords && sub != kReadLogic) return true;
    // Quantity, page, high and low byte, repeated before the data.
    constexpr size_t kEcho = kSubFunctionOffset + 1, kEchoBytes = 4;
    // std::equal checks no bounds, so both sides must be known to hold the four bytes first.
    if (reply.size() < kEcho + kEchoBytes || request.bytes.size() < kEcho + kEchoBytes)
        return false;
    // Without this comparison, a late reply to a read at another address would pass as the data
    // for this one.
    return std::equal(request.bytes.begin() + kEcho, request.bytes.begin() + kEcho + kEchoBytes,
                      reply.begin() + kEcho);
}

} // namespace plclink
