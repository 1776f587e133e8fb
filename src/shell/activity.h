// The program-wide activity state: one number that says what background work runs on
// each 55 ms tick, with its clocks. The dispatcher (shell/dispatcher.h) switches on it.
#pragma once
#include <cstdint>
#include <ctime>

namespace telvora::shell {

// Activity state values and their owners.
namespace state {
inline constexpr int Idle = 0;
inline constexpr int Terminal = 10;   // receive loop
inline constexpr int XRecvPurge = 20; // XModem/YModem steps
inline constexpr int XSendWait = 40;
inline constexpr int XRecvWait = 50;
inline constexpr int HangUp1 = 80;     // modem hang-up steps
inline constexpr int Select = 100;     // mouse selection or paused display
inline constexpr int ModemInit1 = 140; // modem initialisation 140..190
inline constexpr int ModemInit6 = 190;
inline constexpr int Dial = 200;
inline constexpr int RedialWait = 210;
inline constexpr int AwaitConnect = 220;
inline constexpr int DialPhone = 250;
inline constexpr int HangUp2 = 280;
inline constexpr int HangUp3 = 290;
inline constexpr int KermitSend = 300;
inline constexpr int KermitRecv = 310;
inline constexpr int TransferEnd = 320; // 320, 330, 340
inline constexpr int TransferEndAborted = 330;
inline constexpr int TransferEndNormal = 340;
inline constexpr int AsciiNextLine = 350; // ASCII send 350..390
inline constexpr int AsciiEchoWait = 360;
inline constexpr int AsciiCharPause = 370;
inline constexpr int AsciiPromptWait = 380;
inline constexpr int AsciiLinePause = 390;
inline constexpr int AsciiReceive = 400;
inline constexpr int YgSendStream = 402;
inline constexpr int ZSendHeader = 403; // ZModem 403..407
inline constexpr int ZSendData = 404;
inline constexpr int ZRecvHeader = 405;
inline constexpr int ZRecvData = 406;
inline constexpr int ZAttention = 407;
inline constexpr int BpUpload = 408; // B+ 408..413
inline constexpr int BpDownload = 409;
inline constexpr int BpCommand = 410;
inline constexpr int BpParamsAck = 411;
inline constexpr int BpFinish = 412;
inline constexpr int BpResend = 413;
inline constexpr int CarrierCheck = 414;
inline constexpr int AwaitRing = 415;
inline constexpr int NeverAssigned = 8888; // only tested by the carrier watch

// Every state a file transfer stands in: its engines' own and the end's.
inline constexpr int TransferStates[] = {
    XRecvPurge,     XSendWait,          XRecvWait,         KermitSend,    KermitRecv,
    TransferEnd,    TransferEndAborted, TransferEndNormal, AsciiNextLine, AsciiEchoWait,
    AsciiCharPause, AsciiPromptWait,    AsciiLinePause,    AsciiReceive,  YgSendStream,
    ZSendHeader,    ZSendData,          ZRecvHeader,       ZRecvData,     ZAttention,
    BpUpload,       BpDownload,         BpCommand,         BpParamsAck,   BpFinish,
    BpResend};
inline constexpr bool isTransferState(int s) {
    for (int t : TransferStates)
        if (t == s) return true;
    return false;
}
} // namespace state

// How the line is connected.
enum class ConnectionKind : std::uint8_t { None = 0, Modem = 1, Local = 2 };

// What macros read as the connection status.
enum class ConnectionStatus : std::uint8_t {
    Starting = 0,
    OnLineModem = 1,
    OnLineLocal = 2,
    Down = 3
};

enum class Attention : std::uint8_t { None = 0, Message = 1, MacroWaits = 2 };

struct ActivityState {
    int state = state::Idle;
    std::uint32_t stateClock = 0;    // ticks; reset when a step arms a time-out
    std::uint32_t stateDeadline = 0; // ticks, compared with stateClock
    std::uint32_t freeTicks = 0;     // ticks since start, never reset
    int savedState = state::Idle;    // state in force when the carrier check began
    ConnectionKind connection = ConnectionKind::None;
    ConnectionStatus status = ConnectionStatus::Down;
    bool receiveHold = false; // a macro reads the port itself
    bool answerMode = false;  // waiting for calls: no "No Carrier" box
    Attention attention = Attention::None;
    // Deadlines below are free-tick values (0 = none), so arming a state time-out never
    // moves them.
    std::uint32_t attentionFlashAt = 0;
    std::uint32_t breakEndsAt = 0;
    std::time_t connectTime = 0; // calendar seconds when the connection began
    std::time_t lastClockSecond = 0;

    void arm(std::uint32_t ticks) {
        stateDeadline = ticks;
        stateClock = 0;
    }
};

} // namespace telvora::shell
