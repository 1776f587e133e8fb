/*
 * Converts DialogBox and DialogBinding to and from bytes. The put helpers append little-endian
 * fields and NUL-terminated texts for the template, and Cursor reads them back, turning any
 * overrun into one failure checked at the end. The binding is a fixed 297-byte block read and
 * written word by word at fixed offsets, with its counts checked after decoding. The id helpers
 * and controlKeyword tie control kinds to the ids, classes and styles in the template.
 */
#include "macro/compiled_dialog.h"

namespace telvora::macro {
namespace {

void put8(std::vector<std::uint8_t>& o, std::uint8_t v) {
    o.push_back(v);
}
void put16(std::vector<std::uint8_t>& o, std::uint16_t v) {
    o.push_back(std::uint8_t(v));
    o.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    put16(o, std::uint16_t(v));
    put16(o, std::uint16_t(v >> 16));
}
void putText(std::vector<std::uint8_t>& o, const std::string& s) {
    o.insert(o.end(), s.begin(), s.end());
    o.push_back(0);
}

// Reads little-endian fields; once anything runs past the end every later read fails too.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> b) : b_(b) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return p_ == b_.size(); }
    std::uint8_t u8() {
        // fail() yields 0 and latches ok_, so every later read also returns 0 and the caller
        // checks ok() once.
        if (!ok_ || p_ >= b_.size()) return fail();
        return b_[p_++];
    }
    std::uint16_t u16() {
        const std::uint16_t lo = u8();
        // The low byte is read in its own statement so it comes first; inside one expression the
        // order of the two reads would be unspecified.
        return std::uint16_t(lo | (u8() << 8));
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        return lo | (std::uint32_t(u16()) << 16);
    }
    std::string text() {
        std::string s;
        for (;;) {
            // Running out before the zero byte fails and returns the partial text.
            if (!ok_ || p_ >= b_.size()) return fail(), s;
            const char c = char(b_[p_++]);
            if (c == 0) return s;
            s.push_back(c);
        }
    }

private:
    std::uint8_t fail() {
        ok_ = false;
        return 0;
    }
    std::span<const std::uint8_t> b_;
    std::size_t p_ = 0;
    bool ok_ = true;
};

// Writes N words low byte first through a raw pointer, so callers must keep the range inside the
// 297-byte block.
template <std::size_t N> void putWords(std::uint8_t* at, const std::array<std::uint16_t, N>& a) {
    for (std::size_t i = 0; i < N; ++i) {
        at[2 * i] = std::uint8_t(a[i]);
        at[2 * i + 1] = std::uint8_t(a[i] >> 8);
    }
}
std::uint16_t word(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}
template <std::size_t N>
void getWords(std::span<const std::uint8_t> b, std::size_t at, std::array<std::uint16_t, N>& a) {
    for (std::size_t i = 0; i < N; ++i)
        a[i] = word(b, at + 2 * i);
}

// Offsets inside the binding block.
constexpr std::size_t kListVar = 24, kListSel = 32, kComboList = 40, kComboText = 48, kEdit = 56,
                      kGroups = 88, kGroupBytes = 34, kCheck = 224, kSText = 256, kSEdit = 258,
                      kVText = 260, kFileSource = 276, kFileSel = 284, kDirPattern = 292,
                      kDirSel = 294, kDirPath = 296;

} // namespace

std::vector<std::uint8_t> encodeDialogTemplate(const DialogBox& box) {
    std::vector<std::uint8_t> o;
    put32(o, box.style);
    put8(o, std::uint8_t(box.controls.size()));
    for (std::int16_t v : {box.x, box.y, box.cx, box.cy})
        put16(o, std::uint16_t(v));
    put8(o, 0); // no menu
    put8(o, 0); // the standard dialog class
    putText(o, box.caption);
    // The decoder takes the font from style bit 0x40, so that bit must be set exactly when
    // smallFont is for the bytes to decode back.
    if (box.smallFont) {
        put16(o, 8);
        putText(o, "Helv");
    }
    for (const DialogControl& c : box.controls) {
        for (std::int16_t v : {c.x, c.y, c.cx, c.cy})
            put16(o, std::uint16_t(v));
        put16(o, c.id);
        put32(o, c.style);
        put8(o, c.cls);
        putText(o, c.text);
        put8(o, 0); // no creation data
    }
    return o;
}

std::optional<DialogBox> decodeDialogTemplate(std::span<const std::uint8_t> bytes) {
    Cursor in(bytes);
    DialogBox box;
    box.style = in.u32();
    const int count = in.u8();
    box.x = std::int16_t(in.u16());
    box.y = std::int16_t(in.u16());
    box.cx = std::int16_t(in.u16());
    box.cy = std::int16_t(in.u16());
    // A non-empty menu or class name is read and dropped.
    in.text(); // menu: only the empty name is written
    in.text(); // class: likewise
    box.caption = in.text();
    // The font is there when the style says so (DS_SETFONT).
    box.smallFont = (box.style & 0x40) != 0;
    if (box.smallFont) {
        in.u16();
        in.text();
    }
    for (int i = 0; i < count && in.ok(); ++i) {
        DialogControl c;
        c.x = std::int16_t(in.u16());
        c.y = std::int16_t(in.u16());
        c.cx = std::int16_t(in.u16());
        c.cy = std::int16_t(in.u16());
        c.id = in.u16();
        c.style = in.u32();
        c.cls = in.u8();
        c.text = in.text();
        // Creation data is a length byte and that many bytes, which are skipped; the encoder
        // writes length 0.
        const int extra = in.u8();
        for (int k = 0; k < extra; ++k)
            in.u8();
        box.controls.push_back(std::move(c));
    }
    // The template must fill the span exactly: a short read and leftover bytes are both rejected.
    if (!in.ok() || !in.atEnd()) return std::nullopt;
    return box;
}

// Bytes 0 to 23 hold the 12 counts. Then come the list, selection and combo arrays at 24 to 55 and
// the edits at 56. Four 34-byte groups (a count plus 16 words) fill 88 to 223, the checks 224,
// sText and sEdit 256 and 258, the vTexts 260, the file sources 276 and selections 284. dirPattern
// and dirSel sit at 292 and 294, and hasDirPath is byte 296, the last.
std::array<std::uint8_t, kBindingBytes> encodeBinding(const DialogBinding& b) {
    // Value-initialised, so unused entries and groups are written as zero.
    std::array<std::uint8_t, kBindingBytes> o{};
    putWords(o.data(), std::array<std::uint16_t, 12>{b.listBoxes, b.edits, b.pushButtons,
                                                     b.radioGroups, b.checkBoxes, b.hasSText,
                                                     b.hasSEdit, b.vTexts, b.fileLists,
                                                     b.updateButtons, b.comboBoxes, b.hasDirList});
    putWords(o.data() + kListVar, b.listVar);
    putWords(o.data() + kListSel, b.listSel);
    putWords(o.data() + kComboList, b.comboList);
    putWords(o.data() + kComboText, b.comboText);
    putWords(o.data() + kEdit, b.edit);
    for (std::size_t g = 0; g < b.groups.size(); ++g) {
        std::uint8_t* at = o.data() + kGroups + kGroupBytes * g;
        putWords(at, std::array<std::uint16_t, 1>{b.groups[g].count});
        putWords(at + 2, b.groups[g].vars);
    }
    putWords(o.data() + kCheck, b.check);
    putWords(o.data() + kSText, std::array<std::uint16_t, 2>{b.sText, b.sEdit});
    putWords(o.data() + kVText, b.vText);
    putWords(o.data() + kFileSource, b.fileSource);
    putWords(o.data() + kFileSel, b.fileSel);
    putWords(o.data() + kDirPattern, std::array<std::uint16_t, 2>{b.dirPattern, b.dirSel});
    o[kDirPath] = b.hasDirPath;
    return o;
}

std::optional<DialogBinding> decodeBinding(std::span<const std::uint8_t> in) {
    // word() does no bounds check, so this size test covers every fixed-offset read below.
    if (in.size() < kBindingBytes) return std::nullopt;
    DialogBinding b;
    std::array<std::uint16_t, 12> n{};
    getWords(in, 0, n);
    b.listBoxes = n[0], b.edits = n[1], b.pushButtons = n[2], b.radioGroups = n[3];
    b.checkBoxes = n[4], b.hasSText = n[5], b.hasSEdit = n[6], b.vTexts = n[7];
    b.fileLists = n[8], b.updateButtons = n[9], b.comboBoxes = n[10], b.hasDirList = n[11];
    getWords(in, kListVar, b.listVar);
    getWords(in, kListSel, b.listSel);
    getWords(in, kComboList, b.comboList);
    getWords(in, kComboText, b.comboText);
    getWords(in, kEdit, b.edit);
    for (std::size_t g = 0; g < b.groups.size(); ++g) {
        b.groups[g].count = word(in, kGroups + kGroupBytes * g);
        getWords(in, kGroups + kGroupBytes * g + 2, b.groups[g].vars);
        if (b.groups[g].count > kMaxRadiosPerGroup) return std::nullopt;
    }
    getWords(in, kCheck, b.check);
    b.sText = word(in, kSText);
    b.sEdit = word(in, kSEdit);
    getWords(in, kVText, b.vText);
    getWords(in, kFileSource, b.fileSource);
    getWords(in, kFileSel, b.fileSel);
    b.dirPattern = word(in, kDirPattern);
    b.dirSel = word(in, kDirSel);
    b.hasDirPath = in[kDirPath];
    // Flags above 1 and counts beyond their arrays are refused; pushButtons and updateButtons have
    // no arrays here and are not checked.
    if (b.listBoxes > kMaxListBoxes || b.edits > kMaxEdits || b.radioGroups > kMaxRadioGroups ||
        b.checkBoxes > kMaxCheckBoxes || b.hasSText > 1 || b.hasSEdit > 1 ||
        b.vTexts > kMaxVTexts || b.fileLists > kMaxFileLists || b.comboBoxes > kMaxComboBoxes ||
        b.hasDirList > 1)
        return std::nullopt;
    return b;
}

std::uint16_t pushButtonId(int n) {
    // For example, n = 3 gives 1053, and n = 8 gives 1308, outside the classic run.
    return std::uint16_t(n < 8 ? 1050 + n : 1300 + n);
}
std::uint16_t updateButtonId(int n) {
    // For example, n = 8 gives 1099, the last classic id, and n = 9 gives 1409.
    return std::uint16_t(n < 9 ? 1091 + n : 1400 + n);
}
std::uint16_t radioButtonId(int group, int k) {
    // Group 1 with k = 0 gives 1100; group 4 with k = 14 reaches 1162 and moves to 1206, and k =
    // 15 gives 1207.
    const int id = 1084 + 16 * group + k;
    return std::uint16_t(id < 1162 ? id : 1206 + (id - 1162));
}

// Decides first by window class. Labels with id 0xFFFF are sorted by their low two style bits (1
// centred, 2 right). The fixed ids 1205, 1070, 1071 and 1204 pick out the special static, edit and
// list box controls, and list boxes from 1080 up are file lists.
DialogKeyword controlKeyword(const DialogControl& c) {
    using K = DialogKeyword;
    switch (c.cls) {
    case ClassStatic:
        if (c.id == 0xFFFF)
            return (c.style & 3) == 1 ? K::CText : (c.style & 3) == 2 ? K::RText : K::LText;
        return c.id == 1205 ? K::DirPath : K::VText;
    case ClassEdit: return c.id == 1070 ? K::SText : c.id == 1071 ? K::SEdit : K::Edit;
    case ClassListBox:
        return c.id == 1204 ? K::DirListBox : c.id >= 1080 ? K::FListBox : K::ListBox;
    case ClassComboBox: return K::ComboBox;
    default: break;
    }
    // Buttons and other classes go by their low four style bits; id 2 marks cancel, and the
    // update-button ranges 1091 to 1099 and 1400 up mark UpdatePb.
    switch (c.style & 0xF) {
    case 7: return K::GroupBox;
    case 2: return K::CheckBox;
    case 4: return K::RadioButton;
    case 1: return c.id == 2 ? K::DefCancelButton : K::DefPushButton;
    default:
        if (c.id == 2) return K::CancelButton;
        return (c.id >= 1091 && c.id < 1100) || c.id >= 1400 ? K::UpdatePb : K::PushButton;
    }
}

} // namespace telvora::macro
