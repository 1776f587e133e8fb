// Starting detached programs without a shell.
#include "file_fixture.h"
#include "platform/process.h"

#include <thread>

using namespace telvora::platform;
using telvora::platform::test::ScratchDir;

namespace {

using Process = ScratchDir;

// Starts are detached, so the test polls for the file for up to 1000 × 10 ms, about 10 seconds.
bool waitForFile(const std::string& p) {
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(p)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(Process, StartsWithTheArgumentsAsGiven) {
    // An argument with blanks and shell characters arrives as one word, unexpanded.
    std::string target = path("made by touch; $HOME");
    // The list form passes each element as one argument and uses no shell, so the ";" and "$HOME"
    // reach touch unchanged.
    ASSERT_TRUE(startDetached({"touch", target}));
    EXPECT_TRUE(waitForFile(target));
}

TEST_F(Process, CommandLineWithExtraArguments) {
    std::string target = path("extra");
    // The text is split into words like an "exec:" line, and the extra arguments follow it
    // untouched.
    ProcessResult r = startDetached("touch -m", {target});
    ASSERT_TRUE(r) << r.reason;
    EXPECT_TRUE(waitForFile(target));
}

TEST(ProcessFailures, ReasonsAreGiven) {
    ProcessResult missing = startDetached({"telvora-no-such-tool"});
    EXPECT_FALSE(missing);
    // The failure to start is reported right away in the result, not just in the detached child,
    // and the reason quotes the program name and the system's error text.
    EXPECT_EQ(missing.reason, "cannot start \"telvora-no-such-tool\": No such file or directory");
    EXPECT_FALSE(startDetached(std::vector<std::string>{}));
    // An empty argument list and a command line with an unclosed quote both fail instead of
    // starting anything.
    EXPECT_FALSE(startDetached("vi 'unclosed", {}));
}

} // namespace
