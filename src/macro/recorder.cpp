/*
 * Writes a macro source file while the user types. recorderFileName picks a free name; start opens
 * it exclusively and writes the header, plus the connection preamble when on line. Each typed byte
 * passes through step, which writes the waiting block once the cursor line changes, reads the
 * prompt from the screen at the first key on a line, and collects the typed bytes. writeBlock
 * turns the prompt and keys into PROMPT/PSTR/PEND, a wait loop and SEND(. finish writes the
 * closing lines or deletes a file that holds only its header. Each write is flushed, and a failed
 * write closes the file, so recording() turns false.
 */
#include "macro/recorder.h"
#include "base/message_ids.h"

#include <filesystem>

namespace telvora::macro {

namespace {

namespace fs = std::filesystem;

// Literal bodies stay well inside the lexer's 255 characters, counting a doubled quote
// twice, so a recorded file always compiles.
constexpr std::size_t kMaxSendLiteral = 200;
constexpr std::size_t kMaxPromptLiteral = 200;
// The length of recorderHeader: 52 padded characters plus two CR LF pairs, 56 in all.
constexpr std::size_t kHeaderBytes = 56;

// Example: the bytes a, quote, caret, CR become a""^^^M, since CR is 13 and 13 + 64 is 'M'.
std::string escaped(std::string_view text, bool pattern) {
    std::string out;
    for (unsigned char c : text) {
        if (c == 0) continue; // "^@" would end the text: a NUL cannot be sent or matched
        if (c < 32) {
            out += '^';
            out += char(c + 64);
        } else if (c == '^') {
            out += "^^";
        } else if (c == '"') {
            out += "\"\"";
        } else if (c == '~' && pattern) {
            out += "~~";
        } else {
            out += char(c);
        }
    }
    return out;
}

// Drops the directory and the last extension: "BBS.SES" gives "BBS". The case is kept as it is,
// and an empty result becomes "RECORD".
std::string upperBase(const std::string& sessionFileName) {
    std::string s = fs::path(sessionFileName).filename().string();
    const std::size_t dot = s.rfind('.');
    if (dot != std::string::npos) s.resize(dot);
    return s.empty() ? std::string("RECORD") : s;
}

// An empty line, or one holding only spaces and NUL bytes, is blank.
bool blankLine(std::string_view s) {
    return s.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
}

// Trims trailing spaces and NULs; a blank line becomes empty.
std::string withoutTrailingBlanks(std::string s) {
    const std::size_t end = s.find_last_not_of(std::string_view(" \0", 2));
    s.resize(end == std::string::npos ? 0 : end + 1);
    return s;
}

} // namespace

RecorderFileName recorderFileName(const std::string& macroDir, const std::string& sessionFileName) {
    const std::string base = upperBase(sessionFileName);
    RecorderFileName r;
    r.path = (fs::path(macroDir) / (base + ".TMS")).string();
    std::error_code ec;
    if (!fs::exists(r.path, ec)) {
        r.ok = true;
        return r;
    }
    // Eight characters at most with the digit, as the file lists have always shown them.
    const std::string stem = base.substr(0, 7);
    for (char digit = '1'; digit <= '9'; ++digit) {
        r.path = (fs::path(macroDir) / (stem + digit + ".TMS")).string();
        if (!fs::exists(r.path, ec)) {
            r.ok = true;
            return r;
        }
    }
    return r;
}

std::string sendLiteral(std::string_view typed) {
    return escaped(typed, false);
}

std::string promptLiteral(std::string_view prompt) {
    return escaped(prompt, true);
}

std::string recorderHeader() {
    std::string h = "; Macro recorded";
    h.resize(52, ' ');
    return h + "\r\n\r\n";
}

// Waits for either on-line state: a direct line never reports the modem's.
std::string connectionPreamble(std::string_view sessionFileName) {
    // Bytes below 32 are dropped and quotes doubled, so the name cannot break out of its literal.
    std::string name;
    for (unsigned char c : sessionFileName)
        if (c >= 32) name += c == '"' ? std::string("\"\"") : std::string(1, char(c));
    // The generated macro opens the session, loops until ONLINE? is 1 or 2, then loops until TIME?
    // passes its starting value plus 2.
    return "OPEN(\"" + name + "\",\"\",1)  START\r\n\r\nDO  UNTIL((ONLINE?==1)||(ONLINE?==2))\r\n" +
           "i = TIME? + 2\r\nDO  UNTIL(TIME?>i)\r\n";
}

Recorder::~Recorder() {
    // Only closes the file; no closing lines are written.
    abandon();
}

int Recorder::start(const std::string& path, bool connected, std::string_view sessionFileName,
                    const RecorderScreen& screen) {
    // Any earlier recording is closed first, without its closing lines.
    abandon();
    // "x": never over a file that appeared since the name was chosen.
    file_ = std::fopen(path.c_str(), "wbx");
    // Kept even when the open fails, because the caller shows this path with the message.
    path_ = path;
    if (!file_) return base::msg::CannotCreateFile;
    bytesWritten_ = 0;
    typed_.clear();
    prompt_.clear();
    promptTaken_ = continuation_ = false;
    firstBlock_ = true;
    // Set to the current line so the first key does not count as a new line. firstBlock_ stays
    // true, so that first block gets no PROMPT.
    rememberedLine_ = screen.cursorLine();
    // On failure, write has already closed the file.
    if (int m = write(recorderHeader())) return m;
    if (connected) return write(connectionPreamble(sessionFileName));
    return 0;
}

int Recorder::write(std::string_view text) {
    // The bytes are counted only when both the write and the flush succeed; finish compares this
    // count with the header size.
    if (!file_) return base::msg::DiskFull;
    const bool ok =
        std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
    if (ok) {
        bytesWritten_ += long(text.size());
        return 0;
    }
    abandon();
    return base::msg::DiskFull;
}

int Recorder::typed(std::uint8_t c, const RecorderScreen& screen) {
    // When not recording, the key is ignored and 0 returned.
    return recording() ? step(&c, screen) : 0;
}

int Recorder::flush(const RecorderScreen& screen) {
    return recording() ? step(nullptr, screen) : 0;
}

int Recorder::connectionMade(std::string_view sessionFileName) {
    return recording() ? write(connectionPreamble(sessionFileName)) : 0;
}

// A null c means flush. The waiting block is written before the line state is reset, because
// writeBlock still needs the old line's prompt and continuation flag.
int Recorder::step(const std::uint8_t* c, const RecorderScreen& screen) {
    const int line = screen.cursorLine();
    // Flushing writes what waits even on the same line: nothing typed is lost at the end.
    if (!typed_.empty() && (rememberedLine_ != line || !c))
        if (int m = writeBlock()) return m;
    // On a new line the next block gets a prompt: firstBlock_ stays false from here on.
    if (rememberedLine_ != line) {
        rememberedLine_ = line;
        prompt_.clear();
        promptTaken_ = continuation_ = firstBlock_ = false;
    }
    if (!c) return 0;
    // The prompt is read once per line, before the key is added, and never for continuation text.
    if (!promptTaken_ && !continuation_) capturePrompt(screen);
    // Measured after escaping, so a control byte counts twice. Example: with 200 plain bytes
    // waiting, the 201st first writes those 200 with their prompt; the rest of the line then goes
    // out without one.
    if (sendLiteral(typed_ + char(*c)).size() > kMaxSendLiteral) {
        // More typed on one line than a literal holds: what came so far goes out now.
        if (int m = writeBlock()) return m;
        continuation_ = true;
    }
    typed_ += char(*c);
    return 0;
}

// With the cursor past column 0, the prompt is the text to its left. At column 0 (and not in the
// first block) it looks at the cursor line and up to two lines above. Example: cursor line blank,
// line above "Password:" gives "Password:\r\n"; two blank lines give "\r\n\r\n" at the end.
void Recorder::capturePrompt(const RecorderScreen& screen) {
    promptTaken_ = true;
    prompt_.clear();
    const int line = screen.cursorLine();
    const int col = screen.cursorColumn();
    if (col > 0) {
        prompt_ = screen.lineText(line).substr(0, std::size_t(col));
    } else if (!firstBlock_) {
        std::string ends = "\r";
        for (int above = 0; above < 3 && line - above >= 0; ++above) {
            const std::string text = screen.lineText(line - above);
            if (!blankLine(text)) {
                prompt_ = withoutTrailingBlanks(text) + ends;
                break;
            }
            ends = above == 0 ? "\r\n" : ends + "\r\n";
        }
    }
    // The end of the prompt is what the remote side showed last: keep that part.
    while (!prompt_.empty() && promptLiteral(prompt_).size() > kMaxPromptLiteral)
        prompt_.erase(0, 1);
}

// The first block and continuation blocks send at once; the others first wait, in the generated
// macro, until PROMPT? is non-zero after the PSTR.
int Recorder::writeBlock() {
    std::string block;
    if (!firstBlock_ && !continuation_ && !prompt_.empty())
        block = "PROMPT\r\n  PSTR(2,1,\"" + promptLiteral(prompt_) +
                "\")\r\nPEND\r\nDO i=PROMPT? UNTIL(i)\r\n";
    block += "SEND(\"" + sendLiteral(typed_) + "\")\r\n\r\n";
    typed_.clear();
    prompt_.clear();
    promptTaken_ = false;
    firstBlock_ = false;
    return write(block);
}

Recorder::Finish Recorder::finish(bool flushFirst, const RecorderScreen& screen) {
    // Nothing can be written without an open file, so this reports Failed.
    if (!recording()) return Finish::Failed;
    // A preamble also counts towards bytesWritten_, so a connected recording with no keys is kept.
    if (bytesWritten_ <= long(kHeaderBytes) && typed_.empty()) {
        std::fclose(file_);
        file_ = nullptr;
        std::error_code ec;
        fs::remove(path_, ec);
        return Finish::Empty;
    }
    // A failed write has already closed the file, so Failed needs no clean-up here.
    if (flushFirst && flush(screen)) return Finish::Failed;
    // Writes what is still waiting when flushFirst is false.
    if (!typed_.empty() && writeBlock()) return Finish::Failed;
    if (write("HALT\r\nEND\r\n")) return Finish::Failed;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed ? Finish::Written : Finish::Failed;
}

// No closing lines are written, and it can be called again with no effect.
void Recorder::abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

} // namespace telvora::macro
