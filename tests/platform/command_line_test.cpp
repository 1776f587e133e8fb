// Word splitting of "exec:" command lines.
#include "platform/command_line.h"

#include <gtest/gtest.h>

using namespace telvora::platform;

namespace {

struct Case {
    const char* line;
    std::vector<std::string> args;
    const char* error;
};

// The table fixes the quoting rules: single quotes keep a backslash literal, so "'it\'s" closes at
// the second quote and gives "it\s"; inside double quotes a backslash escapes only a quote or a
// backslash, so "\n" stays two characters; ";" and "|" are plain characters, and "$HOME" is never
// expanded.
TEST(SplitCommandLine, Table) {
    const Case cases[] = {
        {"ssh host", {"ssh", "host"}, ""},
        {"  a \t b  ", {"a", "b"}, ""},
        {"say 'two words'", {"say", "two words"}, ""},
        {"say \"two words\"", {"say", "two words"}, ""},
        {"a'b'\"c\"d", {"abcd"}, ""},
        {"x ''", {"x", ""}, ""},
        {"a\\ b", {"a b"}, ""},
        {"'$HOME' \"$HOME\"", {"$HOME", "$HOME"}, ""},
        {"\"a\\\"b\\\\c\\n\"", {"a\"b\\c\\n"}, ""},
        {"'it\\'s", {"it\\s"}, ""},
        {"echo 'open", {}, "unterminated single quote"},
        {"echo \"open", {}, "unterminated double quote"},
        {"trail\\", {}, "backslash at the end of the command"},
        {"   ", {}, "empty command"},
        {"a;b|c", {"a;b|c"}, ""},
    };
    // Each failing line expects an empty argument list as well as its message, so a splitter that
    // fails must not return the words it had gathered so far.
    for (const auto& c : cases) {
        SplitResult r = splitCommandLine(c.line);
        EXPECT_EQ(r.args, c.args) << c.line;
        EXPECT_EQ(r.error, c.error) << c.line;
    }
}

} // namespace
