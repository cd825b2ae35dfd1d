/*
 * Checks the text that PlayBack returns for a message's element words. Each table row holds
 * elements alone; Message puts a header in front of them, and a mismatch prints the name of the
 * row. The last check builds its words by hand, because its header length must be shorter than the
 * data.
 */
#include "msgedit/playback.h"

#include <gtest/gtest.h>

#include "message/words.h"

namespace msgedit {
namespace {

message::Words Message(const message::Words &elements) {
    // The length in the header counts the three header words too, so a single element gives 4.
    message::Words w{message::MakeWord(message::kHeaderCode, static_cast<int>(elements.size()) + 3),
                     1, 0};
    w.insert(w.end(), elements.begin(), elements.end());
    return w;
}

TEST(PlayBack, ElementsAsPrinted) {
    struct Case {
        const char *what;
        message::Words elements;
        std::string printed;
    };
    // In 0x0203 the low byte counts three characters, packed two to a word, so 0x4300 supplies
    // just the C.
    const Case cases[] = {
        {"text", {0x0203, 0x4142, 0x4300}, "ABC"},
        {"control character", {0x010D, 0x0107}, "\r\a"},
        {"spaces", {0x0303, 0x0300}, "    "},
        {"new line", {0x0602}, "\r\n"},
        {"ascii", {0x1003, 0x1000}, "AAAA"},
        {"integer", {0x0B02}, "IIIIIIII"},
        {"fixed point", {0x8901}, "FF"},
        {"octal, hex, base 2", {0x1A00, 0x3101, 0x2100}, "OOOHHBB"},
        {"repeat group",
         {0x0203, 0x3E3D, 0x3C00, 0x0403, 0x0201, 0x2A00, 0x0500, 0x0201, 0x2E00},
         ">=<***."},
        {"code 7 stops", {0x0201, 0x4100, 0x0700, 0x0201, 0x4200}, "A"},
        {"code 0 stops", {0x0201, 0x4100, 0x0000, 0x0201, 0x4200}, "A"},
        {"0x40 stops", {0x0201, 0x4100, 0x4000, 0x0201, 0x4200}, "A"},
        {"no text forms play nothing", {0x1200, 0x8000, 0x9000, 0xFF00, 0x0201, 0x4200}, "B"},
        {"a group end without a start", {0x0500, 0x0201, 0x4200}, "B"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlayBack(Message(c.elements)), c.printed) << c.what;
    // A text count past the message reads nothing beyond it.
    EXPECT_EQ(PlayBack(message::Words{0x8005, 1, 0, 0x0209, 0x4142, 0x4344}), "AB");
}

} // namespace
} // namespace msgedit
