// The texts tvkeymap shows: captions, labels and messages.
#pragma once

namespace telvora::keymap::text {

inline constexpr const char* kProgram = "tvkeymap";
// Used as the main window's object name.
inline constexpr const char* kClass = "TVKEYMAP";
inline constexpr const char* kTitle = "Telvora Keyboard Mapper";
// The caption of every box from messageBox.
inline constexpr const char* kBoxCaption = "TVKEYMAP";
// Shown by main when the settings file gives no session-file directory.
inline constexpr const char* kNotInstalled =
    "Telvora has not been installed correctly!\n Cannot find Telvora Session Directory";

// The message prefixes below are followed by a file name or path by their callers.
inline constexpr const char* kCantOpen = "Can't Open File - ";
// Used when opening a file returns BadSize.
inline constexpr const char* kErrorReading = "Error Reading File - ";
// Used when a save returns CannotCreate; any other failed save uses the text after it.
inline constexpr const char* kCantCreate = "Can't Create File - ";
inline constexpr const char* kErrorWriting = "Error Writing File - ";
inline constexpr const char* kReplaceExisting = "Replace Existing File? ";
// Shown after a failed save in Save As, before its dialog is shown again.
inline constexpr const char* kCantCreateAsk = "Cant Create File? ";
// Followed by the document's file name when asking before New, Open or closing.
inline constexpr const char* kSaveChanges = "Save Changes to File - ";

// Menu items by command id.
inline constexpr const char* kFileMenu = "&File";
// The numbers match the ids given to addCommand and accepted by command().
inline constexpr const char* kNewFile = "&New File...";   // 200
inline constexpr const char* kOpenFile = "&Open File..."; // 201
inline constexpr const char* kSave = "&Save";             // 202
inline constexpr const char* kSaveAs = "Save &As...";     // 203
inline constexpr const char* kExit = "E&xit";             // 204
inline constexpr const char* kAbout = "A&bout tvkeymap";  // 205
inline constexpr const char* kEdit = "&Edit!";            // 206
inline constexpr const char* kHelp = "&Help";             // 900

// Dialogs.
inline constexpr const char* kNewCaption = "Keyboard Mapping File";
inline constexpr const char* kNewGroup = "Default Terminal Settings";
inline constexpr const char* kOpenCaption = "Open KeyBoard Mapping File";
inline constexpr const char* kSaveAsCaption = "Save File";
inline constexpr const char* kCurrentPath = "Current Path:";
inline constexpr const char* kFileName = "&File Name:";
// Title of the keyboard dialog.
inline constexpr const char* kKeyboardCaption = "KeyBoard Remapper";
// The one field label of the single-case editor.
inline constexpr const char* kTransmit = "Transmit The Following:";
// These three label the unshifted, Shift and Control fields of the three-case editor.
inline constexpr const char* kUnshifted = "Unshifted:";
inline constexpr const char* kPlusShift = "+ 'Shift':";
inline constexpr const char* kPlusControl = "+ 'Control':";
// Labels of the keyboard dialog's buttons with ids 1 and 2.
inline constexpr const char* kOk = "&Ok";
inline constexpr const char* kCancel = "&Cancel";

// Shown by the keyboard dialog's Help button; it describes the entry form that fromEntryForm
// parses.
inline constexpr const char* kKeyboardHelp =
    "Choose a display mode to see what the keys transmit: unshifted, with Shift or with "
    "Control. Click a key to change what it transmits.\n\n"
    "Type control characters as ^ followed by a letter (^M is Return, ^[ is Escape), "
    "^^ for a caret, and >>DEL<< for the Delete character. A key transmits at most 9 "
    "characters.\n\n"
    "F1 sets the strings of F10, which the terminal sends for F1.";
// Shown by the main window's Help command.
inline constexpr const char* kMainHelp =
    "tvkeymap edits the key-map files (.kbd) that the terminal uses for the keypad, the "
    "function keys and the cursor and editing keys.\n\n"
    "New File starts from an empty map or from the Ansi, VT-52 or VT-102 map; Open File "
    "reads a map; Edit! shows the keyboard; Save writes the map into the session-file "
    "directory, where the session editor offers it.";

} // namespace telvora::keymap::text
