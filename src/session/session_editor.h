// The session editor ("DISPLAY"): one dialog of pages over an edit copy of a session
// record, compared with the saved copy to notice unsaved changes. It talks to its
// controls by id (dialogs/dialog_items.h), so tests drive it without a window and the Qt
// builder shows it.
#pragma once
#include "base/host.h"
#include "dialogs/dialog_items.h"
#include "session/session_record.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace telvora::session {

namespace editor_ids {
inline constexpr int Terminal = 101, Phone = 102, PcToPc = 103; // type radios
inline constexpr int Notes = 108;
inline constexpr int SessionPage = 109, CommPage = 110, ModemPage = 111, TermPage = 112,
                     CapturePage = 113, AsciiPage = 114, FkeyPage = 115, DisplayPage = 116;
inline constexpr int Files = 118, SaveExit = 119, Save = 120, SaveAs = 121, Exit = 122;
inline constexpr int Port = 128, Modem = 130, Local = 131, EmulationLabel = 133,
                     ProtocolLabel = 134, ModemLabel = 135;
inline constexpr int Baud = 136, Emulation = 137, Protocol = 138, ModemList = 139;
inline constexpr int Caption = 400;
inline constexpr int DialNumber = 410, Redial = 411, RedialWait = 412, RedialTries = 413,
                     Password = 414, UserId = 415, NetId = 416, CaptureFile = 417, CaptureOn = 418,
                     CaptureAppend = 419, MacroFile = 420, MacroList = 421, MacroAutorun = 422,
                     ConnectOnOpen = 423, TermDefaults = 424, CaptureQuery = 425;
inline constexpr int PhoneList = 379, SortCompany = 380, SortName = 381, PhoneName = 382,
                     PhoneCompany = 383, PhoneNumber = 384, PhoneAdd = 385, PhoneRemove = 386,
                     PhoneChange = 387;
inline constexpr int HostaroPhone = 512, HostaroConnect = 513, PcDefaults = 514, PcPassword = 516;
inline constexpr int DataBits5 = 200, StopBits1 = 204, ParityNone = 207, Buffer2K = 212,
                     FlowNone = 217, XonChar = 221, XoffChar = 222;
inline constexpr int ModemCommand0 = 302, ResultCode0 = 312, FixBaud = 324, SkipUnused = 325;
inline constexpr int LocalEcho = 466, StripAnsi = 467, NoGraphic = 468, AutoWrap = 469,
                     CrOnLf = 470, LfOnCr = 471, Answerback = 472, DisplayFilter = 473,
                     KeyMap = 475, Columns132 = 476, NonDestructBs = 477, IceColors = 478,
                     Utf8 = 479;
inline constexpr int CaptureFilter = 144;
inline constexpr int DiscardCr = 356, DiscardLf = 357, LineWait0 = 358, LineWaitChars = 361,
                     LineWaitTenths = 362, CharWait0 = 363, CharWaitTenths = 366;
inline constexpr int FkeyMacro0 = 230, FkeyCommand0 = 238, FkeyLabel0 = 246, FkeyCtrl = 254;
inline constexpr int HidePassword = 557, ShowFkeys = 558, OneCharClick = 559, PalettePrev = 560,
                     PaletteNext = 561, ColorChar = 562, ColorScreen = 563, ColorBlink = 564,
                     ColorBold = 565, TabWidth = 566, FontList = 567, ScrollNone = 568,
                     ColorControl = 572, Charset = 573, SizeList = 574;
} // namespace editor_ids

inline constexpr int kTextSaveChanges = 4063; // "Save Changes in "
inline constexpr const char* kHiddenPassword = " ---- HIDDEN ---- ";
inline constexpr const char* kDefaultKeyMap = "--Default--";

// Handshake shown on the Comm. Port page, normalising the block's input flow bits the
// way each choice needs them.
enum class Handshake { None = 0, Both = 1, Software = 2, Hardware = 3 };
Handshake NormaliseHandshake(PortSettingsBlock& b);
void SetHandshake(PortSettingsBlock& b, Handshake h);

// A fixed-pitch face the display offers, with its cell sizes.
struct FontFace {
    std::string name;
    int charset = 0; // 255 OEM, 0 ANSI
    struct Size {
        int width = 8, height = 12;
    };
    std::vector<Size> sizes;
};

// The palette shared with the colour control: N colours, R per row, first shown F,
// selected S.
struct PaletteState {
    int count = 16, perRow = 8, first = 0, selected = 0;
    void setCount(int n);
    void selectWithRow(int s);
    void next();
    void previous();
    void right(); // wraps inside the row shown
    void left();
};

// What the editor needs from its surroundings.
struct EditorServices {
    base::Host* host = nullptr;
    std::string sessionDirectory;
    std::string macroDirectory;
    int colorCount = 16;
    // The colours the palette's numbers stand for (0xRRGGBB), shown by the colour control.
    std::vector<std::uint32_t> colors;
    std::vector<FontFace> fonts;
    // Runs the SAVE dialog over copy (which gets the protection chosen there); the path
    // to write, or nothing when it was cancelled.
    std::function<std::optional<std::string>(SessionRecord& copy, const std::string& name)> saveAs;
    // Asks for the password of a protected file (the PASSWORD dialog) and reads it in
    // full; false when cancelled or wrong.
    std::function<bool(const std::string& path, SessionRecord&, std::vector<PhoneEntry>&)>
        openProtected;
    // A file was written (record and entries as written, company first).
    std::function<void(const std::string& path, const SessionRecord&,
                       const std::vector<PhoneEntry>&)>
        saved;
    std::function<void(int topic)> help;
};

class SessionEditor : public dialogs::DialogProcedure {
public:
    // path is empty for an untitled session; entries are the file's phone entries.
    SessionEditor(const SessionRecord& record, std::string path, std::vector<PhoneEntry> entries,
                  EditorServices services);

    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;

    const SessionRecord& editCopy() const { return edit_; }
    const SessionRecord& savedCopy() const { return saved_; }
    const std::string& path() const { return path_; }
    const std::vector<PhoneEntry>& phoneLines() const { return phone_; } // as listed
    bool nameFirst() const { return nameFirst_; }
    PaletteState& palette() { return palette_; }
    int page() const { return page_; }

private:
    enum class Check { GoOn, Stop };
    // session_editor.cpp: pages, saving, loading.
    void showPage(dialogs::DialogItems& d, int page);
    void showType(dialogs::DialogItems& d, int type);
    void showCaption(dialogs::DialogItems& d);
    void fillLists(dialogs::DialogItems& d);
    void showAll(dialogs::DialogItems& d);
    Check changesCheck(dialogs::DialogItems& d);
    bool save(dialogs::DialogItems& d, bool closeAfter);
    bool saveAs(dialogs::DialogItems& d, bool closeAfter);
    bool write(dialogs::DialogItems& d, const std::string& path);
    void load(dialogs::DialogItems& d);
    void setDefaults(dialogs::DialogItems& d, bool pcToPc);
    void help();
    // session_editor_fields.cpp: the field-to-control map.
    void showRecord(dialogs::DialogItems& d);
    void readBack(dialogs::DialogItems& d);
    void showPort(dialogs::DialogItems& d);
    void readPort(dialogs::DialogItems& d);
    void showModem(dialogs::DialogItems& d, const SessionRecord& from);
    void modemChosen(dialogs::DialogItems& d);
    void showFkeys(dialogs::DialogItems& d);
    void readFkeys(dialogs::DialogItems& d);
    void showFonts(dialogs::DialogItems& d);
    void showSizes(dialogs::DialogItems& d, int face);
    void enableAttributes(dialogs::DialogItems& d);
    void attributeChosen(dialogs::DialogItems& d, int id);
    void showColors(dialogs::DialogItems& d);
    void showPaletteRow(dialogs::DialogItems& d);
    void colorPicked(dialogs::DialogItems& d);
    int checkedAttribute(dialogs::DialogItems& d) const;
    // session_editor_phone.cpp: the directory.
    void showPhone(dialogs::DialogItems& d);
    void showPhoneEntry(dialogs::DialogItems& d, int index);
    void phoneCommand(dialogs::DialogItems& d, int id);
    std::vector<PhoneEntry> entriesCompanyFirst() const;

    SessionRecord edit_, saved_;
    std::string path_;
    std::vector<PhoneEntry> phone_; // in list order, first field by nameFirst_
    bool nameFirst_ = false;
    EditorServices services_;
    PaletteState palette_;
    int page_ = editor_ids::SessionPage;
    int shownPort_ = 0;
    int attribute_ = editor_ids::ColorChar;
    bool filling_ = false;    // edits filled by the editor, not typed
    bool fontChosen_ = false; // the user picked a face or size
    std::string directory_;   // the file list's directory
};

struct CurrentSession;

// File > New Session: the default record, untitled.
std::unique_ptr<SessionEditor> EditNewSession(EditorServices services);

// File > Edit Session: the current session's record and entries. A save under the
// current session's own file makes the written record the current session before
// services.saved is told (which then applies the display settings).
std::unique_ptr<SessionEditor> EditCurrentSession(CurrentSession& current, EditorServices services);

} // namespace telvora::session
