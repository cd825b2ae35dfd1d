/*
 * Checks the bytes of requests and replies without a serial line. Builders turn calls into request
 * bytes, BuildFrame appends the check value, and the result is compared with frames whose check
 * value is computed separately. Further tests cover the refusal of damaged frames, the split of
 * word addresses into page and offset, and the reading of reply fields.
 */
#include "link/frame.h"

#include <gtest/gtest.h>

#include "link/crc.h"

#include "scripted_serial.h"

namespace {

using linktest::Bytes;
using linktest::Framed;
using plclink::LinkNode;
using plclink::RequestBuilder;

TEST(Frames, WorkedFrames) {
    RequestBuilder pcxfer(1, plclink::kPcxferProgramming);
    // The check value 0x9AA1 goes out low byte first, as A1 9A, while words inside a request go
    // high byte first.
    EXPECT_EQ(plclink::BuildFrame(pcxfer.Login().bytes),
              (Bytes{0x01, 0x7E, 0x01, 0x19, 0xA1, 0x9A}));
    EXPECT_EQ(plclink::BuildFrame(pcxfer.Poll().bytes), (Bytes{0x01, 0x0E, 0x81, 0xE4}));
    const auto &table = plclink::GetCrcTable();
    EXPECT_EQ(table[1], 0xC0C1);
    EXPECT_EQ(table[2], 0xC181);
    // In a table for a CRC that shifts right, entry 128 is the polynomial itself, so a wrong
    // polynomial shows here directly.
    EXPECT_EQ(table[128], 0xA001);
}

// Each request as laid out byte by byte; the check values come from the
// bitwise derivation, not from the link's table.
TEST(Frames, EveryRequestOfTheCatalogue) {
    // The builders differ in station or programming function code. The poll keeps function 14 for
    // station 9 too, and the online builder puts 13 where the others put 126.
    RequestBuilder b(1, plclink::kPcxferProgramming);
    RequestBuilder station9(9, plclink::kPcxferProgramming);
    RequestBuilder online(1, plclink::kOnlineProgramming);
    const uint16_t words[] = {0x1234, 0xFFFF};
    // A node takes three bytes, its first field and then the word high byte first: 21 01 02. Two
    // nodes thus give WriteLogic a count of 5 + 6 = 11.
    const LinkNode nodes[] = {{0x21, 0x0102}, {0x00, 0x8000}};
    struct {
        const char *name;
        plclink::LinkRequest request;
        Bytes expected;
    } cases[] = {
        {"read holding registers", b.ReadHoldingRegisters(0x0100, 4), {1, 3, 0x01, 0x00, 0, 4}},
        {"read extended", b.ReadExtended(29999, 10), {1, 20, 7, 6, 0, 2, 0x27, 0x0F, 0, 10}},
        {"write extended",
         b.WriteExtended(10005, words),
         {1, 21, 11, 6, 0, 1, 0x00, 0x05, 0, 2, 0x12, 0x34, 0xFF, 0xFF}},
        {"stop", b.Stop(), {1, 126, 1, 1}},
        {"start", b.Start(), {1, 126, 1, 2}},
        {"read words", b.ReadWords(101, 5), {1, 126, 5, 3, 5, 0, 0, 101}},
        {"read words page 15", b.ReadWords(0x94EE, 1), {1, 126, 5, 3, 1, 15, 0x14, 0xEE}},
        {"read words at", b.ReadWordsAt({15, 0xC0, 0x10}, 1), {1, 126, 5, 3, 1, 15, 0xC0, 0x10}},
        {"write words",
         b.WriteWords(110, words),
         {1, 126, 9, 4, 2, 0, 0, 110, 0x12, 0x34, 0xFF, 0xFF}},
        {"read logic", b.ReadLogic(0x9000, 8), {1, 126, 5, 6, 8, 0, 0x90, 0x00}},
        {"write logic",
         b.WriteLogic(0x9000, nodes),
         {1, 126, 11, 7, 2, 15, 0x10, 0x00, 0x21, 0x01, 0x02, 0x00, 0x80, 0x00}},
        {"login", b.Login(), {1, 126, 1, 25}},
        {"logout", b.Logout(), {1, 126, 1, 26}},
        {"descriptor", b.ReadDescriptor(3), {1, 126, 2, 42, 3}},
        {"clear logic", b.ClearLogic(), {1, 126, 1, 43}},
        {"before configuration", b.BeforeConfiguration(), {1, 126, 1, 53}},
        {"end of download", b.EndOfDownload(), {1, 126, 1, 54}},
        {"write message words",
         b.WriteMessageWords(0x8001, words),
         {1, 126, 9, 57, 2, 15, 0x00, 0x01, 0x12, 0x34, 0xFF, 0xFF}},
        {"clear ascii", b.ClearAscii(), {1, 126, 1, 58}},
        {"station 9", station9.Poll(), {9, 14}},
        {"online stop", online.Stop(), {1, 13, 1, 1}},
        {"online read words", online.ReadWords(53, 4), {1, 13, 5, 3, 4, 0, 0, 53}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request.bytes, c.expected);
        EXPECT_EQ(plclink::BuildFrame(c.request.bytes), Framed(c.expected));
        EXPECT_TRUE(plclink::CheckValueMatches(Framed(c.expected)));
    }
}

TEST(Frames, DamagedFramesDoNotVerify) {
    Bytes frame = Framed({1, 126, 1, 25});
    for (size_t i = 0; i < frame.size(); ++i) {
        Bytes damaged = frame;
        // Flips one bit at each position in turn, the two check bytes included.
        damaged[i] ^= 0x10;
        EXPECT_FALSE(plclink::CheckValueMatches(damaged)) << i;
    }
    // The CRC starts from 0xFFFF, so two FF bytes would match a message of no bytes; a frame that
    // short has to be refused for its length.
    EXPECT_FALSE(plclink::CheckValueMatches(Bytes{0xFF, 0xFF}));
}

TEST(Frames, WordAddressEncoding) {
    // For sub-functions 3, 4, 7 and 57 an address from 0x8000 up becomes page 15 with 0x8000 taken
    // off: 0x94EE gives 15, 0x14, 0xEE. Sub-functions 6 and 42 keep page 0 and the full 16 bits.
    struct {
        uint32_t address;
        uint8_t sub;
        plclink::WordAddress expected;
    } cases[] = {
        {0x7FFF, 3, {0, 0x7F, 0xFF}},
        {0x8000, 3, {15, 0x00, 0x00}},
        {0x94EE, 4, {15, 0x14, 0xEE}},
        {0xFFFF, 57, {15, 0x7F, 0xFF}},
        {0xC010, 7, {15, 0x40, 0x10}},
        {0x9000, 6, {0, 0x90, 0x00}},
        {0xFFFF, 42, {0, 0xFF, 0xFF}},
        // Sums past a word are cut to 16 bits when encoded.
        {0x10005, 3, {0, 0x00, 0x05}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plclink::EncodeWordAddress(c.address, c.sub), c.expected) << c.address;
}

TEST(Frames, ReplyFieldsAreHighByteFirst) {
    plclink::LinkReply reply(Bytes{1, 126, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x21, 0xFF, 0xFE});
    EXPECT_EQ(reply.Words(8, 2), (std::vector<uint16_t>{0x8001, 0x21FF}));
    // The same bytes read as a node: 80 is the first field and 01 21 the word after it.
    EXPECT_EQ(reply.Nodes(8, 1), (std::vector<LinkNode>{{0x80, 0x0121}}));
    // Offset 12 is the last byte, FE; the missing low byte reads as zero.
    EXPECT_EQ(reply.Word(12), 0xFE00); // beyond the reply: zeros
    EXPECT_FALSE(reply.IsException());
}

} // namespace
