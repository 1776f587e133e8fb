// The host side of a B+ link: the ENQ handshake, the '+' exchange, downloads (T/D, with
// T/I, resume through T/r or a refusal through T/f) and uploads (T/U), with faults
// injected on request.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace bphost {

using Bytes = std::vector<std::uint8_t>;

enum class FaultKind {
    BadCheck,    // download: packet N goes out once with a broken check
    RepeatDigit, // download: packet N goes out twice
    WrongDigit,  // download: packet N goes out once with a wrong digit
    DropAck,     // download: the PC's acknowledgement of packet N is "lost"
    EnqEnq,      // download: ENQ ENQ after packet N
    Wait,        // either: DLE ';' around packet N
    StrayEtx,    // download: a stray ETX after packet N; upload: ETX in place of the ack
    Nak,         // upload: packet N from the PC is answered with NAK
    HostFail,    // either: an 'F' packet from the host at packet N
};

struct Faults {
    struct One {
        FaultKind kind;
        int at;
        bool used = false;
    };
    std::vector<One> list;
    bool add(const std::string& fault); // "KIND@N"
    // True once, for the first fault of that kind at packet n.
    bool take(FaultKind kind, int n);
};

struct Command {
    bool download; // host sends (T/D) or asks (T/U)
    std::string a; // download: local file; upload: the name asked for
    std::string b; // download: the name sent; upload: where to save
};

struct Config {
    int ws = 1, wr = 1, bs = 8, cm = 1, dr = 2, di = 1;
    unsigned char qs[8] = {0x14, 0x00, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x00};
    int timeoutMs = 2000;
    int lingerSeconds = 0;
    bool waitKey = false;
    bool params = true;
    std::string logPath, banner;
    Faults faults;
    std::vector<Command> commands;
};

class Host {
public:
    Host(Config cfg, int in, int out);
    ~Host();
    bool run();

private:
    struct Event {
        enum Kind { Timeout, Ack, Nak, Enq, Etx, Wait, Packet, Bad } kind = Timeout;
        std::uint8_t digit = 0;
        Bytes body;
    };
    struct Sent {
        std::uint8_t digit;
        Bytes wire;
    };

    // Line.
    bool getByte(std::uint8_t& b, int ms);
    void put(const Bytes& b);
    void put(std::uint8_t b) { put(Bytes{b}); }
    Event next(int ms);
    bool readPacket(Event& ev, int ms);

    // Packets.
    std::uint8_t nextDigit() const {
        return static_cast<std::uint8_t>('0' + (last_ - '0' + 1) % 10);
    }
    Bytes wire(std::uint8_t digit, const Bytes& body) const;
    std::uint16_t check(std::uint8_t digit, const Bytes& body) const;
    void ack(std::uint8_t digit) { put(Bytes{0x10, digit}); }
    bool accept(const Event& ev); // digit check; acks repeats, NAKs wrong digits
    Sent send(const Bytes& body);
    bool sendAndWait(const Bytes& body);

    // Phases.
    bool handshake();
    bool exchangeParams();
    bool download(const Command& c);
    bool upload(const Command& c);
    bool resume(const Event& tr, const Bytes& data, std::size_t& start);
    bool sendFile(const Bytes& data, std::size_t start);
    void ackUpTo(std::uint8_t d);
    bool resync();

    void log(const char* fmt, ...);

    Config cfg_;
    int in_, out_;
    FILE* log_ = nullptr;
    Bytes inbuf_;
    std::size_t inpos_ = 0;

    std::uint8_t last_ = '0';     // the last digit either side used
    std::uint8_t accepted_ = '0'; // the last digit accepted from the PC
    bool crc_ = false;
    std::size_t block_ = 512;
    int window_ = 1;
    bool resumeOk_ = false, info_ = false;
    bool quote_[256] = {};
    std::deque<Sent> outstanding_;
    int errors_ = 0;
    bool deaf_ = false;
};

} // namespace bphost
