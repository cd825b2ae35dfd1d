// The line settings of a serial device: raw mode, speed, character format and
// the device controls around them.  Kept apart from the port's queue logic
// because the arbitrary-rate request of the kernel cannot share a translation
// unit with <termios.h>.
#pragma once

#include <cstdint>
#include <optional>

namespace plat::serial {

struct LineFormat {
    double baud = 9600;
    int dataBits = 8;  // 5-8
    char parity = 'N'; // 'N', 'E', 'O', 'S' (space), 'M' (mark)
    int stopBits = 1;  // 1 or 2
    bool rts = true;

    // Start bit, data bits, parity bit and stop bits.
    int BitsPerCharacter() const { return 1 + dataBits + (parity != 'N') + stopBits; }
};

// The rate the device is set to: the standard rates exactly (134.5 baud is the
// device's 134), any other rate rounded to a whole number.
uint32_t DeviceRate(double baud);

// The output rate the device is set to, whether a standard rate or any
// other (read by the far end of a pseudo-terminal); nothing when it cannot
// be read.
std::optional<uint32_t> DeviceSpeed(int fd);

// Raw mode (no echo, no signals, no translation, no flow control, modem lines
// ignored), the format and speed; reads return at once.  Throws IoError.
void ApplyLineFormat(int fd, const LineFormat &format);
// Takes the device for this process alone; false when another has it.
bool TakeExclusive(int fd);
// Gives the device free again before it is closed: the exclusive mode stays
// with the terminal as long as anything holds it open (the simulator's side
// of a pseudo-terminal), and would shut out the next program.
void ReleaseExclusive(int fd);
void AssertModemLines(int fd, bool rts);
void SetBreak(int fd, bool on);
void FlushInput(int fd);
void FlushBoth(int fd);
// Asks the driver to hand over received bytes at once; a device without the
// request (a pseudo-terminal) is left as it is.
void TryLowLatency(int fd);
// Framing, parity and overrun errors counted by the driver since it started;
// nothing when the device does not count them.
std::optional<uint64_t> ReceiveErrorCount(int fd);

} // namespace plat::serial
