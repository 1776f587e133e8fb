// INI files: case-insensitive lookup, verbatim values, untouched comments and order.
#include "file_fixture.h"
#include "platform/ini_file.h"

using namespace telvora::platform;
using telvora::platform::test::ScratchDir;

namespace {

// The sample covers comment lines starting with ";" and with "#", blanks around "=", a ";" inside
// a value, a blank line and a line without "=", all of which must survive parsing and rewriting.
const char* const kSample = "; settings written by hand\n"
                            "[Telvora]\n"
                            "TfsDir=/home/me/sessions\n"
                            "# editor below\n"
                            "Editor = vi -c \"set nu\" ; not a comment\n"
                            "Backup=1\n"
                            "\n"
                            "[Ports]\n"
                            "COM1=/dev/ttyS0\n"
                            "garbage line without equals\n"
                            "COM2=/dev/ttyUSB0\n";

TEST(IniFile, LooksUpWithoutRegardToCase) {
    IniFile ini = IniFile::parse(kSample);
    EXPECT_EQ(ini.get("telvora", "TFSDIR"), "/home/me/sessions");
    // The blanks around "=" are removed, but the rest of the value is kept verbatim, including the
    // "; not a comment" part.
    EXPECT_EQ(ini.get("TELVORA", "editor"), "vi -c \"set nu\" ; not a comment");
    EXPECT_EQ(ini.get("ports", "com2"), "/dev/ttyUSB0");
    EXPECT_FALSE(ini.get("Ports", "COM3"));
    EXPECT_FALSE(ini.get("Nowhere", "COM1"));
    EXPECT_EQ(ini.value("Ports", "COM3", "/dev/ttyS2"), "/dev/ttyS2");
    // Sections and keys are listed in file order with their written case, whatever case was used
    // to ask for them.
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Telvora", "Ports"}));
    EXPECT_EQ(ini.keys("PORTS"), (std::vector<std::string>{"COM1", "COM2"}));
}

TEST(IniFile, UnchangedFileRoundTripsByteForByte) {
    // Parsing and printing an unchanged file gives back the exact input, CR LF line ends included.
    EXPECT_EQ(IniFile::parse(kSample).text(), kSample);
    const char* crlf = "[A]\r\nk=v\r\n";
    EXPECT_EQ(IniFile::parse(crlf).text(), crlf);
}

TEST(IniFile, SetChangesOnlyItsLine) {
    IniFile ini = IniFile::parse(kSample);
    // An existing key is replaced in place and keeps its written name, "Backup"; a new key goes
    // after the section's last line, even after a line without "=", and a new section is added at
    // the end after a blank line.
    ASSERT_TRUE(ini.set("TELVORA", "backup", "0"));      // existing key, other case
    ASSERT_TRUE(ini.set("Ports", "COM3", "exec:ssh h")); // new key in a section
    ASSERT_TRUE(ini.set("Colors", "Back", "7"));         // new section
    EXPECT_EQ(ini.text(), "; settings written by hand\n"
                          "[Telvora]\n"
                          "TfsDir=/home/me/sessions\n"
                          "# editor below\n"
                          "Editor = vi -c \"set nu\" ; not a comment\n"
                          "Backup=0\n"
                          "\n"
                          "[Ports]\n"
                          "COM1=/dev/ttyS0\n"
                          "garbage line without equals\n"
                          "COM2=/dev/ttyUSB0\n"
                          "COM3=exec:ssh h\n"
                          "\n"
                          "[Colors]\n"
                          "Back=7\n");
}

TEST(IniFile, RefusesWhatWouldBreakTheFormat) {
    IniFile ini;
    // Names that could not be read back are refused: a key with "=", an empty key, a section with
    // "]", and a key with a line break.
    EXPECT_FALSE(ini.set("S", "a=b", "v"));
    EXPECT_FALSE(ini.set("S", "", "v"));
    EXPECT_FALSE(ini.set("S]x", "k", "v"));
    EXPECT_FALSE(ini.set("S", "k\n[Evil]", "v"));
    // A value with line breaks is accepted but cut at the first break, so no "[Evil]" section
    // appears.
    EXPECT_TRUE(ini.set("S", "k", "first line\n[Evil]\nx=y"));
    EXPECT_EQ(ini.get("S", "k"), "first line");
    EXPECT_EQ(ini.sections(), std::vector<std::string>{"S"});
}

TEST(IniFile, Remove) {
    IniFile ini = IniFile::parse(kSample);
    EXPECT_TRUE(ini.remove("ports", "COM1"));
    // Removing a key that is already gone returns false.
    EXPECT_FALSE(ini.remove("ports", "COM1"));
    EXPECT_FALSE(ini.get("Ports", "COM1"));
    EXPECT_EQ(ini.get("Ports", "COM2"), "/dev/ttyUSB0");
}

using IniFileOnDisk = ScratchDir;

TEST_F(IniFileOnDisk, SaveAndLoadBack) {
    std::string p = path("telvora.ini");
    // A file that does not exist loads as an empty INI, not as an error.
    auto missing = IniFile::load(p);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->sections().empty());

    put(p, kSample);
    auto ini = IniFile::load(p);
    ASSERT_TRUE(ini);
    ini->set("Telvora", "Auto Size", "1");
    ASSERT_TRUE(ini->save(p));
    auto back = IniFile::load(p);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get("telvora", "auto size"), "1");
    // The 27 characters are the whole hand-written first comment line, which must still be first
    // after saving.
    EXPECT_EQ(contents(p).substr(0, 27), "; settings written by hand\n");

    std::string reason;
    // A path that cannot be read fails and gives a non-empty reason.
    EXPECT_FALSE(IniFile::load(dir_, &reason)); // a directory cannot be read
    EXPECT_FALSE(reason.empty());
}

} // namespace
