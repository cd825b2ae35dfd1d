/*
 * Moves a controller's ladder, state tables, messages, extended registers, configuration and
 * environment between the serial link and the project files, in both directions. An upload opens
 * the port, collects the data in memory, closes the port and then writes its file. A download
 * reads and checks its file, works through the controller in small requests and reports the
 * outcome through the view. The ladder download is the most involved: it compares the environment,
 * checks the file, stops and clears the controller, then sends the nodes while CheckCoils fills
 * the coil usage table that is written last. The flags startFailed_ and multipleCoil_ carry
 * results from single steps to DownloadComplete, whose order of steps matters.
 */
#include "pcxfer/transfers.h"

#include <algorithm>
#include <limits>

#include "message/message_file.h"

namespace pcxfer {

namespace {

// The headings are padded to fixed widths: 8 characters for the direction and 13 for the kind of
// data, the length of CONFIGURATION. Keep the blanks when changing a text.
constexpr std::string_view kUpload = "UPLOAD  ";
constexpr std::string_view kDownload = "DOWNLOAD";
constexpr std::string_view kLadder = "LADDER       ";
constexpr std::string_view kState = "STATE        ";
constexpr std::string_view kAscii = "ASCII        ";
constexpr std::string_view kExtended = "EXTENDED     ";
constexpr std::string_view kConfig = "CONFIGURATION";
constexpr std::string_view kEnvironment = "ENVIRONMENT  ";

constexpr std::string_view kUploadAborted = "Upload Aborted...";
constexpr std::string_view kFileKept = "Upload Failed: Old File Kept    ";
constexpr std::string_view kDownloadAborted = "Download Aborted...                   ";
constexpr std::string_view kEnvironmentMismatch = "Environment mismatch, Download aborted";
constexpr std::string_view kLadderMissing = "Ladder Program File Missing     ";
constexpr std::string_view kFileExceeds = "File Exceed Ladder Memory       ";
constexpr std::string_view kUnprogrammed = "Unprogrammed Element In Network ";
constexpr std::string_view kColumnTooLong = "Column Too Long In Network      ";
constexpr std::string_view kDamagedNetwork = "Damaged Network In File         ";
constexpr std::string_view kNakInNetwork = "NAK Recieved in Network:  ";
constexpr std::string_view kPortError = "Port Error...                   ";
constexpr std::string_view kMultipleCoil = "Multiple Coil Use...    ";
constexpr std::string_view kStateIncomplete = "State File Incomplete, Download aborted";
// A state download that fails on the link: before the first table word went
// out the controller's tables are as they were; after it, part of them is new.
constexpr std::string_view kStateNotSent = "Download Failed: State Unchanged";
constexpr std::string_view kStatePartial = "Download Failed: State Table Incomplete";
constexpr std::string_view kNoMessages = "CONTROLLER DID NOT HAVE MESSAGES      ";
constexpr std::string_view kNoMemory = "CONTROLLER DID NOT HAVE ENOUGH MEMORY ";
constexpr std::string_view kAsciiAborted = " ASCII load aborted...   ";
constexpr std::string_view kCommunicationsError = "Communications Error";
constexpr std::string_view kCommunicationError = "Communication Error...";
constexpr std::string_view kIllegalConfig = "Illegal Config File";
constexpr std::string_view kControllerStopped = "CONTROLLER STOPPED";

// Upper limit for one request of word reads, word writes, logic reads and message writes. Longer
// tables are cut into pieces of this size, so 20 words travel as 8, 8 and 4.
constexpr int kMaxWordsPerRequest = 8;
constexpr int kMaxRegistersPerRequest = 10;
// Row bits, the above array in CheckLadderFile and the size of a column's write request all depend
// on this number.
constexpr int kMaxNodesInColumn = 7;
constexpr int kMinConfigBytes = 340;
constexpr int kMinConfigWords = 176;
constexpr int kStartPeriods = 10;
constexpr uint8_t kExceptionToOnline = 141; // function 13 + 128
// Extended register numbers start here, so the first request of a transfer covers 10000 to 10009.
constexpr uint32_t kFirstExtendedRegister = 10000;

constexpr uint8_t kPage15 = 15;
constexpr plclink::WordAddress kResetProbe{kPage15, 0x94, 0xEE};
constexpr plclink::WordAddress kDoneProbe{kPage15, 0xC0, 0x10};

bool Ok(LinkStatus s) {
    return s == LinkStatus::Ok;
}

// The outcomes the link shows no message for: a controller that stays busy
// until the polls run out, or answers busy at once.
bool LinkSaidNothing(LinkStatus s) {
    return s == LinkStatus::Busy;
}

// Accepts a high byte of 8 with a low byte other than zero: 0x0801 passes, 0x0800 does not.
bool IsModel08(uint16_t w) {
    return w >= 0x0801 && w <= 0x08FF;
}

// Ladder node types as the transfers tell them apart (the whole code byte).
constexpr int kTypeCoil = 12, kTypeLatchedCoil = 13, kTypeDisc = 18;
// Codes 8 to 13 hold a reference that may still be unprogrammed (0xFFFF). Types above
// kLastOperation are loadable functions, which is how MarkFunctionCoils recognises them.
constexpr int kFirstContact = 8, kLastCoil = 13, kLastOperation = 27;
// Node types of the file walk: nodes from 6, the upper nodes of a block
// (constant, register, discrete), counters and timers (one upper node),
// arithmetic (two) and the loadable functions, whose codes carry a sub-code.
constexpr int kFirstNode = 6, kFirstUpper = 16, kLastUpper = 18, kFirstCounter = 19,
              kLastTimer = 23, kFirstArithmetic = 24, kFirstFunction = 28;
// A column record may use its low 13 bits. The lowest seven announce the occupied rows, bit 0
// being row 1; a bit above the 13 makes the record damaged.
constexpr int kColumns = 11, kRowBits = 0x7F, kColumnBits = 0x1FFF;

std::string WithNumber(std::string_view text, int n) {
    return std::string(text) + std::to_string(n);
}

} // namespace

// Coils count from 0 here and the first coil of a group is its highest bit: v = 17 gives group 1
// and mask 0x4000. The result is true for the first marking and false when the coil was marked
// before, which callers take as multiple use.
bool CoilUsageTable::Mark(uint16_t v) {
    uint16_t &g = groups_[v / 16];
    const auto bit = static_cast<uint16_t>(0x8000u >> (v % 16));
    const bool was = g & bit;
    g |= bit;
    return !was;
}

// ---------------------------------------------------------------------------
// Requests

LinkStatus Transfers::ReadWords(uint32_t address, int count, Words &out) {
    // The count travels as one byte, so it must stay below 256. On success out is replaced, not
    // extended; on failure it keeps what it held.
    const LinkStatus s = Send(Requests().ReadWords(address, static_cast<uint8_t>(count)));
    if (Ok(s)) out = link_.Reply().Words(plclink::kReadWordsDataOffset, count);
    return s;
}

LinkStatus Transfers::ReadWord(uint32_t address, uint16_t &out) {
    Words w;
    const LinkStatus s = ReadWords(address, 1, w);
    // On failure out stays unchanged, so callers have to test the status before they use the
    // value.
    if (Ok(s)) out = w.at(0);
    return s;
}

LinkStatus Transfers::WriteWords(uint32_t address, std::span<const uint16_t> words) {
    return Send(Requests().WriteWords(address, words));
}

// A controller may answer a stop with busy and finish it later. That answer is turned into
// polling, so the caller gets the final status; other answers are passed on as they are.
LinkStatus Transfers::StopWithPolling() {
    const LinkStatus s = Send(Requests().Stop());
    return s == LinkStatus::Busy ? link_.PollUntilReady() : s;
}

LinkStatus Transfers::ReadReferenceLayout(ReferenceLayout &layout) {
    // Two reads fill the layout, because the addresses of the two holding bit tables lie outside
    // the first range. The layout is filled after both succeed, so a failure leaves it untouched.
    Words w, bits;
    // The quantities and tables, words 53-67, in one read.
    LinkStatus s = ReadWords(word::kCoilCount, word::kHoldingBitsB - word::kCoilCount + 1, w);
    if (!Ok(s)) return s;
    s = ReadWords(word::kHoldingBitsA, 2, bits);
    if (!Ok(s)) return s;
    // Translates a controller word number into an index of the reply: kCoilCount itself is index
    // 0, the word after it index 1.
    auto at = [&](int address) { return w[address - word::kCoilCount]; };
    layout.quantities = {at(word::kCoilCount), at(word::kInputCount), at(word::kInputRegisterCount),
                         at(word::kHoldingRegisterCount)};
    layout.coils = at(word::kCoilTable);
    layout.coilDisables = at(word::kCoilDisables);
    layout.inputs = at(word::kInputTable);
    layout.inputDisables = at(word::kInputDisables);
    layout.inputRegisters = at(word::kInputRegisterTable);
    layout.holdingRegisters = at(word::kHoldingRegisterTable);
    layout.holdingBitsA = bits[0];
    layout.holdingBitsB = bits[1];
    return s;
}

LinkStatus Transfers::ReadWordBlock(int count, uint32_t address, Words &out) {
    // Appends to out instead of replacing it, which lets UploadState gather eight tables behind
    // one another. A count of zero sends nothing and counts as success. After a failure out holds
    // the pieces read so far, so the caller must discard it.
    for (int left = count; left > 0;) {
        const int n = std::min(kMaxWordsPerRequest, left);
        view_.ShowRemaining(left);
        Words got;
        const LinkStatus s = ReadWords(address, n, got);
        if (!Ok(s)) return s;
        out.insert(out.end(), got.begin(), got.end());
        address += n;
        left -= n;
    }
    return LinkStatus::Ok;
}

LinkStatus Transfers::WriteWordRun(std::span<const uint16_t> words, uint32_t address) {
    // An empty run sends nothing and returns Ok. A failure in a later piece leaves the earlier
    // pieces written in the controller; callers report that case with a message of their own.
    for (std::size_t i = 0; i < words.size();) {
        const std::size_t left = words.size() - i;
        const std::size_t n = std::min<std::size_t>(kMaxWordsPerRequest, left);
        // The display is skipped for a last piece shorter than a full request: a run of 20 words
        // shows 20 and 12, and the final 4 go out without an update.
        if (left >= static_cast<std::size_t>(kMaxWordsPerRequest))
            view_.ShowRemaining(static_cast<int>(left));
        const LinkStatus s = WriteWords(address, words.subspan(i, n));
        if (!Ok(s)) return s;
        address += static_cast<uint32_t>(n);
        i += n;
    }
    return LinkStatus::Ok;
}

LinkStatus Transfers::StartController() {
    view_.ShowResetWait();
    // Only the Start's answer tells whether the controller came back; the
    // link shows a failure of the request before it on its own.
    Send(Requests().EndOfDownload());
    // A started controller resets, so this request uses the exchange that waits for the reset,
    // with kStartPeriods as its limit, instead of the ordinary Send.
    return link_.ExchangeAwaitingReset(Requests().Start(), kStartPeriods);
}

// ---------------------------------------------------------------------------
// Uploads.  Each collects its file in memory and replaces the project file
// only when the whole upload ended Ok; a failed upload keeps the old file.

bool Transfers::ReportUploadFailure() {
    // The constant false lets an upload show the message and leave in one return statement.
    view_.ShowMessage(kFileKept);
    return false;
}

bool Transfers::ReadEnvironmentFromController(EnvironmentData &env) {
    uint16_t status = 0, count = 0;
    if (!Ok(ReadWord(word::kStatus, status))) return false;
    // Bit 0x0100 of the status word selects the model class: set gives 0, clear gives 1.
    env.modelClass = (status & 0x0100) ? 0 : 1;
    uint16_t q[4];
    const uint32_t addresses[4] = {word::kCoilCount, word::kInputCount, word::kInputRegisterCount,
                                   word::kHoldingRegisterCount};
    for (int i = 0; i < 4; ++i)
        if (!Ok(ReadWord(addresses[i], q[i]))) return false;
    env.quantities = {q[0], q[1], q[2], q[3]};
    if (!Ok(ReadWord(word::kFunctionCount, count))) return false;
    // The low byte of the count word is the number of loadable functions. Descriptors are
    // requested by number from 1, so zero functions means no request at all.
    const int d = count & 0xFF;
    for (int k = 1; k <= d; ++k) {
        view_.ShowRemaining(d - k);
        if (!Ok(Send(Requests().ReadDescriptor(static_cast<uint8_t>(k))))) return false;
        const plclink::LinkReply &r = link_.Reply();
        const int n = r.Byte(plclink::kDescriptorCountOffset);
        if (n > 5) continue; // does not fit a function definition
        FunctionDescriptor f;
        // A descriptor with count n has 2n + 5 numbers, followed by a name of four characters. For
        // n = 2 the numbers are bytes 0 to 8 and the name bytes 9 to 12, counted from
        // kDescriptorOffset. LoadEnvironment relies on the same layout.
        for (int i = 0; i < 2 * n + 5; ++i)
            f.numbers.push_back(r.Byte(plclink::kDescriptorOffset + i));
        for (int i = 0; i < 4; ++i) {
            const uint8_t c = r.Byte(plclink::kDescriptorOffset + 2 * n + 5 + i);
            f.name.push_back(static_cast<char>(c));
        }
        env.functions.push_back(std::move(f));
    }
    return true;
}

bool Transfers::UploadEnvironment() {
    view_.Begin(kUpload, kEnvironment);
    if (!link_.OpenPort()) return ReportUploadFailure();
    EnvironmentData env;
    const bool ok = ReadEnvironmentFromController(env);
    // The port is closed before the result is looked at, so success and failure both release it.
    // UploadLadder opens it again for its own reads.
    link_.ClosePort();
    if (!ok) return ReportUploadFailure();
    files_.WriteEnvironment(env);
    return true;
}

bool Transfers::UploadLadder() {
    // The ladder file belongs to an environment, so that is fetched first and ends the upload if
    // it fails. It is written at once: if the ladder then fails, the environment file is already
    // the new one.
    if (!UploadEnvironment()) return false;
    view_.Begin(kUpload, kLadder);
    if (!link_.OpenPort()) return ReportUploadFailure();
    std::vector<FileNode> nodes;
    Words w;
    bool ok = Ok(ReadWords(word::kLogicSize, 2, w));
    if (ok) {
        // The first word is the size of the logic area and the second its address. The address is
        // kept in 32 bits so that advancing it does not wrap at 65535.
        uint32_t left = w[0], address = w[1];
        for (bool done = false; !done;) {
            const int n = static_cast<int>(std::min<uint32_t>(kMaxWordsPerRequest, left));
            // Reached when the area is used up without an end of logic, or is empty from the
            // start. Neither is an error: the nodes collected so far are written.
            if (n < 1) break;
            view_.ShowRemaining(static_cast<int>(left));
            if (!Ok(Send(Requests().ReadLogic(address, static_cast<uint8_t>(n))))) {
                ok = false;
                break;
            }
            for (const plclink::LinkNode &node :
                 link_.Reply().Nodes(plclink::kReadWordsDataOffset, n)) {
                const LinkNode wire = node;
                // The end marker closes the upload and is not stored, and whatever follows it in
                // the reply is ignored. TransferNodes sends an end of its own on the way back.
                if (IsEndOfLogic(wire)) {
                    done = true;
                    break;
                }
                // The file holds nodes in folded form; TransferNodes turns them back with
                // UnfoldNode.
                nodes.push_back(FoldNode(wire));
            }
            address += n;
            left -= n;
        }
    }
    link_.ClosePort();
    if (!ok) return ReportUploadFailure();
    files_.WriteLadder(nodes);
    return true;
}

bool Transfers::UploadState() {
    view_.Begin(kUpload, kState);
    if (!link_.OpenPort()) return ReportUploadFailure();
    ReferenceLayout layout;
    Words words;
    bool ok = Ok(ReadReferenceLayout(layout));
    if (ok) {
        const ReferenceQuantities &q = layout.quantities;
        // The four quantities lead the file, because the tables behind them have no lengths of
        // their own and their sizes follow from these numbers.
        words = {q.q0, q.q1, q.q3, q.q4};
        // The order of this list is the order of the tables in the file. It differs from the order
        // in which DownloadState writes them, so the two lists must not be matched by position.
        const std::pair<int, uint16_t> tables[] = {{q.DiscreteWords0(), layout.coils},
                                                   {q.DiscreteWords1(), layout.inputs},
                                                   {q.q3, layout.inputRegisters},
                                                   {q.q4, layout.holdingRegisters},
                                                   {q.DiscreteWords0(), layout.coilDisables},
                                                   {q.DiscreteWords1(), layout.inputDisables},
                                                   {q.HoldingBitWords(), layout.holdingBitsA},
                                                   {q.HoldingBitWords(), layout.holdingBitsB}};
        // The assignment inside the test keeps the failure in ok after the break, which decides
        // below whether the old file stays.
        for (const auto &[count, address] : tables)
            if (!(ok = Ok(ReadWordBlock(count, address, words)))) break;
    }
    link_.ClosePort();
    if (!ok) return ReportUploadFailure();
    // State words are stored low byte first, unlike the configuration, which is stored high byte
    // first.
    files_.WriteFile(WordFile::State, EncodeWords(words, ByteOrder::LowFirst));
    return true;
}

bool Transfers::UploadAscii() {
    view_.Begin(kUpload, kAscii);
    if (!link_.OpenPort()) return ReportUploadFailure();
    Words slots, area, out;
    bool ok = Ok(ReadWords(word::kMessageSlots, 2, slots)) &&
              Ok(ReadWords(word::kMessageAreaSize, 2, area));
    if (ok) {
        // slots holds the number of message slots and the address of their pointer table. The
        // second word of area is the base to which the pointers are relative.
        const int messages = slots[0];
        const uint32_t pointers = slots[1], base = area[1];
        for (int m = 1; ok && m <= messages; ++m) {
            uint16_t p = 0, header = 0;
            // Message m has its pointer at pointers + m - 1, since messages count from 1.
            if (!(ok = Ok(ReadWord(pointers + m - 1, p)))) break;
            // This pointer value marks a slot without a message.
            if (p == 0xFFFF) continue;
            if (!(ok = Ok(ReadWord(base + p, header)))) break;
            // A pointer that does not lead to a header word is skipped like an empty slot, and the
            // upload goes on.
            if (message::CodeOf(header) != message::kHeaderCode) continue;
            view_.ShowRemaining(messages - m);
            // The low byte of the header is the length, and the header counts in it because
            // reading starts at the header itself. With base 1000, pointer 20 and length 12 the
            // requests cover words 1020 to 1027 and 1028 to 1031.
            const int length = header & 0xFF;
            uint32_t address = base + p;
            for (int left = length; ok && left > 0;) {
                const int n = std::min(kMaxWordsPerRequest, left);
                Words got;
                if ((ok = Ok(ReadWords(address, n, got))))
                    out.insert(out.end(), got.begin(), got.end());
                address += n;
                left -= n;
            }
        }
    }
    link_.ClosePort();
    if (!ok) return ReportUploadFailure();
    files_.WriteFile(WordFile::Ascii, message::ToBytes(out));
    return true;
}

bool Transfers::UploadExtended() {
    view_.Begin(kUpload, kExtended);
    if (!link_.OpenPort()) return ReportUploadFailure();
    Words size, registers;
    bool ok = Ok(ReadWords(word::kExtendedFiles, 2, size));
    if (ok) {
        // The low byte of the first word counts files of 10000 registers and the second word gives
        // the size of the last one. Two files with 5000 in the last give 20000 + 5000 - 10000 =
        // 15000. With both words zero the result is -10000, which is why the value is signed and
        // the loop tests for at least 1.
        int32_t left = (size[0] & 0xFF) * 10000 + size[1] - 10000;
        uint32_t reg = kFirstExtendedRegister;
        while (left >= 1) {
            view_.ShowRemaining(left);
            // Extended registers have their own limit of 10 in a request, not the 8 of ordinary
            // words.
            const int n = std::min<int32_t>(kMaxRegistersPerRequest, left);
            if (!(ok = Ok(Send(Requests().ReadExtended(reg, static_cast<uint8_t>(n)))))) break;
            const Words got = link_.Reply().Words(plclink::kExtendedDataOffset, n);
            registers.insert(registers.end(), got.begin(), got.end());
            reg += n;
            left -= n;
        }
    }
    link_.ClosePort();
    if (!ok) return ReportUploadFailure();
    files_.WriteFile(WordFile::Extended, EncodeExtendedFile(registers));
    return true;
}

bool Transfers::UploadConfig() {
    view_.Begin(kUpload, kConfig);
    if (!link_.OpenPort()) return ReportUploadFailure();
    Words head, table;
    const bool ok =
        Ok(ReadWords(word::kFileWords, 2, head)) && Ok(ReadWordBlock(head[0], head[1], table));
    link_.ClosePort();
    if (!ok) return ReportUploadFailure();
    files_.WriteFile(WordFile::Config, EncodeWords(table, ByteOrder::HighFirst));
    return true;
}

bool Transfers::UploadComplete() {
    // The first failure ends the sequence, and files replaced by earlier steps stay replaced. The
    // extended registers are not part of a complete upload and have to be transferred separately.
    const bool ok = UploadLadder() && UploadState() && UploadAscii() && UploadConfig();
    if (!ok) view_.ShowMessage(kUploadAborted);
    return ok;
}

// ---------------------------------------------------------------------------
// Downloads

bool Transfers::LoadEnvironment() {
    const auto env = files_.ReadEnvironment();
    if (!env) {
        view_.ShowEnvironmentError();
        return false;
    }
    // DownloadLadder compares these quantities with the controller's, so this has to run before
    // that comparison.
    environment_ = env->quantities;
    for (const FunctionDescriptor &f : env->functions) {
        if (f.numbers.empty()) continue;
        const int n = f.numbers[0];
        // The first number is the count n, and an entry needs 2n + 5 numbers to be usable. The
        // check comes before the index 2n + 1 below is used; an unfit entry is skipped without
        // failing the load.
        if (n < 0 || n > 5 || static_cast<int>(f.numbers.size()) < 2 * n + 5) continue;
        // The function's code stands at index 2n + 1, which is 5 for n = 2. Its low byte selects
        // the table entry that MarkFunctionCoils later looks up by node type.
        functionTable_[FunctionEntry(f.numbers[2 * n + 1] & 0xFF)] = f.numbers;
    }
    return true;
}

// The file is checked before anything changes the controller: a bad file
// never leaves it cleared or half programmed.  The check walks every network
// whole: a network start, then columns of at most 11, each column record
// followed by exactly the nodes its row bits announce (a timer, counter or
// arithmetic node with its upper nodes directly above it), segment marks
// between networks, and the end of logic.  Whatever the walk cannot account
// for (a file cut inside a network, a damaged code) refuses the file.
bool Transfers::CheckLadderFile(const std::vector<FileNode> &nodes, int logicSize) {
    // The comparison counts records, each taking one place in the logic area. DownloadComplete
    // passes the largest int to switch this test off.
    if (static_cast<int>(nodes.size()) > logicSize) {
        view_.ShowMessage(kFileExceeds);
        return false;
    }
    // rowBits holds the rows of the current column still waiting for their nodes, so nonzero means
    // the column is unfinished. row is the row of the latest node.
    int network = 0, column = 0, rowBits = 0, row = 0, inColumn = 0;
    int above[kMaxNodesInColumn + 2] = {}; // the type of each row's node in this column
    auto damaged = [&] {
        // Damage found before the first network start is reported as network 1.
        view_.ShowMessage(WithNumber(kDamagedNetwork, std::max(network, 1)));
        return false;
    };
    for (const FileNode &n : nodes) {
        const int type = n.code & 31;
        if (n.code == kCodeNetworkStart || n.code == kCodeEndOfLogic) {
            if (rowBits != 0) return damaged(); // a column short of its nodes
            // The walk ends here and records behind the end of logic are not examined;
            // TransferNodes stops at the same record. Value 1 in this code is a segment mark
            // instead.
            if (n.code == kCodeEndOfLogic && n.value == 0) break;
            if (n.code == kCodeEndOfLogic && n.value != 1) return damaged();
            if (n.code == kCodeNetworkStart) ++network;
            column = 0;
        } else if (n.code == kCodeColumn) {
            // The first column of a network makes the counter 1, so the twelfth is refused. A
            // column before any network start, or one that begins while the previous still lacks
            // nodes, is refused too.
            if (network == 0 || rowBits != 0 || ++column > kColumns || (n.value & ~kColumnBits))
                return damaged();
            rowBits = n.value & kRowBits;
            row = inColumn = 0;
        } else if (n.code < kFirstNode || (type < kFirstFunction && (n.code >> 5) != 0)) {
            // Plain node types must have an empty sub-code, and types from 28 on may carry one.
            // Code 60 is type 28 with sub-code 1 and passes; code 44 would be type 12 with
            // sub-code 1 and is refused.
            return damaged();
        } else {
            // The reference is still open in the editor's data. Finding it here keeps the
            // controller's program intact; TransferNodes has the same test, but by then the logic
            // is cleared.
            if (n.code >= kFirstContact && n.code <= kLastCoil && n.value == 0xFFFF) {
                view_.ShowMessage(WithNumber(kUnprogrammed, network));
                return false;
            }
            // This comes before the row bit test, so the eighth node behind a full column of seven
            // is reported as too long. A third node behind row bits 0x05 is reported as damage
            // instead.
            if (++inColumn > kMaxNodesInColumn) {
                view_.ShowMessage(WithNumber(kColumnTooLong, network));
                return false;
            }
            if (rowBits == 0) return damaged(); // a node no row bit announced
            // Moves on to the next announced row. With row bits 0x05 the first node lands in row 1
            // and the second skips row 2 and lands in row 3. The loop ends because rowBits is not
            // zero and its remaining bits lie above the current row.
            do
                ++row;
            while (!(rowBits & (1 << (row - 1))));
            rowBits &= ~(1 << (row - 1));
            above[row] = type;
            // Number of nodes that must stand directly above this one: one for types 19 to 23, two
            // for 24 to 27. An arithmetic node in row 3 needs types 16 to 18 in rows 1 and 2; in
            // row 2 it is refused because there is no room for two.
            const int uppers = type >= kFirstCounter && type <= kLastTimer          ? 1
                               : type >= kFirstArithmetic && type <= kLastOperation ? 2
                                                                                    : 0;
            for (int k = 1; k <= uppers; ++k)
                if (row - k < 1 || above[row - k] < kFirstUpper || above[row - k] > kLastUpper)
                    return damaged();
            // Marks the next row as empty. With nodes in rows 1 and 3, a counter in row 3 then
            // finds nothing usable in row 2.
            if (row < kMaxNodesInColumn) above[row + 1] = 0;
        }
    }
    if (rowBits != 0) return damaged(); // the file ends inside a column
    return true;
}

// Progress of one node transfer, shared by TransferNodes and Flush. DownloadLadder fills the first
// four members by position, so their order must not change.
struct Transfers::NodeTransfer {
    // A reference, not a copy: the caller's records must outlive the transfer.
    const std::vector<FileNode> &records;
    // Logic address of the next request. Flush moves it on by one for each node sent.
    uint32_t address;
    int segments; // G
    std::vector<plclink::LinkNode> buffer;
    int network = 0;
    // Segment ends sent so far. The last segment is closed by the end of logic, so this goes up to
    // segments - 1.
    int segmentEnds = 0;
    std::size_t next = 0; // index of the next record
};

void Transfers::MarkFunctionCoils(const std::vector<plclink::LinkNode> &buffer, std::size_t disc) {
    const uint16_t v = buffer[disc].value;
    if (v == 0xFFFF) return; // no reference given
    std::size_t fn = 0;
    int position = 0;
    // The function node stands one or two places below the discrete node. Both are in the same
    // buffer because TransferNodes sends a column as one request; splitting columns would break
    // this search.
    if (disc + 1 < buffer.size() && buffer[disc + 1].type > kLastOperation) {
        fn = disc + 1;
        position = 5;
    } else if (disc + 2 < buffer.size() && buffer[disc + 2].type > kLastOperation) {
        fn = disc + 2;
        position = 3;
    } else {
        view_.ShowNoFunctionFound();
        return;
    }
    const std::vector<int> &entry = functionTable_[FunctionEntry(buffer[fn].type)];
    // The position selects the attribute for this node in the function's entry: 5 directly above
    // the function, 3 two above. A function whose count is 2 has a shorter entry, so both move
    // down by two.
    if (!entry.empty() && entry[0] == 2) position -= 2;
    // A function missing from the environment has an empty entry. The attribute is then 0 and the
    // node is taken to drive no coils.
    const int attribute =
        position >= 1 && position <= static_cast<int>(entry.size()) ? entry[position - 1] : 0;
    if (!(attribute & 128)) return; // drives no coils
    const uint16_t fv = buffer[fn].value;
    // Derives from the function node's value how many further groups of 16 are driven. 0x0010
    // gives 0 * 32 + 16 / 8 - 1 = 1, 0x0110 gives 32 + 2 - 1 = 33. A value below 8 gives -1, and
    // nothing is marked.
    int k = (fv >> 8) * 32 + (fv & 0xFF) / 8 - 1;
    if (k < 0) return;
    // Bit 64 says that the length depends on the value; without it the low six bits alone give the
    // number of further groups. With attribute 192, value 0x0010 and first coil 32, k is 1 and
    // groups 2 and 3 are claimed, coils 32 to 63 counted from 0.
    if (!(attribute & 64)) k = 0;
    k += attribute % 64;
    const int g = v / 16;
    for (int i = g; i <= g + k && i < CoilUsageTable::kGroups; ++i) {
        // A function claims whole groups, so one coil already used in a group is enough for a
        // conflict. The groups behind the conflict stay unmarked.
        if (coilUsage_.Group(i) != 0) {
            view_.ShowMessage(kMultipleCoil);
            multipleCoil_ = true;
            return;
        }
        coilUsage_.GroupRef(i) = 0xFFFF;
    }
}

void Transfers::CheckCoils(const std::vector<plclink::LinkNode> &buffer) {
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const int type = buffer[i].type;
        if (type == kTypeCoil || type == kTypeLatchedCoil) {
            // A second use is shown and remembered but does not stop the transfer. DownloadLadder
            // still reports success; DownloadComplete looks at multipleCoil_ and ends there.
            if (!coilUsage_.Mark(buffer[i].value)) {
                view_.ShowMessage(kMultipleCoil);
                multipleCoil_ = true;
            }
        } else if (type == kTypeDisc) {
            MarkFunctionCoils(buffer, i);
        }
    }
}

bool Transfers::Flush(NodeTransfer &t) {
    // Nothing queued means nothing to send, so callers can flush before each new unit without a
    // test of their own.
    if (t.buffer.empty()) return true;
    // Has to run before the buffer is cleared below. It is also what fills the table that
    // WriteCoilUsage sends afterwards.
    CheckCoils(t.buffer);
    const LinkStatus s = Send(Requests().WriteLogic(t.address, t.buffer));
    t.address += static_cast<uint32_t>(t.buffer.size());
    // The record count minus the number of the next record (counted from 1).
    view_.ShowRemaining(static_cast<int>(t.records.size()) - static_cast<int>(t.next + 1));
    t.buffer.clear();
    // Tested before the status, so that a refusal with this code names the network instead of
    // ending as a general port error.
    if (link_.Reply().Byte(plclink::kFunctionOffset) == kExceptionToOnline) {
        view_.ShowMessage(WithNumber(kNakInNetwork, t.network));
        return false;
    }
    if (!Ok(s)) {
        view_.ShowMessage(kPortError);
        return false;
    }
    return true;
}

bool Transfers::TransferNodes(NodeTransfer &t) {
    auto queue = [&](plclink::LinkNode n) {
        t.buffer.push_back(n);
        if (link_.DualTrace())
            view_.PrintQueuedNode(static_cast<int>(t.buffer.size()), n.type,
                                  static_cast<int16_t>(n.value));
    };
    // Sends a node in a request of its own: whatever is queued goes out first, then the node by
    // itself.
    auto sendAlone = [&](plclink::LinkNode n) {
        if (!Flush(t)) return false;
        queue(n);
        return Flush(t);
    };
    while (t.next < t.records.size()) {
        const FileNode rec = t.records[t.next++];
        const LinkNode node = UnfoldNode(rec);
        // Codes above the end of logic are ordinary nodes; the structural codes are told apart in
        // the branches below.
        if (rec.code > kCodeEndOfLogic) {
            if (rec.code >= kFirstContact && rec.code <= kLastCoil && rec.value == 0xFFFF) {
                view_.ShowMessage(WithNumber(kUnprogrammed, t.network));
                return false;
            }
            // Nodes gather behind their column record until the next structural record flushes
            // them. CheckLadderFile has limited a column to seven nodes, so a request holds at
            // most 1 + 7 = 8.
            queue(node);
        } else if (rec.code == kCodeColumn) {
            if (!Flush(t)) return false;
            queue(node); // a column always starts a request
        } else if (rec.code == kCodeNetworkStart) {
            if (!Flush(t)) return false;
            ++t.network;
            if (!sendAlone(node)) return false;
        } else if (rec.code == kCodeEndOfLogic && rec.value == 1) {
            if (!Flush(t)) return false;
            // The controller's segment count limits the marks: with 3 segments two are sent and
            // further ones in the file are dropped. If the file has fewer, the loop at the end
            // supplies the rest.
            if (t.segmentEnds < t.segments - 1) {
                ++t.segmentEnds;
                if (!sendAlone(node)) return false;
            }
        } else if (rec.code == kCodeEndOfLogic && rec.value == 0) {
            break;
        }
    }
    // The end: every missing segment end, then the end of logic, each alone.
    if (!Flush(t)) return false;
    while (t.segmentEnds < t.segments - 1) {
        ++t.segmentEnds;
        if (!sendAlone({kCodeEndOfLogic, 1})) return false;
    }
    return sendAlone({kCodeEndOfLogic, 0});
}

LinkStatus Transfers::WriteCoilUsage() {
    Words w;
    // Reads the length and address of the controller's coil usage table. It must follow the node
    // transfer, because the coils are marked while the nodes go out.
    LinkStatus s = ReadWords(word::kCoilUsageLength, 2, w);
    if (!Ok(s)) return s;
    const int count = w[0];
    uint32_t address = w[1];
    for (int g = 0; g < count;) {
        const int n = std::min(kMaxWordsPerRequest, count - g);
        view_.ShowRemaining(count - g);
        Words part;
        for (int i = 0; i < n; ++i)
            part.push_back(coilUsage_.Group(g + i));
        if (!Ok(s = WriteWords(address, part))) return s;
        address += n;
        g += n;
    }
    return LinkStatus::Ok;
}

bool Transfers::DownloadLadder() {
    view_.Begin(kDownload, kLadder);
    // Cleared before the first exit, so DownloadComplete cannot see the result of an earlier
    // download.
    multipleCoil_ = false;
    if (!link_.OpenPort()) {
        view_.ShowMessage(kDownloadAborted);
        return false;
    }
    auto abort = [&] {
        link_.ClosePort();
        view_.ShowMessage(kDownloadAborted);
        return false;
    };

    coilUsage_.Clear();
    uint16_t battery = 0;
    if (!Ok(ReadWord(word::kBatteryCoil, battery))) return abort();
    // The controller numbers the battery coil from 1 and the table from 0, with 0 meaning that
    // there is none. Marking it ahead makes a use of the same coil in the ladder show up as
    // multiple use.
    if (battery != 0) coilUsage_.Mark(static_cast<uint16_t>(battery - 1));
    if (!LoadEnvironment()) return abort();

    const uint32_t sizes[4] = {word::kCoilCount, word::kInputCount, word::kInputRegisterCount,
                               word::kHoldingRegisterCount};
    const uint16_t expected[4] = {environment_.q0, environment_.q1, environment_.q3,
                                  environment_.q4};
    // The four quantities must match exactly, because the ladder's references were made for these
    // table sizes. A failed read ends with the same mismatch message as a different number.
    for (int i = 0; i < 4; ++i) {
        uint16_t got = 0;
        if (!Ok(ReadWord(sizes[i], got)) || got != expected[i]) {
            view_.ShowMessage(kEnvironmentMismatch);
            link_.ClosePort();
            return false;
        }
    }

    const auto records = files_.ReadLadder();
    if (!records) {
        view_.ShowMessage(kLadderMissing);
        return abort();
    }
    Words logic;
    if (!Ok(ReadWords(word::kLogicSize, 2, logic))) return abort();
    // The last check before the controller is touched. Up to here there have been only reads, so a
    // refused file leaves the program running as it was.
    if (!CheckLadderFile(*records, logic[0])) return abort();

    // The login comes before the stop, and changes to the logic follow only when both have
    // succeeded.
    if (!Ok(Send(Requests().Login())) || !Ok(StopWithPolling())) return abort();
    uint16_t model = 0, segments = 0;
    if (!Ok(ReadWord(word::kModel, model)) || !Ok(ReadWord(word::kSegments, segments)) ||
        !Ok(ReadWords(word::kLogicSize, 2, logic)))
        return abort();
    Send(Requests().EndOfDownload());
    // The old program is gone from this point on; an abort after it leaves the controller without
    // its ladder.
    if (!Ok(Send(Requests().ClearLogic()))) return abort();

    const bool model08 = IsModel08(model);
    Send(Requests().ReadWordsAt(kResetProbe, 1));
    if (model08) WriteWords(word::kModelFlag, std::array<uint16_t, 1>{2});
    // The download has always read words 112-113 here and 169-172 after
    // the nodes; the values are not used, but the controller sees the same
    // sequence of requests as ever, so the reads stay.  Their replies, like
    // those of the other bracketing requests, do not decide the outcome:
    // only the node transfer does, and the closing steps run after a failed
    // one too.
    Words unused;
    ReadWords(word::kK12StateCopyLength, 2, unused);

    if (records->empty()) {
        link_.ClosePort();
        return true;
    }

    NodeTransfer t{*records, logic[1], segments, {}};
    bool ok = true;
    // Checks the size again with the limit read after the stop; CheckLadderFile used the one read
    // before it.
    if (static_cast<int>(records->size()) > logic[0]) {
        view_.ShowMessage(kFileExceeds);
        ok = false;
    } else {
        // The coil usage table is written only if the nodes went out, since otherwise it would
        // describe just part of the program.
        ok = TransferNodes(t) && Ok(WriteCoilUsage());
    }

    if (model08) WriteWords(word::kModelFlag, std::array<uint16_t, 1>{0});
    Send(Requests().ReadWordsAt(kDoneProbe, 1));
    ReadWords(word::kBeforeExtended, 4, unused);
    Send(Requests().EndOfDownload());
    link_.ClosePort();
    if (!ok) view_.ShowMessage(kDownloadAborted);
    return ok;
}

bool Transfers::DownloadState() {
    view_.Begin(kDownload, kState);
    const auto bytes = files_.ReadFile(WordFile::State);
    if (!bytes || bytes->size() < 2) {
        // No state to load is not a failure. The unusable file is removed and the true result lets
        // a complete download go on.
        files_.DeleteFile(WordFile::State);
        return true;
    }
    const auto file = DecodeStateFile(*bytes);
    if (!file) {
        view_.ShowMessage(kStateIncomplete);
        return false;
    }
    if (!link_.OpenPort()) {
        view_.ShowMessage(kDownloadAborted);
        return false;
    }
    ReferenceLayout c;
    // The table addresses are read after the stop and before the first write. A failure in this
    // chain means that no table word has gone out.
    if (!Ok(Send(Requests().Login())) || !Ok(StopWithPolling()) || !Ok(ReadReferenceLayout(c))) {
        link_.ClosePort();
        view_.ShowMessage(kStateNotSent);
        return false;
    }
    const ReferenceQuantities &f = file->quantities;
    const ReferenceQuantities &q = c.quantities;
    // File and controller may differ in size, so the common part is sent. With 128 coils in the
    // file and 64 in the controller, 64 / 16 = 4 words go out; the controller's tables are not
    // overrun.
    const int d0 = std::min(f.q0, q.q0) / 16, d1 = std::min(f.q1, q.q1) / 16;
    const int r3 = std::min(f.q3, q.q3), r4 = std::min(f.q4, q.q4);
    const int b4 = ReferenceQuantities::BitWordsFor(r4);
    // A span over data() checks no bounds, so n must stay within the table. The minima above keep
    // it within the quantities the file states.
    auto first = [](const Words &table, int n) {
        return std::span<const uint16_t>(table.data(), n);
    };
    const std::pair<std::span<const uint16_t>, uint16_t> runs[] = {
        {first(file->coils, d0), c.coils},
        {first(file->coilDisables, d0), c.coilDisables},
        {first(file->inputs, d1), c.inputs},
        {first(file->inputDisables, d1), c.inputDisables},
        {first(file->inputRegisters, r3), c.inputRegisters},
        {first(file->holdingRegisters, r4), c.holdingRegisters},
        {first(file->holdingBitsA, b4), c.holdingBitsA},
        {first(file->holdingBitsB, b4), c.holdingBitsB}};
    for (const auto &[words, address] : runs) {
        // The run ends at the first failure, and the tables before it already hold the new values.
        if (!Ok(WriteWordRun(words, address))) {
            link_.ClosePort();
            view_.ShowMessage(kStatePartial);
            return false;
        }
    }
    link_.ClosePort();
    return true;
}

bool Transfers::DownloadAscii() {
    view_.Begin(kDownload, kAscii);
    if (!link_.OpenPort()) {
        view_.ShowMessage(kAsciiAborted);
        return false;
    }
    const auto bytes = files_.ReadFile(WordFile::Ascii);
    if (!bytes || bytes->size() < 2) {
        // The port was opened before the file was read, so this early success has to close it too.
        link_.ClosePort();
        files_.DeleteFile(WordFile::Ascii);
        return true;
    }
    auto aborted = [&] {
        link_.ClosePort();
        view_.ShowMessage(kAsciiAborted);
        return false;
    };
    // Like aborted, but with a text that says why the controller cannot take the messages.
    auto refused = [&](std::string_view text) {
        link_.ClosePort();
        view_.ShowMessage(text);
        return false;
    };
    // A damaged block, a message number without a slot and messages that do
    // not fit the area are found before the controller's messages are
    // cleared, so that it keeps them.
    const message::MessageScan scan = message::ScanMessages(*bytes);
    if (scan.end == message::ScanEnd::BadBlock) return aborted();
    Words slots, area;
    if (!Ok(ReadWords(word::kMessageSlots, 2, slots)) ||
        !Ok(ReadWords(word::kMessageAreaSize, 2, area)))
        return aborted();
    const uint32_t messages = slots[0], pointers = slots[1], size = area[0], base = area[1];
    uint32_t needed = 0;
    for (const message::MessageBlock &b : scan.blocks) {
        // A message needs the slot with its own number: with 50 slots, message 51 refuses the
        // whole file.
        if (b.number > messages) return refused(kNoMessages);
        // The lengths add up over the file. With an area of 100 words, messages of 60 and 50 words
        // fail at the second, with needed at 110.
        if ((needed += b.length) > size) return refused(kNoMemory);
    }
    // A refused login changes nothing: the link has said why, and the load
    // ends as a failure without a word of its own (unless the link had none).
    if (const LinkStatus s = Send(Requests().Login()); !Ok(s)) {
        if (LinkSaidNothing(s)) return aborted();
        link_.ClosePort();
        return false;
    }
    StopWithPolling();
    // The status of the stop before this is not used; the load goes on only if the clearing
    // succeeds. From here on the old messages are gone.
    if (!Ok(Send(Requests().ClearAscii()))) return aborted();

    const std::size_t records = bytes->size() / 2;
    // Messages are packed without gaps in the order of the file; offset is where the next one
    // starts, relative to the base.
    uint32_t offset = 0;
    for (const message::MessageBlock &b : scan.blocks) {
        view_.ShowRemaining(static_cast<int>(records - b.firstRecord + 1));
        // The pointer is stored relative to the base, the form in which UploadAscii reads it back.
        if (!Ok(Send(Requests().WriteMessageWords(
                pointers + b.number - 1, std::array<uint16_t, 1>{static_cast<uint16_t>(offset)}))))
            return aborted();
        for (int i = 0; i < b.length; i += kMaxWordsPerRequest) {
            const int n = std::min(kMaxWordsPerRequest, b.length - i);
            const auto part = std::span<const uint16_t>(b.words).subspan(i, n);
            if (!Ok(Send(Requests().WriteMessageWords(base + offset + i, part)))) return aborted();
        }
        offset += b.length;
        // The address of the last word in use and the number of the message it belongs to. With
        // base 1000 and a first message of 20 words this is 1019. Written after each message, so
        // it covers complete messages even if a later one fails.
        const std::array<uint16_t, 2> last{static_cast<uint16_t>(base + offset - 1), b.number};
        if (!Ok(WriteWords(word::kLastMessageWord, last))) return aborted();
    }
    link_.ClosePort();
    return true;
}

bool Transfers::DownloadExtended() {
    view_.Begin(kDownload, kExtended);
    const auto bytes = files_.ReadFile(WordFile::Extended);
    if (!bytes || bytes->empty()) {
        files_.DeleteFile(WordFile::Extended);
        return true;
    }
    auto failed = [&] {
        link_.ClosePort();
        view_.ShowMessage(kCommunicationsError);
        return false;
    };
    if (!link_.OpenPort()) return failed();
    Words size;
    if (!Ok(ReadWords(word::kExtendedFiles, 2, size))) return failed();
    int32_t left = (size[0] & 0xFF) * 10000 + size[1] - 10000;
    // The smaller of the controller's registers and the words in the file decides: 15000 registers
    // and a file of 4000 bytes give 2000.
    left = std::min<int32_t>(left, static_cast<int32_t>(bytes->size() / 2));
    uint32_t reg = kFirstExtendedRegister;
    // Records count from 1 and correspond to requests of up to 10 registers, so record and reg
    // must advance together.
    for (int record = 1; left >= 1; ++record) {
        view_.ShowRemaining(left);
        const int n = std::min<int32_t>(kMaxRegistersPerRequest, left);
        const Words regs = ExtendedRecordRegisters(*bytes, record, n);
        if (!Ok(Send(Requests().WriteExtended(reg, regs)))) return failed();
        reg += n;
        left -= n;
    }
    link_.ClosePort();
    return true;
}

bool Transfers::DownloadConfig() {
    view_.Begin(kDownload, kConfig);
    const auto bytes = files_.ReadFile(WordFile::Config);
    const Words words = bytes ? DecodeWords(*bytes, ByteOrder::HighFirst) : Words{};
    // The table must hold its own length word and every word it announces.
    const std::size_t count = words.size() > word::kFileWords ? words[word::kFileWords] : 0;
    // Reset before any exit, because DownloadComplete uses this flag to tell a failed start from a
    // failed transfer.
    startFailed_ = false;
    configRefused_ = !bytes || bytes->size() < kMinConfigBytes || count < kMinConfigWords ||
                     count > words.size();
    if (configRefused_) {
        view_.ShowMessage(kIllegalConfig);
        return true; // not a failure: a complete download goes on
    }
    if (!link_.OpenPort()) {
        view_.ShowMessage(kDownloadAborted);
        return false;
    }
    Words unused;
    // Each step runs only if the one before it ended Ok, and s keeps the first failure for the
    // message below.
    LinkStatus s = Send(Requests().Login());
    if (Ok(s)) s = StopWithPolling();
    if (Ok(s)) s = ReadWords(word::kExtendedFiles, 2, unused);
    if (Ok(s)) s = StopWithPolling();
    if (Ok(s)) s = Send(Requests().BeforeConfiguration());
    if (Ok(s)) s = Send(Requests().EndOfDownload());
    // Nothing of the table has gone out yet: the link's message is the only
    // word, as for the ASCII load's login.
    if (!Ok(s)) {
        link_.ClosePort();
        if (LinkSaidNothing(s)) view_.ShowMessage(kDownloadAborted);
        return false;
    }
    // Sends as many words as the table announces; further words in the file are left out. A
    // failure here may leave part of the new table in the controller.
    if (!Ok(WriteWordRun(std::span<const uint16_t>(words).first(count), 0))) {
        link_.ClosePort();
        view_.ShowMessage(kCommunicationError);
        return false;
    }
    // The configuration is in: the controller resets on the Start.  A start
    // it refuses or leaves unanswered does not undo the download, but the
    // controller stays stopped, and the box says so after the link's word.
    // A closing request it leaves unanswered has been shown by the link.
    const LinkStatus started = StartController();
    view_.Begin(kDownload, kConfig);
    Send(Requests().EndOfDownload());
    // Removes the logic that belonged to the old configuration. DownloadLadder puts in the new one
    // afterwards.
    Send(Requests().ClearLogic());
    view_.ClearMessageLine();
    link_.ClosePort();
    if (!Ok(started)) {
        startFailed_ = true;
        // Has to follow the clearing of the message line, which would otherwise wipe it out.
        view_.ShowMessage(kControllerStopped);
        return false;
    }
    return true;
}

// The ladder's networks and the messages' blocks are checked before the
// configuration goes in: a damaged file then stops the whole download while
// the controller still holds what it held.  (The ladder's size is checked
// against the logic space of the new configuration in its own step.)
bool Transfers::DownloadComplete() {
    // A missing file passes this check; the step that needs it deals with that later.
    const auto ladder = files_.ReadLadder();
    const auto messages = files_.ReadFile(WordFile::Ascii);
    const bool sound =
        (!ladder || CheckLadderFile(*ladder, std::numeric_limits<int>::max())) &&
        (!messages || message::ScanMessages(*messages).end != message::ScanEnd::BadBlock);
    // A configuration that went in goes on to the ladder even when the
    // controller did not start on it: the steps after it stop it anyway.
    const bool ok = sound && (DownloadConfig() || startFailed_) && DownloadLadder() &&
                    !multipleCoil_ && DownloadState() && DownloadAscii();
    if (!ok) view_.ShowMessage(kDownloadAborted);
    return ok;
}

} // namespace pcxfer
