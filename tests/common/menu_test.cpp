// Menus held as tables: the bar and the selection line drawn from their
// items, the keys that choose and move, the actions that run, pull-downs with
// their neighbours, and Alt-H from the item's own topic.
#include <gtest/gtest.h>

#include <map>

#include "common/menu.h"
#include "help_fixture.h"
#include "platform/cp437.h"
#include "platform/test/harness.h"

namespace common {
namespace {

using namespace plat::literals;
namespace K = plat::keys;
using plat::MakeAttr;

class MenuTest : public ::testing::Test {
protected:
    plat::test::Harness h;
    std::vector<std::string> ran; // the actions in the order they ran

    // Runs body in a frame; the run must return of itself.
    void RunFrame(const std::function<void(Frame &)> &body,
                  plat::test::Where where = plat::test::Where::Here()) {
        h.Run(
            [&](plat::Platform &p) {
                Frame f(p, {.title = "╡ Test ╞"_cp, .banner = "BANNER"});
                f.Run([&] { body(f); });
            },
            plat::test::Ends::Returned(), where);
    }

    std::function<void()> Record(std::string name) {
        return [this, name] { ran.push_back(name); };
    }

    void WriteHelp(std::initializer_list<int> topics) {
        std::map<int, int> lines;
        for (int t : topics)
            lines[t] = 1;
        test::WriteHelpFiles(h.files, lines);
    }
    // The first line of the help box.
    std::string HelpLine() { return h.screen.Text(16, 22, 52); }
};

// A bar whose hot letters are not all the labels' first letters, and whose
// topics do not follow the items' order.
TEST_F(MenuTest, BarDrawsItsItemsAndRunsTheChosenAction) {
    const Menu bar{.items = {{"Edit", 0, 40, Record("edit")},
                             {"Xfer", 'T', 12, Record("xfer")},
                             {"Quit", 0, 7, Record("quit")},
                             {"Exit", 0, 8, Record("exit")}},
                   .escape = Record("esc")};
    struct Step {
        plat::KeyCode key;
        MenuEnd end;
        int highlighted;
        const char *ran; // "" for none
    };
    const std::vector<Step> steps = {
        {K::Char('t'), MenuEnd::Item, 1, "xfer"}, // the hot letter, not the label's
        {K::Char('X'), MenuEnd::None, 1, ""},     {K::Tab, MenuEnd::None, 2, ""},
        {K::Enter, MenuEnd::Item, 2, "xfer"},     {K::CtrlO, MenuEnd::None, 1, ""},
        {K::ShiftTab, MenuEnd::None, 4, ""},      {K::Tab, MenuEnd::None, 1, ""},
        {K::CtrlO, MenuEnd::None, 4, ""},         {K::CtrlO, MenuEnd::None, 3, ""},
        {K::Char('e'), MenuEnd::Item, 3, "edit"}, // the first item with the letter
        {K::Esc, MenuEnd::Escaped, 3, "esc"},     {K::F1, MenuEnd::None, 3, ""},
    };
    RunFrame([&](Frame &f) {
        MenuBar b(f, bar);
        b.Show();
        EXPECT_EQ(h.screen.Text(1, 1, 24), " Edit    Xfer    Quit   ");
        EXPECT_EQ(h.screen.At(1, 1).attr, MakeAttr(14, 4)); // " Edit" highlighted
        EXPECT_EQ(h.screen.At(1, 6).attr, MakeAttr(15, 4)); // up to its last letter
        EXPECT_EQ(f.HelpTopic(), 40);
        for (const Step &s : steps) {
            SCOPED_TRACE(s.key.str());
            ran.clear();
            EXPECT_EQ(b.Handle(s.key), s.end);
            EXPECT_EQ(b.Highlighted(), s.highlighted);
            EXPECT_EQ(ran, *s.ran ? std::vector<std::string>{s.ran} : std::vector<std::string>{});
        }
        EXPECT_EQ(f.HelpTopic(), 7);
        EXPECT_EQ(b.Chosen(), 1);
    });
}

TEST_F(MenuTest, KeysOfTheMenusOwnComeFirst) {
    const Menu bar{.items = {{"Left", 0, 0, Record("item")}, {"Next", 0, 0, Record("item")}},
                   .keys = {{K::Char('l'), Record("own l")}, {K::F3, Record("own F3")}}};
    RunFrame([&](Frame &f) {
        MenuBar b(f, bar);
        b.Show();
        EXPECT_EQ(b.Handle(K::Char('L')), MenuEnd::Key);
        EXPECT_EQ(b.Handle(K::F3), MenuEnd::Key);
        EXPECT_EQ(b.Handle(K::Char('n')), MenuEnd::Item);
        EXPECT_EQ(ran, (std::vector<std::string>{"own l", "own F3", "item"}));
    });
}

TEST_F(MenuTest, AnActionMayChangeTheBarsTable) {
    Menu first{.items = {{"Down", 0, 21, {}}}};
    Menu second{.items = {{"Back", 0, 0, {}}}};
    RunFrame([&](Frame &f) {
        MenuBar b(f, first);
        first.items[0].action = [&] { b.Show(second); };
        second.items[0].action = [&] { b.Show(first); };
        b.Show();
        EXPECT_EQ(b.Handle(K::Char('d')), MenuEnd::Item);
        EXPECT_EQ(h.screen.Text(1, 1, 5), " Back");
        EXPECT_EQ(f.HelpTopic(), 0);
        EXPECT_EQ(b.Handle(K::Char('b')), MenuEnd::Item);
        EXPECT_EQ(h.screen.Text(1, 1, 5), " Down");
        EXPECT_EQ(f.HelpTopic(), 21);
    });
}

// Items 1 and 3 have pull-downs, item 2 has none: Left and Right go between
// the two, wrapping, and the chosen line's action runs after the box closed.
TEST_F(MenuTest, PullDownsOpenTheirNeighboursAndRunTheChosenLine) {
    WriteHelp({31});
    const Menu one{.items = {{"Alpha", 0, 11, Record("alpha")}}, .left = 2, .width = 12};
    const Menu three{.items = {{"Read", 0, 30, Record("read")}, {"Run", 0, 31, Record("run")}},
                     .left = 18,
                     .width = 12};
    const Menu bar{.items = {{"One", 0, 1, {}, &one},
                             {"Two", 0, 2, Record("two")},
                             {"Six", 0, 3, {}, &three}}};
    std::vector<plat::Cell> before;
    h.keys.Type('o', K::Right)
        .Then([&] {
            EXPECT_EQ(h.screen.Text(4, 20, 4), "Read");
            EXPECT_EQ(h.screen.At(1, 17).attr, MakeAttr(14, 4)); // Six highlighted
        })
        .Type('r', K::AltH)
        .Then([&] { EXPECT_EQ(HelpLine(), test::HelpText(31, 1)); })
        .Type(K::Esc, K::Left, K::Left)
        .Then([&] { EXPECT_EQ(h.screen.Text(4, 20, 4), "Read"); })
        .Type(K::Down, K::Enter)
        .Then([&] {
            EXPECT_EQ(ran, std::vector<std::string>{"run"});
            EXPECT_EQ(h.screen.CopyOut({3, 6, 1, 40}), before); // both boxes gone
        })
        .Type('o', K::Esc);
    RunFrame([&](Frame &f) {
        f.DrawFrame();
        MenuBar b(f, bar);
        b.Show();
        before = h.screen.CopyOut({3, 6, 1, 40});
        EXPECT_EQ(b.Handle(f.GetKey()), MenuEnd::Item); // 'o'
        EXPECT_EQ(b.Highlighted(), 3);
        EXPECT_EQ(b.Handle(f.GetKey()), MenuEnd::Item); // 'o' again, then Esc in the box
        EXPECT_EQ(b.Highlighted(), 1);
        EXPECT_EQ(ran, std::vector<std::string>{"run"});
    });
}

TEST_F(MenuTest, PullDownLettersMoveAndEnterChooses) {
    const Menu menu{.items = {{"Read net", 0, 0, Record("read")},
                              {"Replace net", 0, 0, Record("replace")},
                              {"Clear", 'X', 0, Record("clear")}},
                    .left = 10};
    auto selected = [&](int line) {
        return [&, line] {
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(h.screen.At(3 + i, 12).attr,
                          i == line ? MakeAttr(15, 0) : MakeAttr(14, 0))
                    << "line " << i;
        };
    };
    h.keys.Then(selected(1))
        .Type('r')
        .Then(selected(2))
        .Type('C')
        .Then(selected(2)) // the hot letter is X
        .Type('x')
        .Then(selected(3))
        .Type(K::Down)
        .Then(selected(1))
        .Type(K::Up, K::Enter);
    RunFrame([&](Frame &f) {
        const PullDownResult r = RunPullDown(f, menu);
        EXPECT_EQ(r.end, PullDownEnd::Chosen);
        EXPECT_EQ(r.line, 3);
        EXPECT_EQ(ran, std::vector<std::string>{"clear"});
    });
}

// The selection line: a letter moves the highlight, Enter chooses; the
// highlighted item is drawn whole; Alt-H shows its topic (none for an item
// without one).
TEST_F(MenuTest, SelectionLineMovesOnLettersAndChoosesOnEnter) {
    WriteHelp({5, 6});
    const Menu line{.items = {{"Ports", 0, 5, Record("ports")},
                              {"Sizes", 0, 6, Record("sizes")},
                              {"Solve", 0, 0, Record("solve")},
                              {"Previous", 0, 0, Record("prev")}},
                    .form = MenuForm::Line,
                    .row = 3,
                    .cell = 10,
                    .keys = {{K::Up, Record("up")}},
                    .escape = Record("esc")};
    h.keys
        .Then([&] {
            EXPECT_EQ(h.screen.Text(3, 1, 40), "Ports     Sizes     Solve     Previous  ");
            EXPECT_EQ(h.screen.At(3, 10).attr, MakeAttr(14, 4)); // the whole cell
            EXPECT_EQ(h.screen.At(3, 11).attr, MakeAttr(15, 4));
        })
        .Type('s')
        .Then([&] { EXPECT_EQ(h.screen.At(3, 11).attr, MakeAttr(14, 4)); })
        .Type('s')
        .Then([&] { EXPECT_EQ(h.screen.At(3, 21).attr, MakeAttr(14, 4)); })
        .Type(K::AltH)
        .Then([&] { EXPECT_EQ(h.screen.At(14, 20).ch, ' '); }) // Solve has no topic
        .Type(K::Left, K::AltH)
        .Then([&] { EXPECT_EQ(HelpLine(), test::HelpText(6, 1)); })
        .Type(K::Esc, K::Right, K::Right, K::Tab, K::Enter, K::Up, K::Esc);
    RunFrame([&](Frame &f) {
        MenuBar b(f, line);
        EXPECT_EQ(b.Run(), MenuEnd::Item);
        EXPECT_EQ(b.Chosen(), 1); // Right twice and Tab: round to Ports
        EXPECT_EQ(b.Run(), MenuEnd::Key);
        EXPECT_EQ(b.Run(), MenuEnd::Escaped);
        EXPECT_EQ(ran, (std::vector<std::string>{"ports", "up", "esc"}));
    });
}

// Items at columns of their own: the labels stand where the table puts them,
// and only the highlighted label takes the highlight.
TEST_F(MenuTest, LineItemsAtTheirOwnColumns) {
    Menu line{.items = {{"Login", 0, 0, {}, nullptr, 1},
                        {"Logout", 0, 0, {}, nullptr, 8},
                        {"Editer", 0, 0, {}, nullptr, 15}},
              .form = MenuForm::Line};
    h.keys.Then([&] {
        EXPECT_EQ(h.screen.Text(1, 1, 22), "Login  Logout Editer  ");
        EXPECT_EQ(h.screen.At(1, 5).attr, MakeAttr(14, 4));
        EXPECT_EQ(h.screen.At(1, 6).attr, MakeAttr(15, 4));
        EXPECT_EQ(h.screen.At(1, 8).attr, MakeAttr(15, 4));
    });
    h.keys.Type(K::Esc);
    RunFrame([&](Frame &f) {
        MenuBar b(f, line);
        EXPECT_EQ(b.Run(), MenuEnd::Escaped);
    });
}

// A bar made with its highlight on Previous; Previous does what Esc does.
TEST_F(MenuTest, APreviousItemEndsTheBarAsEscDoes) {
    const Menu line{
        .items = {{"Ports", 0, 0, Record("ports")}, {.label = "Previous", .closes = true}},
        .form = MenuForm::Line,
        .row = 2,
        .cell = 10,
        .escape = Record("back")};
    h.keys.Then([&] { EXPECT_EQ(h.screen.At(2, 11).attr, MakeAttr(14, 4)); })
        .Type(K::Enter, 'p', K::Enter);
    RunFrame([&](Frame &f) {
        MenuBar b(f, line, 2);
        EXPECT_EQ(b.Run(), MenuEnd::Escaped);
        EXPECT_EQ(b.Run(), MenuEnd::Item); // P: round to Ports
        EXPECT_EQ(ran, (std::vector<std::string>{"back", "ports"}));
    });
}

} // namespace
} // namespace common
