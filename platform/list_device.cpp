/*
 * Turns program text into a printer-style byte stream and tracks the column while doing so.
 * NewLine, FormFeed, Tab and Zone all go through Write, which alone updates the column and hands
 * the finished bytes to the device's Put. ClassifyListName sorts names without opening anything.
 */
#include "platform/list_device.h"

#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/files.h"

namespace plat {

void ListDevice::Write(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size() + 8);
    for (char c : cp437) {
        if (c == '\n') {
            // The flag outlives the call, so a CR ending one Write and an LF starting the next
            // still make one CR LF.
            if (!lastWasCr_) out += '\r';
            out += '\n';
            column_ = 0;
        } else if (c == '\r') {
            out += c;
            column_ = 0;
        } else {
            out += c;
            if (c != '\f') ++column_;
            if (width_ > 0 && column_ >= width_) {
                out += "\r\n";
                column_ = 0;
                lastWasCr_ = false;
                continue;
            }
        }
        lastWasCr_ = c == '\r';
    }
    if (!out.empty()) Put(out);
}

void ListDevice::NewLine() {
    Write("\r\n");
}

void ListDevice::FormFeed() {
    Write("\f");
}

void ListDevice::Tab(int col) {
    if (col < 1) return;
    // column_ counts from 0 and col from 1. With 9 characters on the line, Tab(15) adds 5 spaces,
    // Tab(10) adds none, and Tab(5) starts a new line and adds 4.
    if (column_ + 1 > col) NewLine();
    if (column_ + 1 < col) Write(std::string(static_cast<size_t>(col - 1 - column_), ' '));
}

void ListDevice::Zone(int width) {
    if (width < 1) return;
    // A column already at a zone start moves on a whole zone: with width 14, 5 goes to 14 and 14
    // goes to 28.
    const int next = (column_ / width + 1) * width;
    Write(std::string(static_cast<size_t>(next - column_), ' '));
}

ListName ClassifyListName(std::string_view name) {
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    const bool colon = !name.empty() && name.back() == ':';
    std::string_view bare = colon ? name.substr(0, name.size() - 1) : name;
    // "lpt1.txt:" gives the stem LPT1; without a dot the whole name is the stem.
    const std::string stem = UpperAscii(bare.substr(0, bare.find('.')));
    if (stem == "NUL") return {ListTarget::Nul, "NUL"};
    if (stem == "LPT1" || stem == "LPT2" || stem == "LPT3" || stem == "PRN")
        return {ListTarget::Printer, stem};
    if (colon) return {ListTarget::None, {}};
    return {ListTarget::File, {}};
}

FdListDevice::~FdListDevice() {
    if (fd_ >= 0) ::close(fd_);
}

void FdListDevice::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared before closing, so the destructor cannot close the same number again when this
    // throws.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw IoError(errno, "close", name_);
}

void FdListDevice::Put(std::string_view bytes) {
    if (fd_ < 0) throw IoError(EBADF, "write", name_);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError(errno, "write", name_);
        }
        // A write may take only part of the bytes; the loop sends the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace plat
