// The script runner behind terminal_script_test.
#include "terminal_script.h"

#include "terminal/playback_dump.h"
#include "terminal/terminal.h"

#include <memory>
#include <sstream>

namespace telvora::test {

using namespace telvora::terminal;

namespace {

// Collects everything the terminal sends back to the host or signals, for the ?reply, ?beeps and
// ?printer checks; Runner rebuilds it each time it makes a fresh terminal.
struct Recorder : ReplySink, TerminalEvents {
    std::string replies;
    int beeps = 0;
    bool printer = false;
    // Replies are appended, so answers from several PUSH lines pile up until a ?reply check reads
    // and clears them.
    void reply(std::span<const std::uint8_t> b) override { replies.append(b.begin(), b.end()); }
    void beep() override { ++beeps; }
    void printerEcho(bool on) override { printer = on; }
};

// Leading spaces and tabs go, and a trailing '\r' goes too, so scripts saved with CRLF line ends
// still match; for a line that is only "\r", b is npos and b - a + 1 wraps to 0, giving "".
std::string trim(const std::string& s) {
    auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Returns false for an unknown key or an emulation name that emulationFromName rejects; playback
// is no TerminalSettings field, so it is handed back through its own reference.
bool applySetting(TerminalSettings& s, bool& playback, const std::string& key,
                  const std::string& v) {
    // Parsed once for every key; atoi gives 0 for text that is not a number, which leaves a flag
    // such as autoWrap off.
    int n = std::atoi(v.c_str());
    if (key == "emulation") {
        auto e = emulationFromName(v);
        if (!e) return false;
        s.emulation = *e;
    } else if (key == "columns")
        s.columns = n;
    else if (key == "scrollPages")
        s.scrollPages = n;
    else if (key == "tabWidth")
        s.tabWidth = n;
    else if (key == "autoWrap")
        s.autoWrap = n != 0;
    else if (key == "crOnLf")
        s.crOnLf = n != 0;
    else if (key == "lfOnCr")
        s.lfOnCr = n != 0;
    else if (key == "nondestructiveBackspace")
        s.nondestructiveBackspace = n != 0;
    else if (key == "answerback")
        s.answerback = unquote(v);
    else if (key == "ansiBold")
        s.colors.ansiBold = n != 0;
    else if (key == "bold")
        s.colors.bold = n;
    else if (key == "iceColors")
        s.colors.iceColors = n != 0;
    else if (key == "displayColors")
        s.colors.displayColors = n;
    else if (key == "utf8")
        s.utf8 = n != 0;
    else if (key == "playback")
        playback = n != 0;
    else
        return false;
    return true;
}

class Runner {
public:
    // Each raw line is counted before it is trimmed or skipped, so failure line numbers match the
    // script file, including its blank and # lines.
    std::vector<ScriptFailure> run(const std::string& text) {
        fresh();
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) {
            ++lineNo_;
            std::string line = trim(raw);
            if (line.empty() || line[0] == '#') continue;
            if (line[0] == '!') {
                // The title prefixes every failure reported after it until the next ! line.
                title_ = line.substr(1);
            } else if (line.rfind("SET ", 0) == 0) {
                // The value is the rest of the line after the key, so an answerback with spaces
                // survives; its leading blank is removed by trim.
                std::istringstream f(line.substr(4));
                std::string key, value;
                f >> key;
                std::getline(f, value);
                // A rejected SET is reported and the terminal is still rebuilt, so the lines that
                // follow run against a fresh one.
                if (!applySetting(settings_, playback_, key, trim(value))) fail("bad SET: " + line);
                fresh();
            } else if (line == "RESET") {
                fresh();
            } else if (line.rfind("PUSH ", 0) == 0) {
                term_->write(unquote(trim(line.substr(5))));
            } else if (line[0] == '?') {
                check(line.substr(1));
            } else {
                fail("unknown line: " + line);
            }
        }
        return failures_;
    }

private:
    // The terminal is replaced first and then the recorder is emptied, so beeps, replies and
    // printer state from earlier lines never reach later checks; rec_ is a member and keeps its
    // address, so the new terminal's hooks point at it.
    void fresh() {
        term_ = std::make_unique<Terminal>(settings_);
        rec_ = Recorder{};
        term_->setReplySink(&rec_);
        term_->setEvents(&rec_);
        term_->setPlayback(playback_);
    }
    // Failures carry the current line number and the bracketed title.
    void fail(const std::string& m) { failures_.push_back({lineNo_, "[" + title_ + "] " + m}); }
    void expectEq(const std::string& what, const std::string& got, const std::string& want) {
        if (got != want) fail(what + ": got \"" + got + "\", want \"" + want + "\"");
    }

    // A check is "what args = value"; the spaces round '=' are required, and the left side is read
    // word by word with a stream.
    void check(const std::string& c) {
        auto eq = c.find(" = ");
        if (eq == std::string::npos) return fail("bad check: " + c);
        std::string lhs = trim(c.substr(0, eq));
        std::string rhs = trim(c.substr(eq + 3));
        std::istringstream l(lhs);
        std::string what;
        l >> what;
        const Screen& s = term_->screen();
        bool vt = settings_.emulation == Emulation::Vt102;
        int a = 0, b = 0;
        char comma = 0;
        if (what == "cursor") {
            expectEq("cursor",
                     std::to_string(s.cursorRow()) + "," + std::to_string(s.cursorColumn()), rhs);
        } else if (what == "row") {
            l >> a;
            expectEq("row " + std::to_string(a), screenRowText(s, a, vt), unquote(rhs));
        } else if (what == "attr") {
            // ROW,COL is read as two integers with the comma swallowed into a char.
            l >> a >> comma >> b;
            std::string row = screenRowAttributes(s, a);
            // Each cell takes two hex characters in the attribute string, so column 3 is read from
            // offsets 6 and 7.
            expectEq("attr " + std::to_string(a) + "," + std::to_string(b),
                     row.substr(static_cast<std::size_t>(2 * b), 2), rhs);
        } else if (what == "mark") { // blink 1, reverse 2 (the Ansi emulations)
            l >> a >> comma >> b;
            // ROW counts from the screen top; lines beyond the last used one report "0" without
            // being indexed.
            const int line = s.screenTop() + a;
            expectEq("mark " + std::to_string(a) + "," + std::to_string(b),
                     line <= s.lastUsedLine() ? std::to_string(s.marks(line)[b]) : "0", rhs);
        } else if (what == "linesize") {
            l >> a;
            expectEq("linesize", std::to_string(static_cast<int>(s.lineSize(s.screenTop() + a))),
                     rhs);
        } else if (what == "reply") {
            expectEq("reply", rec_.replies, unquote(rhs));
            // Cleared so the next ?reply sees only answers sent after this one.
            rec_.replies.clear();
        } else if (what == "screentop") {
            expectEq("screentop", std::to_string(s.screenTop()), rhs);
        } else if (what == "lastused") {
            expectEq("lastused", std::to_string(s.lastUsedLine()), rhs);
        } else if (what == "beeps") {
            expectEq("beeps", std::to_string(rec_.beeps), rhs);
        } else if (what == "printer") {
            expectEq("printer", rec_.printer ? "1" : "0", rhs);
        } else {
            fail("unknown check: " + what);
        }
    }

    TerminalSettings settings_;
    bool playback_ = false;
    std::unique_ptr<Terminal> term_;
    Recorder rec_;
    std::vector<ScriptFailure> failures_;
    std::string title_;
    int lineNo_ = 0;
};

// Any character that is not a hex digit counts as 0.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

} // namespace

std::string unquote(const std::string& lit) {
    std::string s = lit;
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char e = s[++i];
        switch (e) {
        case 'e': out += '\033'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'x':
            // \x takes exactly two following characters; "\x1b" gives byte 0x1b and i moves past
            // both digits.
            if (i + 2 < s.size()) {
                out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
                i += 2;
            }
            break;
        default: out += e; break;
        }
    }
    return out;
}

// A new Runner per script, so no settings or failures carry over between scripts.
std::vector<ScriptFailure> runTerminalScript(const std::string& text) {
    return Runner().run(text);
}

// Lines are taken to begin with "SET " and are replayed in order, so a later SET of the same key
// wins; bad lines are skipped silently and the playback flag is dropped.
terminal::TerminalSettings settingsFrom(const std::vector<std::string>& setLines) {
    TerminalSettings s;
    bool playback = false;
    for (const std::string& line : setLines) {
        std::istringstream f(line.substr(4));
        std::string key, value;
        f >> key;
        std::getline(f, value);
        applySetting(s, playback, key, trim(value));
    }
    return s;
}

// The first stream collects PUSH data before any SET or RESET; each SET or RESET opens a new
// stream with all SET lines so far, matching Runner, whose settings persist across fresh
// terminals. For SET a, PUSH x, RESET, PUSH y the streams are {}, {[a], "x"} and {[a], "y"}.
std::vector<ScriptStream> scriptStreams(const std::string& text) {
    std::vector<ScriptStream> out(1);
    std::vector<std::string> settings;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        std::string line = trim(raw);
        bool set = line.rfind("SET ", 0) == 0;
        if (set || line == "RESET") {
            if (set) settings.push_back(line);
            out.push_back({settings, {}});
        } else if (line.rfind("PUSH ", 0) == 0) {
            out.back().bytes += unquote(trim(line.substr(5)));
        }
    }
    return out;
}

} // namespace telvora::test
