// A scratch directory for one test or benchmark: made fresh under $TMPDIR
// (or /tmp), or in memory, and removed with everything in it by the
// destructor.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// Where a scratch directory lies.  Memory: a memory file system (/dev/shm),
// where syncing a file to the disk costs nothing, for the runs of many short
// scripts whose programs replace files; Disk where there is none.
enum class Storage { Disk, Memory };

class ScratchDir {
public:
    // The directory is named <prefix>-XXXXXX; a directory that cannot be made
    // throws std::system_error.
    explicit ScratchDir(std::string_view prefix = "keldrin-test", Storage storage = Storage::Disk);
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    std::filesystem::path operator/(std::string_view name) const {
        return std::filesystem::path(path) / name;
    }

    const std::string path;
};

} // namespace testsupport
