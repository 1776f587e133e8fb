/*
 * Runs the host side of one line's session. Bytes passed to feed are assembled into frames by a
 * FrameCollector, and each complete frame is either a command, which is ACKed and dispatched to a
 * handler, or a data block of a put under way. Handlers answer through reply, which splits the
 * answer into frames, queues them and sends one per ACK from the client; after_ says whether the
 * last ACK starts a put's Receiving or a get's Sending. tick, called every 55 ms, drives resends,
 * timeouts and the quiet period after a damaged frame. Failures go through fail, which stores the
 * DOS code for the next error report request and answers ErrorPending. The open file_ of a put or
 * get is closed by closeFile when the transfer ends, fails or is abandoned.
 */
#include "host_session.h"

#include "platform/dos_names.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace telvora::tvhost {

namespace fs = std::filesystem;

namespace {

// DOS error codes.
constexpr int kFileNotFound = 2, kPathNotFound = 3, kAccessDenied = 5, kInvalidDrive = 15,
              kRemoveCurrent = 16, kSeekError = 25, kWriteFault = 29, kCannotMakeDir = 82;
// Cap on the listing text; names that would push it past this, with a reserve held back, are left
// out.
constexpr std::size_t kListingMax = 10240;
// Timeouts after which lastFrame_ is sent again; the next timeout after the fifth resend abandons
// the exchange, while resends asked for by NAK are not counted.
constexpr int kMaxResends = 5;
constexpr int kQuietTicks = 2;    // quiet time after a damaged frame before the NAK
constexpr int kStalledTicks = 18; // a frame that stalls this long is dropped and asked again

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The text of command data: up to its NUL.
std::string textOf(const std::vector<std::uint8_t>& d) {
    // Without a NUL the whole data is the text.
    const auto end = std::find(d.begin(), d.end(), 0);
    return {d.begin(), end};
}

// The bytes after the text's NUL.
std::span<const std::uint8_t> afterText(const std::vector<std::uint8_t>& d) {
    const auto end = std::find(d.begin(), d.end(), 0);
    // No NUL means no extra bytes, so every field le reads from them comes out as zero.
    if (end == d.end()) return {};
    return {&*end + 1, static_cast<std::size_t>(d.end() - end - 1)};
}

// Reads n bytes starting at `at` as a little-endian number; bytes past the end count as zero, so
// short data never reads out of range. Example: {0x34, 0x12} at 0 with n 2 gives 0x1234.
std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n && at + i < b.size(); ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// Appends the low n bytes of v, lowest first, the inverse of le.
void putLe(std::vector<std::uint8_t>& out, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

} // namespace

HostSession::HostSession(const HostDisk& disk, HostSettings settings, DosPath home)
    : disk_(disk), settings_(std::move(settings)), home_(std::move(home)), cwd_(home_) {
    // Five seconds plus the time one full packet needs at the line's speed.
    const std::uint32_t baud = settings_.baud ? settings_.baud : 2400;
    // Example: at 2400 baud packetMs is 10330000 / 2400 = 4304, so the timeout is 9304 / 55 + 1 =
    // 170 ticks; at 115200 it is 93. A baud of 0 is taken as 2400 so the division is defined.
    const std::uint32_t packetMs = 10u * 1033u * 1000u / baud;
    timeoutTicks_ = static_cast<int>((5000 + packetMs) / 55 + 1);
}

HostSession::~HostSession() {
    // A transfer still open at destruction keeps whatever was written.
    closeFile(true);
}

std::vector<std::uint8_t> HostSession::takeOutput() {
    return std::exchange(out_, {});
}

// ---------------------------------------------------------------------------------------
// Line input and time

void HostSession::feed(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes)
        onByte(b);
}

void HostSession::onByte(std::uint8_t b) {
    // Any byte restarts the quiet count, so purging lasts until kQuietTicks ticks pass with no
    // byte at all.
    quietTicks_ = 0;
    if (purging_) return; // the rest of a damaged frame: dropped until the line is quiet
    // While a reply or get block awaits its answer, a byte outside a frame that is not STX is read
    // as ACK, NAK or CAN instead of being collected.
    if ((state_ == State::Replying || state_ == State::Sending) && !in_.midFrame() &&
        b != wire::STX) {
        onAckByte(b);
        return;
    }
    // Read before push so a damaged frame can be told from a stray byte between frames: only the
    // former, or a damaged STX, starts purging.
    const bool wasMid = in_.midFrame();
    switch (in_.push(b)) {
    case FrameCollector::Got::Nothing: return;
    case FrameCollector::Got::Frame: onFrame(in_.frame); return;
    case FrameCollector::Got::Garbled:
        // A damaged frame is asked again once the line has gone quiet, so what is still on
        // its way cannot start more frames; stray bytes between frames are not answered.
        if (wasMid || b == wire::STX) purging_ = true;
        return;
    }
}

void HostSession::tick() {
    // quietTicks_ counts ticks since the last byte; waitTicks_ counts ticks since the last frame
    // went out or a put block came in.
    ++quietTicks_;
    if (purging_ && quietTicks_ >= kQuietTicks) {
        purging_ = false;
        control(wire::NAK);
    }
    if (in_.midFrame() && quietTicks_ >= kStalledTicks) { // a length that never comes
        // The partial frame is thrown away and the client is asked for it again.
        in_.clear();
        control(wire::NAK);
    }
    switch (state_) {
    case State::Idle: return;
    case State::Replying:
    case State::Sending:
        // Example: at 170 ticks a frame is resent about every 9.35 s, and the sixth timeout in a
        // row drops the exchange.
        if (++waitTicks_ < timeoutTicks_) return;
        waitTicks_ = 0;
        if (++retries_ > kMaxResends) return toIdle();
        out_.insert(out_.end(), lastFrame_.begin(), lastFrame_.end());
        return;
    case State::Receiving:
        // A put waits three timeouts for its next block before toIdle drops it.
        if (++waitTicks_ >= 3 * timeoutTicks_) toIdle(); // the client has gone
        return;
    }
}

// Answers to lastFrame_: NAK resends it at once without counting a retry, CAN drops the whole
// exchange, ACK moves a get to its next block or a reply to its next frame; other bytes are
// ignored.
void HostSession::onAckByte(std::uint8_t b) {
    if (b == wire::NAK) {
        out_.insert(out_.end(), lastFrame_.begin(), lastFrame_.end());
        waitTicks_ = 0;
        return;
    }
    if (b == wire::CAN) return toIdle();
    if (b != wire::ACK) return;
    if (state_ == State::Sending) return sendNextBlock();
    nextReply();
}

void HostSession::onFrame(const Frame& f) {
    // Frames that come during a put are blocks for receive, which itself hands a new command on.
    if (state_ == State::Receiving) return receive(f);
    if (state_ != State::Idle) {
        // The client gave up waiting and sent a new command.
        toIdle();
    }
    // The command is ACKed before it runs, so its reply follows the ACK on the line.
    control(wire::ACK);
    command(f);
}

// ---------------------------------------------------------------------------------------
// Replies

void HostSession::sendFrame(std::vector<std::uint8_t> bytes) {
    // Kept for resends after a NAK or timeout; each new frame resets both the wait and the retry
    // count.
    lastFrame_ = std::move(bytes);
    out_.insert(out_.end(), lastFrame_.begin(), lastFrame_.end());
    waitTicks_ = 0;
    retries_ = 0;
}

void HostSession::reply(std::uint8_t type, std::vector<std::uint8_t> data) {
    // Reply frames are numbered from 0 each time.
    block_ = 0;
    replies_.clear();
    // Data longer than one packet goes as DataBlocks, the last part with the reply's type.
    std::size_t at = 0;
    // do/while so an empty reply still goes out as one frame of the given type. Example: data of
    // 2.5 kMaxData goes as blocks 0 and 1, full DataBlocks, then block 2 with the last half under
    // the reply's type; exactly 2 kMaxData gives two frames, no empty third.
    do {
        const std::size_t n = std::min(data.size() - at, wire::kMaxData);
        const bool last = at + n >= data.size();
        replies_.push_back(frameBytes(last ? type : wire::kData, block_++, {data.data() + at, n}));
        at += n;
    } while (at < data.size());
    state_ = State::Replying;
    // Only the first frame goes now; the rest wait in replies_ for their ACKs in nextReply.
    sendFrame(std::move(replies_.front()));
    replies_.pop_front();
}

void HostSession::fail(int code) {
    // The code waits for the client's error report request; closing the file and clearing after_
    // also cancels a put or get that was about to start.
    pendingError_ = code;
    closeFile(true);
    after_ = After::Nothing;
    reply(wire::kErrorPending);
}

// Runs on each ACK while Replying: sends the next queued frame, and once the queue is empty starts
// what after_ asked for.
void HostSession::nextReply() {
    if (!replies_.empty()) {
        sendFrame(std::move(replies_.front()));
        replies_.pop_front();
        return;
    }
    const After a = std::exchange(after_, After::Nothing);
    if (a == After::Receive) {
        state_ = State::Receiving;
        // Put blocks are expected from number 0.
        expected_ = 0;
        waitTicks_ = 0;
    } else if (a == After::Send) {
        state_ = State::Sending;
        // Get data blocks are numbered from 1, after the get reply's block 0.
        block_ = 1;
        sendNextBlock();
    } else {
        state_ = State::Idle;
    }
}

void HostSession::toIdle() {
    // A put stopped before its first byte leaves no empty file behind.
    const bool emptyNew = file_ && fileIsNew_ && std::ftell(file_) == 0;
    closeFile(!emptyNew);
    // Queued reply frames and a pending put or get are dropped; pendingError_ is kept for a later
    // error report.
    replies_.clear();
    after_ = After::Nothing;
    state_ = State::Idle;
}

// ---------------------------------------------------------------------------------------
// Files in transit

void HostSession::closeFile(bool keep) {
    // Does nothing when no file is open, so a second close is harmless.
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    // keep false removes the file by its path after closing it.
    if (!keep) ::unlink(filePath_.c_str());
}

void HostSession::sendNextBlock() {
    if (!file_) { // the LastBlock went through
        state_ = State::Idle;
        return;
    }
    std::uint8_t buf[wire::kMaxData];
    const std::size_t n = std::fread(buf, 1, sizeof buf, file_);
    // A short read is the end of the file unless the stream reports an error.
    if (n < sizeof buf && std::ferror(file_)) {
        pendingError_ = 30; // read fault
        closeFile(true);
        // CAN ends the get; the code waits for an error report request.
        control(wire::CAN);
        state_ = State::Idle;
        return;
    }
    const bool full = n == sizeof buf;
    // A short block, an empty one included, is the LastBlock; closing now makes its ACK land in
    // the !file_ branch above. Example: a file of exactly kMaxData bytes goes as one full
    // DataBlock and then an empty LastBlock.
    if (!full) closeFile(true);
    sendFrame(frameBytes(full ? wire::kData : wire::kLast, block_++, {buf, n}));
}

void HostSession::receive(const Frame& f) {
    waitTicks_ = 0;
    // The cast makes expected_ - 1 wrap in 16 bits like the block numbers, instead of becoming -1.
    if (f.block == static_cast<std::uint16_t>(expected_ - 1)) {
        control(wire::ACK); // our ACK was lost
        return;
    }
    // Any other number is out of step: the put is cancelled, and toIdle removes a new file that is
    // still empty.
    if (f.block != expected_) {
        control(wire::CAN);
        return toIdle();
    }
    if (f.type == wire::kAbort) {
        control(wire::ACK);
        // An abort keeps what was written only when its text is "1"; otherwise the file is
        // removed, whether or not it existed before the put.
        closeFile(textOf(f.data) == "1");
        state_ = State::Idle;
        return;
    }
    if (f.type != wire::kData && f.type != wire::kLast) { // a new command: the put is over
        toIdle();
        control(wire::ACK);
        return command(f);
    }
    // An empty block writes nothing and still counts.
    if (!f.data.empty() && std::fwrite(f.data.data(), 1, f.data.size(), file_) != f.data.size()) {
        // A full disk gets its own code; any other write failure is a write fault.
        pendingError_ = errno == ENOSPC ? 84 : kWriteFault;
        control(wire::CAN); // the client learns why from the error report it asks for
        return toIdle();
    }
    // Counted only after a good write, so a resent copy of this block is ACKed by the check above
    // and not written twice.
    ++expected_;
    if (f.type == wire::kData) {
        control(wire::ACK);
        return;
    }
    // A LastBlock: the data is flushed before closing so a failed flush is reported with CAN
    // instead of ACKed.
    const bool flushed = std::fflush(file_) == 0;
    closeFile(true);
    if (!flushed) {
        pendingError_ = kWriteFault;
        control(wire::CAN);
        state_ = State::Idle;
        return;
    }
    // The file takes the date and time sent with the put, for both access and modification; if
    // they do not convert, the times stay as the writes left them.
    if (const auto t = platform::fromDosDateTime({fileDate_, fileTime_})) {
        const timespec times[2] = {{*t, 0}, {*t, 0}};
        ::utimensat(AT_FDCWD, filePath_.c_str(), times, 0);
    }
    control(wire::ACK);
    state_ = State::Idle;
}

// ---------------------------------------------------------------------------------------
// Commands

void HostSession::command(const Frame& f) {
    const std::string text = textOf(f.data);
    // Before logon only Logon, the error report and Abort are heard.
    if (level_ == 0 && f.type != wire::kLogon && f.type != wire::kError && f.type != wire::kAbort)
        return fail(kAccessDenied);
    switch (f.type) {
    case wire::kLogon: return logon(text);
    case wire::kChdir: return changeDirectory(f);
    // List patterns are cut to 12 characters, the length of an 8.3 name.
    case wire::kList: return list(text.substr(0, 12));
    case wire::kInfo: return fileInfo(text);
    case wire::kMkdir: return makeDirectory(text);
    case wire::kRmdir: return removeDirectory(text);
    case wire::kDelete: return deleteFile(text);
    case wire::kRename: return rename(text);
    case wire::kPut: return putFile(f);
    case wire::kGet: return getFile(f);
    case wire::kCwd: {
        const std::string t = HostDisk::text(cwd_);
        return reply(wire::kCwd, {t.begin(), t.end()});
    }
    case wire::kError:
        // Hands over the stored code as one byte and clears it; 0 when nothing failed.
        reply(wire::kError, {static_cast<std::uint8_t>(std::exchange(pendingError_, 0))});
        return;
    case wire::kAbort: return; // acknowledged; no put is running
    default: return fail(kAccessDenied);
    }
}

void HostSession::logon(const std::string& typed) {
    // The typed password is uppercased and the stored ones were uppercased by parseStartLine, so
    // case does not matter. An empty Super User password admits every logon at level 3; an empty
    // restricted one admits every other logon at level 2.
    const std::string pw = upper(typed);
    const auto& s = settings_;
    int level = 0;
    if (s.superPassword.empty() || pw == s.superPassword)
        level = 3;
    else if (s.restrictedPassword.empty() || pw == s.restrictedPassword)
        level = 2;
    // Each logon starts over from home_ and drops an earlier restriction.
    restricted_.reset();
    cwd_ = home_;
    if (level == 2 && !s.restrictedDirectory.empty()) {
        // Held in the restricted directory; one that cannot be found admits nobody.
        const Resolved r = disk_.resolve(home_, s.restrictedDirectory);
        if (r.error || !r.exists || !fs::is_directory(r.real))
            level = 0;
        else
            restricted_ = r.path, cwd_ = r.path, level = 1;
    }
    level_ = level;
    // A wrong password still gets a reply, of type 50, and leaves the session at level 0; levels 1
    // to 3 answer 51 to 53.
    reply(static_cast<std::uint8_t>(50 + level));
}

bool HostSession::superUser(int& code) const {
    // Only level 3 passes; code is set to 0 or kAccessDenied for fail.
    code = level_ >= 3 ? 0 : kAccessDenied;
    return level_ >= 3;
}

Resolved HostSession::name(const std::string& typed) const {
    // Level 1 takes only names in restricted_ itself. Example: "A.TXT" passes, while "..",
    // "SUB\A.TXT" and "D:X" are refused before resolving.
    if (level_ == 1) {
        // Only plain names of the one directory.
        Resolved r;
        const bool plain = typed.find_first_of("\\/:") == std::string::npos && typed != "." &&
                           typed != ".." && !typed.empty();
        if (!plain) {
            r.error = kAccessDenied;
            return r;
        }
        r = disk_.resolve(*restricted_, typed);
        // The resolved path must still be a direct child of restricted_, whatever resolve made of
        // the name.
        if (!r.error &&
            (r.path.parts.empty() ||
             std::vector(r.path.parts.begin(), r.path.parts.end() - 1) != restricted_->parts))
            r.error = kAccessDenied;
        return r;
    }
    // Above level 1 an empty name is refused here instead of resolving to cwd_.
    if (typed.empty()) {
        Resolved r;
        r.error = kFileNotFound;
        return r;
    }
    return disk_.resolve(cwd_, typed);
}

void HostSession::changeDirectory(const Frame& f) {
    if (level_ < 2) return fail(kAccessDenied);
    const auto& d = f.data;
    // A drive byte is one byte, alone or before a NUL, in 0..25 or 32..57; the second range is
    // shifted down by 32. Example: byte 34 selects drive 2, the same as byte 2.
    const bool driveByte =
        !d.empty() && (d[0] < 26 || (d[0] >= 32 && d[0] < 58)) && (d.size() == 1 || d[1] == 0);
    if (driveByte) {
        const int drive = d[0] >= 32 ? d[0] - 32 : d[0];
        if (!disk_.mapped(drive)) return fail(kInvalidDrive);
        // A drive change goes to that drive's root.
        cwd_ = DosPath{drive, {}};
        return reply(wire::kChdir);
    }
    // Otherwise the text is a path resolved from cwd_, and cwd_ only moves to an existing
    // directory.
    const Resolved r = disk_.resolve(cwd_, textOf(d));
    if (r.error) return fail(r.error);
    if (!r.exists || !fs::is_directory(r.real)) return fail(kPathNotFound);
    cwd_ = r.path;
    reply(wire::kChdir);
}

void HostSession::list(const std::string& pattern) {
    std::vector<std::string> dirs, files;
    std::error_code ec;
    // A directory that cannot be read leaves ec set and gives a listing with no entries.
    for (const auto& e : fs::directory_iterator(disk_.real(cwd_), ec)) {
        const auto n = HostDisk::dosName(e.path().filename().string());
        if (!n) continue; // not reachable by a DOS name
        std::error_code ec2;
        // Directories are listed whatever the pattern; only regular files are matched, against
        // "*.*" when no pattern is given.
        if (e.is_directory(ec2))
            dirs.push_back(*n);
        else if (e.is_regular_file(ec2) &&
                 platform::wildcardMatch(pattern.empty() ? "*.*" : pattern, *n))
            files.push_back(*n);
    }
    std::sort(dirs.begin(), dirs.end());
    std::sort(files.begin(), files.end());
    // Listing text: the current directory, then directories, drive bytes and files, each of the
    // four parts ended by "~" and each name by CR.
    std::string t = HostDisk::text(cwd_) + "~";
    // A restricted user held in one directory is shown no way out of it.
    if (level_ >= 2) {
        if (!cwd_.parts.empty()) dirs.insert(dirs.begin(), "..");
    } else {
        dirs.clear();
    }
    const auto add = [&](const std::string& n) {
        // A name is skipped when the text plus the name plus 30 would pass kListingMax; later,
        // shorter names may still fit.
        if (t.size() + n.size() + 1 + 3 + 26 <= kListingMax) t += n + "\r";
    };
    for (const auto& n : dirs)
        add(n);
    t += "~";
    // Drives go as raw numbers, one byte each, and only from level 2 up.
    if (level_ >= 2)
        for (const int d : disk_.drives())
            t.push_back(static_cast<char>(d));
    t += "~";
    for (const auto& n : files)
        add(n);
    t += "~";
    reply(wire::kList, {t.begin(), t.end()});
}

void HostSession::fileInfo(const std::string& typed) {
    const Resolved r = name(typed);
    if (r.error) return fail(r.error);
    struct stat st {};
    if (!r.exists || ::stat(r.real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(kFileNotFound);
    const auto stamp = platform::toDosDateTime(st.st_mtime);
    // Eight bytes: DOS date, DOS time, then the size capped at 0xffffffff, all little-endian.
    std::vector<std::uint8_t> d;
    putLe(d, stamp.date, 2);
    putLe(d, stamp.time, 2);
    putLe(d, static_cast<std::uint32_t>(std::min<off_t>(st.st_size, 0xffffffff)), 4);
    reply(wire::kInfo, d);
}

void HostSession::makeDirectory(const std::string& typed) {
    int code;
    if (!superUser(code)) return fail(code);
    const Resolved r = name(typed);
    if (r.error) return fail(r.error);
    // An existing name of any kind is refused.
    if (r.exists || ::mkdir(r.real.c_str(), 0755) != 0) return fail(kCannotMakeDir);
    reply(wire::kMkdir);
}

void HostSession::removeDirectory(const std::string& typed) {
    int code;
    if (!superUser(code)) return fail(code);
    const Resolved r = name(typed);
    if (r.error) return fail(r.error);
    if (!r.exists || !fs::is_directory(r.real)) return fail(kPathNotFound);
    // Refused when the directory is cwd_ or one of its parents. Example: with cwd \A\B on the same
    // drive, removing \A or \A\B fails while \A\C does not.
    const bool holdsCwd = r.path.drive == cwd_.drive && r.path.parts.size() <= cwd_.parts.size() &&
                          std::equal(r.path.parts.begin(), r.path.parts.end(), cwd_.parts.begin());
    if (holdsCwd) return fail(kRemoveCurrent);
    // rmdir fails on a directory that is not empty, reported as access denied.
    if (::rmdir(r.real.c_str()) != 0) return fail(kAccessDenied);
    reply(wire::kRmdir);
}

void HostSession::deleteFile(const std::string& typed) {
    int code;
    if (!superUser(code)) return fail(code);
    const Resolved r = name(typed);
    if (r.error) return fail(r.error);
    if (!r.exists || !fs::is_regular_file(r.real)) return fail(kFileNotFound);
    if (::unlink(r.real.c_str()) != 0) return fail(kAccessDenied);
    reply(wire::kDelete);
}

void HostSession::rename(const std::string& text) {
    int code;
    if (!superUser(code)) return fail(code);
    // The text is "old,new", split at the first comma; without one nothing is renamed.
    const auto comma = text.find(',');
    if (comma == std::string::npos) return fail(kFileNotFound);
    const Resolved from = name(text.substr(0, comma));
    const Resolved to = name(text.substr(comma + 1));
    if (from.error) return fail(from.error);
    if (to.error) return fail(to.error);
    if (!from.exists) return fail(kFileNotFound);
    // An existing target is never replaced, and a move between drives is refused.
    if (to.exists || from.path.drive != to.path.drive) return fail(kAccessDenied);
    if (::rename(from.real.c_str(), to.real.c_str()) != 0) return fail(kAccessDenied);
    reply(wire::kRename);
}

void HostSession::putFile(const Frame& f) {
    const Resolved r = name(textOf(f.data));
    if (r.error) return fail(r.error);
    // After the name's NUL: DOS date (2 bytes), DOS time (2), then the offset to write from (4);
    // missing bytes read as 0.
    const auto extra = afterText(f.data);
    const std::uint32_t offset = le(extra, 4, 4);
    struct stat st {};
    const bool exists = r.exists && ::stat(r.real.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return fail(kAccessDenied);
    const std::uint64_t size = exists ? static_cast<std::uint64_t>(st.st_size) : 0;
    // A put may start at or before the end of the file, never past it; a new file only at offset
    // 0.
    if (offset > size) return fail(kSeekError);
    // Below the super user an existing file may only be continued, never replaced.
    if (level_ < 3 && exists && !(offset > 0 && offset == size)) return fail(kAccessDenied);
    // An existing file is opened without truncation; ftruncate then cuts it at the offset.
    // Example: a super user's put at offset 400 into a 1000-byte file keeps bytes 0..399 and
    // receives the rest.
    file_ = std::fopen(r.real.c_str(), exists ? "r+b" : "wb");
    if (!file_) return fail(kAccessDenied);
    if (::ftruncate(fileno(file_), offset) != 0 || std::fseek(file_, offset, SEEK_SET) != 0) {
        closeFile(true);
        return fail(kSeekError);
    }
    // Kept for toIdle, an abort and the time stamp set at the LastBlock.
    filePath_ = r.real.string();
    fileIsNew_ = !exists;
    fileDate_ = static_cast<std::uint16_t>(le(extra, 0, 2));
    fileTime_ = static_cast<std::uint16_t>(le(extra, 2, 2));
    // The put reply goes first; its ACK moves the session to Receiving in nextReply.
    after_ = After::Receive;
    reply(wire::kPut);
}

void HostSession::getFile(const Frame& f) {
    const Resolved r = name(textOf(f.data));
    if (r.error) return fail(r.error);
    struct stat st {};
    if (!r.exists || ::stat(r.real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(kFileNotFound);
    // After the name's NUL: the offset to send from, 4 bytes; missing bytes read as 0.
    const std::uint32_t offset = le(afterText(f.data), 0, 4);
    if (offset > static_cast<std::uint64_t>(st.st_size)) return fail(kSeekError);
    file_ = std::fopen(r.real.c_str(), "rb");
    // A failed fseek leaves file_ open; fail closes it.
    if (!file_ || std::fseek(file_, offset, SEEK_SET) != 0) return fail(kAccessDenied);
    filePath_ = r.real.string();
    // Not new, so toIdle never removes a file being read.
    fileIsNew_ = false;
    std::vector<std::uint8_t> d;
    // The reply carries the whole file's size, not the bytes left after the offset.
    putLe(d, static_cast<std::uint32_t>(st.st_size), 4);
    after_ = After::Send;
    reply(wire::kGet, d);
}

} // namespace telvora::tvhost
