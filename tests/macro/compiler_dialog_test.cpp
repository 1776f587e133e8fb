// DIALOGBOX ... DEND in the compiler: the template and binding block against bytes written
// out by hand, the instruction that points at them, error codes 12, 13 and 14, the limits
// of each kind and the ids that no two controls share.
#include "macro/compiled_dialog.h"
#include "macro/compiler.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace telvora::macro;

namespace {

const char* const kExample = "x = 0\r\n"
                             "DIALOGBOX 10, 20, 100, 60, 20, \"Pick\"\r\n"
                             "  HELPID 7\r\n"
                             "  LTEXT 4, 4, 40, 8, \"&Colour:\"\r\n"
                             "  listbox 4, 14, 50, 30, cols$, col$\r\n"
                             "  CHECKBOX 60, 14, 30, 10, \"Bold\", b\r\n"
                             "  DEFPUSHBUTTON 60, 40, 30, 14, \"OK\"\r\n"
                             "DEND\r\n"
                             "y = b\r\n"
                             "END\r\n";

TEST(DialogCompile, TemplateBindingAndInstructionAreTheHandWrittenBytes) {
    const CompileResult r = compileMacro(kExample);
    ASSERT_TRUE(r.ok()) << r.error.code << " line " << r.error.line;
    const std::vector<std::uint8_t> tmpl = {
        0xE0, 0x00, 0xC8, 0x90,                         // captioned, modal frame, small font
        0x04,                                           // four controls
        0x0A, 0x00, 0x14, 0x00, 0x64, 0x00, 0x3C, 0x00, // 10, 20, 100, 60
        0x00, 0x00,                                     // no menu, standard class
        'P', 'i', 'c', 'k', 0x00,                       // caption
        0x08, 0x00, 'H', 'e', 'l', 'v', 0x00,           // 8 point Helv
        // LTEXT
        0x04, 0x00, 0x04, 0x00, 0x28, 0x00, 0x08, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x50, 0x82,
        '&', 'C', 'o', 'l', 'o', 'u', 'r', ':', 0x00, 0x00,
        // LISTBOX: id 1058
        0x04, 0x00, 0x0E, 0x00, 0x32, 0x00, 0x1E, 0x00, 0x22, 0x04, 0x83, 0x00, 0xA1, 0x50, 0x83,
        0x00, 0x00,
        // CHECKBOX: id 1032
        0x3C, 0x00, 0x0E, 0x00, 0x1E, 0x00, 0x0A, 0x00, 0x08, 0x04, 0x02, 0x00, 0x01, 0x50, 0x80,
        'B', 'o', 'l', 'd', 0x00, 0x00,
        // DEFPUSHBUTTON: id 1
        0x3C, 0x00, 0x28, 0x00, 0x1E, 0x00, 0x0E, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x50, 0x80,
        'O', 'K', 0x00, 0x00};
    EXPECT_EQ(r.macro.dialogs, tmpl);

    // Integer names: X (3), B (4), Y; string names: COLS$ (3), COL$ (259).
    std::vector<std::uint8_t> binding(kBindingBytes, 0);
    binding[0] = 1;                      // one list box
    binding[8] = 1;                      // one check box
    binding[24] = 3;                     // COLS$
    binding[32] = 0x03, binding[33] = 1; // COL$
    binding[224] = 4;                    // B
    ASSERT_GE(r.macro.constants.size(), 4 + kBindingBytes);
    // the pool holds x's 0 first, then the block
    EXPECT_EQ(std::vector<std::uint8_t>(r.macro.constants.begin() + 4,
                                        r.macro.constants.begin() + 4 + kBindingBytes),
              binding);
    const std::vector<std::uint16_t> dialogInstruction = {32, 0, std::uint16_t(tmpl.size()),
                                                          4,  7, 20};
    ASSERT_GE(r.macro.code.size(), 9u);
    EXPECT_EQ(std::vector<std::uint16_t>(r.macro.code.begin() + 3, r.macro.code.begin() + 9),
              dialogInstruction);
    // the statement after DEND compiled on, using the variable the dialog created
    EXPECT_EQ(r.macro.code[9], 1);
    EXPECT_EQ(r.macro.code[11], 4);

    // the encoder and decoder agree with the hand-written bytes both ways
    auto box = decodeDialogTemplate(tmpl);
    ASSERT_TRUE(box);
    EXPECT_EQ(encodeDialogTemplate(*box), tmpl);
    auto block = decodeBinding(binding);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->listSel[0], 0x103);
    EXPECT_EQ(controlKeyword(box->controls[1]), DialogKeyword::ListBox);
}

TEST(DialogCompile, StylesOfTheFrameByFlags) {
    struct Row {
        const char* frame;
        std::uint32_t style;
    };
    for (const Row& row :
         {Row{"DIALOGBOX 1,2,3,4", 0x94400020}, Row{"DIALOGBOX 1,2,3,4,16", 0x94400060},
          Row{"DIALOGBOX 1,2,3,4,4,\"t\"", 0x90C800A0},
          Row{"DIALOGBOX 1,2,3,4,13,\"t\"", 0x90C80020}}) {
        const CompileResult r = compileMacro(std::string(row.frame) + "\r\nDEND\r\nEND");
        ASSERT_TRUE(r.ok()) << row.frame;
        auto box = decodeDialogTemplate(r.macro.dialogs);
        ASSERT_TRUE(box) << row.frame;
        EXPECT_EQ(box->style, row.style) << row.frame;
    }
}

std::string dialogOf(const std::string& lines) {
    return "DIALOGBOX 0, 0, 200, 200\r\n" + lines + "DEND\r\nEND\r\n";
}
std::string repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

struct ErrorRow {
    std::string source;
    int code;
    int line;
};

class DialogFails : public testing::TestWithParam<ErrorRow> {};

TEST_P(DialogFails, CodeAndLine) {
    const CompileResult r = compileMacro(GetParam().source);
    EXPECT_EQ(r.error.code, GetParam().code) << GetParam().source;
    EXPECT_EQ(r.error.line, GetParam().line) << GetParam().source;
}

const std::string kEdit = "EDIT 1,1,1,1,E$\r\n";
const std::string kRadio = "RADIOBUTTON 1,1,1,1,\"r\",R\r\n";
const std::string kGroup = "BEGINGROUP_RADIOBUTTON 1,1,1,1,\"g\",G\r\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, DialogFails,
    testing::Values(
        // 12: a number missing or too large, on the frame or a control line
        ErrorRow{"DIALOGBOX END", 12, 1}, ErrorRow{"DIALOGBOX 1, 2, 3\r\nDEND END", 12, 2},
        ErrorRow{dialogOf("LTEXT 1, 2, x, 4, \"a\"\r\n"), 12, 2},
        ErrorRow{dialogOf("LTEXT 1, 2, 99999, 4, \"a\"\r\n"), 12, 2},
        // 13: no keyword, a missing text, a variable of the wrong type, a definition without
        // DEND, a radio button outside every group
        ErrorRow{dialogOf("BUTTON 1, 2, 3, 4, \"a\"\r\n"), 13, 2},
        ErrorRow{dialogOf("PUSHBUTTON 1, 2, 3, 4\r\n"), 13, 2},
        ErrorRow{dialogOf("EDIT 1, 2, 3, 4, NAME\r\n"), 13, 3},
        ErrorRow{dialogOf("CHECKBOX 1, 2, 3, 4, \"c\", N$\r\n"), 13, 3},
        ErrorRow{"DIALOGBOX 1,2,3,4\r\nLTEXT 1,2,3,4,\"a\"\r\n", 13, 3},
        ErrorRow{dialogOf(kRadio), 13, 3},
        ErrorRow{dialogOf(kGroup + "ENDGROUP_RADIOBUTTON 1,1,1,1,\"e\",E\r\n" + kRadio), 13, 5},
        // the limits of the binding block
        ErrorRow{dialogOf(repeat(kEdit, 17)), 13, 19},
        ErrorRow{dialogOf(repeat("LISTBOX 1,1,1,1,L$,S$\r\n", 5)), 13, 7},
        ErrorRow{dialogOf(repeat("CHECKBOX 1,1,1,1,\"c\",C\r\n", 17)), 13, 19},
        ErrorRow{dialogOf(repeat("VTEXT 1,1,1,1,V$\r\n", 9)), 13, 11},
        ErrorRow{dialogOf(repeat("COMBOBOX 1,1,1,1,L$,S$\r\n", 5)), 13, 7},
        ErrorRow{dialogOf(repeat("FLISTBOX 1,1,1,1,L$,S$\r\n", 5)), 13, 7},
        ErrorRow{dialogOf(repeat("STEXT 1,1,1,1,F$\r\n", 2)), 13, 4},
        ErrorRow{dialogOf(repeat("DIRPATH 1,1,1,1\r\n", 2)), 13, 4},
        ErrorRow{dialogOf(repeat(kGroup, 5)), 13, 7},
        ErrorRow{dialogOf(kGroup + repeat(kRadio, 16)), 13, 19},
        ErrorRow{dialogOf(repeat("PUSHBUTTON 1,1,1,1,\"p\"\r\n", 99)), 13, 101},
        ErrorRow{dialogOf(repeat("UPDATEPB 1,1,1,1,\"u\"\r\n", 51)), 13, 53},
        ErrorRow{dialogOf(repeat("LTEXT 1,1,1,1,\"t\"\r\n", 256)), 13, 257},
        // 14: the template area is full (ten dialogs of over 2,000 bytes each); the error
        // stands on the DEND of the tenth
        ErrorRow{repeat("DIALOGBOX 0,0,1,1\r\n" +
                            repeat("LTEXT 1,1,1,1,\"" + std::string(200, 'w') + "\"\r\n", 10) +
                            "DEND\r\n",
                        10) +
                     "END",
                 14, 120},
        // 14: the constant pool has no room left for the binding block
        ErrorRow{repeat("A$ = \"" + std::string(255, 'c') + "\"\r\n", 81) +
                     "DIALOGBOX 0,0,1,1\r\nDEND\r\nEND",
                 14, 83}));

TEST(DialogCompile, EveryControlOfTheLimitsHasAnIdOfItsOwn) {
    std::string lines =
        repeat(kEdit, 16) + repeat("LISTBOX 1,1,1,1,L$,S$\r\n", 4) +
        repeat("CHECKBOX 1,1,1,1,\"c\",C\r\n", 16) + repeat("PUSHBUTTON 1,1,1,1,\"p\"\r\n", 30) +
        repeat("UPDATEPB 1,1,1,1,\"u\"\r\n", 30) + repeat("VTEXT 1,1,1,1,V$\r\n", 8) +
        repeat("FLISTBOX 1,1,1,1,L$,S$\r\n", 4) + repeat("COMBOBOX 1,1,1,1,L$,S$\r\n", 4) +
        "STEXT 1,1,1,1,F$\r\nSEDIT 1,1,1,1,G$\r\nDIRLISTBOX 1,1,1,1,P$,Q$\r\n"
        "DIRPATH 1,1,1,1\r\nDEFPUSHBUTTON 1,1,1,1,\"OK\"\r\n"
        "CANCELBUTTON 1,1,1,1,\"No\"\r\n";
    for (int g = 0; g < 4; ++g)
        lines += kGroup + repeat(kRadio, 14) + "ENDGROUP_RADIOBUTTON 1,1,1,1,\"e\",E\r\n";
    // at most 255 controls: the rest of the pushbuttons and update buttons are left out
    const CompileResult r = compileMacro(dialogOf(lines));
    ASSERT_TRUE(r.ok()) << r.error.code << " line " << r.error.line;
    auto box = decodeDialogTemplate(r.macro.dialogs);
    ASSERT_TRUE(box);
    ASSERT_EQ(box->controls.size(), 16u + 4 + 16 + 30 + 30 + 8 + 4 + 4 + 6 + 64);
    std::set<std::uint16_t> ids;
    std::map<DialogKeyword, int> kinds;
    for (const auto& c : box->controls) {
        EXPECT_TRUE(ids.insert(c.id).second) << "id " << c.id << " given twice";
        ++kinds[controlKeyword(c)];
    }
    // the run-time tells every control's kind from the template alone
    using K = DialogKeyword;
    const std::map<DialogKeyword, int> expected = {
        {K::Edit, 16},         {K::ListBox, 4},      {K::CheckBox, 16},   {K::PushButton, 30},
        {K::UpdatePb, 30},     {K::VText, 8},        {K::FListBox, 4},    {K::ComboBox, 4},
        {K::SText, 1},         {K::SEdit, 1},        {K::DirListBox, 1},  {K::DirPath, 1},
        {K::DefPushButton, 1}, {K::CancelButton, 1}, {K::RadioButton, 64}};
    EXPECT_EQ(kinds, expected);
    // the control after a group's end carries the group bit
    const auto& afterFirstGroup = box->controls[box->controls.size() - 48];
    EXPECT_EQ(afterFirstGroup.style, 0x50030004u | kGroupStyle);
}

TEST(DialogCompile, DecodersRefuseDamagedBytes) {
    const CompileResult r = compileMacro(kExample);
    ASSERT_TRUE(r.ok());
    std::vector<std::uint8_t> t = r.macro.dialogs;
    for (std::size_t cut = 0; cut < t.size(); ++cut)
        EXPECT_FALSE(decodeDialogTemplate(std::span(t).first(cut))) << cut;
    t.push_back(0);
    EXPECT_FALSE(decodeDialogTemplate(t));
    std::vector<std::uint8_t> b(kBindingBytes, 0);
    EXPECT_FALSE(decodeBinding(std::span(b).first(kBindingBytes - 1)));
    b[2] = 17; // seventeen edit fields
    EXPECT_FALSE(decodeBinding(b));
}

} // namespace
