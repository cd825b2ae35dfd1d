/*
 * Lists which references of a project its cross-reference files name, with an x or o for each one.
 * Run asks for the project name, reads the sizes from the .evn file, marks both cross-reference
 * files in one UsedMap and prints four listings from it. The sizes must come first, because they
 * set the map's length and the index limits used while marking. Faults met on the way are put on
 * the console, and warned_ makes the program pause at the end so that they can be read.
 */
#include "uselist/uselist.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/file_name.h"
#include "ladder/environment.h"
#include "ladder/reference.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/line_mode.h"
#include "platform/list_device.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "uselist/cross_reference.h"

namespace uselist {

namespace {

// A full row takes 5 digits, 5 blanks and 100 marks of 2 columns, 210 in all, and so fits.
constexpr int kLineWidth = 233;
constexpr int kPerLine = 100;
// Must stay a multiple of kPerLine, since the page test is made only where a row starts.
constexpr int kPerPage = 5000;
constexpr int kTitleTab = 20, kTypeTab = 24, kFirstRulerTab = 10;
constexpr int kMaxDiscretes = 8192; // coils or inputs
constexpr int kMaxRegisters = 9999; // input or holding registers
constexpr std::string_view kSettingsFile = "VKT7.CFG";
constexpr std::string_view kDefaultDevice = "LPT1:";

// The tens digits (or the units digits) of references 1-100 at tabs 10, 12,
// ..., 208.
std::string Ruler(bool tens) {
    // The last digit falls in column 9 + 2 * 99 + 1 = 208, which is also the length.
    std::string line(kFirstRulerTab - 1 + 2 * (kPerLine - 1) + 1, ' ');
    for (int k = 1; k <= kPerLine; ++k)
        line[static_cast<std::size_t>(kFirstRulerTab - 1 + 2 * (k - 1))] =
            static_cast<char>('0' + (tens ? k / 10 % 10 : k % 10));
    return line;
}

void PrintHeading(plat::ListDevice &out, int type) {
    static const std::string tens = Ruler(true), units = Ruler(false);
    out.FormFeed();
    out.Write("\n\n");
    out.Tab(kTitleTab);
    out.WriteLine("Reference Used Listing");
    out.NewLine();
    out.Tab(kTypeTab);
    out.WriteLine(std::to_string(type) + "xxxx Type");
    out.Write("\n\n\n");
    out.WriteLine(tens);
    out.WriteLine(units);
}

} // namespace

// Discretes take the first kDiscreteWords words and registers follow, one bit each, rounded up to
// whole words: 20 registers need (20 + 15) / 16 = 2. A negative end counts as 0, and the map never
// has fewer than 2049 words.
UsedMap::UsedMap(int registerEnd)
    : words_(static_cast<std::size_t>(
                 std::max(2049, kDiscreteWords + (std::max(registerEnd, 0) + 15) / 16)),
             0) {}

// Bit 0 is the top bit of word 0, so bit 17 is 0x4000 in word 1. A bit outside the map is dropped.
void UsedMap::Mark(long bit) {
    if (bit >= 0 && bit < 16L * static_cast<long>(words_.size()))
        words_[static_cast<std::size_t>(bit / 16)] |= static_cast<uint16_t>(0x8000u >> (bit % 16));
}

// Uses the same order as Mark; a bit outside the map reads as not used.
bool UsedMap::Bit(long bit) const {
    return bit >= 0 && bit < 16L * static_cast<long>(words_.size()) &&
           (words_[static_cast<std::size_t>(bit / 16)] & (0x8000u >> (bit % 16))) != 0;
}

// The upper limit matters: an index past the discretes would otherwise set the bit of a register.
void UsedMap::MarkDiscrete(int d) {
    if (d >= 0 && d < kDiscreteIndexes) Mark(d);
}
void UsedMap::MarkRegister(int g) {
    // Registers start right after the discretes; Mark checks the upper end.
    if (g >= 0) Mark(long{kDiscreteIndexes} + g);
}
bool UsedMap::Discrete(int d) const {
    return d >= 0 && d < kDiscreteIndexes && Bit(d);
}
bool UsedMap::Register(int g) const {
    return g >= 0 && Bit(long{kDiscreteIndexes} + g);
}

// A row is written when the next one begins, and the last after the loop. With size 250 the rows
// start at 1, 101 and 201, the last with 50 marks. Size 0 gives one empty line and no heading.
void PrintListing(plat::ListDevice &out, int type, int size, const std::function<bool(int)> &used) {
    std::string line;
    for (int i = 1; i <= size; ++i) {
        if (i % kPerLine == 1) {
            if (!line.empty()) out.WriteLine(line);
            if (i % kPerPage == 1) PrintHeading(out, type);
            out.NewLine();
            // Type 4 and reference 101 give 40101; type 0 keeps its leading zeros, as in 00001.
            // ReadSizes holds i to 9999 at most, so the type digit stays intact.
            line = plat::ZeroPadded(10000L * type + i, 5) + "     ";
        }
        line += used(i) ? "x " : "o ";
    }
    out.WriteLine(line);
}

namespace {

struct Listing {
    int type;
    int size;
    int firstIndex; // the index of reference 1
    bool discrete;
};

class Uselist {
public:
    explicit Uselist(plat::Platform &p) : p_(p), con_(p) {}

    void Run() {
        con_.Clear();
        const std::string device = ListDeviceName();
        base_ = con_.AskTrimmed("enter root file name ");
        if (base_.empty()) return Fail("No project name given");
        // The extensions .evn, .xds and .xrg are added to this name later, so it must not bring
        // its own.
        if (plat::HasExtension(base_))
            return Fail(base_ + ": give the project name without an extension");
        if (const std::string fault = common::BaseNameFault(base_); !fault.empty())
            return Fail(base_ + ": " + fault);
        try {
            // ReadSizes has already said what is wrong, so Fail only pauses.
            if (!ReadSizes()) return Fail();
            // Holding registers come last in the register indexes, so their end is the length the
            // map needs.
            UsedMap used(ranges_.HoldingRegisterBase() + ranges_.holdingRegisters);
            Mark(".xds", used, true);
            Mark(".xrg", used, false);
            const int b3 = ranges_.InputRegisterBase(), b4 = ranges_.HoldingRegisterBase();
            // Inputs share the discrete indexes and follow the coils: with 256 coils, reference
            // 10001 has index 256.
            const Listing listings[] = {{0, ranges_.coils, 0, true},
                                        {1, ranges_.inputs, ranges_.coils, true},
                                        {3, ranges_.inputRegisters, b3, false},
                                        {4, ranges_.holdingRegisters, b4, false}};
            con_.PrintLine("Printing the listing on " + device);
            // Opened only after the sizes and marks are read, so a failure up to here prints
            // nothing.
            const auto out = p_.lists.Open(device, plat::ListMode::Append);
            out->SetWidth(kLineWidth);
            for (const Listing &l : listings)
                PrintListing(*out, l.type, l.size, [&](int i) {
                    // References count from 1 and indexes from 0, so 40001 is b4 itself.
                    const int index = l.firstIndex + i - 1;
                    return l.discrete ? used.Discrete(index) : used.Register(index);
                });
            // Closed inside the try, so that a plat::IoError from finishing the output would be
            // reported like the others.
            out->Close();
            if (warned_) con_.Pause();
        } catch (const plat::IoError &e) {
            return Fail(plat::DescribeIoError(e));
        }
    }

private:
    // The list device is line 5 of the settings when there is one.
    std::string ListDeviceName() {
        // Settings that are absent, too short, blank on that line or unreadable all lead to the
        // default device; a read error here does not stop the listing.
        try {
            if (p_.files.Exists(kSettingsFile)) {
                const auto lines = p_.files.ReadLines(kSettingsFile);
                if (lines.size() >= 5 && !plat::Trim(lines[4]).empty()) return plat::Trim(lines[4]);
            }
        } catch (const plat::IoError &) {
        }
        return std::string(kDefaultDevice);
    }

    // A failure that ends the program: its line, and an answer so that it
    // can be read before the program ends.
    void Fail(const std::string &line = {}) {
        con_.EndLine();
        if (!line.empty()) con_.PrintLine(line);
        con_.Pause();
    }

    // The first five values of the environment; false (with a line for each
    // fault) when they cannot be listed.
    bool ReadSizes() {
        const std::string name = base_ + ".evn";
        if (!p_.files.Exists(name)) {
            con_.PrintLine(name + ": file not found");
            return false;
        }
        const std::vector<uint8_t> bytes = p_.files.ReadAll(name);
        const ladder::EnvironmentRead read = ladder::ParseEnvironmentSizes(
            std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
        // Goes on to the size checks after a problem, so that the user sees all the faults in one
        // run.
        for (const std::string &problem : read.problems)
            con_.PrintLine(name + " " + problem);
        ranges_ = read.environment.ranges;
        const std::pair<int, int> sizes[] = {{0, ranges_.coils},
                                             {1, ranges_.inputs},
                                             {3, ranges_.inputRegisters},
                                             {4, ranges_.holdingRegisters}};
        bool fit = true;
        for (auto [type, size] : sizes) {
            const int most = type < 2 ? kMaxDiscretes : kMaxRegisters;
            const std::string what = std::to_string(type) + "xxxx";
            if (size > most) {
                con_.PrintLine(name + ": " + std::to_string(size) + " references " + what +
                               " is more than " + std::to_string(most));
                fit = false;
            } else if (size == 0 && read.problems.empty()) {
                // Said only for a file without problems, since otherwise no listing is printed. An
                // empty type is a warning and does not stop the run.
                con_.PrintLine(name + ": no " + what + " references; that listing is empty");
                warned_ = true;
            }
        }
        return fit && read.problems.empty();
    }

    // Marks the indexes of a cross-reference file that lie in their space.
    void Mark(std::string_view extension, UsedMap &used, bool discrete) {
        // Needs ranges_ from ReadSizes. A missing file is no failure: its references are all
        // listed as not used.
        const std::string name = base_ + std::string(extension);
        const auto read = ReadCrossReference(p_.files, name);
        if (!read) {
            con_.PrintLine(name + ": file not found; nothing is marked from it");
            warned_ = true;
            return;
        }
        const int first = discrete ? 0 : ranges_.InputRegisterBase();
        // One past the last index: with 256 coils and 256 inputs, 0 to 511 are taken.
        const int end = discrete ? ranges_.coils + ranges_.inputs
                                 : ranges_.HoldingRegisterBase() + ranges_.holdingRegisters;
        int marked = 0, outside = 0;
        for (const CrossReferenceRecord &r : read->records) {
            // Such records are left out before the range check and so appear in neither count.
            if (!r.Counts()) continue;
            if (r.Index() < first || r.Index() >= end) {
                ++outside;
                continue;
            }
            discrete ? used.MarkDiscrete(r.Index()) : used.MarkRegister(r.Index());
            // Counts records, not distinct references: two records with one index add 2 but set a
            // single bit.
            ++marked;
        }
        con_.PrintLine(name + ": " + std::to_string(marked) + " references marked");
        warned_ = warned_ || outside > 0 || read->partialBytes > 0;
        if (outside > 0)
            con_.PrintLine(name + ": " + std::to_string(outside) + " records outside " +
                           std::to_string(first) + "-" + std::to_string(end - 1) + " are ignored");
        if (read->partialBytes > 0)
            con_.PrintLine(name + ": the last " + std::to_string(read->partialBytes) +
                           " bytes are no whole record and are ignored");
    }

    plat::Platform &p_;
    plat::LineConsole con_;
    std::string base_;
    // Filled by ReadSizes; until then the bases and counts must not be relied on.
    ladder::ReferenceRanges ranges_;
    bool warned_ = false; // a line the user must see before the program ends
};

} // namespace

void RunUselist(plat::Platform &p) {
    Uselist(p).Run();
}

} // namespace uselist
