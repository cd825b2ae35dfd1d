// A small scripted client of the controller's programming port, written from
// the frame layout alone: station, function, data, check value low byte
// first (reflected CRC-16, polynomial 0xA001, start 0xFFFF).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/check_value.h"

namespace ksimtest {

using Bytes = std::vector<uint8_t>;

inline uint16_t CheckValue(const Bytes &b) {
    return testsupport::BitwiseCrc(b);
}

// Takes its argument by value and works out the check value before appending either byte, so the
// value covers only the message itself. A check value of 0x1234 goes out as 34 12.
inline Bytes Frame(Bytes b) {
    uint16_t crc = CheckValue(b);
    b.push_back(crc & 0xFF);
    b.push_back(crc >> 8);
    return b;
}

inline std::string Hex(const Bytes &b) {
    static const char *digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t v : b)
        s += digits[v >> 4], s += digits[v & 15];
    return s;
}

// Two digits make one byte, and an odd last digit is dropped: "ABC" gives just 0xAB. Comparing i +
// 1 with the size keeps an empty string from wrapping below zero. A pair that does not start with
// a hex digit makes std::stoi throw.
inline Bytes FromHex(const std::string &s) {
    Bytes b;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        b.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return b;
}

// Word address as page, high, low: page 15 when the high byte passes 127.
inline Bytes Address(int a) {
    // For example 0x0C00 becomes 0, 0x0C, 0x00, while 0x8005 has a high byte of 128 and becomes
    // 15, 0, 5.
    int high = a >> 8, low = a & 0xFF;
    if (high > 127) return {15, static_cast<uint8_t>(high - 128), static_cast<uint8_t>(low)};
    return {0, static_cast<uint8_t>(high), static_cast<uint8_t>(low)};
}

// [A, fn, count, sub, parameters...] with its check value.
inline Bytes Programming(int sub, Bytes params = {}, int fn = 126, int station = 1) {
    // The count byte covers the sub-function and its parameters, but not station, function or
    // check value. It is a single byte, so more than 254 parameters would wrap it.
    Bytes b{static_cast<uint8_t>(station), static_cast<uint8_t>(fn),
            static_cast<uint8_t>(params.size() + 1), static_cast<uint8_t>(sub)};
    b.insert(b.end(), params.begin(), params.end());
    return Frame(b);
}

// Two words at 0x0C00 with the default function give 01 7E 05 03 02 00 0C 00 before the check
// value.
inline Bytes ReadWords(int address, int n, int fn = 126) {
    Bytes p{static_cast<uint8_t>(n)};
    Bytes a = Address(address);
    p.insert(p.end(), a.begin(), a.end());
    return Programming(3, p, fn);
}

// Words go high byte first, the reverse of the check value. With the word count and address taking
// four bytes, 125 words are the most the frame's count byte can describe.
inline Bytes WriteWords(int address, const std::vector<uint16_t> &words, int sub = 4) {
    Bytes p{static_cast<uint8_t>(words.size())};
    Bytes a = Address(address);
    p.insert(p.end(), a.begin(), a.end());
    for (uint16_t w : words)
        p.push_back(w >> 8), p.push_back(w & 0xFF);
    return Programming(sub, p);
}

struct WireNode {
    uint8_t type;
    uint16_t value;
};

// Each node takes three bytes: type, value high, value low. The parameters are 4 + 3n bytes long,
// so at most 83 nodes fit the count byte.
inline Bytes WriteLogic(int address, const std::vector<WireNode> &nodes) {
    Bytes p{static_cast<uint8_t>(nodes.size())};
    Bytes a = Address(address);
    p.insert(p.end(), a.begin(), a.end());
    for (const WireNode &n : nodes)
        p.push_back(n.type), p.push_back(n.value >> 8), p.push_back(n.value & 0xFF);
    return Programming(7, p);
}

// The page byte is fixed at 0 here, so unlike ReadWords a high byte above 127 is sent unsplit.
inline Bytes ReadLogic(int address, int n) {
    return Programming(6, {static_cast<uint8_t>(n), 0, static_cast<uint8_t>(address >> 8),
                           static_cast<uint8_t>(address & 0xFF)});
}

// The on-line editing commands of function 13.  Node addresses go as
// 0, H, L; a column start as c1 = header / 2048, c2 = (header / 256) AND 7,
// c3 = header AND 255.
inline void PutNodeAddress(Bytes &b, int a) {
    b.push_back(0), b.push_back(static_cast<uint8_t>(a >> 8)), b.push_back(a & 0xFF);
}
inline void PutNodes(Bytes &b, const std::vector<WireNode> &nodes) {
    for (const WireNode &n : nodes)
        b.push_back(n.type), b.push_back(n.value >> 8), b.push_back(n.value & 0xFF);
}
// A header of 0x1A05 (6661) goes as 3, 2, 5, because 3 * 2048 + 2 * 256 + 5 = 6661.
inline void PutHeader(Bytes &b, int header) {
    b.push_back(static_cast<uint8_t>(header / 2048));
    b.push_back(static_cast<uint8_t>((header / 256) & 7));
    b.push_back(header & 0xFF);
}
inline Bytes InsertNodes(int at, const std::vector<WireNode> &nodes) {
    Bytes p{static_cast<uint8_t>(nodes.size())};
    PutNodeAddress(p, at);
    PutNodes(p, nodes);
    return Programming(8, p, 13);
}
inline Bytes DeleteNodes(int at, int n) {
    Bytes p{static_cast<uint8_t>(n)};
    PutNodeAddress(p, at);
    return Programming(9, p, 13);
}
// The node count stands between the header and the insertion address, which puts that address at
// parameter offset 7. The whole is 10 + 3n bytes.
inline Bytes InsertElement(int column, int header, int at, const std::vector<WireNode> &nodes) {
    Bytes p;
    PutNodeAddress(p, column);
    PutHeader(p, header);
    p.push_back(static_cast<uint8_t>(nodes.size()));
    PutNodeAddress(p, at);
    PutNodes(p, nodes);
    return Programming(12, p, 13);
}
inline Bytes DeleteElement(int column, int header, int n, int at) {
    Bytes p;
    PutNodeAddress(p, column);
    PutHeader(p, header);
    p.push_back(static_cast<uint8_t>(n));
    PutNodeAddress(p, at);
    return Programming(13, p, 13);
}
// Exactly one node is sent, so there is no count byte and the parameters are always six bytes.
inline Bytes ReplaceCoil(int at, WireNode coil) {
    Bytes p;
    PutNodeAddress(p, at);
    PutNodes(p, {coil});
    return Programming(15, p, 13);
}
// Without a count byte the node address starts at parameter offset 6, one earlier than in
// InsertElement.
inline Bytes InsertCoil(int column, int header, int at, WireNode coil) {
    Bytes p;
    PutNodeAddress(p, column);
    PutHeader(p, header);
    PutNodeAddress(p, at);
    PutNodes(p, {coil});
    return Programming(17, p, 13);
}
inline Bytes DeleteCoil(int column, int header, int at) {
    Bytes p;
    PutNodeAddress(p, column);
    PutHeader(p, header);
    PutNodeAddress(p, at);
    return Programming(18, p, 13);
}
// Blocks as (count of 16-coil groups, first coil number from 1).
inline Bytes ReplaceElement(int newCount, int newStart, int oldCount, int oldStart, int at,
                            const std::vector<WireNode> &nodes) {
    // The four block values are 16 bits each, high byte first, so the node count falls at offset 8
    // and the address at 9.
    Bytes p;
    for (int v : {newCount, newStart, oldCount, oldStart})
        p.push_back(static_cast<uint8_t>(v >> 8)), p.push_back(v & 0xFF);
    p.push_back(static_cast<uint8_t>(nodes.size()));
    PutNodeAddress(p, at);
    PutNodes(p, nodes);
    return Programming(19, p, 13);
}

// This request has no count byte or sub-function; with the check value it is four bytes long.
inline Bytes Poll(int station = 1) {
    return Frame({static_cast<uint8_t>(station), 14});
}

// Extended registers: register 10000 + k is file k div 10000 + 1, record k mod 10000.
inline Bytes ReadExtended(int index, int n) {
    // Adding 10000 first makes the plain division yield file numbers from 1: index 5 is file 1,
    // record 5, and index 10000 is file 2, record 0. The byte count 7 covers everything from the 6
    // to the word count.
    int r = 10000 + index;
    return Frame({1, 20, 7, 6, 0, static_cast<uint8_t>(r / 10000),
                  static_cast<uint8_t>((r % 10000) >> 8), static_cast<uint8_t>(r % 10000 & 0xFF), 0,
                  static_cast<uint8_t>(n)});
}

inline Bytes WriteExtended(int index, const std::vector<uint16_t> &words) {
    int r = 10000 + index;
    Bytes b{1,
            21,
            static_cast<uint8_t>(2 * words.size() + 7),
            6,
            0,
            static_cast<uint8_t>(r / 10000),
            static_cast<uint8_t>((r % 10000) >> 8),
            static_cast<uint8_t>(r % 10000 & 0xFF),
            0,
            static_cast<uint8_t>(words.size())};
    // The data adds two bytes a word to the seven fixed ones, so beyond 124 words the byte count
    // would wrap.
    for (uint16_t w : words)
        b.push_back(w >> 8), b.push_back(w & 0xFF);
    return Frame(b);
}

// Words of a read-words reply: from offset 8, high byte first.
inline std::vector<uint16_t> ReplyWords(const Bytes &reply, size_t from = 8) {
    std::vector<uint16_t> w;
    // The bound i + 3 keeps the two check bytes out of the result: a 14-byte reply yields the
    // words at offsets 8 and 10. A reply too short for one word gives an empty vector.
    for (size_t i = from; i + 3 < reply.size(); i += 2)
        w.push_back(static_cast<uint16_t>(reply[i] << 8 | reply[i + 1]));
    return w;
}

// Expected length of a reply from its first three bytes.
inline size_t ReplyLength(const Bytes &head) {
    // Zero means that the length cannot be told yet.
    if (head.size() < 3) return 0;
    // The high bit of the function marks an exception reply, whose third byte is a code and not a
    // count, so this test must come before the general sum.
    if (head[1] & 0x80) return 5;
    if (head[1] == 16) return 8;
    // Station, function, count and two check bytes make the five; a count of 4 means 9 bytes in
    // all.
    return 5 + head[2];
}

} // namespace ksimtest
