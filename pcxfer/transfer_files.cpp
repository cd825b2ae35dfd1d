#include "pcxfer/transfer_files.h"

#include <algorithm>

namespace pcxfer {

Bytes EncodeWords(std::span<const uint16_t> words, ByteOrder order) {
    Bytes out;
    out.reserve(words.size() * 2);
    for (uint16_t w : words) {
        const auto hi = static_cast<uint8_t>(w >> 8), lo = static_cast<uint8_t>(w & 0xFF);
        if (order == ByteOrder::LowFirst) {
            out.push_back(lo);
            out.push_back(hi);
        } else {
            out.push_back(hi);
            out.push_back(lo);
        }
    }
    return out;
}

Words DecodeWords(std::span<const uint8_t> bytes, ByteOrder order) {
    Words out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const uint16_t a = bytes[i], b = bytes[i + 1];
        out.push_back(order == ByteOrder::LowFirst ? static_cast<uint16_t>(a | b << 8)
                                                   : static_cast<uint16_t>(a << 8 | b));
    }
    return out;
}

// A column node's code t (0-3) carries bits 11-12 of the mask; its high value
// byte the bits 8-10.
FileNode FoldNode(LinkNode n) {
    if (n.type < 4) {
        const int high = (n.type * 8 + (n.value >> 8)) & 0xFF;
        return {kCodeColumn, static_cast<uint16_t>(high << 8 | (n.value & 0xFF))};
    }
    return {n.type, n.value};
}

LinkNode UnfoldNode(FileNode n) {
    if (n.code == kCodeColumn) {
        const int high = n.value >> 8;
        return {static_cast<uint8_t>(high / 8),
                static_cast<uint16_t>((high % 8) << 8 | (n.value & 0xFF))};
    }
    return {n.code, n.value};
}

bool IsEndOfLogic(LinkNode n) {
    return n.type == kCodeEndOfLogic && (n.value & 0xFF) == 0;
}

int ReferenceQuantities::TableWords() const {
    return 2 * DiscreteWords0() + 2 * DiscreteWords1() + q3 + q4 + 2 * HoldingBitWords();
}

StateFile StateFile::Empty(ReferenceQuantities q) {
    StateFile f;
    f.quantities = q;
    f.coils.assign(q.DiscreteWords0(), 0);
    f.inputs.assign(q.DiscreteWords1(), 0);
    f.inputRegisters.assign(q.q3, 0);
    f.holdingRegisters.assign(q.q4, 0);
    f.coilDisables.assign(q.DiscreteWords0(), 0);
    f.inputDisables.assign(q.DiscreteWords1(), 0);
    f.holdingBitsA.assign(q.HoldingBitWords(), 0);
    f.holdingBitsB.assign(q.HoldingBitWords(), 0);
    return f;
}

std::vector<Words *> StateFile::Tables() {
    return {&coils,        &inputs,        &inputRegisters, &holdingRegisters,
            &coilDisables, &inputDisables, &holdingBitsA,   &holdingBitsB};
}

std::vector<const Words *> StateFile::Tables() const {
    return {&coils,        &inputs,        &inputRegisters, &holdingRegisters,
            &coilDisables, &inputDisables, &holdingBitsA,   &holdingBitsB};
}

namespace {

std::vector<int> TableSizes(const ReferenceQuantities &q) {
    return {
        q.DiscreteWords0(),  q.DiscreteWords1(), q.q3, q.q4, q.DiscreteWords0(), q.DiscreteWords1(),
        q.HoldingBitWords(), q.HoldingBitWords()};
}

} // namespace

Bytes EncodeStateFile(const StateFile &file) {
    const auto &q = file.quantities;
    Words words{q.q0, q.q1, q.q3, q.q4};
    const auto sizes = TableSizes(q);
    const auto tables = file.Tables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const Words &table = *tables[t];
        for (int i = 0; i < sizes[t]; ++i)
            words.push_back(i < static_cast<int>(table.size()) ? table[i] : 0);
    }
    return EncodeWords(words, ByteOrder::LowFirst);
}

std::optional<StateFile> DecodeStateFile(std::span<const uint8_t> bytes) {
    const Words words = DecodeWords(bytes, ByteOrder::LowFirst);
    if (words.size() < 4) return std::nullopt;
    StateFile f;
    f.quantities = {words[0], words[1], words[2], words[3]};
    if (static_cast<std::size_t>(4 + f.quantities.TableWords()) > words.size()) return std::nullopt;
    const auto sizes = TableSizes(f.quantities);
    auto tables = f.Tables();
    auto at = words.begin() + 4;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        tables[t]->assign(at, at + sizes[t]);
        at += sizes[t];
    }
    return f;
}

bool GetDiscrete(const Words &table, int n) {
    const std::size_t word = static_cast<std::size_t>(n - 1) / 16;
    if (n < 1 || word >= table.size()) return false;
    return (table[word] >> (15 - (n - 1) % 16)) & 1;
}

void SetDiscrete(Words &table, int n, bool on) {
    const std::size_t word = static_cast<std::size_t>(n - 1) / 16;
    if (n < 1 || word >= table.size()) return;
    const auto mask = static_cast<uint16_t>(1u << (15 - (n - 1) % 16));
    table[word] = on ? (table[word] | mask) : (table[word] & ~mask);
}

AsciiBlocks ScanAsciiBlocks(std::span<const uint8_t> bytes) {
    const Words words = DecodeWords(bytes, ByteOrder::HighFirst);
    AsciiBlocks out;
    std::size_t r = 0;
    while (r < words.size()) {
        if ((words[r] >> 8) != kBlockMark) break;
        const int length = words[r] & 0xFF;
        if (length < 3 || r + length > words.size() || words[r + 1] < 1) {
            out.scan = AsciiScan::BadBlock;
            break;
        }
        AsciiBlock b;
        b.firstRecord = static_cast<int>(r) + 1;
        b.length = length;
        b.number = words[r + 1];
        b.words.assign(words.begin() + r, words.begin() + r + length);
        out.blocks.push_back(std::move(b));
        r += length;
    }
    return out;
}

Bytes EncodeExtendedRecord(std::span<const uint16_t> registers) {
    Bytes rec = EncodeWords(registers.first(std::min<std::size_t>(registers.size(), 10)),
                            ByteOrder::HighFirst);
    rec.resize(kExtendedRecordBytes, ' ');
    return rec;
}

Bytes EncodeExtendedFile(std::span<const uint16_t> registers) {
    Bytes out;
    for (std::size_t i = 0; i < registers.size(); i += kRegistersPerRecord) {
        const auto rec = EncodeExtendedRecord(
            registers.subspan(i, std::min<std::size_t>(kRegistersPerRecord, registers.size() - i)));
        out.insert(out.end(), rec.begin(), rec.end());
    }
    return out;
}

Words ExtendedRecordRegisters(std::span<const uint8_t> file, int record, int count) {
    const std::size_t start = static_cast<std::size_t>(record - 1) * kExtendedRecordBytes;
    if (record < 1 || start >= file.size()) return Words(count, 0);
    const auto rec =
        file.subspan(start, std::min<std::size_t>(kExtendedRecordBytes, file.size() - start));
    Words regs = DecodeWords(rec, ByteOrder::HighFirst);
    regs.resize(count, 0);
    return regs;
}

} // namespace pcxfer
