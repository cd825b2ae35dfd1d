/*
 * Checks the functions that load, save and patch mnemonic files and their indexes on disk, each
 * test in the directory of its own harness. Whole images go through SaveMnemonicFile and
 * LoadMnemonicFile, while single records and network comments are read and written in place, which
 * must leave the file length alone. Missing files and files shorter than their header promises
 * give empty results or false.
 */
#include "mnemonic/mnemonic_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/test/harness.h"

namespace mnemonic {
namespace {

class MnemonicFiles : public ::testing::Test {
protected:
    plat::test::Harness h;
    // Refers into h, so h has to be declared first: members are initialised in order of
    // declaration.
    plat::FileSystem &fs = h.files;

    std::vector<std::string> DirectoryEntries() {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(h.dir))
            names.push_back(e.path().filename());
        // directory_iterator gives no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(MnemonicFiles, MissingFilesReadEmpty) {
    EXPECT_EQ(LoadMnemonicFile(fs, "PUMP.MNE").Records(), 0);
    EXPECT_TRUE(LoadHeader(fs, "PUMP.MNE").IsEmpty());
    EXPECT_EQ(ReadReference(fs, "PUMP.MNE", {Section::Coils, 1}), std::nullopt);
    // A failed write must not create the file either, which the Exists check confirms.
    EXPECT_FALSE(WriteReference(fs, "PUMP.MNE", {Section::Coils, 1}, Record()));
    EXPECT_EQ(FindMnemonic(fs, "PUMP.INX", "PUMP1"), std::nullopt);
    EXPECT_FALSE(fs.Exists("PUMP.MNE"));
    EXPECT_FALSE(IsUsable(fs, "PUMP.MNE"));
    EXPECT_FALSE(LoadIndex(fs, "PUMP.INX").Usable());
}

TEST_F(MnemonicFiles, SaveReplacesThroughAWorkFileAndLeavesNoneBehind) {
    fs.WriteLines("KEEP.TXT", {"x"});
    Image first({4, 0, 0, 0, 0});
    SaveMnemonicFile(fs, "pump.mne", first);
    Image second({16, 16, 4, 8, 2});
    std::vector<long> progress;
    // The name differs in case only, so the same file is replaced and keeps its first spelling.
    // Progress comes once per record: 1 + 16 + 16 + 4 + 8 + 10 = 55.
    SaveMnemonicFile(fs, "PUMP.MNE", second, [&](long n) { progress.push_back(n); });
    EXPECT_EQ(progress.size(), 55u);
    EXPECT_EQ(progress.back(), 55);
    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"KEEP.TXT", "pump.mne"}));
    EXPECT_EQ(fs.Length("PUMP.MNE"), 55 * 53);
    EXPECT_EQ(LoadHeader(fs, "Pump.Mne"), (Header{16, 16, 4, 8, 2}));
}

TEST_F(MnemonicFiles, RecordsAreReadAndWrittenInPlace) {
    SaveMnemonicFile(fs, "PUMP.MNE", Image({3, 2, 0, 0, 2}));
    Record pump;
    pump.SetName("PUMP1");
    pump.SetComment("main pump");
    // Input 2 is record 1 + 3 + 2 = 6. Input 3 would be record 7, the first line of network 1, so
    // the count must be checked before writing.
    ASSERT_TRUE(WriteReference(fs, "PUMP.MNE", {Section::Inputs, 2}, pump));
    EXPECT_EQ(ReadReference(fs, "PUMP.MNE", {Section::Inputs, 2}), pump);
    EXPECT_FALSE(WriteReference(fs, "PUMP.MNE", {Section::Inputs, 3}, pump));
    EXPECT_EQ(ReadReference(fs, "PUMP.MNE", {Section::InputRegisters, 1}), std::nullopt);

    NetworkComment lines;
    for (int k = 0; k < kLinesPerNetwork; ++k)
        lines[k].SetLine("line " + std::to_string(k + 1));
    ASSERT_TRUE(WriteNetworkComment(fs, "PUMP.MNE", 2, lines));
    EXPECT_EQ(ReadNetworkComment(fs, "PUMP.MNE", 2), lines);
    EXPECT_FALSE(WriteNetworkComment(fs, "PUMP.MNE", 3, lines));
    EXPECT_EQ(fs.Length("PUMP.MNE"), (1 + 3 + 2 + 10) * 53);
    EXPECT_EQ(LoadMnemonicFile(fs, "PUMP.MNE").At(6), pump);
}

TEST_F(MnemonicFiles, AFileShorterThanItsHeaderIsNeverReadOrWrittenPastItsEnd) {
    Image image({50, 0, 0, 0, 4});
    image.Find({Section::Coils, 2})->SetName("B");
    // The header and coils 1 to 4 are left. By the header, coil 10 is record 11 and network 1
    // starts at record 52; writing either would lengthen the file.
    std::string bytes = image.ToBytes().substr(0, 5 * kRecordLength);
    fs.WriteAll("SHORT.MNE", {reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
    EXPECT_FALSE(WriteReference(fs, "SHORT.MNE", {Section::Coils, 10}, Record()));
    EXPECT_FALSE(WriteNetworkComment(fs, "SHORT.MNE", 1, NetworkComment{}));
    EXPECT_EQ(BuildIndexFile(fs, "SHORT.MNE", "SHORT.INX"), IndexOutcome::Built);
    EXPECT_EQ(fs.Length("SHORT.MNE"), 5 * 53);
    EXPECT_EQ(fs.Length("SHORT.INX"), 5 * 7);
    EXPECT_EQ(FindMnemonic(fs, "SHORT.INX", "b"), (Reference{Section::Coils, 2}));
    EXPECT_TRUE(IsUsable(fs, "SHORT.MNE"));
    EXPECT_TRUE(LoadIndex(fs, "SHORT.INX").Usable());
    SaveMnemonicFile(fs, "FOUR.MNE", Image(Header{3, 0, 0, 0, 0}));
    // Five records were usable above; four are not, although this file is as long as its header
    // says.
    EXPECT_FALSE(IsUsable(fs, "FOUR.MNE"));
}

TEST_F(MnemonicFiles, IndexFileOfANullSource) {
    fs.WriteAll("PUMP.INX", std::vector<uint8_t>(14, 'x'));
    SaveMnemonicFile(fs, "PUMP.MNE", Image(Header{})); // the header alone
    // A header without entries and a missing file have the same outcome, and an index left from
    // earlier is deleted.
    EXPECT_EQ(BuildIndexFile(fs, "PUMP.MNE", "PUMP.INX"), IndexOutcome::NullSource);
    EXPECT_FALSE(fs.Exists("PUMP.INX"));
    EXPECT_EQ(BuildIndexFile(fs, "NONE.MNE", "PUMP.INX"), IndexOutcome::NullSource);
}

} // namespace
} // namespace mnemonic
