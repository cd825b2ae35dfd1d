/*
 * Checks the index built from a mnemonic file: sorted records of a five-byte name and a two-byte
 * record number, headed by four markers that hold the section counts. Most tests build an Image,
 * pass it to Index::Build and look at the order, the bytes or the lookups. Because the markers
 * travel with the names, an index read back from bytes can turn a record number into a reference
 * without the mnemonic file.
 */
#include "mnemonic/mnemonic_index.h"

#include <gtest/gtest.h>

namespace mnemonic {
namespace {

std::string NameOf(const IndexRecord &r) {
    // The name is a fixed array without a closing zero, so its padding blanks come along: pump is
    // seen as PUMP and one blank.
    return {r.name.begin(), r.name.end()};
}

Image WithNames(const Header &h, const std::vector<std::pair<Reference, std::string>> &names) {
    Image image(h);
    for (const auto &[ref, name] : names)
        image.Find(ref)->SetName(name);
    return image;
}

TEST(MnemonicIndex, MarkersFirstThenNamesInUpperCaseByteOrder) {
    const Image file = WithNames({3, 0, 0, 2, 1}, {{{Section::Coils, 1}, "pump"},
                                                   {{Section::Coils, 3}, "ALARM"},
                                                   {{Section::HoldingRegisters, 2}, "Pump2"}});
    const Index index = Index::Build(file);
    std::vector<std::pair<std::string, uint16_t>> got;
    for (const IndexRecord &r : index.Records())
        got.emplace_back(NameOf(r), r.record);
    // '!' sorts before the letters. Coil 1 is record 2, coil 3 is record 4 and holding register 2
    // is record 1 + 3 + 2 = 6. PUMP precedes PUMP2 because its padding blank is below '2'.
    const std::vector<std::pair<std::string, uint16_t>> want = {
        {"!!!!0", 3}, {"!!!!1", 0}, {"!!!!3", 0}, {"!!!!4", 2},
        {"ALARM", 4}, {"PUMP ", 2}, {"PUMP2", 6}};
    EXPECT_EQ(got, want);
}

TEST(MnemonicIndex, EqualNamesKeepRecordOrderAndHighBytesSortLast) {
    // 'Ç' is byte 0x80: after every ASCII letter in byte order.
    const Image file = WithNames({6, 0, 0, 0, 0}, {{{Section::Coils, 1}, "\x80MIX"},
                                                   {{Section::Coils, 2}, "VALVE"},
                                                   {{Section::Coils, 3}, "valve"},
                                                   {{Section::Coils, 4}, "ZZZZZ"},
                                                   {{Section::Coils, 5}, "VALVE"}});
    const Index index = Index::Build(file);
    const auto &r = index.Records();
    ASSERT_EQ(r.size(), 9u);
    // The markers take 0 to 3. Coils 2, 3 and 5 share a name and follow as records 3, 4 and 6.
    // Bytes have to compare unsigned: as a negative signed char, 0x80 would come first.
    EXPECT_EQ(NameOf(r[4]), "VALVE");
    EXPECT_EQ(r[4].record, 3);
    EXPECT_EQ(r[5].record, 4);
    EXPECT_EQ(r[6].record, 6);
    EXPECT_EQ(NameOf(r[7]), "ZZZZZ");
    EXPECT_EQ(NameOf(r[8]), "\x80MIX ");
}

TEST(MnemonicIndex, OnlyRecordsTheFileHoldsAreRead) {
    // The header promises 500 coils and 9 networks; the file ends after coil 2.
    Image full =
        WithNames({500, 0, 0, 0, 9}, {{{Section::Coils, 1}, "A"}, {{Section::Coils, 2}, "B"}});
    // Only the header and coils 1 and 2 remain, so four markers and two names are expected.
    std::string bytes = full.ToBytes().substr(0, 3 * kRecordLength);
    const Index index = Index::Build(Image::FromBytes(bytes));
    ASSERT_EQ(index.Records().size(), 6u);
    EXPECT_EQ(index.Records()[0].record, 500); // the marker keeps the header's count
    EXPECT_EQ(index.FindRecord("B"), 3);
    EXPECT_EQ(Index::Build(Image::FromBytes("")).Records().size(), 4u);
}

TEST(MnemonicIndex, NetworkCommentsAreNotIndexed) {
    Image file({1, 0, 0, 0, 1});
    file.At(*NetworkLineRecord(file.Counts(), 1, 1)).SetLine("NETW1 first line");
    EXPECT_EQ(Index::Build(file).Records().size(), 4u);
}

TEST(MnemonicIndex, BytesRoundTripLowByteFirst) {
    Image file({0, 0, 0, 9999, 0});
    file.Find({Section::HoldingRegisters, 9999})->SetName("LAST");
    const Index index = Index::Build(file);
    const std::string bytes = index.ToBytes();
    // The four markers fill bytes 0 to 27, so LAST begins at 28.
    ASSERT_EQ(bytes.size(), 5u * kIndexRecordLength);
    // Record 10000 = 0x2710.
    EXPECT_EQ(bytes.substr(28), std::string("LAST \x10\x27", 7));
    // Two bytes do not make a record and are ignored.
    EXPECT_EQ(Index::FromBytes(bytes + "xx").Records(), index.Records());
}

TEST(MnemonicIndex, LookupsByNameAndReference) {
    const Image file = WithNames({20, 10, 5, 5, 0}, {{{Section::Coils, 1}, "PUMP1"},
                                                     {{Section::Inputs, 10}, "LIM10"},
                                                     {{Section::InputRegisters, 1}, "LEVEL"},
                                                     {{Section::HoldingRegisters, 5}, "SETPT"},
                                                     {{Section::Coils, 7}, "!!!!0"}});
    // The trip through bytes leaves only the markers to tell the counts. LIM10 is stored as record
    // 1 + 20 + 10 = 31 and becomes input 10 through them.
    const Index index = Index::FromBytes(Index::Build(file).ToBytes());
    struct Case {
        const char *name;
        std::optional<Reference> ref;
    };
    // Case and trailing blanks do not matter, but length does: PUMP is no match for PUMP1, and
    // PUMP12 is not cut to it. A coil named like a marker is found, while !!!!1, which exists as a
    // marker only, is not.
    for (const Case &c :
         {Case{"PUMP1", Reference{Section::Coils, 1}}, Case{"pump1", Reference{Section::Coils, 1}},
          Case{"lim10", Reference{Section::Inputs, 10}},
          Case{"LEVEL", Reference{Section::InputRegisters, 1}},
          Case{"SETPT   ", Reference{Section::HoldingRegisters, 5}},
          Case{"!!!!0", Reference{Section::Coils, 7}}, Case{"!!!!1", std::nullopt},
          Case{"PUMP", std::nullopt}, Case{"PUMP12", std::nullopt}, Case{"     ", std::nullopt},
          Case{"", std::nullopt}, Case{"ZZZZZ", std::nullopt}})
        EXPECT_EQ(index.FindReference(c.name), c.ref) << c.name;
    EXPECT_EQ(index.Counts(), (Header{20, 10, 5, 5, 0}));
    EXPECT_EQ(Index().FindRecord("PUMP1"), std::nullopt);
}

TEST(MnemonicIndex, ProgressCountsSevenBytesPerRecord) {
    const Image file = WithNames({3, 0, 0, 0, 0}, {{{Section::Coils, 2}, "A"}});
    std::vector<long> seen;
    // The callback gets a running total: four markers and one name make 5 * 7 = 35.
    Index::Build(file, [&](long bytes) { seen.push_back(bytes); });
    EXPECT_EQ(seen, (std::vector<long>{7, 14, 21, 28, 35}));
}

} // namespace
} // namespace mnemonic
