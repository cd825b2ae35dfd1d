// A scratch directory for one test or benchmark: made fresh under $TMPDIR
// (or /tmp), removed with everything in it by the destructor.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class ScratchDir {
public:
    // The directory is named <prefix>-XXXXXX; a directory that cannot be made
    // throws std::system_error.
    explicit ScratchDir(std::string_view prefix = "keldrin-test");
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    std::filesystem::path operator/(std::string_view name) const {
        return std::filesystem::path(path) / name;
    }

    const std::string path;
};

} // namespace testsupport
