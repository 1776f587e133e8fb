// The macro recorder: writes a macro source from what the user types in a terminal session.
// Each block pairs the prompt the remote side showed (read from the screen at the first
// key typed after a new line) with everything typed until the remote side starts a new
// line; replayed, the macro waits for that prompt and sends the same keys.
//
// Text from the line and the keyboard ends up inside string literals of the source, so it
// is escaped: a quote doubled, "^" as "^^", control bytes as "^X", and in prompt patterns
// "~" as "~~". Nothing the remote side shows can close a literal and become a statement.
#pragma once
#include "base/message_ids.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace telvora::macro {

// What the recorder reads from the terminal's screen.
class RecorderScreen {
public:
    virtual ~RecorderScreen() = default;
    virtual int cursorLine() const = 0;
    virtual int cursorColumn() const = 0;
    // The characters of a screen line; empty for a line that does not exist.
    virtual std::string lineText(int line) const = 0;
};

// Messages the recorder's owner shows.

// The file a recording goes to: macroDir + the session name up to its last dot + ".TMS"
// ("RECORD" without a session), then with the digits 1..9 while such a file exists.
// ok is false when the ninth exists too; path is then the last name tried.
struct RecorderFileName {
    std::string path;
    bool ok = false;
};
RecorderFileName recorderFileName(const std::string& macroDir, const std::string& sessionFileName);

// String-literal bodies for recorded text: the SEND text and the PSTR pattern.
std::string sendLiteral(std::string_view typed);
std::string promptLiteral(std::string_view prompt);

// The first line of every recorded file, padded so the comment shows in the file lists.
std::string recorderHeader();
// Written at the start of a connected recording and at every connection while recording.
std::string connectionPreamble(std::string_view sessionFileName);

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates path and writes the header (and the preamble when connected). 0 on success,
    // else the message to show with path.
    int start(const std::string& path, bool connected, std::string_view sessionFileName,
              const RecorderScreen& screen);
    bool recording() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    // A key the user typed (one byte on the line). 0, or 1502 when a block could not be
    // written: the recording has then ended and the file is closed.
    int typed(std::uint8_t c, const RecorderScreen& screen);
    // A block written for what waits (disconnection, the end of the recording).
    int flush(const RecorderScreen& screen);
    // The terminal started a new line: the next key begins a new block.
    void lineFeed() { rememberedLine_ = -1; }
    int connectionMade(std::string_view sessionFileName);

    // Ends the recording. With only the header written the file is deleted and Empty
    // returned; otherwise the rest is flushed (when flushFirst) and the end written.
    enum class Finish { Empty, Written, Failed };
    Finish finish(bool flushFirst, const RecorderScreen& screen);
    // Drops the recording (a macro prompt took the keyboard): the file stays as it is.
    void abandon();

private:
    int step(const std::uint8_t* c, const RecorderScreen& screen);
    int writeBlock();
    void capturePrompt(const RecorderScreen& screen);
    int write(std::string_view text);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string typed_;  // raw bytes typed since the last block
    std::string prompt_; // raw bytes of the captured prompt, "^M"/"^J" as CR/LF
    bool promptTaken_ = false;
    int rememberedLine_ = -1;
    bool firstBlock_ = true;
    bool continuation_ = false; // the typed text overflowed: the rest sends without a prompt
    long bytesWritten_ = 0;
};

} // namespace telvora::macro
