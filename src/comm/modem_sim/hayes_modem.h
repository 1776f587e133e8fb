// A Hayes-compatible modem in software: it reads AT commands from the computer side,
// answers with verbal or numeric result codes, dials numbers whose outcome is set per
// number (busy a few times, no dial tone, no carrier, silence, a connect code and speed),
// rings for answer mode, and carries data to and from a remote end once a call is up.
// It has no I/O of its own: the owner feeds it bytes, takes what it says, and advances
// its clock (in milliseconds, so guard times follow S12 exactly).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvora::comm::modem {

// Result codes of the Hayes command set (numeric form, with X4 extended codes).
enum class Result : int {
    Ok = 0,
    Connect = 1,
    Ring = 2,
    NoCarrier = 3,
    Error = 4,
    NoDialtone = 6,
    Busy = 7,
    NoAnswer = 8,
};

// How a dialed number answers.
struct Scenario {
    enum class Outcome { Connect, NoDialtone, NoCarrier, NoAnswer, Silence };
    int busyTimes = 0; // answers BUSY this many times, then the outcome
    Outcome outcome = Outcome::Connect;
    int connectCode = -1;    // numeric code for the connect (V0); -1: the usual one for the speed
    std::string connectText; // verbal text; empty gives "CONNECT <speed>"
    int speed = 2400;        // the carrier speed reported with X1 and up
    int delayMs = 110;       // from the end of the dial string to the answer
};

class HayesModem {
public:
    HayesModem();

    // --- computer side ---
    void fromComputer(std::span<const std::uint8_t> bytes);
    // What the modem said since the last call (echo, results, remote data).
    std::vector<std::uint8_t> takeOutput();
    bool dcd() const;
    void setDtr(bool on);

    // --- the telephone line ---
    void setScenario(const std::string& number, Scenario s) { scenarios_[number] = s; }
    void setDefaultScenario(Scenario s) { defaultScenario_ = s; }
    // An incoming call: RING now and every six seconds until answered (ATA or S0).
    void ring(Scenario incoming = {});
    // Bytes from the remote end while a call is up.
    void fromRemote(std::span<const std::uint8_t> bytes);
    // The remote end hung up: NO CARRIER and DCD drops.
    void remoteHangUp();
    // The modem sends data to the remote end, or a call starts or ends (number dialed,
    // "" for an answered call).
    std::function<void(std::span<const std::uint8_t>)> toRemote;
    std::function<void(const std::string& number)> onCallUp;
    std::function<void()> onCallDown;

    // Time goes on; a 55 ms tick is advance(55).
    void advance(int ms);

    bool online() const { return mode_ == Mode::Online; }
    bool callUp() const { return callUp_; }
    int sRegister(int n) const {
        return (n >= 0 && n < kRegisters) ? s_[static_cast<std::size_t>(n)] : 0;
    }
    // The digits of the last number dialed (for tests and the phone book).
    const std::string& lastNumber() const { return lastNumber_; }
    int dialCount(const std::string& number) const;

    static constexpr int kRegisters = 38;
    static constexpr std::size_t kMaxCommandLine = 64;

private:
    enum class Mode { Command, Dialing, Online };
    void reset();
    void commandByte(std::uint8_t b);
    void onlineByte(std::uint8_t b);
    void executeLine(const std::string& line);
    // Runs one command line's commands; nullopt when the line ended in a dial or answer
    // that reports later.
    std::optional<Result> runCommands(const std::string& cmds, std::size_t& pos);
    void startDial(const std::string& dialString);
    void finishDial();
    void connect(const Scenario& s);
    void endCall(bool report);
    void emitResult(Result r);
    void emitConnect(const Scenario& s);
    void emitText(const std::string& verbal, int code);
    void emitRaw(const std::string& s);
    int guardMs() const { return s_[12] * 20; }

    std::array<int, kRegisters> s_{};
    bool echo_ = true, verbose_ = true, quiet_ = false;
    int xLevel_ = 4, dcdMode_ = 1, dtrMode_ = 0, speakerVol_ = 1, speakerMode_ = 1;
    bool dtr_ = true;
    Mode mode_ = Mode::Command;
    bool callUp_ = false;
    std::string line_;
    bool sawA_ = false;
    bool collecting_ = false;
    std::string lastLine_;
    bool lineOverflow_ = false;
    std::vector<std::uint8_t> out_;

    // dialing
    Scenario pending_;
    bool pendingBusy_ = false;
    std::string dialing_;
    bool returnToCommand_ = false;
    int dialRemainingMs_ = 0;
    std::string lastNumber_;
    std::map<std::string, int> dials_;
    std::map<std::string, Scenario> scenarios_;
    Scenario defaultScenario_;

    // escape "+++": quiet time before, count, quiet time after
    long nowMs_ = 0;
    long lastDataMs_ = -1000000;
    int plusCount_ = 0;
    long lastPlusMs_ = 0;

    // incoming call
    bool ringing_ = false;
    Scenario incoming_;
    int ringTimerMs_ = 0;
};

} // namespace telvora::comm::modem
