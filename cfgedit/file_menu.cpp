// Config File menu: reading, writing and listing the configuration.
#include <algorithm>

#include "cfgedit/editor.h"
#include "common/colour_table.h"
#include "config/config_file.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/list_device.h"
#include "platform/screen.h"

namespace cfgedit {

namespace slot = common::slot;

namespace {
constexpr std::string_view kHitReturn = "HIT CARRIAGE RETURN TO CONTINUE";
}

// A missing file ends here without the completion message. Otherwise up to eight problems are
// shown on rows 14 to 21, each cut to 74 characters so that it ends by column 78, and the read
// still counts as completed.
void Editor::ReadConfig() {
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(8, 27, "READING CONFIGURATION FILE");
    frame_.SetStep(110);
    const config::ConfigRead read =
        config::ReadConfiguration(p_.files, configFile_, cfg_, catalogue_);
    if (!read.found) {
        Text(10, 26, "CONFIGURATION FILE NOT FOUND");
        Text(12, 25, kHitReturn);
        WaitEnter();
        return;
    }
    // Parts of the file that were not sound are listed before the end message.
    for (size_t i = 0; i < read.problems.size() && i < 8; ++i)
        Text(14 + static_cast<int>(i), 5, read.problems[i].substr(0, 74));
    Text(10, 20, "READING OF CONFIGURATION FILE COMPLETED");
    Text(12, 25, kHitReturn);
    WaitEnter();
}

void Editor::WriteConfig() {
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(8, 27, "WRITING CONFIGURATION FILE");
    frame_.SetStep(120);
    // The call reports its findings in one result. The refused copies and missing blocks are told
    // first, one Enter for each, then an allocation error, then the warnings.
    const config::ConfigWrite w =
        config::WriteConfiguration(p_.files, configFile_, cfg_, catalogue_);
    for (int i = 0; i < w.oldCopiesRefused; ++i) {
        Text(4, 1, "COPY DX FROM OLD FILE NOT POSSIBLE ", slot::BarHighFg, slot::BarBg);
        WaitEnter();
        BlankRow(4);
    }
    for (int i = 0; i < w.libraryBlocksMissing; ++i) {
        Text(4, 1, "DX FUNCTION NOT FOUND IN LIBRARY ", slot::BarHighFg, slot::BarBg);
        WaitEnter();
        BlankRow(4);
    }
    // The notices above were written in the bar colours, so the frame colours are chosen again for
    // what follows.
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    // An allocation error takes two messages and returns, so neither the warnings nor the
    // completion line appears after it.
    if (w.error != config::kAllocated) {
        Text(10, 26, config::AllocationMessage(w.error));
        Text(12, 25, kHitReturn);
        WaitEnter();
        Text(18, 20, "    MEMORY ALLOCATION FAILED");
        Text(20, 25, kHitReturn);
        WaitEnter();
        return;
    }
    // Each warning pushes the later text down by its own height. With all four shown the offset is
    // 3 + 4 + 3 + 3 = 13, which puts the closing lines on rows 23 and 25.
    int offset = 0;
    if (w.warnings.dropsExceedMaximum) {
        Text(10, 27, "******** WARNING! ********");
        Text(11, 18,
             "DROPS EXCEED MAXIMUM NUMBER ALLOWED FOR " +
                 std::string(config::ModelName(cfg_.model)));
        offset = 3;
    }
    if (w.warnings.cardsInReservedSlots) {
        Text(10 + offset, 27, "******** WARNING! ********");
        Text(11 + offset, 29, "T50 SERIES TRAFFIC COP");
        Text(12 + offset, 25, "CARDS LOADED IN RESERVED SLOTS");
        offset += 4;
    }
    if (w.warnings.trafficCopNotWritten) {
        Text(10 + offset, 27, "******** WARNING! ********");
        Text(11 + offset, 14,
             config::IsDropStyle(cfg_.model)
                 ? "TRAFFIC COP ENTRIES BEYOND THE DROPS NOT WRITTEN"
                 : "TRAFFIC COP ENTRIES BEYOND THE SEGMENTS NOT WRITTEN");
        offset += 3;
    }
    if (w.warnings.referencesBeyondSizes) {
        Text(10 + offset, 27, "******** WARNING! ********");
        Text(11 + offset, 17, "CARD REFERENCES BEYOND THE SIZES OF 0X,1X,3X,4X");
        offset += 3;
    }
    Text(10 + offset, 20, "WRITING OF CONFIGURATION FILE COMPLETED");
    Text(12 + offset, 25, kHitReturn);
    WaitEnter();
}

void Editor::PrintRows(plat::ListDevice &out, int first, int last) {
    for (int r = first; r <= last; ++r) {
        std::string line = p_.screen.Text(r, 2, 78);
        // On a blank row npos + 1 wraps to 0 and the line becomes empty. It is still written, so
        // the listing keeps the spacing of the screen.
        line.erase(line.find_last_not_of(' ') + 1);
        out.WriteLine(line);
    }
}

void Editor::ListConfig() {
    if (!frame_.Confirm("List File to Printer", 29, 20)) return;
    ShowMainBar();
    frame_.UseColours(slot::FrameFg, slot::FrameBg);
    Text(10, 18, "Enter title for Configuration Listing");
    frame_.UseColours(slot::BarHighFg, slot::BarBg);
    p_.screen.ShowCursor(true);
    const common::FieldResult title = frame_.FieldEdit(60, 12, 10, listTitle_, 1);
    p_.screen.ShowCursor(false);
    // Escape leaves before listTitle_ is assigned, so the previous title is offered again next
    // time.
    if (title.escaped()) return;
    listTitle_ = title.text;
    std::string trimmed = listTitle_;
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);

    // A printer that is not ready, at the start or on the way, keeps the
    // configuration and the program.
    auto notReady = [this] {
        ShowMainBar();
        frame_.UseColours(slot::FrameFg, slot::FrameBg);
        Text(10, 26, "PRINTER NOT READY: " + printer_);
        Text(12, 25, kHitReturn);
        WaitEnter();
    };
    std::unique_ptr<plat::ListDevice> out;
    // Opening has its own try block because the printing below needs a device that exists; a
    // failure here leaves nothing to close.
    try {
        out = p_.lists.Open(printer_, plat::ListMode::Output);
    } catch (const plat::IoError &) {
        return notReady();
    }
    try {
        out->FormFeed();
        // This centres the title: 20 characters start at column 21 and 60, the field's width, at
        // column 1.
        out->Tab(std::max(1, 31 - static_cast<int>(trimmed.size()) / 2));
        out->Write(trimmed);
        out->NewLine();
        out->Tab(20);
        out->Write("CONFIGURATION LISTING");
        out->NewLine();
        // The listing is taken from the screen, not from the configuration: a section draws its
        // screen and then copies rows of it. Moving a field in a Draw method therefore means
        // checking the row range given here.
        auto section = [&](auto draw, int first, int last) {
            ShowMainBar();
            draw();
            PrintRows(*out, first, last);
        };
        section([&] { DrawPlc(); }, 12, 14);
        section([&] { DrawSizes(); }, 7, 15);
        section([&] { DrawPorts(); }, 8, 12);
        section([&] { DrawSpecials(); }, 8, 18);
        out->FormFeed();
        section([&] { DrawRs232Page(1); }, 7, 24);
        // The second page starts at row 8 to leave out the column heading on row 7, which the
        // first page has already printed.
        section([&] { DrawRs232Page(2); }, 8, 24);
        out->FormFeed();
        const int pages = config::IsK12Family(cfg_.model) ? 4 : 2;
        for (int page = 1; page <= pages; ++page) {
            // Odd pages begin at row 6 with the heading and even pages at row 7 without it, so two
            // pages of 16 entries share a sheet under one heading. The form feed after an even
            // page ends the sheet.
            section([&] { DrawSolvePage(page); }, page % 2 == 1 ? 6 : 7, page % 2 == 1 ? 22 : 23);
            if (page % 2 == 0) out->FormFeed();
        }
        ListTrafficCop(*out);
        out->FormFeed();
        out->Close();
    } catch (const plat::IoError &) {
        notReady();
    }
}

} // namespace cfgedit
