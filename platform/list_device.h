// The list device: a printer or a file named by a device name, written as a
// text stream with CR LF line ends and column tracking.
//
// A name is a device when, with one trailing ":" stripped, the part before
// any "." is LPT1-LPT3, PRN or NUL (case ignored); any other name ending in
// ":" is no device and fails with ENODEV; every other name is a file.
//   NUL                discards
//   LPTn / PRN         an entry LPTn / PRN in the working directory when one
//                      exists (a file, a link to a printer device, a FIFO),
//                      otherwise the print spooler (lp), otherwise appended
//                      to the file LPTn.PRN
//   file               ListMode::Output creates or truncates, Append appends
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

enum class ListMode { Output, Append };

class ListDevice {
public:
    virtual ~ListDevice() = default;

    // CP437 text.  A CR or LF starts a new line (a lone LF is sent as CR LF);
    // form feed is data.  With a width set, CR LF is inserted when a line
    // reaches it.
    void Write(std::string_view cp437);
    void WriteLine(std::string_view cp437) {
        Write(cp437);
        NewLine();
    }
    void NewLine();
    void FormFeed();
    // Pads with spaces so that the next character prints at column col
    // (1-based); a line already past it is ended first.
    void Tab(int col);
    // Pads to the start of the next print zone of `width` columns.
    void Zone(int width = 14);
    void SetWidth(int width) { width_ = width; } // 0 = unlimited
    int Column() const { return column_ + 1; }   // where the next character prints

    virtual void Close() = 0;

protected:
    virtual void Put(std::string_view bytes) = 0;

private:
    int column_ = 0; // characters on the current line
    int width_ = 0;
    bool lastWasCr_ = false;
};

class ListDevices {
public:
    virtual ~ListDevices() = default;
    // A device by the rules above, or a file opened in `mode`.
    virtual std::unique_ptr<ListDevice> Open(std::string_view name, ListMode mode) = 0;
    // Device rules only: a name that is no device fails with ENODEV.
    virtual std::unique_ptr<ListDevice> OpenDevice(std::string_view name) = 0;
};

enum class ListTarget { None, Nul, Printer, File };

// How a name is taken: Printer carries the device's canonical name (LPT1,
// LPT2, LPT3, PRN); None is a name ending in ":" that no device has.
struct ListName {
    ListTarget target = ListTarget::File;
    std::string device;
};
ListName ClassifyListName(std::string_view name);

// A sink over a descriptor, passing the CP437 bytes unchanged (files,
// printer devices, FIFOs).  Closes the descriptor on Close().
class FdListDevice : public ListDevice {
public:
    FdListDevice(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~FdListDevice() override;
    void Close() override;

protected:
    void Put(std::string_view bytes) override;

private:
    int fd_;
    std::string name_;
};

// Discards everything.
class NulListDevice : public ListDevice {
public:
    void Close() override {}

protected:
    void Put(std::string_view) override {}
};

} // namespace plat
