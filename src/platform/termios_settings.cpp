// LineSettings <-> termios.
#include "platform/termios_settings.h"

#include <array>
#include <sys/ioctl.h>
#include <utility>

namespace telvora::platform {

namespace {

// Pairs each rate in bits per second with its termios constant, and both lookups below scan it in
// order. A rate missing here, such as 14400, has no constant.
constexpr std::array<std::pair<std::uint32_t, speed_t>, 30> kSpeeds{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

// Unknown sizes fall back to CS8. applyFraming rejects anything outside 5..8 before it calls this,
// so from there only 8 reaches the default.
tcflag_t sizeFlag(std::uint8_t bits) {
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

} // namespace

std::optional<speed_t> speedConstant(std::uint32_t baud) {
    for (const auto& [value, constant] : kSpeeds)
        if (value == baud) return constant;
    return std::nullopt;
}

// The inverse of speedConstant. An unlisted constant yields 0, which lineSettingsOf then stores as
// the baud and which applyFraming would refuse.
std::uint32_t speedValue(speed_t constant) {
    for (const auto& [value, c] : kSpeeds)
        if (c == constant) return value;
    return 0;
}

// Edits only the flags named here and leaves every other field of the record as it was. VMIN 1
// with VTIME 0 makes a read block until at least one byte is there. IGNBRK set with BRKINT cleared
// means a break gives neither a byte nor a signal.
void makeRaw(termios& t) {
    t.c_iflag &= ~static_cast<tcflag_t>(BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY |
                                        INPCK | IGNPAR | IUCLC | IMAXBEL);
    t.c_iflag |= IGNBRK;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN |
                                        NOFLSH | TOSTOP);
    t.c_cflag |= CREAD | CLOCAL | HUPCL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

bool applyFraming(termios& t, const LineSettings& s) {
    // Validation comes before any change, so a false return leaves t as it was.
    if (s.baud == 0 || s.dataBits < 5 || s.dataBits > 8) return false;
    // A rate without a constant is set by number afterwards (exact_speed.h).
    if (auto speed = speedConstant(s.baud)) {
        cfsetispeed(&t, *speed);
        cfsetospeed(&t, *speed);
    }
    // All framing bits are cleared first so that bits from the previous state cannot combine with
    // the new ones, such as PARODD left over from Odd when switching to Even.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= sizeFlag(s.dataBits);
    switch (s.parity) {
    case Parity::None: break;
    case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::Even: t.c_cflag |= PARENB; break;
    case Parity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
    }
    // termios has no 1.5 stop bits; UARTs send 1.5 when CSTOPB is set with 5 data bits.
    if (s.stopBits != StopBits::One) t.c_cflag |= CSTOPB;
    if (s.rtsCts) t.c_cflag |= CRTSCTS;
    return true;
}

ModemControl modemControlFor(const LineSettings& s) {
    ModemControl c;
    (s.dtr ? c.raise : c.lower) |= TIOCM_DTR;
    // With RTS/CTS on, RTS goes in neither mask, so its level is left alone. DTR always lands in
    // exactly one of the two masks.
    if (!s.rtsCts) (s.rts ? c.raise : c.lower) |= TIOCM_RTS;
    return c;
}

bool applyLineSettings(termios& t, const LineSettings& s) {
    termios next = t;
    if (!applyFraming(next, s)) return false;
    next.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    if (s.xonXoffOut) next.c_iflag |= IXON;
    if (s.xonXoffIn) next.c_iflag |= IXOFF;
    // The start and stop characters are set whether or not XON/XOFF is enabled.
    next.c_cc[VSTART] = 0x11; // DC1
    next.c_cc[VSTOP] = 0x13;  // DC3
    t = next;
    return true;
}

LineSettings lineSettingsOf(const termios& t) {
    LineSettings s;
    s.baud = speedValue(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
    }
    if (!(t.c_cflag & PARENB))
        s.parity = Parity::None;
    else if (t.c_cflag & CMSPAR)
        s.parity = (t.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
    else
        s.parity = (t.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
    // Both 1.5 and two stop bits set CSTOPB, so both read back as Two.
    s.stopBits = (t.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
    s.rtsCts = (t.c_cflag & CRTSCTS) != 0;
    s.xonXoffOut = (t.c_iflag & IXON) != 0;
    s.xonXoffIn = (t.c_iflag & IXOFF) != 0;
    return s;
}

} // namespace telvora::platform
