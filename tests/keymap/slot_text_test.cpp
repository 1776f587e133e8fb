// Entry and display forms of the remapper's key editors.
#include "terminal/keys/slot_text.h"

#include <gtest/gtest.h>

namespace telvora::terminal::keys {
namespace {

// What is typed into a key editor and the bytes that must be stored for it.
struct EntryCase {
    const char* typed;
    std::string stored;
};

class EntryForm : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryForm, StoresTheBytes) {
    EXPECT_EQ(fromEntryForm(GetParam().typed), GetParam().stored) << GetParam().typed;
}

// ^ and a character stores that character minus 64, and a lower-case letter counts as its capital,
// so ^m is CR. ^^ is a literal caret, and a caret at the end is dropped. >>DEL<< in any case is
// DEL only as the whole text. ^? is 0x3f minus 64, which wraps to 0xff. At most 9 bytes are kept,
// and only 14 characters are read, so ten ^[ pairs give 7 ESC bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryForm,
    testing::Values(EntryCase{"^[OP", "\x1bOP"}, EntryCase{"^m", "\r"}, EntryCase{"^^x", "^x"},
                    EntryCase{"ab^", "ab"}, EntryCase{">>DEL<<", "\x7f"},
                    EntryCase{">>del<<", "\x7f"},
                    EntryCase{"a>>DEL<<", "a>>DEL<<"},    // only the whole text means DEL
                    EntryCase{"a^@b", "a"},               // a zero byte ends the string
                    EntryCase{"^?", "\xff"},              // '?' - 64, modulo 256
                    EntryCase{"0123456789", "012345678"}, // at most 9 bytes
                    EntryCase{"^[^[^[^[^[^[^[^[^[^[", "\x1b\x1b\x1b\x1b\x1b\x1b\x1b"}, // 14 chars
                    EntryCase{"", ""}));

// Bytes below 0x20 show as a caret and the byte plus 64, DEL shows by name, and bytes from 0x80 up
// show unchanged.
TEST(DisplayForm, ShowsControlBytesWithACaretAndDelByName) {
    EXPECT_EQ(displayForm("\x1bOP"), "^[OP");
    EXPECT_EQ(displayForm("\x7f"), ">>DEL<<");
    EXPECT_EQ(displayForm("\x1b[H\x1b[2J"), "^[[H^[[2J");
    EXPECT_EQ(displayForm("a\xe9"), "a\xe9");
}

// Each listed byte string survives the trip to its display form and back through the entry form.
TEST(DisplayForm, ReadsBackAsTheSameBytes) {
    for (std::string s : {"\x1bOQ", "\r", "\t", "\b", "\x7f", "\x1b[H\x1b[2J", "abc"})
        EXPECT_EQ(fromEntryForm(displayForm(s)), s) << displayForm(s);
}

} // namespace
} // namespace telvora::terminal::keys
