// Random key scripts through VKT8 against a controller that answers at random
// now and then (silence, short replies, exceptions, noise): every run must end
// as a program ends, never crash, and leave the controller's logic a sequence
// of networks.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "online_controller.h"
#include "platform/test/harness.h"
#include "vkt8/vkt8.h"

namespace {

namespace K = plat::keys;
using plat::test::Ending;
using plat::test::Ends;
using vkt8::test::Bytes;

constexpr plat::KeyCode kKeys[] = {
    K::Enter, K::Enter, K::Enter, K::Esc,  K::Tab,   K::Tab,       K::Up, K::Down,
    K::Left,  K::Right, K::PgUp,  K::PgDn, K::F1,    K::F2,        K::F6, K::F9,
    K::F10,   K::Ins,   K::Del,   K::End,  K::Space, K::Backspace,
};
constexpr std::string_view kLetters = "LOGESTCPMRNIADVBHFWXYsl0123456789'(),/[]";
// Answers and menu steps that reach the editors more often than single keys.
constexpr std::string_view kPhrases[] = {
    "e\r",     "l\r",        "l\r\r",  "r\r1\r", "n\r\r",      "10001\r", "00001\r", "40001\r",
    "00017\r", "v\r",        "t\r",    "m\r",    "s\r",        "i\r",     "d\r",     "a\r",
    "p\r",     "\t\t\t\t\r", "1000\r", "0\r",    "'AB',I4,\r", "ss\r\r ",
};

TEST(Vkt8RandomKeys, EveryRunEndsAndTheLogicStaysWhole) {
    std::map<int, int> subs;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        plat::test::Harness h;
        vkt8::test::WriteColours(h);
        vkt8::test::OnlineController plc{h.serial};
        plc.stopped = seed % 2;
        plc.SetLogic({{4, 0}, {0, 1}, {8, 256}, {4, 0}});
        // While the controller has not taken a log-in, only a log-in may come.
        bool loggedIn = false;
        plc.fault = [&rng, &loggedIn](size_t, const Bytes &r) -> std::optional<Bytes> {
            const bool login = r.size() > 3 && r[1] == 126 && r[3] == 25;
            if (!loggedIn && !login) ADD_FAILURE() << "a request while logged out";
            if (r.size() > 3 && r[1] == 126 && r[3] == 26) loggedIn = false;
            const unsigned dice = rng() % 40;
            if (login) loggedIn = dice > 3;
            switch (dice) {
            case 0:
                return Bytes{}; // silence
            case 1:
                return Bytes{r[0], 141, 7};
            case 2:
                return Bytes{r[0], static_cast<uint8_t>(r.size() > 1 ? r[1] : 0)};
            case 3: {
                Bytes noise(rng() % 30, 0);
                for (uint8_t &b : noise)
                    b = static_cast<uint8_t>(rng());
                if (!noise.empty()) noise[0] = r[0];
                return noise;
            }
            default:
                return std::nullopt;
            }
        };
        if (seed % 4) h.keys.Type(K::Enter, " "); // most runs log in first
        h.keys.Type("e\r");
        for (int i = 0; i < 300; ++i) {
            switch (rng() % 3) {
            case 0:
                h.keys.Type(kKeys[rng() % std::size(kKeys)]);
                break;
            case 1:
                h.keys.Type(kLetters[rng() % kLetters.size()]);
                break;
            default:
                h.keys.Type(kPhrases[rng() % std::size(kPhrases)]);
                break;
            }
        }
        // Random keys end the program anywhere in the script.
        const auto r = h.Run(vkt8::RunVkt8, Ends::Any().EarlyEnd());
        EXPECT_TRUE(r.ending == Ending::EndedToOs || r.ending == Ending::Chained ||
                    r.ending == Ending::ScriptExhausted);
        // The logic is networks of column starts and their nodes.
        std::vector<plclink::LinkNode> logic = plc.Logic();
        for (size_t i = 0; i < logic.size(); ++i)
            EXPECT_NE(logic[i].type, 5) << i;
        if (!logic.empty()) {
            EXPECT_EQ(logic[0].type, 4);
        }
        for (const Bytes &q : plc.requests)
            if (q.size() > 3 && q[1] == 13) ++subs[q[3]];
    }
    // The scripts reach the editors: elements were placed and values forced.
    EXPECT_GT(subs[12], 0);
    EXPECT_GT(subs[31] + subs[30], 0);
}

} // namespace
