// A network built on line by VKT8 in a running KSIM and uploaded by PCXFER
// is the ladder file LADEDIT writes when the same network is typed off line
// with the controller's own environment: record for record, byte for byte.
#include <gtest/gtest.h>

#include "common/colour_table.h"
#include "ksim_station.h"
#include "ladedit/ladedit.h"
#include "platform/serial_linux.h"
#include "tests/support/fast_line_port.h"
#include "vkt8/vkt8.h"

namespace {

namespace K = plat::keys;
using plat::test::Ends;

// The cell column of LADEDIT's cell cursor on network row 1.
int LadeditCursorColumn(const plat::Screen &s) {
    for (int c = 1; c <= 11; ++c)
        if (s.At(4, 7 * c - 5).ch == 0xDB) return c;
    return 0;
}

// Records as "code value", for a failure's message.
std::vector<std::string> Records(const std::vector<uint8_t> &file) {
    std::vector<std::string> out;
    for (size_t at = 0; at + 8 <= file.size(); at += 8)
        out.push_back(std::to_string(file[at]) + " " +
                      std::to_string(file[at + 1] | file[at + 2] << 8) + " '" +
                      std::string(file.begin() + static_cast<long>(at) + 3,
                                  file.begin() + static_cast<long>(at) + 8) +
                      "'");
    return out;
}

TEST(Vkt8NetworkUpload, AnOnLineNetworkUploadsAsLadeditWritesIt) {
    testsupport::ScratchDir dir;
    pcxfer::test::Station st(dir.path, {"--pace", "off", "--reset-ms", "0"},
                             pcxfer::test::Line::Fast);
    ASSERT_TRUE(st.ksim.Ready()) << st.ksim.Output();
    ASSERT_TRUE(st.xfer.UploadEnvironment());

    // On line: a new network, a contact on 10001, a T0.1 timer with preset
    // 100 on 40001, and a coil on 00001 in column 11.
    {
        plat::test::Harness h(dir.path);
        plat::RealPollClock clock;
        plat::LinuxSerialPort real(clock, dir.path);
        testsupport::FastLinePort port(real);
        plat::Platform platform{h.screen, h.keys, h.files, h.lists, port, h.launcher};
        h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
        h.keys.Type(K::Enter, " ", "e", K::Enter);                         // log in, editor
        h.keys.Type("n", K::Enter, K::Enter);                              // Newnet
        h.keys.Type("l", K::Enter, K::Enter, K::Enter, "10001", K::Enter); // the contact
        h.keys.Type(K::Esc, "t", K::Enter, K::Tab, K::Enter);              // Tmr0.1
        h.keys.Type("100", K::Enter, "40001", K::Enter);                   // its references
        h.keys.Type(K::Esc, "r", K::Enter);                                // Relay
        for (int c = 3; c < 11; ++c)
            h.keys.Type(K::Right);
        h.keys.Type(K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Enter, "00001", K::Enter);
        h.keys.Then([&] {
            EXPECT_EQ(h.screen.Text(25, 2, 41), " NETWORK     1  NODE COUNT 16  SEGMENT  1");
        });
        h.keys.Type(K::Esc, K::Esc, K::Esc);                         // to the top menu
        h.keys.Type("l", "l", K::Enter, K::Enter, K::Esc, K::Enter); // Logout, exit
        h.Run([&](plat::Platform &) { vkt8::RunVkt8(platform); }, Ends::ToOs());
    }
    ASSERT_TRUE(st.xfer.UploadLadder());
    const std::vector<uint8_t> uploaded = st.File("PUMP");

    // Off line in LADEDIT, on the environment the controller gave.
    testsupport::ScratchDir offline;
    plat::test::Harness h(offline.path);
    h.files.WriteLines("VKT7.CFG", {"PUMP", "PUMPLIB"});
    h.files.WriteLines("VKT7.INI", common::FormatColourTable(common::DefaultColourTable()));
    h.files.WriteAll("PUMP.EVN", st.File("PUMP.EVN"));
    h.files.WriteAll("PUMP", std::vector<uint8_t>{4, 0, 0, ' ', ' ', ' ', ' ', ' '});
    // Each element's menu, then Escape twice back to the top bar.
    h.keys.Type("FR", K::Enter, "10001", K::Enter, K::Enter, K::Esc, K::Esc); // the contact
    h.keys.Type("FT", K::Tab, K::Enter, "100", K::Enter, "40001", K::Enter, K::Enter, K::Esc,
                K::Esc); // T0.1
    h.keys.Then([&] {
        const int column = LadeditCursorColumn(h.screen);
        ASSERT_GT(column, 0);
        for (int c = column; c < 11; ++c)
            h.keys.Type(K::Right);
        h.keys.Type("FR", K::Tab, K::Tab, K::Tab, K::Tab, K::Tab, K::Enter, "00001", K::Enter,
                    K::Enter, K::PgUp);
    });
    h.Run(ladedit::RunLadedit, Ends::Waiting());
    const std::vector<uint8_t> written = h.files.ReadAll("PUMP");

    ASSERT_EQ(uploaded.size(), 16u * 8u);
    EXPECT_EQ(Records(uploaded), Records(written));
    EXPECT_EQ(uploaded, written);
}

} // namespace
