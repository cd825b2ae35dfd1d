/*
 * Turns readable DX library sources into binary word files and copies the text definition files
 * beside them. ParseLibrarySource makes one block of each line that is not blank or a comment:
 * name, op code, largest length and nodes stand before the colon, the body words after it.
 * LayInstallationData encodes those blocks one behind the other and closes the list with a zero
 * word. A library is parsed and encoded completely before it is written, so a bad line throws
 * without leaving half a file.
 */
#include "cfgedit/install_data.h"

#include <sstream>
#include <stdexcept>

#include "config/config_file.h"
#include "platform/files.h"

namespace cfgedit {

std::vector<config::LoadableBlockContents> ParseLibrarySource(std::string_view text) {
    std::vector<config::LoadableBlockContents> blocks;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the number in a message is the line's place
        // in the source.
        ++number;
        // Sources with CR LF line ends leave the CR behind after getline; it would otherwise cling
        // to the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto fail = [&](const std::string &why) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + why);
        };
        const size_t colon = line.find(':');
        if (colon == std::string::npos) fail("no ':' before the body");
        std::istringstream head(line.substr(0, colon)), body(line.substr(colon + 1));
        config::LoadableBlockContents b;
        std::string op;
        // The name is read up to a blank and must be exactly four characters, so it cannot contain
        // a space.
        if (!(head >> b.name >> op >> b.largestLength) || b.name.size() != 4) fail("bad header");
        b.opCode = std::stoi(op, nullptr, 16);
        if (!config::IsDxOpCode(b.opCode) ||
            !config::IsLoadableSlot(config::SlotOfOpCode(b.opCode)))
            fail("op code " + op + " is not a loadable op code");
        std::string node;
        while (head >> node) {
            const size_t slash = node.find('/');
            if (slash == std::string::npos) fail("node " + node + " is not MASK/FLAGS");
            // A node written 3/1 becomes the pair (3, 1), both read as decimal, unlike the op code
            // and the body words.
            b.nodes.emplace_back(std::stoi(node.substr(0, slash)),
                                 std::stoi(node.substr(slash + 1)));
        }
        if (b.nodes.empty() || b.nodes.size() > 3) fail("a block has 1 to 3 nodes");
        std::string word;
        while (body >> word)
            b.body.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
        blocks.push_back(std::move(b));
    }
    return blocks;
}

void LayInstallationData(plat::FileSystem &source, plat::FileSystem &target) {
    for (const char *name : {"DXPROM", "DXR20", "DXR10", "DXR05"})
        if (!target.Exists(name)) target.WriteLines(name, source.ReadLines(name));
    for (const auto &[library, text] : {std::pair{"DXK12", "dxk12.txt"}, {"DXK16", "dxk16.txt"}}) {
        if (target.Exists(library)) continue;
        const auto bytes = source.ReadAll(text);
        std::vector<uint16_t> words;
        for (const auto &entry :
             ParseLibrarySource({reinterpret_cast<const char *>(bytes.data()), bytes.size()})) {
            const auto block = config::EncodeLoadableBlock(entry);
            words.insert(words.end(), block.begin(), block.end());
        }
        words.push_back(0); // the end of the list
        target.WriteAll(library, config::BytesFromWords(words));
    }
}

} // namespace cfgedit
