/*
 * Checks how list device names are classified, how an open list stream lays out its bytes, and
 * where those bytes end up. The first tests go through the harness's own lists, whose printed text
 * is read back with Printed and whose files are read through PathOf. The SystemDevices tests build
 * a SystemListDevices over the harness's files and point it at a spooler path, either absent or a
 * small shell script. Results are read back as whole files, so a stream has to be closed, and a
 * spooled job finished, before its output is compared.
 */
#include "platform/list_device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/term/system_list_devices.h"
#include "platform/test/harness.h"

using namespace plat::literals;
using plat::ListMode;
using plat::ListTarget;

namespace {

// Reads the file byte for byte, so CR LF pairs stay visible to the comparisons. A file that can't
// be opened reads as an empty string, not as an error.
std::string FileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Returns the code of the IoError that f throws, or 0 when it throws nothing. An exception of
// another type passes through and fails the test.
int ErrorOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const plat::IoError &e) {
        return e.code;
    }
    return 0;
}

// Case doesn't matter, and a known device is found with a colon, without one, or with an
// extension. An unknown name that ends in a colon is None, while the same name without it is a
// plain file: LPT4: against LPT4. The colon in C:\PUMP.LST is not at the end, so that stays a
// file.
TEST(ListDevice, NamesAreDevicesOnlyByTheTable) {
    struct Case {
        const char *name;
        ListTarget target;
        const char *device;
    };
    const Case cases[] = {
        {"LPT1:", ListTarget::Printer, "LPT1"},
        {"lpt2", ListTarget::Printer, "LPT2"},
        {"Lpt3.txt", ListTarget::Printer, "LPT3"},
        {"PRN:", ListTarget::Printer, "PRN"},
        {"nul", ListTarget::Nul, "NUL"},
        {"NUL:", ListTarget::Nul, "NUL"},
        {"LPT4:", ListTarget::None, ""},
        {"ABCD:", ListTarget::None, ""},
        {"LPT4", ListTarget::File, ""},
        {"PUMP.LST", ListTarget::File, ""},
        {"C:\\PUMP.LST", ListTarget::File, ""},
    };
    for (const Case &c : cases) {
        const plat::ListName n = plat::ClassifyListName(c.name);
        EXPECT_EQ(n.target, c.target) << c.name;
        EXPECT_EQ(n.device, c.device) << c.name;
    }
}

TEST(ListDevice, StreamTracksTheColumn) {
    plat::test::Harness h;
    auto lst = h.lists.Open("PRN", ListMode::Output);
    lst->Write("ab");
    // "ab" leaves the column at 3, so five blanks put c in column 8.
    lst->Tab(8);
    lst->Write("c\n"); // a lone LF goes out as CR LF
    lst->Write("0123456789");
    lst->Tab(5); // past column 5: a new line first
    lst->Write("x");
    // The x stands in column 5. Zones of 14 start at columns 1, 15 and so on, so nine blanks
    // follow and y lands in column 15.
    lst->Zone(14);
    lst->Write("y");
    lst->NewLine();
    // From here a line breaks after four characters: ten letters become abcd, efgh and an
    // unfinished ij, which the form feed follows directly.
    lst->SetWidth(4);
    lst->Write("abcdefghij");
    lst->FormFeed();
    lst->Close();
    EXPECT_EQ(h.Printed("PRN:"),
              "ab     c\r\n0123456789\r\n    x         y\r\nabcd\r\nefgh\r\nij\f");
}

TEST(ListDevice, HeadlessPrintersFilesAndNul) {
    plat::test::Harness h;
    h.lists.Open("NUL:", ListMode::Output)->Write("gone");
    auto f = h.lists.Open("out.lst", ListMode::Output);
    f->WriteLine("one");
    f->Close();
    // The temporary stream dies at the end of the statement, so its text is in the file when the
    // next line reads it. OUT.LST reaches the existing out.lst because the lookup ignores case.
    h.lists.Open("OUT.LST", ListMode::Append)->WriteLine("two");
    EXPECT_EQ(FileText(h.PathOf("out.lst")), "one\r\ntwo\r\n");
    // Output mode replaces a plain file's contents, where Append above added to them.
    h.lists.Open("OUT.LST", ListMode::Output)->WriteLine("three");
    EXPECT_EQ(FileText(h.PathOf("out.lst")), "three\r\n");
    EXPECT_EQ(ErrorOf([&] { h.lists.Open("ABCD:", ListMode::Output); }), ENODEV);
    // OpenDevice takes device names only; a name that Open would treat as a file gives ENODEV.
    EXPECT_EQ(ErrorOf([&] { h.lists.OpenDevice("PUMP.LST"); }), ENODEV);
    EXPECT_TRUE(h.Printed("LPT1").empty());
}

class SystemDevices : public ::testing::Test {
protected:
    plat::test::Harness h;
    std::string Spooler() {
        const std::string script = h.PathOf("fake-lp");
        // Records its arguments once the job is complete (its input closed).
        std::ofstream(script) << "#!/bin/sh\ncat >> " << h.PathOf("job.txt") << "\necho \"$@\" >> "
                              << h.PathOf("args.txt") << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }
};

TEST_F(SystemDevices, AnEntryInTheWorkingDirectoryIsThePrinter) {
    // Nothing is created at no-lp, so there is no spooler to fall back on.
    plat::term::SystemListDevices lists(h.files, "TEST", h.PathOf("no-lp"));
    std::ofstream(h.PathOf("lpt1")) << "old\r\n";
    auto lst = lists.Open("LPT1:", ListMode::Output);
    lst->WriteLine("╔═╗"_cp); // CP437 bytes pass unchanged
    lst->Close();
    // The entry lpt1 serves LPT1: whatever its case, and its old text survives although the mode
    // was Output: a device is added to, never truncated.
    EXPECT_EQ(FileText(h.PathOf("lpt1")), "old\r\n" + std::string("╔═╗"_cp) + "\r\n");
    // Neither entry nor spooler: listings accumulate in LPT2.PRN.
    for (const char *text : {"first", "second"}) {
        auto lpt2 = lists.Open("LPT2:", ListMode::Output);
        lpt2->WriteLine(text);
        lpt2->Close();
    }
    EXPECT_EQ(FileText(h.PathOf("LPT2.PRN")), "first\r\nsecond\r\n");
    // A FIFO nobody reads fails at once.
    ASSERT_EQ(::mkfifo(h.PathOf("PRN").c_str(), 0600), 0);
    // ENXIO is what a non-blocking open for writing gives on a FIFO without a reader. A blocking
    // open would hang the test here.
    EXPECT_EQ(ErrorOf([&] { lists.Open("PRN", ListMode::Output); }), ENXIO);
}

// Closing the stream doesn't end the job; FinishJobs does. Two opens and closes therefore make one
// job with one line of arguments. The job's text is UTF-8 with bare LF line ends, and the form
// feed at its very start is left out.
TEST_F(SystemDevices, SpoolerGetsOneJobAcrossClosesInUtf8) {
    plat::term::SystemListDevices lists(h.files, "LADTOOLS", Spooler());
    for (const char *line : {"\fERROR 1 ╔", "ERROR 2"}) {
        auto lst = lists.Open("LPT1:", ListMode::Append);
        lst->Write(plat::Utf8ToCp437(line));
        lst->NewLine();
        lst->Close();
    }
    // Must come before the files are read: until the job's input closes, the script is still in
    // cat and has written no arguments.
    lists.FinishJobs();
    EXPECT_EQ(FileText(h.PathOf("job.txt")), "ERROR 1 ╔\nERROR 2\n");
    EXPECT_EQ(FileText(h.PathOf("args.txt")), "-s -t LADTOOLS\n");
    // A device still open keeps its job open.
    auto open = lists.Open("LPT1:", ListMode::Output);
    open->WriteLine("later");
    // The stream is still open, so this call must leave the job running and args.txt unchanged.
    // Only the FinishJobs after Close adds the second line.
    lists.FinishJobs();
    EXPECT_EQ(FileText(h.PathOf("args.txt")), "-s -t LADTOOLS\n");
    open->Close();
    lists.FinishJobs();
    EXPECT_EQ(FileText(h.PathOf("args.txt")), "-s -t LADTOOLS\n-s -t LADTOOLS\n");
    EXPECT_EQ(FileText(h.PathOf("job.txt")), "ERROR 1 ╔\nERROR 2\nlater\n");
}

} // namespace
