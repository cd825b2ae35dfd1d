// Only kernel headers here: <asm/termbits.h> defines its own termios.
#include "platform/serial_line.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cmath>

#include "platform/errors.h"

namespace plat::serial {

namespace {

// Sets up and controls a serial device through ioctl calls on a descriptor the caller has opened
// and will close. ApplyLineFormat builds the whole format in one request and throws when it fails;
// the optional controls ignore failure, and the queries return nothing instead.
struct StandardRate {
    uint32_t rate;
    unsigned code;
};

// Searched both ways: by rate when setting the line, by code when reading its speed back.
constexpr StandardRate kStandardRates[] = {
    {50, B50},       {75, B75},        {110, B110},   {134, B134},     {150, B150},
    {200, B200},     {300, B300},      {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},    {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}};

tcflag_t SizeBits(int dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

} // namespace

uint32_t DeviceRate(double baud) {
    // Plain rounding would turn 134.5 into 135, which is not in the table.
    if (baud >= 134 && baud < 135) return 134;
    return static_cast<uint32_t>(std::lround(baud));
}

std::optional<uint32_t> DeviceSpeed(int fd) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) return std::nullopt;
    // BOTHER marks a rate without a code of its own; the number itself is then in c_ospeed.
    if ((t.c_cflag & CBAUD) == BOTHER) return t.c_ospeed;
    for (const StandardRate &s : kStandardRates)
        if (s.code == (t.c_cflag & CBAUD)) return s.rate;
    return t.c_ospeed > 0 ? std::optional<uint32_t>(t.c_ospeed) : std::nullopt;
}

void ApplyLineFormat(int fd, const LineFormat &f) {
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) throw IoError(errno, "line settings", "serial port");
    t.c_iflag = f.parity != 'N' ? INPCK : 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    // Assigned rather than merged, so hardware flow control left by an earlier user is switched
    // off.
    t.c_cflag = CREAD | CLOCAL | SizeBits(f.dataBits);
    if (f.stopBits == 2) t.c_cflag |= CSTOPB;
    if (f.parity != 'N') t.c_cflag |= PARENB;
    if (f.parity == 'O' || f.parity == 'M') t.c_cflag |= PARODD;
    // CMSPAR makes the parity bit constant: with PARODD it is mark, without it space.
    if (f.parity == 'S' || f.parity == 'M') t.c_cflag |= CMSPAR;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;

    uint32_t rate = DeviceRate(f.baud);
    // 9600 finds B9600, while 12345 matches nothing and keeps BOTHER, with the rate taken from
    // c_ospeed.
    unsigned code = BOTHER;
    for (const StandardRate &s : kStandardRates)
        if (s.rate == rate) code = s.code;
    t.c_cflag |= code;
    t.c_ispeed = t.c_ospeed = rate;
    if (ioctl(fd, TCSETS2, &t) != 0) throw IoError(errno, "line settings", "serial port");
}

bool TakeExclusive(int fd) {
    ioctl(fd, TIOCEXCL);
    // TIOCEXCL only stops later opens; the lock also detects a program that already holds the
    // device and uses the same lock. It fails at once instead of waiting.
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void ReleaseExclusive(int fd) {
    ioctl(fd, TIOCNXCL);
}

void AssertModemLines(int fd, bool rts) {
    int dtr = TIOCM_DTR, rtsBit = TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &dtr);
    ioctl(fd, rts ? TIOCMBIS : TIOCMBIC, &rtsBit);
}

void SetBreak(int fd, bool on) {
    ioctl(fd, on ? TIOCSBRK : TIOCCBRK);
}

void FlushInput(int fd) {
    ioctl(fd, TCFLSH, TCIFLUSH);
}

void FlushBoth(int fd) {
    ioctl(fd, TCFLSH, TCIOFLUSH);
}

void TryLowLatency(int fd) {
    serial_struct s{};
    if (ioctl(fd, TIOCGSERIAL, &s) != 0) return;
    // The driver's settings are read first so that only this flag changes.
    s.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &s);
}

std::optional<uint64_t> ReceiveErrorCount(int fd) {
    serial_icounter_struct c{};
    if (ioctl(fd, TIOCGICOUNT, &c) != 0) return std::nullopt;
    // Widened before adding, so the sum cannot overflow an int.
    return uint64_t(c.frame) + uint64_t(c.parity) + uint64_t(c.overrun) + uint64_t(c.buf_overrun);
}

} // namespace plat::serial
