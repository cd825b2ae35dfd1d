/*
 * Runs plat::FileSystem against the harness's directory on the real disk: name lookup, numbered
 * records, text, replacement, renames and groups of files. Tests write and read through the file
 * system under test, and turn to std::filesystem where the stored case, a link or a leftover file
 * matters. The steps of a test build on the files its earlier steps left, so their order counts.
 * The group tests put a second, sync-counting file system on the same directory: it does the
 * writing while the plain one shows what reached the disk.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/errors.h"
#include "platform/test/harness.h"

namespace {

// A view made from a bare literal stops at its first NUL, so expectations holding zero bytes pass
// a std::string with an explicit length.
std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

class Files : public ::testing::Test {
protected:
    plat::test::Harness h;
    // Bound to a member of h, so h has to stay declared before it.
    plat::FileSystem &fs = h.files;
    // Asks the disk for exactly this spelling, past the case-blind lookup of fs. The negative
    // checks need a host directory that tells case apart.
    bool OnDisk(const std::string &name) { return std::filesystem::exists(h.PathOf(name)); }
};

TEST_F(Files, NamesResolveWhateverTheirCase) {
    fs.WriteAll("motor.evn", Bytes("old"));
    // Drive prefix, backslash, spaces and any case reach the one file.
    for (const char *name :
         {"MOTOR.EVN", "Motor.Evn", " c:motor.EVN ", ".\\MOTOR.evn", "C:.\\motor.evn"}) {
        EXPECT_TRUE(fs.Exists(name)) << name;
        // Three is the length of "old", so each spelling found the file already there and not a
        // new, empty one.
        EXPECT_EQ(fs.Length(name), 3) << name;
    }
    // A creating open of another case truncates the existing file, never a second one.
    fs.OpenWrite("MOTOR.EVN", false)->Close();
    EXPECT_EQ(fs.Length("motor.evn"), 0);
    EXPECT_FALSE(OnDisk("MOTOR.EVN"));
    // A new file keeps the case it was given.
    fs.OpenWrite("New.Txt", false)->Close();
    EXPECT_TRUE(OnDisk("New.Txt"));
}

TEST_F(Files, DirectoriesResolveCaseBlind) {
    std::filesystem::create_directory(h.PathOf("Proj"));
    // The existing directory is found as Proj, while the new file in it keeps the capitals it was
    // given.
    fs.WriteLines("PROJ\\PUMP.CFG", {"x"});
    EXPECT_TRUE(OnDisk("Proj/PUMP.CFG"));
    EXPECT_EQ(fs.ReadLines("proj/pump.cfg"), std::vector<std::string>{"x"});
    // A missing directory is not created on the way; the open fails.
    EXPECT_THROW(fs.OpenWrite("nodir\\x.txt", false), plat::IoError);
}

TEST_F(Files, ExistenceTestsAndReadersNeverCreate) {
    EXPECT_FALSE(fs.Exists("PUMP.CFG"));
    EXPECT_FALSE(fs.Length("PUMP.CFG"));
    EXPECT_THROW(fs.OpenRecords("PUMP.CFG", 16, plat::Create::Never), plat::IoError);
    try {
        fs.OpenRead("PUMP.CFG");
        FAIL();
    } catch (const plat::IoError &e) {
        EXPECT_EQ(e.code, ENOENT);
    }
    // Asked after the failed opens, so a file created by one of them would show up here.
    EXPECT_FALSE(OnDisk("PUMP.CFG"));
    EXPECT_FALSE(fs.DeleteIfExists("PUMP.CFG"));
}

TEST_F(Files, RecordsCountFromOneAndReadZeroPastTheEnd) {
    auto f = fs.OpenRecords("PUMP.STA", 4, plat::Create::IfMissing);
    f->Write(1, Bytes("ABCD"));
    // Record n starts at byte (n - 1) * 4, so record 3 fills bytes 8 to 11. That makes the length
    // 12 and the count 12 / 4 = 3.
    f->Write(3, Bytes("EF")); // short data is padded, the gap reads zero
    EXPECT_EQ(f->LengthBytes(), 12);
    EXPECT_EQ(f->RecordCount(), 3);
    EXPECT_EQ(f->Read(2), Bytes(std::string(4, '\0')));
    // Record 2 was not written but lies inside the file, so its zeros do not count as past the
    // end. Record 4 below starts at byte 12, the very end, and does.
    EXPECT_FALSE(f->PastEnd());
    EXPECT_EQ(f->Read(3), Bytes(std::string("EF\0\0", 4)));
    EXPECT_EQ(f->Read(4), Bytes(std::string(4, '\0')));
    EXPECT_TRUE(f->PastEnd());
    try {
        f->Read(0);
        FAIL();
    } catch (const plat::IoError &e) {
        EXPECT_EQ(e.code, plat::kBadRecordNumber);
    }
    // A second handle sees the first one's writes at once.
    auto g = fs.OpenRecords("pump.sta", 4, plat::Create::Never);
    f->Write(2, Bytes("WXYZ"));
    EXPECT_EQ(g->Read(2), Bytes("WXYZ"));
    // A partial last record is zero-filled and reported.
    fs.WriteAll("ODD", Bytes("12345"));
    // Five bytes give one whole record and one byte of the second: record 2 is "5" and three
    // zeros, and PastEnd() tells it from a full one.
    auto odd = fs.OpenRecords("odd", 4, plat::Create::Never);
    EXPECT_EQ(odd->Read(2), Bytes(std::string("5\0\0\0", 4)));
    EXPECT_TRUE(odd->PastEnd());
}

TEST_F(Files, TextLinesAndNumbers) {
    // CR LF, LF alone and CR alone each end a line, and the byte 1A ends the text, so "junk" is
    // not read.
    fs.WriteAll("T.TXT", Bytes("one\r\ntwo\nthree\rfour\r\n\x1A"
                               "junk"));
    EXPECT_EQ(fs.ReadLines("t.txt"), (std::vector<std::string>{"one", "two", "three", "four"}));

    // A comma separates numbers as a line end does, and blanks around them are skipped. 4.5 is a
    // tie and gives 5, where rounding half to even would give 4.
    fs.WriteAll("N.TXT", Bytes(" 12 \r\n-3 , 4.5\r\n 2.5e1 \r\nNAME LINE\r\n7"));
    auto r = fs.OpenRead("N.TXT");
    EXPECT_EQ(r->ReadNumber(), 12);
    EXPECT_EQ(r->ReadNumber(), -3);
    EXPECT_EQ(r->ReadNumber(), 5); // rounded to nearest
    EXPECT_EQ(r->ReadNumber(), 25);
    EXPECT_EQ(r->ReadLine(), "NAME LINE"); // the number took its line end
    EXPECT_EQ(r->ReadNumber(), 7);
    EXPECT_EQ(r->ReadNumber(), std::nullopt);

    auto w = fs.OpenWrite("OUT.TXT", false);
    // A number is written with a blank after it, and with a blank in place of the sign when it is
    // not negative: " 42 " but "-7 ".
    w->WriteNumber(42);
    w->NewLine();
    w->WriteNumber(-7);
    w->WriteLine("");
    w->Close();
    EXPECT_EQ(fs.ReadAll("out.txt"), Bytes(" 42 \r\n-7 \r\n"));
}

TEST_F(Files, ReplacedFilesKeepTheOldOneUntilComplete) {
    fs.WriteLines("vkt7.cfg", {"OLD"});
    {
        auto w = fs.OpenReplace("VKT7.CFG");
        w->WriteLine("NEW");
        // Destroyed without Close(): as if the program failed mid-write.
    }
    EXPECT_EQ(fs.ReadLines("VKT7.CFG"), std::vector<std::string>{"OLD"});
    auto w = fs.OpenReplace("VKT7.CFG");
    w->WriteLine("NEW");
    w->Close();
    EXPECT_EQ(fs.ReadLines("VKT7.CFG"), std::vector<std::string>{"NEW"});
    EXPECT_TRUE(OnDisk("vkt7.cfg")); // replaced in the case it had
    // One entry in the whole directory: neither the abandoned replace nor the finished one left a
    // work file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.dir), {}), 1);
}

TEST_F(Files, RenameRefusesAnExistingTargetButAllowsACaseChange) {
    fs.WriteAll("a.txt", Bytes("a"));
    fs.WriteAll("B.TXT", Bytes("b"));
    try {
        fs.Rename("A.TXT", "b.txt");
        FAIL();
    } catch (const plat::IoError &e) {
        EXPECT_EQ(e.code, EEXIST);
    }
    // The source name finds a.txt, and the target finds that same file, so this is a change of
    // case and not a clash.
    fs.Rename("A.TXT", "A.TXT");
    EXPECT_TRUE(OnDisk("A.TXT"));
    EXPECT_FALSE(OnDisk("a.txt"));
    fs.Rename("a.txt", "C.TXT");
    EXPECT_EQ(fs.ReadAll("c.txt"), Bytes("a"));
    EXPECT_FALSE(fs.Exists("A.TXT"));
    EXPECT_THROW(fs.Rename("missing", "D.TXT"), plat::IoError);
}

TEST_F(Files, SameFileSeesThroughCase) {
    fs.WriteAll("pump", Bytes("x"));
    EXPECT_TRUE(fs.SameFile("PUMP", "pump"));
    // Neither name exists here, so there is no file to compare and the names alone must match
    // without regard to case.
    EXPECT_TRUE(fs.SameFile("NEW.LAD", "new.lad"));
    EXPECT_FALSE(fs.SameFile("PUMP", "NEW.LAD"));
}

} // namespace

namespace {

// A drive and a directory in a name are taken from the project directory.
TEST_F(Files, ADriveAndADirectoryStayInTheProjectDirectory) {
    std::filesystem::create_directory(h.PathOf("PLANT"));
    fs.WriteAll("C:\\PLANT\\Tank.EVN", Bytes("tank"));
    EXPECT_TRUE(OnDisk("PLANT/Tank.EVN"));
    EXPECT_EQ(fs.ReadAll("c:/plant/TANK.evn"), Bytes("tank"));
}

// A replace writes through a link, keeps the file's mode and refuses a file
// the user may not change; its work files have the one form MAINMENU knows.
TEST_F(Files, ReplacesKeepLinksAndModesAndRefuseReadOnlyFiles) {
    std::filesystem::create_directory(h.PathOf("shared"));
    fs.WriteAll("shared/LIB", Bytes("old"));
    // The relative target is resolved from the directory holding the link, not from the current
    // directory.
    std::filesystem::create_symlink("shared/LIB", h.PathOf("DEMO"));
    ::chmod(h.PathOf("shared/LIB").c_str(), 0640);
    fs.WriteAll("DEMO", Bytes("new"));
    // A rename onto DEMO itself would have put a plain file in the link's place and left
    // shared/LIB old.
    EXPECT_TRUE(std::filesystem::is_symlink(h.PathOf("DEMO")));
    EXPECT_EQ(fs.ReadAll("shared/LIB"), Bytes("new"));
    struct stat st {};
    ASSERT_EQ(::stat(h.PathOf("shared/LIB").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    fs.WriteAll("DEMO.MNE", Bytes("names"));
    ::chmod(h.PathOf("DEMO.MNE").c_str(), 0444);
    try {
        fs.WriteAll("DEMO.MNE", Bytes("lost"));
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const plat::IoError &e) {
        EXPECT_EQ(e.code, plat::kReadOnlyFile);
        // The error carries the name the caller passed, not a work file's.
        EXPECT_EQ(e.name, "DEMO.MNE");
    }
    EXPECT_EQ(fs.ReadAll("DEMO.MNE"), Bytes("names"));
    for (const std::string &name : fs.FileNames())
        EXPECT_FALSE(plat::IsWorkFileName(name)) << name << " left behind";

    // Each refused name differs from the accepted one in a single point: a lower-case letter, a
    // digit too few, another prefix letter, another extension.
    for (const auto &[name, work] :
         std::vector<std::pair<const char *, bool>>{{"~K0012A001.TMP", true},
                                                    {"~K0012a001.TMP", false},
                                                    {"~K0012A00.TMP", false},
                                                    {"~X0012A001.TMP", false},
                                                    {"~K0012A001.TXT", false}})
        EXPECT_EQ(plat::IsWorkFileName(name), work) << name;
}

} // namespace

namespace {

// The harness's file system, counting its syncs; the file sync numbered
// failFileSync (from 1) fails as a full disk would.
class CountingFiles : public plat::FileSystem {
public:
    using FileSystem::FileSystem;
    // The count is raised before it is compared, so it is at least 1 and a failFileSync of 0 fails
    // nothing.
    int fileSyncs = 0, directorySyncs = 0, failFileSync = 0;

protected:
    // With failFileSync = 2 the first file sync passes through and the second throws before the
    // real sync. Directory syncs are counted but not made to fail.
    void Sync(int fd, bool directory, const std::string &name) override {
        if (directory)
            ++directorySyncs;
        else if (++fileSyncs == failFileSync)
            throw plat::IoError(ENOSPC, "sync", name);
        FileSystem::Sync(fd, directory, name);
    }
};

class FileGroups : public Files {
protected:
    // The base class, and h with it, is built first, so h.dir is ready here.
    CountingFiles counted{h.dir};
    // Searches subdirectories too, because a group may write into several.
    std::vector<std::string> WorkFilesLeft() {
        std::vector<std::string> left;
        for (const auto &e : std::filesystem::recursive_directory_iterator(h.dir))
            if (plat::IsWorkFileName(e.path().filename().string()))
                left.push_back(e.path().string());
        return left;
    }
};

TEST_F(FileGroups, EveryFileIsReplacedAndEachDirectorySyncedOnce) {
    std::filesystem::create_directory(h.PathOf("sub"));
    fs.WriteAll("PUMP", Bytes("old program"));
    fs.WriteAll("sub/PUMP.EVN", Bytes("old environment"));
    const auto program = Bytes("new program"), environment = Bytes("new environment"),
               list = Bytes("new list");
    counted.WriteAll(std::vector<plat::FileImage>{
        {"pump", program}, {"PUMP.LST", list}, {"SUB\\pump.evn", environment}});
    EXPECT_EQ(fs.ReadAll("PUMP"), program);
    EXPECT_EQ(fs.ReadAll("PUMP.LST"), list);
    EXPECT_EQ(fs.ReadAll("sub/PUMP.EVN"), environment);
    EXPECT_TRUE(OnDisk("PUMP")); // replaced in the case it had
    EXPECT_EQ(counted.fileSyncs, 3);
    EXPECT_EQ(counted.directorySyncs, 2); // the project directory and sub
    EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});

    // A single file is the group of one; text writers sync alike.
    counted.WriteAll("PUMP", Bytes("again"));
    counted.WriteLines("PUMP.LST", {"A", "B"});
    // Three from the group and one for each of the two later writes; the directory syncs likewise
    // go from 2 to 4.
    EXPECT_EQ(counted.fileSyncs, 5);
    EXPECT_EQ(counted.directorySyncs, 4);
    EXPECT_EQ(fs.ReadAll("PUMP.LST"), Bytes("A\r\nB\r\n"));
}

// Whatever fails while the group is written, no file has changed yet.
TEST_F(FileGroups, AFailureAtTheSecondFileLeavesBothOld) {
    struct Case {
        const char *what;
        const char *second;
        int code;
    };
    for (const Case &c :
         {Case{"sync fails", "B", ENOSPC}, Case{"read-only", "B", plat::kReadOnlyFile},
          Case{"no such directory", "MISSING/B", ENOENT}}) {
        SCOPED_TRACE(c.what);
        // Puts back the old contents for each case. B must be writable by then, which is why the
        // loop ends by restoring its mode.
        fs.WriteAll("A", Bytes("old a"));
        fs.WriteAll("B", Bytes("old b"));
        ::chmod(h.PathOf("B").c_str(), c.code == plat::kReadOnlyFile ? 0444 : 0644);
        // The object is shared by the three cases, so the count restarts; otherwise "the second
        // sync" would mean a different file.
        counted.fileSyncs = 0;
        counted.failFileSync = c.code == ENOSPC ? 2 : 0;
        const auto a = Bytes("new a"), b = Bytes("new b");
        try {
            counted.WriteAll(std::vector<plat::FileImage>{{"A", a}, {c.second, b}});
            ADD_FAILURE() << "the group was written";
        } catch (const plat::IoError &e) {
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(e.name, c.second);
        }
        EXPECT_EQ(fs.ReadAll("A"), Bytes("old a"));
        EXPECT_EQ(fs.ReadAll("B"), Bytes("old b"));
        EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
        ::chmod(h.PathOf("B").c_str(), 0644);
    }
}

// A rename that fails leaves the files before it new and the rest old.
TEST_F(FileGroups, ARenameThatFailsLeavesEachFileOldOrNew) {
    fs.WriteAll("A", Bytes("old a"));
    fs.WriteAll("C", Bytes("old c"));
    // A plain file cannot be renamed over a directory, so B fails only at the rename step, after A
    // is already in place. The group is all or nothing up to the first rename, and from there only
    // file by file.
    std::filesystem::create_directory(h.PathOf("B"));
    const auto a = Bytes("new a"), b = Bytes("new b"), c = Bytes("new c");
    try {
        counted.WriteAll(std::vector<plat::FileImage>{{"A", a}, {"B", b}, {"C", c}});
        ADD_FAILURE() << "a file was renamed over a directory";
    } catch (const plat::IoError &e) {
        EXPECT_EQ(e.name, "B");
    }
    EXPECT_EQ(fs.ReadAll("A"), a);
    EXPECT_TRUE(std::filesystem::is_directory(h.PathOf("B")));
    // The renames stop at the first failure, so C is not reached and its work file is removed.
    EXPECT_EQ(fs.ReadAll("C"), Bytes("old c"));
    EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
}

} // namespace
