// Random editing runs by keys against KSIM: after every edit the network the
// editor holds is the one KSIM holds node for node, the screen shows what a
// fresh read of it shows, KSIM's logic is a well-formed sequence of networks
// and its coil-usage table marks exactly the coils the logic drives.
//
// KELDRIN_VKT8_EDITS=N runs N edits a seed (default 20) and
// KELDRIN_VKT8_SEED=S runs seed S alone (default two fixed seeds).
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <random>

#include "ksim_editor.h"
#include "platform/test/harness.h"
#include "vkt8/texts.h"

namespace {

namespace K = plat::keys;
using vkt8::test::KsimEditor;

int EnvNumber(const char *name, int fallback) {
    const char *v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

constexpr std::string_view kEditorMenu = "Rd/net Newnet Ins/dl";
constexpr std::string_view kPrompts[] = {vkt8::msg::EnterReference, vkt8::msg::TopReference,
                                         vkt8::msg::MiddleReference, vkt8::msg::BottomReference,
                                         vkt8::msg::EnterNetwork};
constexpr int kMostNetworks = 4;

// KSIM's logic is a well-formed sequence of networks and its coil-usage
// table marks the coils the logic drives and what it marked on an empty
// controller.
void ExpectSoundLogic(KsimEditor &k, const std::set<int> &baseline) {
    const vkt8::test::KsimLogic logic = k.Logic();
    EXPECT_TRUE(logic.faults.empty()) << ::testing::PrintToString(logic.faults);
    std::set<int> driven(baseline);
    std::set<uint16_t> seen;
    for (uint16_t coil : logic.coils) {
        EXPECT_TRUE(seen.insert(coil).second) << "coil index " << coil << " driven twice";
        if (coil < k.controller.coilCount) driven.insert(coil);
    }
    EXPECT_EQ(k.MarkedCoils(), driven) << "the coil-usage table";
}

// One run: each edit is a block of menu keys and the answers to the prompts
// it raises; a checkpoint after it answers prompts, acknowledges messages,
// climbs back to the editor menu and then checks the editor against KSIM.
class EditRun {
public:
    EditRun(KsimEditor &k, uint32_t seed, int edits) : k_(k), random_(seed), left_(edits) {}

    void Start() {
        baseline_ = k_.MarkedCoils();
        k_.h.keys.Then([this] { Step(); });
    }
    const std::string &History() const { return history_; }
    int Checked() const { return checked_; }

private:
    void Step() {
        const std::string row2 = k_.Row2();
        for (std::string_view prompt : kPrompts)
            if (row2 == prompt) {
                std::string answer;
                if (!answers_.empty()) answer = answers_.front(), answers_.pop_front();
                history_ += " [" + row2 + " " + answer + "]";
                Then(answer, K::Enter);
                return;
            }
        if (!row2.empty()) {
            history_ += " <" + row2 + ">";
            Then(K::Enter);
        } else if (k_.h.screen.Text(1, 1, static_cast<int>(kEditorMenu.size())) != kEditorMenu) {
            Then(K::Esc);
        } else {
            Verify();
            if (left_-- <= 0 || ::testing::Test::HasFailure())
                k_.h.keys.Type(K::Esc); // Prev: the editor menu returns
            else
                NextEdit();
        }
    }

    template <class... Keys> void Then(const Keys &...keys) {
        k_.h.keys.Type(keys...);
        k_.h.keys.Then([this] { Step(); });
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    template <class T> const T &OneOf(std::initializer_list<T> items) {
        return items.begin()[Pick(0, static_cast<int>(items.size()) - 1)];
    }

    // The arrows from the editor's cursor to (row, column); rows and columns
    // wrap, Left never changes the row.
    void MoveTo(int row, int column) {
        const vkt8::Network &net = k_.editor.Shown();
        for (int i = (row - net.cursorRow + 7) % 7; i > 0; --i)
            k_.h.keys.Type(K::Down);
        for (int i = (net.cursorColumn - column + 11) % 11; i > 0; --i)
            k_.h.keys.Type(K::Left);
    }

    std::string Coil() { return "0000" + std::to_string(Pick(1, 9)); }
    std::string Register() { return "4000" + std::to_string(Pick(1, 9)); }
    std::string Operand() {
        return OneOf<std::string>({Register(), "30001", std::to_string(Pick(0, 1200)), "10017",
                                   "00033", "99999", "412345", "X"});
    }

    // The keys that place item `item` of an element menu at (row, column):
    // Ledit, the group by its letter (Relay: the first), the item by Tabs.
    void PlaceFrom(const std::string &name, const std::string &group, int item, int row,
                   int column) {
        history_ += name + " " + std::to_string(item) + " at " + std::to_string(row) + "," +
                    std::to_string(column);
        MoveTo(row, column);
        k_.h.keys.Type("l", K::Enter, group, K::Enter);
        for (int i = 0; i < item; ++i)
            k_.h.keys.Type(K::Tab);
    }

    void NextEdit() {
        const vkt8::Network &net = k_.editor.Shown();
        const int networks = static_cast<int>(k_.Logic().networks.size());
        answers_.clear();
        const int row = OneOf({1, 1, 2, 2, 3, 4, 5, 6, 7}), column = Pick(1, 11);
        const std::string at = " at " + std::to_string(row) + "," + std::to_string(column);
        int op = net.Shown() ? Pick(0, 99) : 95;
        if (op >= 90 && networks >= kMostNetworks) op = Pick(0, 89);
        history_ += "\n#" + std::to_string(checked_) + " ";
        if (op < 30) {
            static const uint8_t kRelay[] = {8, 9, 10, 11, 7, 12, 13};
            const int item = Pick(0, 6);
            if (vkt8::IsCoil(kRelay[item]))
                answers_ = {Coil()};
            else
                answers_ = {OneOf<std::string>(
                    {"1000" + std::to_string(Pick(1, 9)), Coil(), "30001", "0"})};
            PlaceFrom("relay", "", item, row, column);
        } else if (op < 42) {
            answers_ = {Operand(), Register(), Register()};
            PlaceFrom("timer/counter", "t", Pick(0, 4), row, column);
        } else if (op < 54) {
            answers_ = {Operand(), Operand(), Register(), Register()};
            PlaceFrom("math", "m", Pick(0, 5), row, column);
        } else if (op < 62) {
            history_ += "verts" + at;
            MoveTo(row, column);
            k_.h.keys.Type("l", K::Enter, K::Enter);
            for (int i = 0; i < 7; ++i)
                k_.h.keys.Type(K::Tab);
        } else if (op < 72) {
            history_ += "F10" + at;
            MoveTo(row, column);
            k_.h.keys.Type(K::F10);
            return Then();
        } else if (op < 77) {
            history_ += "F9" + at;
            MoveTo(row, column);
            k_.h.keys.Type(K::F9);
            answers_ = {Operand(), Coil()};
            return Then();
        } else if (op < 85) {
            static const std::vector<std::string> kItems[] = {{}, {"d"}, {"i"}, {"d", "d"}};
            static const char *const kNames[] = {"Inscol", "Delcol", "Insrow", "Delrow"};
            const int item = Pick(0, 3);
            history_ += kNames[item] + at;
            MoveTo(row, column);
            k_.h.keys.Type("i", K::Enter);
            for (const std::string &key : kItems[item])
                k_.h.keys.Type(key);
        } else if (op < 88) {
            history_ += "read";
            k_.h.keys.Type(OneOf({K::PgUp, K::PgDn}));
            return Then();
        } else if (op < 90) {
            const bool whole = Pick(0, 1);
            history_ += whole ? "clear and delete" : "clear";
            k_.h.keys.Type("c", K::Enter, K::Enter, whole ? "y" : "n");
            return Then();
        } else {
            history_ += "new network";
            k_.h.keys.Type("n");
            answers_ = {OneOf<std::string>({"", "0", "S1", "E1", std::to_string(Pick(1, 5))})};
        }
        Then(K::Enter);
    }

    void Verify() {
        ++checked_;
        SCOPED_TRACE("seed history:" + history_);
        ExpectSoundLogic(k_, baseline_);
        const vkt8::test::KsimLogic logic = k_.Logic();
        const vkt8::Network &net = k_.editor.Shown();
        if (!net.Shown()) return;
        vkt8::test::ExpectShownAsKsim(k_, logic);

        // The screen shows what a fresh read of the network draws.
        vkt8::NetworkEditor reader({fresh_.screens,
                                    k_.link,
                                    k_.controller,
                                    k_.mnemonicFile,
                                    k_.h.files,
                                    k_.stopped,
                                    {},
                                    {}});
        ASSERT_TRUE(reader.Read(net.number));
        auto area = [](const plat::Screen &s, int cursorRow, int cursorColumn, int row) {
            std::string text = s.Text(row, 1, 80);
            if (row == 3 * cursorRow + 1 &&
                text[static_cast<size_t>(7 * cursorColumn - 6)] == '\xB1')
                text[static_cast<size_t>(7 * cursorColumn - 6)] = ' ';
            return text;
        };
        for (int row = 3; row <= 25; ++row)
            EXPECT_EQ(area(k_.h.screen, net.cursorRow, net.cursorColumn, row),
                      area(fresh_.screen, 1, 1, row))
                << "screen row " << row;
    }

    KsimEditor &k_;
    std::mt19937 random_;
    int left_;
    int checked_ = 0;
    std::deque<std::string> answers_;
    std::set<int> baseline_;
    std::string history_;
    // A second screen for the fresh read.
    struct View {
        explicit View(KsimEditor &k)
            : platform{screen, k.h.keys, k.h.files, k.h.lists, k.port, k.h.launcher},
              frame(platform, {}), screens(frame) {
            frame.Colours() = k.frame.Colours();
            screens.DrawEditorScreen();
        }
        plat::Screen screen;
        plat::Platform platform;
        common::Frame frame;
        vkt8::Screens screens;
    } fresh_{k_};
};

// Random keys and answers of any length at every menu level of the editor.
TEST(Vkt8NetworkProperty, RandomKeysLeaveTheLogicWhole) {
    constexpr plat::KeyCode kKeys[] = {K::Enter, K::Enter, K::Esc,   K::Tab, K::Up,
                                       K::Down,  K::Left,  K::Right, K::F9,  K::F10,
                                       K::PgUp,  K::PgDn,  K::Ins,   K::Del, K::Backspace};
    constexpr std::string_view kText[] = {
        "l\r",   "n\r",  "i\r",  "c\r", "r\r",      "10001\r", "00003\r",     "40002\r",
        "100\r", "S1\r", "E9\r", "0\r", "412345\r", "ZZ\r",    "\t\t\t\t\t\r"};
    const int runs = EnvNumber("KELDRIN_VKT8_KEY_RUNS", 3);
    for (int seed = 1; seed <= runs; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(static_cast<uint32_t>(seed));
        KsimEditor k;
        ASSERT_TRUE(k.LogIn());
        const std::set<int> baseline = k.MarkedCoils();
        k.h.keys.Type("n", K::Enter, K::Enter); // a network to work on
        for (int i = 0; i < 150; ++i) {
            if (random() % 3 == 0)
                k.h.keys.Type(kText[random() % std::size(kText)]);
            else if (random() % 4 == 0)
                k.h.keys.Type(std::string(random() % 90, static_cast<char>('0' + random() % 10)));
            else
                k.h.keys.Type(kKeys[random() % std::size(kKeys)]);
        }
        k.h.Run([&](plat::Platform &) { k.editor.RunEditorMenu(); },
                plat::test::Ends::Any().EarlyEnd());
        ExpectSoundLogic(k, baseline);
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(Vkt8NetworkProperty, RandomEditsKeepTheEditorAndKsimTheSame) {
    const int edits = EnvNumber("KELDRIN_VKT8_EDITS", 20);
    const int firstSeed = EnvNumber("KELDRIN_VKT8_SEED", 0);
    const std::vector<uint32_t> seeds =
        firstSeed ? std::vector<uint32_t>{static_cast<uint32_t>(firstSeed)}
                  : std::vector<uint32_t>{11, 12};
    for (uint32_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        KsimEditor k;
        ASSERT_TRUE(k.LogIn());
        EditRun run(k, seed, edits);
        run.Start();
        k.RunEditorMenu();
        EXPECT_EQ(run.Checked(), edits + 1) << run.History();
        if (::testing::Test::HasFailure()) break;
    }
}

} // namespace
