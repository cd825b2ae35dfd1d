/*
 * Exercises scanning, lookup, writing, deleting and copying of message files, mostly on records
 * held in memory. A file is a run of 16-bit records counted from 1, messages stand in rising
 * number order, and a zero record where a header is due marks the end. Msg and Image build both
 * the starting files and the expected bytes, so a misplaced record shows up in a plain comparison.
 * Find yields the Place that Write needs; since a write can move records, each write here looks
 * its place up afresh.
 */
#include "message/message_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "tests/support/scratch_dir.h"

namespace message {
namespace {

// Message `number` of `length` words: header, number, data words 0, then
// elements whose operands count up from `fill` so that a moved record shows.
Words Msg(int number, int length, int fill = 1) {
    // The header word carries the length in its low byte, so length 4 gives 0x8004. A length below
    // 3 would still produce these three words and contradict the header.
    Words w{MakeWord(kHeaderCode, length), static_cast<uint16_t>(number), 0};
    for (int i = 3; i < length; ++i)
        w.push_back(MakeWord(code::Spaces, (fill + i) & 0xFF));
    return w;
}

// Joins the messages and appends zero records, the first of which acts as the end mark. With
// freeRecords 0 the file simply stops after the last message.
Bytes Image(std::initializer_list<Words> messages, int freeRecords = 0) {
    Words all;
    for (const Words &m : messages)
        all.insert(all.end(), m.begin(), m.end());
    all.resize(all.size() + freeRecords, 0);
    return ToBytes(all);
}

TEST(MessageScan, MessagesInFileOrderUpToTheEnd) {
    // The first message takes records 1 to 4 and the second 5 to 7, so the end mark is record 8.
    // The scan takes the third word as it is, here 0x4142.
    const auto s = ScanMessages(ToBytes(Words{0x8004, 1, 0x4142, 0x4300, 0x8003, 3, 0x5800, 0, 0}));
    EXPECT_EQ(s.end, ScanEnd::EndMark);
    EXPECT_EQ(s.endRecord, 8);
    ASSERT_EQ(s.blocks.size(), 2u);
    EXPECT_EQ(s.blocks[0].number, 1);
    EXPECT_EQ(s.blocks[0].words, (Words{0x8004, 1, 0x4142, 0x4300}));
    EXPECT_EQ(s.blocks[1].firstRecord, 5);
    EXPECT_EQ(s.blocks[1].number, 3);
    EXPECT_EQ(ScanMessages(Bytes{}).end, ScanEnd::EndOfFile);
    // Record 4 is neither zero nor a header, which is reported differently from a header with a
    // bad length or number.
    EXPECT_EQ(ScanMessages(ToBytes(Words{0x8003, 1, 0, 0x0300})).end, ScanEnd::NotAMessage);
}

TEST(MessageScan, MalformedHeadersStopTheScan) {
    struct Case {
        const char *what;
        Words words;
    };
    // Each case opens with a good message of three words, so the bad header is record 4. In the
    // last one it claims five words where three are left.
    const Case cases[] = {
        {"length 0", {0x8003, 1, 0, 0x8000, 2, 0}},
        {"length 2", {0x8003, 1, 0, 0x8002, 2}},
        {"number 0", {0x8003, 1, 0, 0x8003, 0, 0}},
        {"past the end", {0x8003, 1, 0, 0x8005, 2, 0}},
    };
    for (const auto &c : cases) {
        const auto s = ScanMessages(ToBytes(c.words));
        EXPECT_EQ(s.end, ScanEnd::BadBlock) << c.what;
        EXPECT_EQ(s.blocks.size(), 1u) << c.what; // the good message before it
    }
}

TEST(MessageFileLookup, FindsPlacesAndStopsAtWhatIsNotAMessage) {
    struct Case {
        const char *what;
        Bytes bytes;
        int number;
        Place::Kind kind;
        int64_t record;
    };
    // The record is where the message starts, where a new one would go, or where reading had to
    // stop. Messages of 4 and 5 words put the end at record 10.
    const Case cases[] = {
        {"found", Image({Msg(3, 4), Msg(7, 5)}, 2), 7, Place::Found, 5},
        {"before a higher one", Image({Msg(3, 4), Msg(7, 5)}, 2), 5, Place::Before, 5},
        {"at the end mark", Image({Msg(3, 4), Msg(7, 5)}, 2), 9, Place::EndMark, 10},
        {"at the end of the file", Image({Msg(3, 4), Msg(7, 5)}), 9, Place::EndOfFile, 10},
        {"empty file", Bytes{}, 1, Place::EndOfFile, 1},
        {"odd length", Image({Msg(3, 4)}, 0), 9, Place::EndOfFile, 5},
        {"bad code byte", ToBytes(Words{0x8003, 3, 0, 0x0300, 0x8003, 7, 0}), 7, Place::Unreadable,
         4},
        {"length 0", ToBytes(Words{0x8000, 3, 0}), 7, Place::Unreadable, 1},
        {"length past the end", ToBytes(Words{0x8009, 3, 0}), 7, Place::Unreadable, 1},
    };
    for (const auto &c : cases) {
        Bytes bytes = c.bytes;
        // Image makes whole records only, so the stray byte is added here. It counts as no record:
        // the end is still record 5.
        if (std::string_view(c.what) == "odd length") bytes.push_back(0x80);
        MemoryRecords records(bytes);
        const Place p = MessageFile(records).Find(c.number);
        EXPECT_EQ(p.kind, c.kind) << c.what;
        EXPECT_EQ(p.record, c.record) << c.what;
    }
}

TEST(MessageFileWrite, InsertsBetweenAndAppends) {
    // The records up to the end mark move; the free ones after it are
    // written over.
    MemoryRecords records(Image({Msg(3, 4), Msg(7, 5)}, 3));
    MessageFile file(records);
    // The message is built with number 0 and Write puts in the number it is given. Message 7 and
    // the end mark move up by six records, so the file grows from 12 records to 16.
    ASSERT_EQ(file.Write(file.Find(5), 5, Msg(0, 6, 50)), FileStatus::Ok);
    EXPECT_EQ(records.bytes(), Image({Msg(3, 4), Msg(5, 6, 50), Msg(7, 5)}, 1));
    // The new message starts on the end mark at record 16 and runs to 18, the new end of the file,
    // with no mark after it.
    ASSERT_EQ(file.Write(file.Find(9), 9, Msg(0, 3)), FileStatus::Ok);
    EXPECT_EQ(records.bytes(), Image({Msg(3, 4), Msg(5, 6, 50), Msg(7, 5), Msg(9, 3)}, 0));
    // A missing file is empty: the first message makes it.
    MemoryRecords empty;
    MessageFile(empty).Write(MessageFile(empty).Find(2), 2, Msg(0, 4));
    EXPECT_EQ(empty.bytes(), Image({Msg(2, 4)}));
}

TEST(MessageFileWrite, ReplacingMovesTheSuccessorsAndFreesRecords) {
    MemoryRecords records(Image({Msg(3, 4), Msg(7, 5), Msg(8, 4), Msg(9, 6)}, 1));
    MessageFile file(records);
    // Growing from 5 to 8 words pushes messages 8 and 9 and the end mark up by three records.
    ASSERT_EQ(file.Write(file.Find(7), 7, Msg(0, 8, 90)), FileStatus::Ok);
    EXPECT_EQ(records.bytes(), Image({Msg(3, 4), Msg(7, 8, 90), Msg(8, 4), Msg(9, 6)}, 1));
    // Shrinking from 8 to 3 words frees five records, which are zeroed behind the last message;
    // with the old end mark that makes six. The file does not get shorter.
    ASSERT_EQ(file.Write(file.Find(7), 7, Msg(0, 3)), FileStatus::Ok);
    EXPECT_EQ(records.bytes(), Image({Msg(3, 4), Msg(7, 3), Msg(8, 4), Msg(9, 6)}, 6));
}

TEST(MessageFileWrite, MovesOfMoreThanOneBlockBothWays) {
    const Bytes before = Image({Msg(2, 200, 2), Msg(3, 150, 3), Msg(4, 250, 4)}, 1);
    MemoryRecords records(before);
    MessageFile file(records);
    // About 600 records move by 120, so source and target overlap. Copying from the wrong end
    // would overwrite records that have not been moved yet.
    ASSERT_EQ(file.Write(file.Find(1), 1, Msg(0, 120, 1)), FileStatus::Ok);
    EXPECT_EQ(records.bytes(),
              Image({Msg(1, 120, 1), Msg(2, 200, 2), Msg(3, 150, 3), Msg(4, 250, 4)}, 1));
    ASSERT_EQ(file.Delete(1, 1), FileStatus::Ok);
    Bytes expected = before;
    // The delete moves the messages back but leaves the file at its grown size, so 120 zero
    // records of two bytes each remain.
    expected.resize(before.size() + 120 * 2, 0);
    EXPECT_EQ(records.bytes(), expected);
}

TEST(MessageFileDelete, OneARangeAndWhatIsNotThere) {
    const Bytes start = Image({Msg(3, 4), Msg(5, 3), Msg(7, 5), Msg(9, 4)}, 1);
    MemoryRecords records(start);
    MessageFile file(records);
    EXPECT_EQ(file.Delete(4, 4), FileStatus::NotFound);
    // A reversed range is refused although both messages exist.
    EXPECT_EQ(file.Delete(7, 5), FileStatus::NotFound);
    // Both ends of a range must exist: message 5 is there but 8 is not, so nothing is deleted.
    EXPECT_EQ(file.Delete(5, 8), FileStatus::NotFound);
    EXPECT_EQ(records.bytes(), start);
    // Messages 5 and 7 free 3 + 5 records, which with the old end mark make nine.
    ASSERT_EQ(file.Delete(5, 7), FileStatus::Ok);
    EXPECT_EQ(records.bytes(), Image({Msg(3, 4), Msg(9, 4)}, 9));
    ASSERT_EQ(file.Delete(9, 9), FileStatus::Ok);
    EXPECT_EQ(records.bytes(), Image({Msg(3, 4)}, 13));
}

TEST(MessageFileWrite, AnUnreadableRestChangesNothing) {
    // Message 3, message 7, then a record that starts no message.
    const Bytes bad = ToBytes(Words{0x8003, 3, 0, 0x8004, 7, 0, 0x0301, 0x0302, 0, 0});
    MemoryRecords records(bad);
    MessageFile file(records);
    // Find(5) still succeeds, since it stops at message 7 in front of the bad record. The refusal
    // has to come from Write, which must know where the messages end before it can move them.
    EXPECT_EQ(file.Write(file.Find(5), 5, Msg(0, 4)), FileStatus::BadFileTerm);
    EXPECT_EQ(file.Write(file.Find(7), 7, Msg(0, 6)), FileStatus::BadFileTerm);
    EXPECT_EQ(file.Write(file.Find(9), 9, Msg(0, 6)), FileStatus::BadFileTerm);
    EXPECT_EQ(file.Delete(3, 3), FileStatus::BadFileTerm);
    EXPECT_EQ(records.bytes(), bad);
    MemoryRecords copy;
    EXPECT_EQ(file.CopyTo(copy, nullptr), FileStatus::BadFileTerm);
}

TEST(MessageFileWrite, AtTheEndMarkOnlyFreeRecordsFollow) {
    // Old records after the end mark that are not free.
    MemoryRecords records(ToBytes(Words{0x8003, 3, 0, 0, 0x0301, 0x0302, 0x0303, 0x0304}));
    MessageFile file(records);
    // The message covers records 4 to 6, and record 7 holds 0x0303. The scan below ends at an end
    // mark only because Write clears what follows; otherwise the leftover would read as a bad
    // record.
    ASSERT_EQ(file.Write(file.Find(4), 4, Msg(0, 3)), FileStatus::Ok);
    EXPECT_EQ(ScanMessages(records.bytes()).end, ScanEnd::EndMark);
    EXPECT_EQ(ScanMessages(records.bytes()).blocks.size(), 2u);
}

TEST(MessageFileCopy, CopiesTheMessagesAndDropsTheRest) {
    MemoryRecords records(Image({Msg(3, 4), Msg(7, 5)}, 40));
    MemoryRecords copy;
    std::vector<int> progress;
    ASSERT_EQ(MessageFile(records).CopyTo(copy, [&](int n) { progress.push_back(n); }),
              FileStatus::Ok);
    EXPECT_EQ(copy.bytes(), Image({Msg(3, 4), Msg(7, 5)}));
    // The callback receives a running count of copied messages, not their numbers 3 and 7.
    EXPECT_EQ(progress, (std::vector<int>{1, 2}));
}

TEST(MessageFileRecords, RunsOfRecordsInAPlatformFile) {
    const testsupport::ScratchDir dir;
    {
        // This file system and the open file end with the block, so the check after it reads
        // through a fresh one.
        plat::FileSystem fs(dir.path);
        // Without the create flag a missing file gives null instead of an empty file.
        EXPECT_EQ(OpenMessageFile(fs, "P.ASC", false), nullptr);
        auto f = OpenMessageFile(fs, "P.ASC", true);
        FileRecords records(*f);
        MessageFile file(records);
        file.Write(file.Find(3), 3, Msg(0, 250));
        // Message 1 goes in front of the 250 records already stored, so this also moves records
        // within a real file.
        file.Write(file.Find(1), 1, Msg(0, 4));
        EXPECT_EQ(records.Records(), 254);
        EXPECT_EQ(file.ReadMessage(file.Find(3)), Msg(3, 250));
    }
    plat::FileSystem fs(dir.path);
    // The lower-case name finds the file created as P.ASC.
    EXPECT_EQ(fs.ReadAll("p.asc"), Image({Msg(1, 4), Msg(3, 250)}));
}

} // namespace
} // namespace message
