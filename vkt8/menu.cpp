#include "vkt8/menu.h"

#include <cctype>

#include "common/frame.h"
#include "vkt8/screens.h"

namespace vkt8 {

namespace slot = common::slot;

namespace {

char Upper(uint8_t c) {
    return static_cast<char>(std::toupper(c));
}

} // namespace

MenuRunner::MenuRunner(Screens &screens, Menu menu) : screens_(screens), menu_(std::move(menu)) {
    size_t from = 0;
    for (const MenuItem &item : menu_.items) {
        if (item.column > 0) {
            columns_.push_back(item.column);
            continue;
        }
        size_t at = menu_.text.find(item.label, from);
        if (at == std::string::npos) at = from;
        columns_.push_back(static_cast<int>(at) + 1);
        from = at + item.label.size();
    }
}

void MenuRunner::Draw() {
    common::Frame &f = screens_.Frame();
    f.UseColours(slot::BarFg, slot::BarBg);
    std::string row = menu_.text.substr(0, 80);
    row.resize(80, ' ');
    screens_.Screen().Write(1, 1, row);
    Highlight(highlighted_);
}

void MenuRunner::Highlight(int item) {
    common::Frame &f = screens_.Frame();
    auto write = [&](int i) {
        screens_.Screen().Write(1, columns_[static_cast<size_t>(i)],
                                menu_.items[static_cast<size_t>(i)].label);
    };
    if (item != highlighted_) {
        f.UseColours(slot::BarFg, slot::BarBg);
        write(highlighted_);
    }
    highlighted_ = item;
    f.UseColours(slot::BarBg, slot::BarHighFg);
    write(highlighted_);
}

bool MenuRunner::RunItem(int item) {
    Highlight(item);
    bool leave = menu_.items[static_cast<size_t>(item)].action();
    if (!leave) Draw();
    return leave;
}

bool MenuRunner::Handle(plat::KeyCode key) {
    const int n = static_cast<int>(menu_.items.size());
    if (key.ch == common::kEnter) return RunItem(highlighted_);
    if (key.ch == common::kEsc) return RunItem(n - 1);
    if (key.ch == common::kTab) {
        Highlight((highlighted_ + 1) % n);
        return false;
    }
    if (menu_.arrowsMoveHighlight && common::IsExtended(key, common::scan::Right)) {
        Highlight((highlighted_ + 1) % n);
        return false;
    }
    if (menu_.arrowsMoveHighlight && common::IsExtended(key, common::scan::Left)) {
        Highlight((highlighted_ + n - 1) % n);
        return false;
    }
    if (!key.extended() && std::isalpha(key.ch)) {
        for (int step = 1; step <= n; ++step) {
            int i = (highlighted_ + step) % n;
            const std::string &label = menu_.items[static_cast<size_t>(i)].label;
            if (!label.empty() && Upper(static_cast<uint8_t>(label[0])) == Upper(key.ch)) {
                Highlight(i);
                break;
            }
        }
        return false;
    }
    if (menu_.otherKey) menu_.otherKey(key);
    return false;
}

void MenuRunner::Run() {
    Draw();
    while (!Handle(screens_.WaitKey())) {
    }
}

} // namespace vkt8
