// The session editor's field-to-control map: showing the edit copy in the controls and
// reading the controls back into it. Every index read from a control is kept inside
// its table.
#include "session/filter_grid.h"
#include "session/modem_presets.h"
#include "session/session_editor.h"
#include "session/session_limits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace telvora::session {
namespace ids = editor_ids;
using dialogs::DialogItems;

namespace {

// Copies the edit record edit_ into the dialog's controls and back: the show functions fill the
// controls, and readBack, with readPort and readFkeys, parses them into the record. Each read
// falls back to the value already stored when a control gives nothing usable, and numbers and list
// indices are clamped to their field's range. Port controls write into the block of shownPort_,
// the port last shown, and font controls are read only once fontChosen_ is set. showPort also
// normalises the shown block's handshake flags, so showing the page can change edit_.
void ShowRadio(DialogItems& d, int first, int count, int value) {
    for (int i = 0; i < count; ++i)
        d.setChecked(first + i, i == value);
}

// The checked radio of the group, or fallback when none is.
int ReadRadio(const DialogItems& d, int first, int count, int fallback) {
    for (int i = 0; i < count; ++i)
        if (d.checked(first + i)) return i;
    return fallback;
}

// Any nonzero value shows as checked, and ReadCheck stores 1 or 0.
void ShowCheck(DialogItems& d, int id, int value) {
    d.setChecked(id, value != 0);
}
std::uint8_t ReadCheck(const DialogItems& d, int id) {
    return d.checked(id) ? 1 : 0;
}

// A decimal number typed into an edit, clamped to [lo, hi]; fallback when it holds none.
int ReadNumber(const DialogItems& d, int id, int lo, int hi, int fallback) {
    const std::string t = d.text(id);
    const char* b = t.data();
    while (b != t.data() + t.size() && *b == ' ')
        ++b;
    long long v = 0;
    const auto [end, ec] = std::from_chars(b, t.data() + t.size(), v);
    // Only leading spaces are skipped, and from_chars takes no '+'. Too many digits saturate by
    // sign, so '-99999999999999999999' gives lo. Text after the digits is ignored, so '300 baud'
    // reads 300.
    if (ec == std::errc::result_out_of_range) return *b == '-' ? lo : hi;
    if (ec != std::errc() || end == b) return fallback;
    // A value that parses is still clamped: '-5' with lo 0 gives 0.
    return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

void ShowNumber(DialogItems& d, int id, int v) {
    d.setText(id, std::to_string(v));
}

template <std::size_t N> void ShowText(DialogItems& d, int id, const TextField<N>& f) {
    d.setText(id, TextOf(f));
}
template <std::size_t N> void ReadText(const DialogItems& d, int id, TextField<N>& f) {
    SetText(f, d.text(id));
}

std::string Lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The list selection kept inside [0, count), else fallback.
int ReadSelection(const DialogItems& d, int id, int count, int fallback) {
    const int s = d.selection(id);
    return s >= 0 && s < count ? s : fallback;
}

// Upper bound for numbers stored into std::int16_t fields.
constexpr int kInt16Max = 32767;

// The check boxes that stand for one byte field each (hidePassword is read apart: the
// password edits depend on its old value).
constexpr std::pair<int, std::uint8_t SessionRecord::*> kCheckFields[] = {
    {ids::CaptureOn, &SessionRecord::captureOn},
    {ids::CaptureAppend, &SessionRecord::captureAppend},
    {ids::CaptureQuery, &SessionRecord::captureQuery},
    {ids::MacroAutorun, &SessionRecord::macroAutorun},
    {ids::ConnectOnOpen, &SessionRecord::connectOnOpen},
    {ids::HostaroConnect, &SessionRecord::hostaroConnectOnOpen},
    {ids::Redial, &SessionRecord::redialEnabled},
    {ids::StripAnsi, &SessionRecord::stripAnsiEscapes},
    {ids::NoGraphic, &SessionRecord::noGraphicChars},
    {ids::AutoWrap, &SessionRecord::autoWrap},
    {ids::CrOnLf, &SessionRecord::crOnLf},
    {ids::LfOnCr, &SessionRecord::lfOnCr},
    {ids::Columns132, &SessionRecord::columns132},
    {ids::DiscardCr, &SessionRecord::asciiDiscardCr},
    {ids::DiscardLf, &SessionRecord::asciiDiscardLf},
    {ids::ShowFkeys, &SessionRecord::showFunctionKeys},
    {ids::OneCharClick, &SessionRecord::oneCharDoubleClick},
};

} // namespace

// The CTS output bit in flags1 and the XON output bit in flags2 decide the mode. SetHandshake then
// rewrites the related bits to match, so a block with only OutX set gains InX and loses RtsFlow.
Handshake NormaliseHandshake(PortSettingsBlock& b) {
    const bool cts = (b.flags1 & kOutxCtsFlow) != 0;
    const bool xon = (b.flags2 & kOutX) != 0;
    const Handshake h = cts && xon ? Handshake::Both
                        : xon      ? Handshake::Software
                        : cts      ? Handshake::Hardware
                                   : Handshake::None;
    SetHandshake(b, h);
    return h;
}

void SetHandshake(PortSettingsBlock& b, Handshake h) {
    const bool soft = h == Handshake::Both || h == Handshake::Software;
    const bool hard = h == Handshake::Both || h == Handshake::Hardware;
    // Only the OutX, InX and RtsFlow bits of flags2 and the CTS bit of flags1 change; every other
    // bit is kept.
    b.flags2 = static_cast<std::uint8_t>((b.flags2 & ~(kOutX | kInX | kRtsFlow)) |
                                         (soft ? kOutX | kInX : 0) | (hard ? kRtsFlow : 0));
    b.flags1 = static_cast<std::uint8_t>((b.flags1 & ~kOutxCtsFlow) | (hard ? kOutxCtsFlow : 0));
}

void SessionEditor::showPort(DialogItems& d) {
    // shownPort_ pins the block these controls belong to for readPort. portIndex is stored back as
    // the value PortIndex gives.
    shownPort_ = PortIndex(edit_);
    edit_.portIndex = static_cast<std::int16_t>(shownPort_);
    d.setSelection(ids::Port, shownPort_);
    d.setSelection(ids::Baud, BaudIndex(edit_));
    PortSettingsBlock& b = PortBlock(edit_);
    // Stored values outside the radio groups are pulled into them. Byte sizes go to 5..8, which
    // become radios 0..3; stop bits above 2 become 2, and parity above 4 becomes 4.
    ShowRadio(d, ids::DataBits5, 4, std::clamp<int>(b.byteSize, 5, 8) - 5);
    ShowRadio(d, ids::StopBits1, 3, std::min<int>(b.stopBits, 2));
    ShowRadio(d, ids::ParityNone, 5, std::min<int>(b.parity, 4));
    // The Handshake value is used directly as the radio index, and readPort casts the index back,
    // so the radio order must follow the enum's order.
    ShowRadio(d, ids::FlowNone, 4, static_cast<int>(NormaliseHandshake(b)));
    ShowNumber(d, ids::XonChar, b.xonChar);
    ShowNumber(d, ids::XoffChar, b.xoffChar);
}

// Into the block of the port shown, which a port change has not yet replaced.
void SessionEditor::readPort(DialogItems& d) {
    PortSettingsBlock& b = edit_.portSettings[shownPort_];
    // The fallback b.byteSize - 5, plus 5, leaves the size as stored when no radio is checked.
    b.byteSize = static_cast<std::uint8_t>(5 + ReadRadio(d, ids::DataBits5, 4, b.byteSize - 5));
    b.stopBits = static_cast<std::uint8_t>(ReadRadio(d, ids::StopBits1, 3, b.stopBits));
    b.parity = static_cast<std::uint8_t>(ReadRadio(d, ids::ParityNone, 5, b.parity));
    // -1 means no flow radio is checked, and the flag bits then stay untouched.
    const int flow = ReadRadio(d, ids::FlowNone, 4, -1);
    if (flow >= 0) SetHandshake(b, static_cast<Handshake>(flow));
    b.xonChar = static_cast<std::uint8_t>(ReadNumber(d, ids::XonChar, 0, 255, b.xonChar));
    b.xoffChar = static_cast<std::uint8_t>(ReadNumber(d, ids::XoffChar, 0, 255, b.xoffChar));
    // The baud selection is stored per port, for the port shown.
    edit_.baudIndex[shownPort_] =
        static_cast<std::uint8_t>(ReadSelection(d, ids::Baud, kBaudCount, BaudIndex(edit_)));
}

void SessionEditor::showModem(DialogItems& d, const SessionRecord& from) {
    const ModemPreset p = ModemSettingsOf(from);
    // filling_ is true only while the modem controls are being written here.
    filling_ = true;
    for (int i = 0; i < kModemCommandCount; ++i)
        d.setText(ids::ModemCommand0 + i, p.commands[i]);
    for (int i = 0; i < kResultCodeCount; ++i)
        ShowNumber(d, ids::ResultCode0 + i, p.resultCodes[i]);
    filling_ = false;
}

void SessionEditor::modemChosen(DialogItems& d) {
    const int chosen = ReadSelection(d, ids::ModemList, kModemTypeCount, ModemType(edit_));
    // Reselecting the current type keeps whatever has been typed.
    if (chosen == edit_.modemType) return;
    edit_.modemType = static_cast<std::uint8_t>(chosen);
    // Entry 0 shows the settings of saved_, and entry n shows built-in preset n-1.
    if (chosen == 0) {
        showModem(d, saved_);
        return;
    }
    // The preset goes onto a copy, so edit_ gets the new commands only when readBack reads the
    // controls.
    SessionRecord preset = edit_;
    ApplyModemSettings(BuiltInModemTable().presets[chosen - 1], preset);
    showModem(d, preset);
}

void SessionEditor::showFkeys(DialogItems& d) {
    // FkeyCtrlSet decides which set is shown. readFkeys writes into the same set, so it must run
    // before the set changes, or the typed keys land in the other set.
    const auto& set = edit_.fkeys[FkeyCtrlSet(edit_)];
    d.setChecked(ids::FkeyCtrl, FkeyCtrlSet(edit_) == 1);
    for (int k = 0; k < kFkeysPerSet; ++k) {
        ShowCheck(d, ids::FkeyMacro0 + k, set[k].isMacro);
        ShowText(d, ids::FkeyCommand0 + k, set[k].command);
        ShowText(d, ids::FkeyLabel0 + k, set[k].label);
    }
}

void SessionEditor::readFkeys(DialogItems& d) {
    auto& set = edit_.fkeys[FkeyCtrlSet(edit_)];
    for (int k = 0; k < kFkeysPerSet; ++k) {
        set[k].isMacro = ReadCheck(d, ids::FkeyMacro0 + k);
        ReadText(d, ids::FkeyCommand0 + k, set[k].command);
        ReadText(d, ids::FkeyLabel0 + k, set[k].label);
    }
}

void SessionEditor::showSizes(DialogItems& d, int face) {
    std::vector<std::string> sizes;
    if (face >= 0 && face < static_cast<int>(services_.fonts.size()))
        for (const auto& s : services_.fonts[face].sizes) {
            // At most 16 sizes are listed. Widths under 10 get a leading space, so 8 by 12 reads '
            // 8-X-12' beside '10-X-20'.
            if (sizes.size() == 16) break;
            sizes.push_back((s.width < 10 ? " " : "") + std::to_string(s.width) + "-X-" +
                            std::to_string(s.height));
        }
    d.setListItems(ids::SizeList, sizes);
    // A face index outside the font list gives an empty size list and the ANSI label.
    const bool oem = face >= 0 && face < static_cast<int>(services_.fonts.size()) &&
                     services_.fonts[face].charset != 0;
    d.setText(ids::Charset, oem ? " Character Set: OEM" : " Character Set: ANSI");
}

// A face the display lacks shows the first face offered; the record keeps its own name
// until the user picks another face or size.
void SessionEditor::showFonts(DialogItems& d) {
    std::vector<std::string> faces;
    int shown = 0;
    for (const auto& f : services_.fonts) {
        if (faces.size() == 16) break;
        // When several listed faces match, the last one wins; no match leaves 0.
        if (f.name == TextOf(edit_.fontFace)) shown = static_cast<int>(faces.size());
        faces.push_back(f.name);
    }
    d.setListItems(ids::FontList, faces);
    // With no fonts, nothing is selected and showSizes(0) lists no sizes.
    d.setSelection(ids::FontList, faces.empty() ? -1 : shown);
    showSizes(d, shown);
    const int sizes = static_cast<int>(d.listItems(ids::SizeList).size());
    // A stored size index past the sizes listed selects the first size.
    d.setSelection(ids::SizeList, edit_.fontSizeIndex < sizes ? edit_.fontSizeIndex : 0);
}

void SessionEditor::showRecord(DialogItems& d) {
    const SessionRecord& r = edit_;
    ShowText(d, ids::Notes, r.notes);
    for (const auto& [id, field] : kCheckFields)
        ShowCheck(d, id, r.*field);
    ShowRadio(d, ids::Terminal, 3, SessionTypeOf(r));
    d.setChecked(ids::Modem, r.connectLocal == 0);
    d.setChecked(ids::Local, r.connectLocal != 0);
    // The modem choice is usable only for a modem connection.
    d.setEnabled(ids::ModemLabel, r.connectLocal == 0);
    d.setEnabled(ids::ModemList, r.connectLocal == 0);
    d.setSelection(ids::Emulation, Emulation(r));
    d.setSelection(ids::Protocol, Protocol(r));
    d.setSelection(ids::ModemList, ModemType(r));
    showPort(d);
    // Terminal type page
    ShowText(d, ids::DialNumber, r.dialNumber);
    ShowNumber(d, ids::RedialWait, r.redialWaitSeconds);
    ShowNumber(d, ids::RedialTries, r.redialAttempts);
    // While the password is hidden, both password edits show the kHiddenPassword placeholder
    // instead of the password.
    const std::string password = r.hidePassword ? kHiddenPassword : TextOf(r.logonPassword);
    d.setText(ids::Password, password);
    d.setText(ids::PcPassword, password);
    ShowText(d, ids::UserId, r.userId);
    ShowText(d, ids::NetId, r.netId);
    ShowText(d, ids::CaptureFile, r.captureFile);
    ShowText(d, ids::MacroFile, r.macroFile);
    // PC to PC
    ShowText(d, ids::HostaroPhone, r.hostaroPhone);
    // Comm. Port (the rest is the port block)
    ShowRadio(d, ids::Buffer2K, kBufferSizeCount, CommBufferSize(r));
    // Modem
    showModem(d, r);
    ShowCheck(d, ids::FixBaud, r.modemFlags & kFixBaud);
    ShowCheck(d, ids::SkipUnused, r.modemFlags & kSkipUnused);
    // Terminal setup
    ShowCheck(d, ids::LocalEcho, r.termFlags & kLocalEcho);
    ShowCheck(d, ids::NonDestructBs, r.termFlags & kNonDestructBackspace);
    ShowCheck(d, ids::IceColors, r.termFlags & kIceColors);
    ShowCheck(d, ids::Utf8, r.termFlags & kUtf8);
    d.setEnabled(ids::Utf8, EmulationTakesUtf8(Emulation(r)));
    ShowText(d, ids::Answerback, r.answerback);
    d.setText(ids::DisplayFilter, FilterCellsText(r.displayFilter));
    d.setText(ids::CaptureFilter, FilterCellsText(r.captureFilter));
    const auto maps = d.listItems(ids::KeyMap);
    const auto map = std::find(maps.begin(), maps.end(), TextOf(r.keyMapFile));
    // A key map file that is not in the list selects item 0.
    d.setSelection(ids::KeyMap, map == maps.end() ? 0 : static_cast<int>(map - maps.begin()));
    // ASCII send
    ShowRadio(d, ids::LineWait0, 3, std::min<int>(r.asciiLineWait, 2));
    ShowText(d, ids::LineWaitChars, r.asciiLineWaitChars);
    ShowNumber(d, ids::LineWaitTenths, r.asciiLineWaitTenths);
    ShowRadio(d, ids::CharWait0, 3, std::min<int>(r.asciiCharWait, 2));
    ShowNumber(d, ids::CharWaitTenths, r.asciiCharWaitTenths);
    showFkeys(d);
    // Display
    showFonts(d);
    ShowCheck(d, ids::HidePassword, r.hidePassword);
    ShowNumber(d, ids::TabWidth, TabWidth(r));
    ShowRadio(d, ids::ScrollNone, kScrollPagesCount, ScrollPages(r));
}

void SessionEditor::readBack(DialogItems& d) {
    SessionRecord& r = edit_;
    ReadText(d, ids::Notes, r.notes);
    // Each byte flag listed in kCheckFields is overwritten with 1 or 0 from its box.
    for (const auto& [id, field] : kCheckFields)
        r.*field = ReadCheck(d, id);
    // Only the password edit of the type shown is read back, and neither while the
    // password is hidden: a stale or placeholder text never overwrites it.
    const int passwordEdit = r.sessionType == kTerminalSession ? ids::Password
                             : r.sessionType == kPcToPcSession ? ids::PcPassword
                                                               : 0;
    // sessionType and hidePassword still hold the values shown when the page opened, because both
    // are read back only further down.
    if (passwordEdit != 0 && !r.hidePassword && d.text(passwordEdit) != kHiddenPassword)
        ReadText(d, passwordEdit, r.logonPassword);
    r.sessionType = static_cast<std::uint8_t>(ReadRadio(d, ids::Terminal, 3, SessionTypeOf(r)));
    r.connectLocal = ReadCheck(d, ids::Local);
    readPort(d);
    r.emulation =
        static_cast<std::uint8_t>(ReadSelection(d, ids::Emulation, kEmulationCount, Emulation(r)));
    r.protocol =
        static_cast<std::uint8_t>(ReadSelection(d, ids::Protocol, kProtocolCount, Protocol(r)));
    r.modemType =
        static_cast<std::uint8_t>(ReadSelection(d, ids::ModemList, kModemTypeCount, ModemType(r)));
    ReadText(d, ids::DialNumber, r.dialNumber);
    r.redialWaitSeconds = static_cast<std::int16_t>(
        ReadNumber(d, ids::RedialWait, 0, kInt16Max, r.redialWaitSeconds));
    r.redialAttempts =
        static_cast<std::int16_t>(ReadNumber(d, ids::RedialTries, 0, kInt16Max, r.redialAttempts));
    ReadText(d, ids::UserId, r.userId);
    ReadText(d, ids::NetId, r.netId);
    // Capture and macro file names are stored lower-cased.
    SetText(r.captureFile, Lower(d.text(ids::CaptureFile)));
    SetText(r.macroFile, Lower(d.text(ids::MacroFile)));
    ReadText(d, ids::HostaroPhone, r.hostaroPhone);
    r.commBufferSize =
        static_cast<std::uint8_t>(ReadRadio(d, ids::Buffer2K, kBufferSizeCount, CommBufferSize(r)));
    ModemPreset m;
    for (int i = 0; i < kModemCommandCount; ++i)
        m.commands[i] = d.text(ids::ModemCommand0 + i);
    for (int i = 0; i < kResultCodeCount; ++i)
        m.resultCodes[i] = static_cast<std::int16_t>(
            ReadNumber(d, ids::ResultCode0 + i, 0, kInt16Max, r.resultCodes[i]));
    // Result codes that do not parse keep the record's current codes. ApplyModemSettings then
    // copies both the commands and the codes into r.
    ApplyModemSettings(m, r);
    // Unlike termFlags below, modemFlags is rebuilt from the two boxes alone, which clears any
    // other bit.
    r.modemFlags = static_cast<std::uint8_t>((ReadCheck(d, ids::FixBaud) ? kFixBaud : 0) |
                                             (ReadCheck(d, ids::SkipUnused) ? kSkipUnused : 0));
    // Bits this page has no box for are kept as they are.
    constexpr std::uint8_t kPageFlags = kLocalEcho | kNonDestructBackspace | kIceColors | kUtf8;
    r.termFlags = static_cast<std::uint8_t>(
        (r.termFlags & ~kPageFlags) | (ReadCheck(d, ids::LocalEcho) ? kLocalEcho : 0) |
        (ReadCheck(d, ids::NonDestructBs) ? kNonDestructBackspace : 0) |
        (ReadCheck(d, ids::IceColors) ? kIceColors : 0) | (ReadCheck(d, ids::Utf8) ? kUtf8 : 0));
    ReadText(d, ids::Answerback, r.answerback);
    ReadFilterCellsText(d.text(ids::DisplayFilter), r.displayFilter);
    ReadFilterCellsText(d.text(ids::CaptureFilter), r.captureFilter);
    const auto maps = d.listItems(ids::KeyMap);
    const int map = d.selection(ids::KeyMap);
    const bool named =
        map >= 0 && map < static_cast<int>(maps.size()) && maps[map] != kDefaultKeyMap;
    // No selection, or the default entry, stores an empty key map name.
    SetText(r.keyMapFile, named ? maps[map] : "");
    // The line and character wait radios fall back to the stored choice.
    r.asciiLineWait = static_cast<std::uint8_t>(ReadRadio(d, ids::LineWait0, 3, r.asciiLineWait));
    ReadText(d, ids::LineWaitChars, r.asciiLineWaitChars);
    r.asciiLineWaitTenths = static_cast<std::int16_t>(
        ReadNumber(d, ids::LineWaitTenths, 0, kInt16Max, r.asciiLineWaitTenths));
    r.asciiCharWait = static_cast<std::uint8_t>(ReadRadio(d, ids::CharWait0, 3, r.asciiCharWait));
    r.asciiCharWaitTenths = static_cast<std::int16_t>(
        ReadNumber(d, ids::CharWaitTenths, 0, kInt16Max, r.asciiCharWaitTenths));
    readFkeys(d);
    // Font fields change only after a face or size has been picked, so a face the display lacks
    // keeps its stored name.
    if (fontChosen_) {
        const int face =
            ReadSelection(d, ids::FontList, static_cast<int>(services_.fonts.size()), 0);
        // With an empty font list, ReadSelection returns its fallback 0, which fails this test.
        if (face < static_cast<int>(services_.fonts.size())) {
            const auto& f = services_.fonts[face];
            const int size = ReadSelection(d, ids::SizeList, static_cast<int>(f.sizes.size()), 0);
            SetText(r.fontFace, f.name);
            r.fontIndex = static_cast<std::int16_t>(face);
            r.fontCharset = static_cast<std::uint8_t>(f.charset);
            r.fontSizeIndex = static_cast<std::uint8_t>(size);
            // With no sizes, fontSizeIndex becomes 0 while width and height keep their old values.
            if (size < static_cast<int>(f.sizes.size())) {
                r.fontWidth = static_cast<std::uint8_t>(f.sizes[size].width);
                r.fontHeight = static_cast<std::uint8_t>(f.sizes[size].height);
            }
        }
    }
    r.hidePassword = ReadCheck(d, ids::HidePassword);
    // Tab width is clamped to at least 1.
    r.tabWidth =
        static_cast<std::int16_t>(ReadNumber(d, ids::TabWidth, 1, kMaxTabWidth, TabWidth(r)));
    r.scrollPages =
        static_cast<std::uint8_t>(ReadRadio(d, ids::ScrollNone, kScrollPagesCount, ScrollPages(r)));
    // The clamp keeps the count within one byte.
    r.savedColorCount = static_cast<std::uint8_t>(std::clamp(palette_.count, 0, 255));
    const auto s = static_cast<std::int16_t>(palette_.selected);
    // Only the checked attribute takes the current selection. The others got theirs from
    // attributeChosen when the user switched away from them.
    switch (checkedAttribute(d)) {
    case ids::ColorChar: r.colorChar = s; break;
    case ids::ColorScreen: r.colorScreen = s; break;
    case ids::ColorBlink: r.colorBlink = s; break;
    default: r.colorBold = s; break;
    }
}

} // namespace telvora::session
