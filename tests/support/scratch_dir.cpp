/*
 * Creates a uniquely named directory when the object is built and deletes the whole tree when it
 * is destroyed.
 */
#include "tests/support/scratch_dir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace testsupport {

namespace {

std::string MakeDirectory(std::string_view prefix, Storage storage) {
    if (storage == Storage::Memory) {
        std::string pattern = "/dev/shm/" + std::string(prefix) + "-XXXXXX";
        // A failure here is not an error: control falls through to the disk path below.
        if (::mkdtemp(pattern.data()) != nullptr) return pattern;
    }
    const char *base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/" + std::string(prefix) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    return pattern;
}

} // namespace

ScratchDir::ScratchDir(std::string_view prefix, Storage storage)
    : path(MakeDirectory(prefix, storage)) {}

ScratchDir::~ScratchDir() {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

} // namespace testsupport
