#include "fuzz_bodies.h"

#include <array>
#include <string_view>

#include "message/words.h"
#include "online_controller.h"
#include "platform/test/harness.h"
#include "vkt8/message_editor.h"
#include "vkt8/vkt8.h"

namespace vkt8::fuzz {

std::string CheckOnlineTranslation(std::span<const uint8_t> bytes) {
    using message::Checks;
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()),
                                std::min<size_t>(bytes.size(), kMessageTextLength));
    const message::Translation t = message::Translate(text, Checks::Online);
    if (t.words.size() > static_cast<size_t>(kMessageWordsMax)) return "more than 252 words";
    if (!t.ok()) return {};
    if (message::LengthOf(t.words) != static_cast<int>(t.words.size()))
        return "a header that does not count the words";
    const message::Decoding d = message::Decode(t.words, Checks::Online);
    if (d.illegalFormat) return "a translation decodes as an illegal format";
    // A count of 1 reads back without its count, as 0 does: the words may
    // differ, the text they give may not.
    const message::Translation back = message::Translate(d.text, Checks::Online);
    if (!back.ok()) return "the decoded text does not translate";
    if (message::Decode(back.words, Checks::Online).text != d.text)
        return "the decoded text translates differently";
    return {};
}

namespace {

namespace K = plat::keys;
using test::Bytes;

// The input read from the front; zeros once it is used up.
struct Input {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    uint8_t Next() { return at < bytes.size() ? bytes[at++] : 0; }
};

// Writes of one request inside the controller's tables: 256 coils and
// inputs, 1024 holding registers.
std::string CheckWrite(const Bytes &r) {
    if (r.size() > 6 && r[1] == 13 && r[3] >= 27 && r[3] <= 31) {
        const int reference = r[5] << 8 | r[6];
        if (r[4] > 1 || reference < 1 || reference > 256) return "a force outside the tables";
    }
    if (r.size() > 5 && r[1] == 16) {
        const int start = r[2] << 8 | r[3], n = r[4] << 8 | r[5];
        if (n < 1 || start + n > 1024) return "a register write outside the table";
    }
    if (r.size() > 3 && r[1] == 13 && (r[3] == 55 || r[3] == 56)) return "a message write";
    return {};
}

// One session: log in, then `keys`, then idle passes until VKT8 has waited
// long enough.
std::string Session(Input &in, const std::function<void(plat::test::Harness &)> &keys) {
    plat::test::Harness h;
    test::WriteColours(h);
    test::OnlineController plc{h.serial};
    // The pointers of the messages read (at 0x0800: 0xFFFF empty, others
    // inside the area of 512 words at 0x0900 or beyond it), 32 words that
    // repeat through the area, then the coils' state and disable words.
    for (uint32_t m : {1u, 2u, 3u, 17u, 64u}) {
        const uint8_t hi = in.Next();
        plc.words[0x0800 + m - 1] = static_cast<uint16_t>(hi << 8 | in.Next());
    }
    std::array<uint16_t, 32> area{};
    for (uint16_t &w : area) {
        const uint8_t hi = in.Next();
        w = static_cast<uint16_t>(hi << 8 | in.Next());
    }
    for (uint32_t k = 0; k < 512; ++k)
        plc.words[0x0900 + k] = area[k % area.size()];
    for (uint32_t a = 0x0100; a < 0x0140; a += 0x10) {
        const uint8_t hi = in.Next();
        plc.words[a + 0x0F] = static_cast<uint16_t>(hi << 8 | in.Next());
    }
    std::string broken;
    // The log-in and the controller's description are answered as they
    // are: the tables the writes are checked against.
    bool fuzzing = false;
    plc.fault = [&](size_t, const Bytes &r) -> std::optional<Bytes> {
        if (const std::string w = CheckWrite(r); !w.empty() && broken.empty()) broken = w;
        if (!fuzzing) return std::nullopt;
        const uint8_t pick = in.Next();
        if (pick < 160) return std::nullopt;
        Bytes reply(pick % 24, 0);
        for (uint8_t &b : reply)
            b = in.Next();
        if (!reply.empty() && pick % 2) reply[0] = r[0]; // most look like this station's
        return reply;
    };
    h.keys.Type(K::Enter, " ", "e", K::Enter).Then([&] { fuzzing = true; });
    keys(h);
    h.keys.maxIdlePolls = 40;
    // A message the replies bring on waits for Enter and moves the rest of
    // the script, which may then leave the module: any ending of a program.
    using plat::test::Ending;
    const Ending e = h.Run(RunVkt8, plat::test::Ends::Any().EarlyEnd()).ending;
    if (e != Ending::ScriptExhausted && e != Ending::EndedToOs && e != Ending::Chained)
        return "the session ended otherwise than a program ends";
    return broken;
}

} // namespace

std::string CheckControllerReplies(std::span<const uint8_t> bytes) {
    Input in{bytes};
    std::string broken = Session(in, [](plat::test::Harness &h) {
        h.keys.Type("t", K::Enter);
        h.keys.Type("r", K::Enter, "00250", K::Enter, "q", K::Enter, "7", K::Enter);
        h.keys.Type(K::Down, "r", K::Enter, "10012", K::Enter, "q", K::Enter, "10", K::Enter);
        h.keys.Type(K::Down, "r", K::Enter, "41015", K::Enter, "q", K::Enter, "10", K::Enter);
        h.keys.Type(K::Down, "r", K::Enter, "30001", K::Enter, "m", K::Enter, "a", K::Enter);
        h.keys.Type(K::Up, K::Up, K::Up, K::Right, "1", "d", K::Enter);
        h.keys.Type(K::Down, K::Down, K::Right, K::Right, "65535", K::Enter);
    });
    if (!broken.empty()) return broken;
    broken = Session(in, [](plat::test::Harness &h) {
        h.keys.Type("a", K::Enter);
        for (const char *m : {"1", "2", "3", "17", "64"})
            h.keys.Type("r", K::Enter, m, K::Enter);
        h.keys.Type("e", K::Enter, K::Enter);
    });
    return broken;
}

} // namespace vkt8::fuzz
