// A message between the on-line editor and the message file, both ways,
// through one KSIM on its pseudo-terminal: written on line by VKT8, uploaded
// by PCXFER into the .ASC file and read there by the message codec; and
// written into the .ASC file by the codec, downloaded by PCXFER and read on
// line by VKT8.  Each side shows the text that was typed on the other.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ksim_config.h"
#include "ksim_station.h"
#include "message/message_file.h"
#include "message/words.h"
#include "online_controller.h"
#include "platform/test/harness.h"
#include "vkt8/vkt8.h"

namespace {

namespace K = plat::keys;
using pcxfer::test::Station;
using plat::test::Ends;
using testsupport::ScratchDir;

struct MessageRoundTrip : ::testing::Test {
    ScratchDir dir;
    Station pc{
        dir.path,
        {"--pace", "off", "--reset-ms", "0", "--cfg", pcxfer::test::SmallConfiguration(dir.path)},
        pcxfer::test::Line::Fast};

    // One VKT8 session on the same port: log in, the ASCII message editor,
    // the keys, then back out to the operating system (the port closed).
    void Vkt8(const std::function<void(plat::test::Harness &)> &keys) {
        plat::test::Harness v(dir.path);
        vkt8::test::WriteColours(v);
        plat::Platform p{v.screen, v.keys, v.files, v.lists, pc.port, v.launcher};
        v.keys.Type(K::Enter, " ", "e", K::Enter, "a", K::Enter);
        keys(v);
        v.keys.Type("p", K::Enter, "p", K::Enter, K::Esc, K::Enter);
        v.Run([&](plat::Platform &) { vkt8::RunVkt8(p); }, Ends::ToOs());
    }
};

// Texts whose every element reads back as typed in both editors.
const char *const kTexts[] = {
    "'PUMP ',I4,/,",
    "'PRESSURE IN TANK ',2I4,3X,'BAR',[0D],/,H4,O6,B16,",
};

TEST_F(MessageRoundTrip, TypedOnLineReadFromTheFile) {
    ASSERT_TRUE(pc.ksim.Ready()) << pc.ksim.Output();
    for (const char *text : kTexts) {
        SCOPED_TRACE(text);
        Vkt8([&](plat::test::Harness &v) {
            v.keys.Type("e", K::Enter, text, K::Enter, "w", K::Enter, "3", K::Enter);
        });
        ASSERT_TRUE(pc.xfer.UploadAscii());
        message::MemoryRecords records(pc.File("PUMP.ASC"));
        message::MessageFile file(records);
        const message::Place at = file.Find(3);
        ASSERT_EQ(at.kind, message::Place::Found);
        EXPECT_EQ(message::Decode(file.ReadMessage(at), message::Checks::File).text, text);
    }
}

TEST_F(MessageRoundTrip, WrittenToTheFileReadOnLine) {
    ASSERT_TRUE(pc.ksim.Ready()) << pc.ksim.Output();
    for (const char *text : kTexts) {
        SCOPED_TRACE(text);
        message::MemoryRecords records;
        message::MessageFile file(records);
        const message::Translation t = message::Translate(text, message::Checks::File);
        ASSERT_TRUE(t.ok());
        ASSERT_EQ(file.Write(file.Find(7), 7, t.words), message::FileStatus::Ok);
        pc.Put("PUMP.ASC", records.bytes());
        ASSERT_TRUE(pc.xfer.DownloadAscii());
        Vkt8([&](plat::test::Harness &v) {
            v.keys.Type("r", K::Enter, "7", K::Enter);
            v.keys.Then([&] {
                EXPECT_EQ(v.screen.Text(7, 1, 80), text + std::string(80 - std::strlen(text), ' '));
                EXPECT_EQ(v.screen.Text(25, 10, 15), "  MESSAGE    7 ");
            });
        });
    }
}

} // namespace
