#include "ksim_config.h"

#include "config/config_image.h"
#include "config/controller_config.h"
#include "config/model_table.h"
#include "platform/files.h"
#include "state/word_records.h"

namespace pcxfer::test {

std::string ExtendedConfiguration(const std::string &dir) {
    config::ControllerConfig c;
    config::SelectModel(c, config::kK16BQ227);
    c.extended = 2;
    config::RecomputeLayout(c);
    const auto built = config::BuildConfigImage(c, {}, 0);
    plat::FileSystem fs(dir);
    fs.WriteAll("EXT.CFG", state::EncodeWords(built.image, state::ByteOrder::HighFirst));
    return dir + "/EXT.CFG";
}

std::string SmallConfiguration(const std::string &dir) {
    config::ControllerConfig c;
    config::SelectModel(c, config::kK12M);
    c.size0 = c.size1 = c.size3 = 16;
    c.size4 = 32;
    c.messages = 10;
    c.asciiWords = 200;
    config::RecomputeLayout(c);
    auto built = config::BuildConfigImage(c, {}, 0);
    // One extended-memory file of 23 registers: a size the configuration
    // editor does not offer (its least is 16k), which the controller takes as
    // it is, so that an extended transfer is three requests, the last short.
    built.image[171] = 1;
    built.image[172] = 23;
    plat::FileSystem fs(dir);
    fs.WriteAll("SMALL.CFG", state::EncodeWords(built.image, state::ByteOrder::HighFirst));
    return dir + "/SMALL.CFG";
}

} // namespace pcxfer::test
