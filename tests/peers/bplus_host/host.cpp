// The host's side of the protocol.
#include "host.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bphost {

namespace {
// ASCII control bytes that frame the protocol: DLE starts an ACK, a wait or a packet, ETX ends a
// packet body, ENQ asks for a resync and NAK asks for a resend.
constexpr std::uint8_t ETX = 3, ENQ = 5, DLE = 0x10, NAK = 0x15;
// Bounds the resyncs of one command, since run resets errors_ before each, and the rounds that
// exchangeParams and upload wait through.
constexpr int kMaxErrors = 10;

using Clock = std::chrono::steady_clock;

// CRC-16/CCITT, bit by bit, as the protocol description gives it (start FFFFh).
std::uint16_t crcStep(std::uint16_t crc, std::uint8_t byte) {
    // check() seeds this with 0xFFFF and runs it over the digit, the body and the closing ETX;
    // each byte enters the top eight bits and is shifted out most significant bit first against
    // the polynomial 0x1021.
    crc ^= static_cast<std::uint16_t>(byte << 8);
    for (int i = 0; i < 8; ++i)
        crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                             : static_cast<std::uint16_t>(crc << 1);
    return crc;
}

// The checksum used when CRC is not agreed: the sum is rotated left one bit, the top bit coming
// back in at bit 0, then the byte is added with any carry folded back in. For sum 0xF0 and byte
// 0x20: 0x1E0 becomes 0xE1, plus 0x20 gives 0x101, which folds to 0x02.
std::uint8_t sumStep(std::uint8_t sum, std::uint8_t byte) {
    int s = sum * 2;
    if (s > 255) s = (s - 256) | 1;
    s += byte;
    if (s > 255) s = s - 256 + 1;
    return static_cast<std::uint8_t>(s);
}

// Undoes the quoting in wire(): bytes 0x00..0x1F travel as 0x40..0x5F and bytes 0x80..0x9F as
// 0x60..0x7F, so a quoted byte below 0x60 loses 0x40 and any other gains 0x20. ETX (0x03), for
// one, travels as DLE 0x43.
std::uint8_t unquote(std::uint8_t c) {
    return c < 0x60 ? static_cast<std::uint8_t>(c - 0x40) : static_cast<std::uint8_t>(c + 0x20);
}

Bytes textBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Returns false only when the file cannot be opened; an empty file gives true and empty data.
bool readAll(const std::string& path, Bytes& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), {});
    return true;
}

// Reads the 8-byte quote mask most significant bit first: bits 0..31 mark bytes 0x00..0x1F and
// bits 32..63 mark 0x80..0x9F. It only sets entries, so a second call adds to the set; handshake
// clears quote_ first, while exchangeParams lays the PC's mask over the host's.
void markSet(bool (&quote)[256], const unsigned char* qs) {
    for (int i = 0; i < 64; ++i)
        if (qs[i / 8] & (0x80 >> (i % 8))) quote[i < 32 ? i : 0x80 + (i - 32)] = true;
}
} // namespace

// Parses "name@N", such as "nak@3" for a NAK at packet 3. A missing @, an unknown name or an N
// that is not a positive number (atoi gives 0 for text) returns false and adds nothing; the same
// fault may be added more than once.
bool Faults::add(const std::string& fault) {
    static const struct {
        const char* name;
        FaultKind kind;
    } kNames[] = {{"bad-check", FaultKind::BadCheck},
                  {"repeat-digit", FaultKind::RepeatDigit},
                  {"wrong-digit", FaultKind::WrongDigit},
                  {"drop-ack", FaultKind::DropAck},
                  {"enq", FaultKind::EnqEnq},
                  {"wait", FaultKind::Wait},
                  {"etx", FaultKind::StrayEtx},
                  {"nak", FaultKind::Nak},
                  {"fail", FaultKind::HostFail}};
    const auto at = fault.find('@');
    if (at == std::string::npos) return false;
    const std::string name = fault.substr(0, at);
    const int n = std::atoi(fault.c_str() + at + 1);
    if (n <= 0) return false;
    for (const auto& k : kNames)
        if (name == k.name) {
            list.push_back({k.kind, n});
            return true;
        }
    return false;
}

// Each entry fires once: the first unused entry of that kind at packet n is marked used and true
// returned, so a second identical entry fires on the next call.
bool Faults::take(FaultKind kind, int n) {
    for (One& f : list)
        if (f.kind == kind && f.at == n && !f.used) return f.used = true;
    return false;
}

// The log opens only when a path is set, and log() does nothing while it is closed; the quote set
// starts from the configured mask.
Host::Host(Config cfg, int in, int out) : cfg_(std::move(cfg)), in_(in), out_(out) {
    if (!cfg_.logPath.empty()) log_ = std::fopen(cfg_.logPath.c_str(), "w");
    markSet(quote_, cfg_.qs);
}

Host::~Host() {
    if (log_) std::fclose(log_);
}

// Each message is its own line, flushed at once, so the file holds every message written before
// the process stops.
void Host::log(const char* fmt, ...) {
    if (!log_) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(log_, fmt, ap);
    va_end(ap);
    std::fputc('\n', log_);
    std::fflush(log_);
}

// --- the line -------------------------------------------------------------------------------

bool Host::getByte(std::uint8_t& b, int ms) {
    // Bytes left from the last read are served first without waiting. Otherwise a negative ms
    // waits without limit, and any other value sets one deadline that EINTR retries share. A
    // timeout, end of file and a read error all return false alike; a read keeps up to 4096 bytes
    // for later calls.
    if (inpos_ < inbuf_.size()) {
        b = inbuf_[inpos_++];
        return true;
    }
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (ms >= 0 && left <= 0) return false;
        pollfd p{in_, POLLIN, 0};
        const int r = ::poll(&p, 1, ms < 0 ? -1 : static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        std::uint8_t buf[4096];
        const ssize_t n = ::read(in_, buf, sizeof buf);
        if (n <= 0) return false;
        inbuf_.assign(buf, buf + n);
        inpos_ = 0;
        b = inbuf_[inpos_++];
        return true;
    }
}

// Writes until every byte is out; EINTR and EAGAIN retry at once, and any other error returns with
// the rest unwritten.
void Host::put(const Bytes& b) {
    std::size_t at = 0;
    while (at < b.size()) {
        const ssize_t n = ::write(out_, b.data() + at, b.size() - at);
        if (n < 0 && errno != EINTR && errno != EAGAIN) return;
        if (n > 0) at += static_cast<std::size_t>(n);
    }
}

// Scans for the next event, all reads sharing one deadline: a bare NAK, ENQ or ETX is an event of
// its own, DLE then a digit is an ACK carrying that digit, DLE ';' a wait and DLE 'B' a packet.
// Other bytes, including whatever follows DLE when it is none of these, are skipped; time running
// out, even between DLE and the next byte, gives Timeout.
Host::Event Host::next(int ms) {
    Event ev;
    std::uint8_t b;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    auto left = [&] {
        return static_cast<int>(std::max<long long>(
            0,
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
    };
    while (getByte(b, left())) {
        if (b == NAK) return ev.kind = Event::Nak, ev;
        if (b == ENQ) return ev.kind = Event::Enq, ev;
        if (b == ETX) return ev.kind = Event::Etx, ev;
        if (b != DLE) continue;
        if (!getByte(b, left())) break;
        if (b >= '0' && b <= '9') {
            ev.kind = Event::Ack;
            ev.digit = b;
            return ev;
        }
        if (b == ';') return ev.kind = Event::Wait, ev;
        if (b == 'B') {
            // A packet that fails to read comes back as Bad rather than Timeout; callers that pass
            // it to accept() answer it with NAK.
            readPacket(ev, left());
            return ev;
        }
    }
    ev.kind = Event::Timeout;
    return ev;
}

// After the digit, body bytes run to the first ETX that is not quoted, each DLE pair unquoted; a
// body over 2048 bytes is given up. Then one check byte, or two high byte first under CRC, each
// possibly quoted, must equal check(). Any failure leaves the event Bad.
bool Host::readPacket(Event& ev, int ms) {
    ev.kind = Event::Bad;
    std::uint8_t b;
    if (!getByte(b, ms)) return false;
    ev.digit = b;
    for (;;) {
        if (!getByte(b, ms)) return false;
        if (b == ETX) break;
        if (b == DLE) {
            if (!getByte(b, ms)) return false;
            b = unquote(b);
        }
        ev.body.push_back(b);
        if (ev.body.size() > 2048) return false;
    }
    std::uint16_t got = 0;
    for (int i = 0; i < (crc_ ? 2 : 1); ++i) {
        if (!getByte(b, ms)) return false;
        if (b == DLE) {
            if (!getByte(b, ms)) return false;
            b = unquote(b);
        }
        got = static_cast<std::uint16_t>(got << 8 | b);
    }
    if (got != check(ev.digit, ev.body)) return false;
    ev.kind = Event::Packet;
    return true;
}

// --- packets --------------------------------------------------------------------------------

std::uint16_t Host::check(std::uint8_t digit, const Bytes& body) const {
    // Under CRC the value is 16 bits; the checksum fits one byte, and readPacket and wire read and
    // write only that byte.
    if (crc_) {
        std::uint16_t c = crcStep(0xFFFF, digit);
        for (std::uint8_t b : body)
            c = crcStep(c, b);
        return crcStep(c, ETX);
    }
    std::uint8_t s = sumStep(0, digit);
    for (std::uint8_t b : body)
        s = sumStep(s, b);
    return sumStep(s, ETX);
}

// Frames a packet as DLE 'B', digit, body, ETX and check. Body and check bytes marked in quote_ go
// as DLE plus a shifted byte; the leading DLE, 'B', digit and ETX go as they are, so an unquoted
// ETX always ends the body for the reader.
Bytes Host::wire(std::uint8_t digit, const Bytes& body) const {
    Bytes w{DLE, 'B', digit};
    auto put1 = [&](std::uint8_t b) {
        if (quote_[b]) {
            w.push_back(DLE);
            w.push_back(static_cast<std::uint8_t>(b < 0x80 ? b + 0x40 : b - 0x20));
        } else {
            w.push_back(b);
        }
    };
    for (std::uint8_t b : body)
        put1(b);
    w.push_back(ETX);
    const std::uint16_t c = check(digit, body);
    if (crc_) put1(static_cast<std::uint8_t>(c >> 8));
    put1(static_cast<std::uint8_t>(c & 0xFF));
    return w;
}

// A packet from the PC: the next digit is taken, a repeat is acknowledged again, anything
// else is answered with NAK.
bool Host::accept(const Event& ev) {
    // The expected digit is the one nextDigit() yields, and it becomes both the last digit used
    // and the last accepted. A repeat of accepted_ is ACKed again without counting an error; a Bad
    // event, any other digit or a non-packet counts one and draws NAK.
    if (ev.kind == Event::Packet && ev.digit == nextDigit()) {
        last_ = accepted_ = ev.digit;
        return true;
    }
    if (ev.kind == Event::Packet && ev.digit == accepted_) {
        log("repeat %c acknowledged", ev.digit);
        ack(ev.digit);
    } else {
        ++errors_;
        log("bad packet from the PC");
        put(NAK);
    }
    return false;
}

// Setting last_ uses up the digit, so the next send gets the following one; the framed bytes are
// kept so resync can send them again unchanged.
Host::Sent Host::send(const Bytes& body) {
    Sent s{nextDigit(), {}};
    last_ = s.digit;
    s.wire = wire(s.digit, body);
    put(s.wire);
    return s;
}

// One packet, waiting for its acknowledgement (resynchronising as needed).
bool Host::sendAndWait(const Bytes& body) {
    // ACKs clear the queue through ackUpTo; an 'F' packet from the PC ends the wait at once with
    // false, and NAK or silence triggers resync, which resends what is queued. Other events are
    // ignored here.
    outstanding_.push_back(send(body));
    while (!outstanding_.empty()) {
        const Event ev = next(cfg_.timeoutMs);
        if (ev.kind == Event::Ack) {
            ackUpTo(ev.digit);
        } else if (ev.kind == Event::Packet && !ev.body.empty() && ev.body[0] == 'F') {
            return false; // the caller sees none outstanding
        } else if (ev.kind == Event::Timeout || ev.kind == Event::Nak) {
            if (!resync()) return false;
        }
    }
    return true;
}

// An ACK confirms its packet and every one sent before it, since outstanding_ is in send order:
// with digits 4 and 5 queued, an ACK for 5 clears both. An ACK for a digit not queued changes
// nothing.
void Host::ackUpTo(std::uint8_t d) {
    for (std::size_t i = 0; i < outstanding_.size(); ++i)
        if (outstanding_[i].digit == d) {
            outstanding_.erase(outstanding_.begin(),
                               outstanding_.begin() + static_cast<long>(i) + 1);
            return;
        }
}

// ENQ ENQ: the PC answers with the digit it last accepted, twice; what it lacks goes
// again.
bool Host::resync() {
    // Each call counts an error and gives up past kMaxErrors. Up to two ACK answers are awaited,
    // each clearing the queue up to its digit; with none before a timeout it calls itself again,
    // which the error count bounds. Afterwards ACKs are believed again (deaf_ off) and whatever is
    // still queued goes out again in order.
    if (++errors_ > kMaxErrors) {
        log("too many errors");
        return false;
    }
    log("resync");
    put(Bytes{ENQ, ENQ});
    int answers = 0;
    while (answers < 2) {
        const Event ev = next(cfg_.timeoutMs);
        if (ev.kind == Event::Timeout) break;
        if (ev.kind != Event::Ack) continue;
        ++answers;
        ackUpTo(ev.digit);
    }
    if (answers == 0) return resync();
    deaf_ = false;
    for (const Sent& s : outstanding_)
        put(s.wire);
    return true;
}

// --- phases ---------------------------------------------------------------------------------

bool Host::handshake() {
    // The optional banner is sent first and, with waitKey, one byte of any kind is awaited and
    // discarded. Then up to ten ENQs are sent, each followed by a search of the incoming bytes for
    // DLE + + DLE 0 until a timeout. A match puts the link back in its starting state: digit '0',
    // checksum, 512-byte blocks, a window of one and the configured quote set alone.
    if (!cfg_.banner.empty()) put(textBytes(cfg_.banner + "\r\n"));
    std::uint8_t b;
    if (cfg_.waitKey) getByte(b, -1);
    const Bytes answer{DLE, '+', '+', DLE, '0'};
    for (int tries = 0; tries < 10; ++tries) {
        put(ENQ);
        std::size_t matched = 0;
        while (getByte(b, cfg_.timeoutMs)) {
            // On a mismatch the match restarts at 1 if the byte is itself DLE, else at 0: in DLE +
            // DLE + + DLE 0, the second DLE begins the match anew.
            matched = b == answer[matched] ? matched + 1 : (b == answer[0] ? 1 : 0);
            if (matched == answer.size()) {
                last_ = accepted_ = '0';
                crc_ = false;
                block_ = 512;
                window_ = 1;
                std::memset(quote_, 0, sizeof quote_);
                markSet(quote_, cfg_.qs);
                log("enq answered");
                return true;
            }
        }
    }
    log("no answer to ENQ");
    return false;
}

bool Host::exchangeParams() {
    // The host's parameters: ws, wr, bs and cm at offsets 1..4, two fixed bytes, the 8-byte quote
    // mask at 7..14, dr at 15, a zero and di at 17, the same offsets read back from the PC below.
    Bytes mine{'+',
               static_cast<std::uint8_t>(cfg_.ws),
               static_cast<std::uint8_t>(cfg_.wr),
               static_cast<std::uint8_t>(cfg_.bs),
               static_cast<std::uint8_t>(cfg_.cm),
               1,
               0};
    mine.insert(mine.end(), cfg_.qs, cfg_.qs + 8);
    mine.push_back(static_cast<std::uint8_t>(cfg_.dr));
    mine.push_back(0);
    mine.push_back(static_cast<std::uint8_t>(cfg_.di));
    if (!sendAndWait(mine)) return false;
    // The PC's own '+' packet follows; silence draws NAK, and every event, silent or not, uses up
    // one of the kMaxErrors tries.
    for (int tries = 0; tries < kMaxErrors; ++tries) {
        const Event ev = next(cfg_.timeoutMs);
        if (ev.kind == Event::Timeout) {
            put(NAK);
            continue;
        }
        if (ev.kind != Event::Packet && ev.kind != Event::Bad) continue;
        if (!accept(ev)) continue;
        ack(ev.digit);
        const Bytes& p = ev.body;
        if (p.size() < 5 || p[0] != '+') {
            log("the PC's parameters are malformed");
            return false;
        }
        // Offsets past the end read as 0, so a short packet turns the later options off.
        auto at = [&](std::size_t i) { return i < p.size() ? p[i] : 0; };
        // A block size of 0 counts as 4, and the smaller side wins, in units of 128: PC 8 and host
        // 4 give 512 bytes. A window of two needs the PC's wr and the host's ws; CRC needs cm 1 on
        // both sides, resume dr 2 or more on both, info di on both.
        const int pcBs = at(3) ? at(3) : 4, hostBs = cfg_.bs ? cfg_.bs : 4;
        block_ = static_cast<std::size_t>(std::min(pcBs, hostBs)) * 128;
        window_ = at(2) && cfg_.ws ? 2 : 1;
        crc_ = at(4) == 1 && cfg_.cm == 1;
        resumeOk_ = at(15) >= 2 && cfg_.dr >= 2;
        info_ = at(17) && cfg_.di;
        // Only a packet long enough to hold the whole mask adds it, and it adds to the host's set.
        if (p.size() >= 15) markSet(quote_, p.data() + 7);
        log("params pc ws=%d wr=%d bs=%d cm=%d dr=%d di=%d -> block %zu window %d %s", at(1), at(2),
            at(3), at(4), at(15), at(17), block_, window_, crc_ ? "crc" : "checksum");
        return true;
    }
    return false;
}

// The 'Tr' body holds a decimal length and a decimal CRC, each followed by a space. The CRC of the
// file's first length bytes, seeded 0xFFFF and without ETX, must match and length must not exceed
// the file; then the download starts at length, otherwise at 0 after a 'Tf' packet. Without a
// space after the length the expected CRC reads as 0. The request is ACKed before either answer.
bool Host::resume(const Event& tr, const Bytes& data, std::size_t& start) {
    // "Tr" LENGTH ' ' CRC ' '
    const std::string text(tr.body.begin() + 2, tr.body.end());
    char* end = nullptr;
    const unsigned long long length = std::strtoull(text.c_str(), &end, 10);
    const unsigned long crc = end && *end == ' ' ? std::strtoul(end + 1, nullptr, 10) : 0;
    std::uint16_t mine = 0xFFFF;
    const bool fits = length <= data.size();
    for (std::size_t i = 0; fits && i < length; ++i)
        mine = crcStep(mine, data[i]);
    ack(tr.digit);
    if (fits && mine == crc) {
        log("resume %llu %lu accepted", length, crc);
        start = static_cast<std::size_t>(length);
        return true;
    }
    log("resume %llu %lu refused", length, crc);
    start = 0;
    return sendAndWait(textBytes("Tf"));
}

// c.a is the file read on this side and c.b the name sent with 'TDB'. Then comes an optional 'TIB'
// info packet and the data; a failure the PC reports ends the command with true.
bool Host::download(const Command& c) {
    Bytes data;
    if (!readAll(c.a, data)) {
        log("cannot read %s", c.a.c_str());
        return false;
    }
    outstanding_.push_back(send(textBytes("TDB" + c.b)));
    std::size_t start = 0;
    while (!outstanding_.empty()) {
        const Event ev = next(cfg_.timeoutMs);
        if (ev.kind == Event::Ack) {
            ackUpTo(ev.digit);
        } else if (ev.kind == Event::Packet || ev.kind == Event::Bad) {
            const bool tr = ev.kind == Event::Packet && ev.body.size() >= 2 && ev.body[0] == 'T' &&
                            ev.body[1] == 'r';
            const bool fail = ev.kind == Event::Packet && !ev.body.empty() && ev.body[0] == 'F';
            if (!tr && !fail) {
                accept(ev);
                continue;
            }
            // A 'Tr' or 'F' answer means the PC took the TDB packet, so the queue is dropped and
            // the answer's digit accepted directly instead of through accept().
            outstanding_.clear();
            last_ = accepted_ = ev.digit;
            if (fail) {
                ack(ev.digit);
                log("download %s failed %c", c.b.c_str(), ev.body.size() > 1 ? ev.body[1] : '?');
                return true;
            }
            if (!resume(ev, data, start)) return false;
        } else if (ev.kind == Event::Timeout || ev.kind == Event::Nak) {
            if (!resync()) return false;
        }
    }
    // Sent only if both sides agreed on info: size, minutes past midnight, date as YYYYMMDD and
    // seconds, all of the fixed time in the local zone.
    if (info_) {
        const std::time_t now = 1700000000; // a fixed date: 2023-11-14 22:13:20 UTC
        std::tm tm{};
        localtime_r(&now, &tm);
        char text[96];
        std::snprintf(text, sizeof text, "TIB %zu %d %04d%02d%02d %d ", data.size(),
                      tm.tm_hour * 60 + tm.tm_min, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_sec);
        if (!sendAndWait(textBytes(text))) return false;
    }
    if (!sendFile(data, start)) return false;
    return true;
}

// Keeps up to window_ packets in flight: each 'N' packet carries up to block_ bytes from start on,
// then one 'TC' closes the file. Packets count from 1 for the faults: 1300 bytes in 512-byte
// blocks go as packets 1..3 (512, 512, 276) and TC as 4. The loop ends once the TC is ACKed; an
// 'F' from the PC ends it early with true.
bool Host::sendFile(const Bytes& data, std::size_t start) {
    std::size_t offset = start;
    int packet = 0;
    bool endQueued = false;
    for (;;) {
        while (!endQueued && static_cast<int>(outstanding_.size()) < window_) {
            ++packet;
            // A host failure replaces the packet with 'FA' and ends the command with true.
            if (cfg_.faults.take(FaultKind::HostFail, packet)) {
                outstanding_.clear();
                sendAndWait(textBytes("FA"));
                log("host failed at packet %d", packet);
                return true;
            }
            Bytes body;
            if (offset < data.size()) {
                const std::size_t n = std::min(block_, data.size() - offset);
                body.push_back('N');
                body.insert(body.end(), data.begin() + static_cast<long>(offset),
                            data.begin() + static_cast<long>(offset + n));
                offset += n;
            } else {
                body = textBytes("TC");
                endQueued = true;
            }
            const std::uint8_t digit = nextDigit();
            last_ = digit;
            Sent s{digit, wire(digit, body)};
            // Every faulty send keeps the correct frame in outstanding_, so a resync puts the
            // right packet on the line.
            if (cfg_.faults.take(FaultKind::BadCheck, packet)) {
                Bytes bad = s.wire;
                bad[3] ^= 0x01; // the type letter: the check no longer fits, the framing does
                put(bad);
                log("packet %d sent with a bad check", packet);
            } else if (cfg_.faults.take(FaultKind::WrongDigit, packet)) {
                // Three digits ahead, wrapping: for '8' the PC sees '1'.
                const std::uint8_t wrong = static_cast<std::uint8_t>('0' + (digit - '0' + 3) % 10);
                put(wire(wrong, body));
                log("packet %d sent with digit %c for %c", packet, wrong, digit);
            } else {
                put(s.wire);
                if (cfg_.faults.take(FaultKind::RepeatDigit, packet)) {
                    put(s.wire);
                    log("packet %d sent twice", packet);
                }
            }
            if (cfg_.faults.take(FaultKind::Wait, packet)) put(Bytes{DLE, ';'});
            if (cfg_.faults.take(FaultKind::StrayEtx, packet)) put(ETX);
            // Queued at once and resynced, so continue skips the push below and the packet is not
            // queued twice.
            if (cfg_.faults.take(FaultKind::EnqEnq, packet)) {
                outstanding_.push_back(std::move(s));
                if (!resync()) return false;
                continue;
            }
            // From here ACKs are ignored, so the queue empties only after a resync, which clears
            // deaf_.
            if (cfg_.faults.take(FaultKind::DropAck, packet)) {
                deaf_ = true;
                log("acknowledgements from packet %d on are lost", packet);
            }
            outstanding_.push_back(std::move(s));
        }
        if (outstanding_.empty()) break;
        const Event ev = next(cfg_.timeoutMs);
        if (ev.kind == Event::Ack) {
            if (!deaf_) ackUpTo(ev.digit);
        } else if (ev.kind == Event::Packet && !ev.body.empty() && ev.body[0] == 'F') {
            last_ = accepted_ = ev.digit;
            ack(ev.digit);
            log("download failed %c", ev.body.size() > 1 ? ev.body[1] : '?');
            outstanding_.clear();
            return true;
        } else if (ev.kind == Event::Timeout || ev.kind == Event::Nak) {
            if (!resync()) return false;
        }
    }
    log("download complete %zu bytes from %zu", data.size(), start);
    return true;
}

// Sends 'TUB' with c.a and collects 'N' packets until 'TC', which writes them all to c.b, or 'F',
// which writes nothing. An ENQ is answered with an ACK of the last accepted digit. quiet counts
// every timeout of the upload, each answered with NAK.
bool Host::upload(const Command& c) {
    if (!sendAndWait(textBytes("TUB" + c.a))) {
        log("upload %s: no acknowledgement", c.a.c_str());
        return false;
    }
    Bytes data;
    int packet = 0;
    for (int quiet = 0; quiet < kMaxErrors;) {
        const Event ev = next(cfg_.timeoutMs);
        if (ev.kind == Event::Timeout) {
            ++quiet;
            put(NAK);
            continue;
        }
        if (ev.kind == Event::Enq) {
            ack(accepted_);
            continue;
        }
        if (ev.kind != Event::Packet && ev.kind != Event::Bad) continue;
        // Faults look only at expected data packets and act before accept(), so a packet answered
        // with NAK or ETX is not taken and the PC must send it again under the same digit.
        const bool fresh = ev.kind == Event::Packet && ev.digit == nextDigit();
        const bool isData = fresh && !ev.body.empty() && ev.body[0] == 'N';
        if (isData) {
            ++packet;
            if (cfg_.faults.take(FaultKind::Nak, packet)) {
                log("packet %d answered with NAK", packet);
                put(NAK);
                continue;
            }
            if (cfg_.faults.take(FaultKind::StrayEtx, packet)) {
                log("packet %d answered with ETX", packet);
                put(ETX);
                continue;
            }
            if (cfg_.faults.take(FaultKind::HostFail, packet)) {
                last_ = accepted_ = ev.digit;
                ack(ev.digit);
                log("host failed at packet %d", packet);
                outstanding_.clear();
                sendAndWait(textBytes("FA"));
                return true;
            }
        }
        if (!accept(ev)) continue;
        // The wait fault sends DLE ';' and holds the ACK back 300 ms.
        if (isData && cfg_.faults.take(FaultKind::Wait, packet)) {
            put(Bytes{DLE, ';'});
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        ack(ev.digit);
        const Bytes& p = ev.body;
        if (!p.empty() && p[0] == 'N') {
            data.insert(data.end(), p.begin() + 1, p.end());
        } else if (p.size() >= 2 && p[0] == 'T' && p[1] == 'C') {
            // The file is written only now, replacing any earlier content; on 'F' it is not
            // touched.
            std::ofstream f(c.b, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(data.data()), static_cast<long>(data.size()));
            log("upload %s complete %zu bytes", c.a.c_str(), data.size());
            return true;
        } else if (!p.empty() && p[0] == 'F') {
            log("upload %s failed %c", c.a.c_str(), p.size() > 1 ? p[1] : '?');
            return true;
        }
    }
    log("upload %s: the PC went quiet", c.a.c_str());
    return false;
}

// Handshake, then the parameter exchange if configured, then the commands in order; the first
// failing command ends the run with false. errors_ restarts for each command, so kMaxErrors
// applies per transfer and the final count covers the last command only. Lingering keeps the
// process running for that many seconds after done.
bool Host::run() {
    if (!handshake()) return false;
    if (cfg_.params && !exchangeParams()) {
        log("parameter exchange failed");
        return false;
    }
    for (const Command& c : cfg_.commands) {
        errors_ = 0;
        if (!(c.download ? download(c) : upload(c))) return false;
    }
    log("errors %d", errors_);
    log("done");
    if (cfg_.lingerSeconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(cfg_.lingerSeconds));
    return true;
}

} // namespace bphost
