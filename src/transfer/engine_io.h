// The contract between a transfer protocol engine and the rest of the program.
//
// An engine holds its whole state in itself and does no I/O of its own:
//   - bytes from the line come in through Engine::feed,
//   - time comes in through Engine::tick (one call per 55 ms tick; 18 ticks ~ 1 second),
//   - bytes to the line go out through an injected Link (non-blocking: it takes what fits),
//   - file data comes from an injected FileSource and goes to an injected FileSink,
//   - what the user should see goes to an injected Reporter.
// "Nothing to do yet" is an ordinary answer (Step::Idle), never a wait. The owner
// (TransferSession) calls feed while the line has data, pump while the link has room,
// and tick on the timer; every call does a bounded amount of work and returns.
#pragma once
#include "base/link.h"
#include "base/step.h"
#include "transfer/protocol.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace telvora::transfer {

// Ticks of the program's 55 ms timer.
inline constexpr int kTicksPerSecond = 18;

// ---------------------------------------------------------------------------------------
// Outcome of a transfer: the status message that ended it. The value is the message
// number minus 1300, which is also the byte macros read as the transfer result code.
enum class Result : std::uint8_t {
    None = 0xff,         // still running, or ended without any message
    RemoteAborted = 12,  // 1312 "Transfer Aborted by Remote "
    TimedOut = 13,       // 1313 "Transfer Aborted Timed Out"
    Complete = 14,       // 1314 "Transfer Complete - "
    CarrierLost = 15,    // 1315 "Transfer Aborted -  Loss of Carrier"
    UserAborted = 16,    // 1316 "Transfer Aborted by User"
    AlreadyExists = 17,  // 1317 "Transfer File Already Exists - "
    BadBlockNumber = 18, // 1318 "Transfer Aborted Bad Block Number Received"
    WriteError = 19,     // 1319 "Transfer Aborted File Write Error  "
    ErrorCount = 22,     // 1322 "Transfer Aborted Error Count Exceeded"
    NotYmodem = 23,      // 1323 "Sending Protocol is not TRUE YMODEM.  Try using XMODEM-crc"
    ReadError = 24,      // 1324 "Transfer Aborted File Read Error  "
    CreateError = 26,    // 1326 "Transfer Aborted File Creation Error  "
    UnknownPacket = 28,  // 1328 "Transfer Aborted Packet Type Unknown "
    NotFound = 29,       // 1329 "Transfer Aborted File Not Found "
};

// The message number of a result (0 for None).
constexpr int messageId(Result r) {
    return r == Result::None ? 0 : 1300 + static_cast<int>(r);
}

// The transfer result code macros read: 0 after a complete transfer, otherwise the last
// 13xx message shown minus 1310 (in 8 bits; 246 when no message was shown at all).
constexpr std::uint8_t resultCode(Result r) {
    if (r == Result::Complete) return 0;
    const int last = r == Result::None ? 0 : static_cast<int>(r);
    return static_cast<std::uint8_t>(last - 10);
}

// Messages that count as a transfer's result: the 13xx status texts.
constexpr bool isResultMessage(int messageId) {
    return messageId >= 1300 && messageId <= 1339;
}

// The result code of the last result message shown (0 = none): as resultCode() above.
constexpr std::uint8_t resultCodeOfMessage(int messageId) {
    if (!isResultMessage(messageId)) return resultCode(Result::None);
    return resultCode(static_cast<Result>(messageId - 1300));
}

// Texts for the progress window's status field ("Xfer Status"): message 1299 + k.
enum class XferStatus : std::uint8_t {
    Clear = 0,
    TimedOut = 1,       // 1300
    BadCrc = 2,         // 1301
    BadChecksum = 3,    // 1302
    Aborting = 4,       // 1303
    RemoteAborted = 5,  // 1304
    NakReceived = 6,    // 1305
    BadBlockNumber = 7, // 1306
    UartError = 8,      // 1307
    Reposition = 9,     // 1308
    PacketType = 10,    // 1309
    Renamed = 11,       // 1310
    Resuming = 12,      // 1311
};

// A file as the protocols describe it. Names here are as sent or received: untrusted.
struct FileInfo {
    std::string name;                  // base name (the sender's; a sink makes it safe)
    std::optional<std::uint64_t> size; // length in bytes, when known
    std::int64_t mtime = 0;            // seconds since 1970-01-01 UTC; 0 = unknown
    std::uint32_t mode = 0;            // Unix mode bits from a header; 0 = none
};

// Files to send, in send-list order. Reads are random access (ZModem repositions);
// implementations buffer so that block-sized reads do not each reach the disk.
class FileSource {
public:
    enum class Open : std::uint8_t { Opened, End, Failed };
    virtual ~FileSource() = default;
    // Opens the next file of the list and describes it in info. End = the list is used
    // up; Failed = the next name could not be opened (info.name names it, for 1324).
    virtual Open openNext(FileInfo& info) = 0;
    // Reads up to buf.size() bytes from offset of the open file. Returns the count,
    // 0 at end of file, or nothing on a read error.
    virtual std::optional<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> buf) = 0;
    // Closes the open file (if any). The next openNext moves on.
    virtual void close() = 0;
};

// Where received data goes. The sink decides the final name: it reduces a received name
// to a safe base name inside its download directory and applies the backup and renaming
// rules; nothing is ever written outside that directory.
class FileSink {
public:
    enum class Outcome : std::uint8_t {
        Created,         // a new (or overwritten) file, written from offset 0
        Resumed,         // an existing partial file continues at SinkOpened::offset
        AlreadyComplete, // the same file is already here; nothing opened (ZModem skip)
        Failed,          // no name could be created
    };
    struct Request {
        FileInfo info;                       // as announced by the sender
        bool checkExisting = false;          // compare with an existing file of that name (ZModem)
        std::optional<std::uint64_t> offset; // open an existing file and write from here
    };
    struct Opened {
        Outcome outcome = Outcome::Failed;
        std::string name;                            // final base name
        bool renamed = false;                        // name differs from the one asked for
        std::uint64_t offset = 0;                    // where writing starts
        std::optional<std::uint64_t> existingLength; // length of a file found there
    };
    virtual ~FileSink() = default;
    virtual Opened open(const Request& req) = 0;
    // Appends data at the current position; false on a short or failed write.
    virtual bool write(std::span<const std::uint8_t> data) = 0;
    // Bytes in the file so far (offset + written).
    virtual std::uint64_t position() const = 0;
    // Flushes and closes the open file: cut to cutTo when given, date set when mtime is
    // not 0. Also used after an abort: the partial file is kept. False on a write error.
    virtual bool close(std::optional<std::uint64_t> cutTo, std::int64_t mtime) = 0;
};

// What the user sees while a transfer runs. All calls are optional to honour.
class Reporter {
public:
    virtual ~Reporter() = default;
    // A status-line message (id 1300..1339 or 4012) with its extra text (a file name).
    virtual void statusLine(int messageId, std::string_view extra) { (void)messageId, (void)extra; }
    // The progress window's status field (k = 0 empties it).
    virtual void xferStatus(XferStatus k) { (void)k; }
    // A new file begins (the rate clock restarts); info carries name and size when known.
    virtual void fileBegins(const FileInfo& info) { (void)info; }
};

// Counters the progress window shows. Sizes are 64-bit: no wrap on large files.
struct Progress {
    std::string fileName;                    // empty = "Unknown"
    std::optional<std::uint64_t> fileLength; // nothing = "Unknown"
    std::uint64_t bytesDone = 0;
    std::uint64_t resumeOffset = 0; // bytes already present when the file resumed
    std::uint32_t blockCount = 0;
    std::uint32_t errorCount = 0;
    XferStatus status = XferStatus::Clear;
    // The engine sends the file although it was started to receive (a B+ upload: the host
    // chooses the direction).
    bool sending = false;
};

// Every protocol engine (XModem/YModem, ZModem, Kermit, B+) has this face.
class Engine {
public:
    virtual ~Engine() = default;
    // Bytes from the line. Returns how many were taken; fewer than given means the engine
    // must first get output out (call pump when the link has room, then feed the rest).
    virtual std::size_t feed(std::span<const std::uint8_t> bytes) = 0;
    // Writes what is due while the link has room (and reads the source for it).
    virtual base::Step pump() = 0;
    // One 55 ms tick passed: counts time-outs.
    virtual void tick() = 0;
    // The user asked to stop: the engine sends its cancel sequence on a later step.
    virtual void cancel() = 0;
    // Ends at once and sends nothing more (the line is gone): open files are closed and
    // kept as they are.
    virtual void stop() = 0;
    virtual bool finished() const = 0;
    virtual Result result() const = 0;
    virtual const Progress& progress() const = 0;
    // The current phase, by the name of the engine's own Phase enum (for tests and logs).
    virtual std::string_view phaseName() const = 0;
    // The activity state number of the current phase (XModem/YModem 20, 40, 50, 402;
    // ZModem 403..407; Kermit 300, 310; B+ 408..413), for the tick dispatcher.
    virtual int activityState() const = 0;
    // After finishing: the peer speaks another protocol of the family, and the transfer
    // goes on with that one (ZModem to YModem). Bytes the engine did not take are the
    // new engine's.
    virtual std::optional<Protocol> fallbackProtocol() const { return std::nullopt; }
    // True when the engine ended without a transfer to report (the B+ parameter
    // exchange): the owner goes back to the terminal without a beep, a result code or a
    // status message, and leaves the port as it is.
    virtual bool endedQuietly() const { return false; }
    // True while an answer waits for the peer's input purge to pass (see kAnswerHoldMs):
    // the owner calls releaseAnswer once that time is over. A tick releases it too.
    virtual bool holdsAnswer() const { return false; }
    virtual void releaseAnswer() {}
    // True while output is queued that the link did not take: the owner watches the link
    // for room rather than waiting for the next tick.
    virtual bool outputWaiting() const { return false; }
};

// How long an answer to a peer's reply waits: lrzsz and others empty their input right
// after each reply they write (a request, an ACK), and a block that arrives before that
// purge (a pty or a fast line answers within microseconds) is thrown away, costing their
// time-out of seconds. A couple of milliseconds is past the purge and still far below a
// block's time on any line.
inline constexpr int kAnswerHoldMs = 2;

} // namespace telvora::transfer
