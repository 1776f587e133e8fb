// Drives a Hayes-style modem through the open line, one bounded step per 55 ms tick:
// the initialisation commands with their OK waits, dialing (or answering), the numeric
// result reader, busy and redial, the connect codes with the speed switch, the carrier
// watch while on line, and the two-step hang-up. It reads the modem's answers as the
// line's owner (a claim) and hands the line back to the terminal at CONNECT, with the
// bytes that followed the connect line, so the remote's first bytes are not lost.
#pragma once
#include "comm/line.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvora::comm {

namespace modem_msg {
inline constexpr int WaitingToRedial = 4000; // "Waiting to redial :"
inline constexpr int NotResponding = 4002;
inline constexpr int LineBusy = 4003;
inline constexpr int NoDialTone = 4004;
inline constexpr int NoCarrier = 4005;
inline constexpr int BadConnectCode = 4006;
inline constexpr int OnLine = 4010; // "Modem On-line @ "
inline constexpr int Blank = 4012;
inline constexpr int Dialing = 4013; // "Dialing Number - "
inline constexpr int NoAnswer = 4054;
inline constexpr int AwaitingCall = 4061;
} // namespace modem_msg

// The modem settings of one session. An empty result field holds no code: it matches
// nothing, except OK, which then is the Hayes OK code 0.
struct ModemProfile {
    std::string init, activeDcd, ignoreDtr, disconnect, errorFreeInit, answer;
    std::string speakerVol, speakerCtl, dialPrefix, dialSuffix;
    // OK, Busy, Error, No Dial Tone, then the connect codes for 300, 600, 1200, 2400 and,
    // error-corrected, 2400, 4800, 9600, 19200.
    std::array<std::optional<int>, 12> resultCodes{};
    bool fixBaud = false;    // never switch the port to the connect speed
    bool skipUnused = false; // codes that match nothing are ignored
    bool redialEnabled = false;
    int redialWaitSeconds = 0;
    int redialAttempts = 1; // dial attempts in all; 0 or less is one
    int portBaud = 2400;
};

struct DialRequest {
    std::string number;       // as stored; 'L' in front asks for the global prefix
    std::string globalPrefix; // the program-wide phone prefix
    bool answerMode = false;  // wait for a call instead of dialing
    bool phoneSession = false;
};

// What the dialer asks of the running program.
class DialerHost {
public:
    virtual ~DialerHost() = default;
    virtual void sendToLine(std::span<const std::uint8_t> bytes) = 0;
    virtual void status(int messageId, const std::string& extra) = 0;
    virtual void message(int messageId) = 0; // a message box
    virtual void setLineSpeed(int baud) = 0;
    virtual bool claimLine(LineOwner* owner) = 0;
    virtual void releaseLine(LineOwner* owner, std::span<const std::uint8_t> leftover) = 0;
    virtual void connected(int speed) = 0;
    // The session ends: show `messageId` when not 0, close the port.
    virtual void disconnect(int messageId) = 0;
    // The carrier was lost for good (a running transfer ends).
    virtual void carrierLost() {}
    // A phone session is idle again: "&Dial" on, "&Release Line" off.
    virtual void phoneIdle() {}
};

std::string ApplyGlobalPrefix(const std::string& number, const std::string& prefix);

class ModemDialer : public LineOwner {
public:
    enum State : int {
        Idle = 0,
        Online = 10,
        HangUp1 = 80,
        ModemInit1 = 140,
        ModemInit2 = 150,
        ModemInit3 = 160,
        ModemInit4 = 170,
        ModemInit5 = 180,
        ModemInit6 = 190,
        Dial = 200,
        RedialWait = 210,
        AwaitConnect = 220,
        DialPhone = 250,
        HangUp2 = 280,
        HangUp3 = 290,
        CarrierCheck = 414,
        AwaitRing = 415,
    };

    ModemDialer(DialerHost& host, ModemProfile profile, DialRequest request);

    // Claims the line and sends the initialisation command (54 ticks for the modem).
    void start();
    // One tick; `carrier` is the line's DCD.
    void tick(bool carrier);
    // Stop: hang up when on line or waiting for a connect, else disconnect at once.
    void stop();
    // The phone directory: dial a chosen number, or let the handset keep the call.
    void dialPhone(const std::string& number);
    void releaseCall();

    State state() const { return state_; }
    bool connected() const { return connected_; }
    int redialCountdown() const { return countdown_; }

    std::size_t take(std::span<const std::uint8_t> bytes) override;

    static constexpr std::size_t kMaxBuffered = 4096;

private:
    void send(const std::string& text, int wait, State next);
    void sendRaw(const std::string& text);
    std::optional<int> readResult(bool awaitOk);
    void flush();
    bool passed() const { return clock_ >= deadline_; }
    int okCode() const { return profile_.resultCodes[0].value_or(0); }
    bool is(int index, int code) const;
    void initStep();
    void dial(const std::string& number);
    void awaitConnect();
    void onConnect(int entry);
    void redialWait();
    void beginHangUp();
    void hangUpStep();
    void carrierCheck(bool carrier);
    void phoneToIdle();
    void end(int messageId);
    void claim();
    void release(std::span<const std::uint8_t> leftover = {});

    DialerHost& host_;
    ModemProfile profile_;
    DialRequest request_;
    State state_ = Idle;
    State saved_ = Idle;
    unsigned clock_ = 0;
    unsigned deadline_ = 0;
    bool lastEmpty_ = false;
    bool connected_ = false;
    bool claimed_ = false;
    int attemptsLeft_ = 0;
    int countdown_ = 0;
    std::string phoneNumber_;
    std::vector<std::uint8_t> in_; // modem answers not read yet
    std::string digits_;           // the result line
};

} // namespace telvora::comm
