// The session editor's pages, the changes check, saving and loading.
#include "session/session_editor.h"

#include "base/string_table.h"
#include "session/current_session.h"
#include "session/modem_presets.h"
#include "session/session_codec.h"
#include "session/session_dialog_procs.h"
#include "session/session_file.h"
#include "session/session_limits.h"

#include <filesystem>

namespace telvora::session {
namespace ids = editor_ids;
using dialogs::DialogItems;
using dialogs::Notify;

namespace {

// An inclusive range of control ids.
struct IdRange {
    int first, last;
};

// The controls of each page, by the left-column button that shows it; the type pages
// share "S&ession".
IdRange PageControls(int page, int type) {
    // The session page's range depends on the type: a phone session shows 376–387, which holds the
    // phone directory controls PhoneList..PhoneChange. DisplayPage and any unknown page fall to
    // the default, 551–574.
    switch (page) {
    case ids::SessionPage:
        return type == kPhoneSession    ? IdRange{376, 387}
               : type == kPcToPcSession ? IdRange{511, 516}
                                        : IdRange{401, 425};
    case ids::CommPage: return {192, 222};
    case ids::ModemPage: return {276, 325};
    case ids::TermPage: return {465, 479};
    case ids::CapturePage: return {144, 144};
    case ids::AsciiPage: return {354, 366};
    case ids::FkeyPage: return {230, 266};
    default: return {551, 574};
    }
}

// The session page's title string depends on the type (type 0 gives 4032); other pages count from
// CommPage, so CommPage 110 gives 4035 and DisplayPage 116 gives 4041.
int PageTitle(int page, int type) {
    if (page == ids::SessionPage) return 4032 + type;
    return 4035 + (page - ids::CommPage);
}

// Lists every range PageControls can return, so showPage can hide all of them before showing one;
// a new page range must be added here too.
constexpr IdRange kAllPages[] = {{376, 387}, {511, 516}, {401, 425}, {192, 222}, {276, 325},
                                 {465, 479}, {144, 144}, {354, 366}, {230, 266}, {551, 574}};

} // namespace

// Both copies start as record, and the file list starts in the session directory.
SessionEditor::SessionEditor(const SessionRecord& record, std::string path,
                             std::vector<PhoneEntry> entries, EditorServices services)
    : edit_(record), saved_(record), path_(std::move(path)), phone_(std::move(entries)),
      services_(std::move(services)), directory_(services_.sessionDirectory) {}

void SessionEditor::fillLists(DialogItems& d) {
    d.setListItems(ids::Baud, SplitCommaList(base::str(1090)));
    d.setListItems(ids::Emulation, SplitCommaList(base::str(1091)));
    d.setListItems(ids::Protocol, SplitCommaList(base::str(1092)));
    d.setListItems(ids::ModemList, BuiltInModemTable().names);
    d.setListItems(ids::Port, {"Com1:", "Com2:", "Com3:", "Com4:"});
    // Session files come first, followed by the "[name]" subdirectory entries that load() treats
    // as directory changes.
    const auto sessions = ListDirectory(directory_, "*.tsf");
    auto files = sessions.files;
    files.insert(files.end(), sessions.directories.begin(), sessions.directories.end());
    d.setListItems(ids::Files, files);
    d.setListItems(ids::MacroList, ListDirectory(services_.macroDirectory, "*.tmc").files);
    // Key maps are always listed from the session directory, not from directory_. The default
    // entry is inserted at index 0.
    auto maps = ListDirectory(services_.sessionDirectory, "*.kbd").files;
    maps.insert(maps.begin(), kDefaultKeyMap);
    d.setListItems(ids::KeyMap, maps);
}

void SessionEditor::init(DialogItems& d) {
    fillLists(d);
    // The count is taken from the entries actually passed in, before anything is shown.
    edit_.phoneEntryCount = static_cast<std::int16_t>(phone_.size());
    showAll(d);
    // What opening normalised (handshake bits, colours for this display, the entry
    // count) is not a change of the user's: both copies start equal.
    readBack(d);
    saved_ = edit_;
}

void SessionEditor::showAll(DialogItems& d) {
    showRecord(d);
    showColors(d);
    showPhone(d);
    showType(d, SessionTypeOf(edit_));
}

void SessionEditor::showCaption(DialogItems& d) {
    d.setText(ids::Caption, base::str(PageTitle(page_, SessionTypeOf(edit_))) +
                                (path_.empty() ? base::str(kTextUntitled) : path_) + "]");
}

void SessionEditor::showPage(DialogItems& d, int page) {
    // Every page's controls are hidden first, so controls left over from a different page or type
    // never stay visible.
    for (const auto& r : kAllPages)
        for (int id = r.first; id <= r.last; ++id)
            d.setVisible(id, false);
    page_ = page;
    const IdRange shown = PageControls(page, SessionTypeOf(edit_));
    for (int id = shown.first; id <= shown.last; ++id)
        d.setVisible(id, true);
    for (int b = ids::SessionPage; b <= ids::DisplayPage; ++b)
        d.setChecked(b, b == page);
    showCaption(d);
}

void SessionEditor::showType(DialogItems& d, int type) {
    // The type is stored before showPage, because PageControls picks the session page's controls
    // by SessionTypeOf(edit_).
    edit_.sessionType = static_cast<std::uint8_t>(type);
    for (int t = 0; t < kSessionTypeCount; ++t)
        d.setChecked(ids::Terminal + t, t == type);
    const bool terminal = type == kTerminalSession;
    // The Term page through Display page buttons and the emulation and protocol controls are
    // usable only for a terminal session.
    for (int id = ids::TermPage; id <= ids::DisplayPage; ++id)
        d.setEnabled(id, terminal);
    for (int id : {ids::EmulationLabel, ids::ProtocolLabel, ids::Emulation, ids::Protocol})
        d.setEnabled(id, terminal);
    showPage(d, ids::SessionPage);
}

SessionEditor::Check SessionEditor::changesCheck(DialogItems& d) {
    // The encoded records are compared, so any stored field counts as a change, the phone entry
    // count included. No continues without saving, Cancel or any other answer stops, and without a
    // host a changed record always stops.
    readBack(d);
    if (EncodeSessionRecord(edit_) == EncodeSessionRecord(saved_)) return Check::GoOn;
    if (!services_.host) return Check::Stop;
    const std::string name = path_.empty() ? base::str(kTextUntitled) : path_;
    const auto answer = services_.host->messageBox(base::BoxKind::YesNoCancel, kTextSaveChanges,
                                                   base::composeMessage(kTextSaveChanges, name));
    if (answer == base::Button::No) return Check::GoOn;
    if (answer != base::Button::Yes) return Check::Stop;
    if (path_.empty()) {
        // A successful Save As on an untitled session ends the dialog itself. The caller must not
        // act again, so Stop is returned either way.
        saveAs(d, true); // a successful Save As closes the editor
        return Check::Stop;
    }
    return save(d, false) ? Check::GoOn : Check::Stop;
}

// The saved copy changes only once the file is written, so a failed save keeps asking.
bool SessionEditor::write(DialogItems& d, const std::string& path) {
    // The entries are written and reported to saved in company-first order, whatever order the
    // list shows.
    const auto entries = entriesCompanyFirst();
    if (!WriteSessionFile(path, edit_, entries, services_.host).ok()) return false;
    saved_ = edit_;
    if (services_.saved) services_.saved(path, edit_, entries);
    (void)d;
    return true;
}

bool SessionEditor::save(DialogItems& d, bool closeAfter) {
    if (path_.empty()) return saveAs(d, closeAfter);
    readBack(d);
    if (!write(d, path_)) return false;
    if (closeAfter) d.end(dialogs::IdOk);
    return true;
}

bool SessionEditor::saveAs(DialogItems& d, bool closeAfter) {
    readBack(d);
    if (!services_.saveAs) return false;
    // The suggested name is the current file's name, or empty for an untitled session.
    const auto name = std::filesystem::path(path_).filename().string();
    const auto target = services_.saveAs(edit_, name);
    if (!target || !write(d, *target)) return false;
    path_ = *target;
    // The lists are refilled so the new file appears; it is selected only when it was written into
    // directory_, the directory being listed.
    fillLists(d);
    const auto files = d.listItems(ids::Files);
    const auto file = std::filesystem::path(path_).filename().string();
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i] == file) d.setSelection(ids::Files, static_cast<int>(i));
    showCaption(d);
    if (closeAfter) d.end(dialogs::IdOk);
    return true;
}

// A bracketed entry such as "[..]" moves the file list into that directory; "[]" is too short to
// count. Any other entry goes through the changes check, then the preview decides whether the
// password dialog reads the file or it is decoded here.
void SessionEditor::load(DialogItems& d) {
    const auto files = d.listItems(ids::Files);
    const int at = d.selection(ids::Files);
    if (at < 0 || at >= static_cast<int>(files.size())) return;
    const std::string entry = files[at];
    if (entry.size() > 2 && entry.front() == '[' && entry.back() == ']') {
        directory_ = (std::filesystem::path(directory_) / entry.substr(1, entry.size() - 2))
                         .lexically_normal()
                         .string();
        fillLists(d);
        return;
    }
    if (changesCheck(d) == Check::Stop) return;
    const std::string path = (std::filesystem::path(directory_) / entry).string();
    SessionPreview preview;
    if (!ReadSessionPreview(path, preview, services_.host).ok()) return;
    SessionRecord record;
    std::vector<PhoneEntry> entries;
    if (preview.passwordProtected) {
        if (!services_.openProtected || !services_.openProtected(path, record, entries)) return;
    } else {
        RecordBytes image{};
        if (!ReadSessionImage(path, image, services_.host).ok()) return;
        record = DecodeSessionRecord(image);
        entries = ReadPhoneEntries(path, PhoneEntryCount(record));
    }
    // The loaded file replaces the session in the editor, then the copies are made equal after
    // showing and reading back, as init does.
    edit_ = saved_ = record;
    path_ = path;
    phone_ = std::move(entries);
    nameFirst_ = false;
    fontChosen_ = false;
    edit_.phoneEntryCount = static_cast<std::int16_t>(phone_.size());
    showAll(d);
    readBack(d);
    saved_ = edit_;
}

void SessionEditor::setDefaults(DialogItems& d, bool pcToPc) {
    if (changesCheck(d) == Check::Stop) return;
    // The port is taken before LoadDefaultSession resets the record, so the PC-to-PC settings go
    // to the port that was in use.
    const int port = PortIndex(edit_);
    LoadDefaultSession(edit_);
    edit_.phoneEntryCount = static_cast<std::int16_t>(phone_.size());
    if (pcToPc) {
        // Only the port in use is set for a direct cable; the others keep the defaults.
        edit_.portIndex = static_cast<std::int16_t>(port);
        edit_.sessionType = kPcToPcSession;
        edit_.baudIndex[port] = 8; // 57.6K
        edit_.connectLocal = 1;
        SetHandshake(edit_.portSettings[port], Handshake::None);
    }
    fontChosen_ = false;
    showAll(d);
    readBack(d);
    saved_ = edit_;
}

void SessionEditor::help() {
    if (!services_.help) return;
    const int type = SessionTypeOf(edit_);
    // Topic 500 is the phone session page and 501 the PC-to-PC one; any other page gives 393 plus
    // the page id, so a terminal session page (109) gives 502 and CommPage (110) gives 503.
    if (page_ == ids::SessionPage && type == kPhoneSession)
        services_.help(500);
    else if (page_ == ids::SessionPage && type == kPcToPcSession)
        services_.help(501);
    else
        services_.help(393 + page_);
}

void SessionEditor::command(DialogItems& d, int id, Notify what) {
    if (what == Notify::Help) return help();
    if (what == Notify::TextChanged) {
        // Typing into a modem command or result edit (ids 302 to 323) switches to the custom
        // modem, entry 0. Text set by the editor itself is ignored through filling_.
        if (!filling_ && id >= ids::ModemCommand0 && id < ids::ResultCode0 + 12 &&
            edit_.modemType != 0) {
            edit_.modemType = 0;
            d.setSelection(ids::ModemList, 0);
        }
        return;
    }
    switch (id) {
    case ids::Terminal:
    case ids::Phone:
    // Read back first, so values typed on the current page are kept when showType redraws the
    // controls.
    case ids::PcToPc: readBack(d); return showType(d, id - ids::Terminal);
    case ids::Modem:
    case ids::Local:
        d.setEnabled(ids::ModemLabel, id == ids::Modem);
        d.setEnabled(ids::ModemList, id == ids::Modem);
        return;
    case ids::Port:
        if (what != Notify::SelectionChanged) return;
        // The shown port's settings are read back before portIndex moves, so each port keeps its
        // own edits; the selection is clamped into 0..kPortCount-1.
        readPort(d);
        edit_.portIndex =
            static_cast<std::int16_t>(std::clamp(d.selection(ids::Port), 0, kPortCount - 1));
        return showPort(d);
    case ids::Emulation:
        edit_.emulation = static_cast<std::uint8_t>(
            std::clamp(d.selection(ids::Emulation), 0, kEmulationCount - 1));
        d.setEnabled(ids::Utf8, EmulationTakesUtf8(edit_.emulation));
        return enableAttributes(d);
    case ids::ModemList: return modemChosen(d);
    case ids::MacroList: {
        const auto macros = d.listItems(ids::MacroList);
        const int at = d.selection(ids::MacroList);
        if (at >= 0 && at < static_cast<int>(macros.size())) d.setText(ids::MacroFile, macros[at]);
        return;
    }
    case ids::FkeyCtrl:
        readFkeys(d);
        edit_.fkeyCtrlSet = d.checked(ids::FkeyCtrl) ? 1 : 0;
        return showFkeys(d);
    case ids::FontList:
        fontChosen_ = true;
        // A selection of -1 (no face) is stored as face 0.
        edit_.fontIndex = static_cast<std::int16_t>(std::max(0, d.selection(ids::FontList)));
        showSizes(d, d.selection(ids::FontList));
        d.setSelection(ids::SizeList, 0);
        return;
    case ids::SizeList: fontChosen_ = true; return;
    case ids::ColorChar:
    case ids::ColorScreen:
    case ids::ColorBlink:
    case ids::ColorBold: return attributeChosen(d, id);
    case ids::PalettePrev: palette_.previous(); return showPaletteRow(d);
    case ids::PaletteNext: palette_.next(); return showPaletteRow(d);
    case ids::ColorControl: return colorPicked(d);
    case ids::TermDefaults: return setDefaults(d, false);
    case ids::PcDefaults: return setDefaults(d, true);
    case ids::Files:
        if (what == Notify::DoubleClicked) load(d);
        return;
    case ids::SaveExit: save(d, true); return;
    // Save on an untitled session runs Save As and closes when it succeeds; a titled session is
    // saved and stays open.
    case ids::Save: path_.empty() ? saveAs(d, true) : save(d, false); return;
    case ids::SaveAs: saveAs(d, false); return;
    case ids::Exit:
    case dialogs::IdCancel:
        // The dialog ends only when there are no unsaved changes, the user answered No, or the
        // save succeeded.
        if (changesCheck(d) == Check::GoOn) d.end(dialogs::IdCancel);
        return;
    default: break;
    }
    // The page buttons and phone directory controls are matched by id range after the switch.
    if (id >= ids::SessionPage && id <= ids::DisplayPage) return showPage(d, id);
    if (id >= ids::PhoneList && id <= ids::PhoneChange) return phoneCommand(d, id);
}

std::unique_ptr<SessionEditor> EditNewSession(EditorServices services) {
    SessionRecord r;
    LoadDefaultSession(r);
    return std::make_unique<SessionEditor>(r, "", std::vector<PhoneEntry>{}, std::move(services));
}

std::unique_ptr<SessionEditor> EditCurrentSession(CurrentSession& current,
                                                  EditorServices services) {
    // The saved callback is wrapped. current is captured by reference, so it must outlive the
    // editor. The record and entries become current only when the written path equals the current
    // path under std::filesystem::path comparison; the earlier callback is then always called.
    auto told = std::move(services.saved);
    services.saved = [&current, told](const std::string& path, const SessionRecord& r,
                                      const std::vector<PhoneEntry>& entries) {
        if (!current.untitled() && std::filesystem::path(path) == current.path()) {
            current.record = r;
            current.phoneEntries = entries;
        }
        if (told) told(path, r, entries);
    };
    // An untitled current session gives an empty path, so saving it goes through Save As.
    return std::make_unique<SessionEditor>(current.record, current.untitled() ? "" : current.path(),
                                           current.phoneEntries, std::move(services));
}

} // namespace telvora::session
