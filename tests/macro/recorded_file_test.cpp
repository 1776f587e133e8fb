// The end of a recording ("MACROREC") through its procedure: the recording kept under a
// name of the user's, a name that would leave the macro directory refused, an existing
// file replaced only when the user says so, Discard deleting the recording.
#include "macro/macro_dialogs.h"
#include "macro_runner.h"

#include <fstream>
#include <gtest/gtest.h>

namespace telvora {
namespace {

namespace fs = std::filesystem;
using dialogs::MemoryDialogItems;
using dialogs::Notify;
namespace ids = macro::recorded_ids;

struct Ended {
    bool ended;
    std::string file; // the recording's name afterwards
};

TEST(RecordedFile, RenameReplaceRefuseAndDiscard) {
    const fs::path dir = test::testDir("recorded-file");
    struct Row {
        std::string typed;
        std::vector<base::Button> answers;
        int button;
        Ended expected;
        std::vector<int> messages;
    };
    const std::vector<Row> rows = {
        {"BBS.TMS", {}, ids::Ok, {true, "BBS.TMS"}, {}},
        {"club", {}, ids::Ok, {true, "CLUB.TMS"}, {}}, // upper-cased, ".TMS" added
        {"OLD.TMS", {base::Button::No}, ids::Ok, {false, "BBS.TMS"}, {1501}},
        {"OLD.TMS", {base::Button::Yes}, ids::Ok, {true, "OLD.TMS"}, {1501}},
        {"../OUT.TMS", {}, ids::Ok, {false, "BBS.TMS"}, {}}, // stays in the macro directory
        {"BBS.TMS", {}, ids::Discard, {true, ""}, {}},
        {"KEPT.TMS", {}, dialogs::IdCancel, {true, "BBS.TMS"}, {}}, // kept as generated
    };
    for (const Row& r : rows) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "BBS.TMS") << "; Macro recorded\r\nEND\r\n";
        std::ofstream(dir / "OLD.TMS") << "old";
        test::FakeHost host;
        host.answers.assign(r.answers.begin(), r.answers.end());
        int compiled = 0;
        macro::MacroActions actions;
        actions.compile = [&](const std::string& path, bool) {
            ++compiled;
            return macro::compileFile(path);
        };
        macro::RecordedFileProcedure p(dir.string(), "BBS.TMS", actions, host);
        MemoryDialogItems d(*dialogs::builtInDialog("MACROREC"));
        p.init(d);
        EXPECT_EQ(d.text(ids::Path), dir.string());
        d.setText(ids::Name, r.typed);
        p.command(d, r.button, Notify::Clicked);
        EXPECT_EQ(d.ended(), r.expected.ended) << r.typed;
        std::vector<int> shown;
        for (const auto& b : host.boxes)
            shown.push_back(b.textId);
        EXPECT_EQ(shown, r.messages) << r.typed;
        if (r.expected.file.empty()) {
            EXPECT_FALSE(fs::exists(dir / "BBS.TMS"));
            continue;
        }
        EXPECT_EQ(p.finalName(), r.expected.file) << r.typed;
        EXPECT_TRUE(fs::exists(dir / r.expected.file)) << r.typed;
        const bool okEnded = r.button == ids::Ok && r.expected.ended;
        EXPECT_EQ(compiled, okEnded ? 1 : 0) << r.typed;
        if (r.expected.file != "BBS.TMS") {
            EXPECT_FALSE(fs::exists(dir / "BBS.TMS")) << r.typed;
        }
    }
}

} // namespace
} // namespace telvora
