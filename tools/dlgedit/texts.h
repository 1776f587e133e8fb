// The texts tvdlged shows: captions, menu entries and messages. "^" in a message is a
// line break.
#pragma once

namespace telvora::dlgedit::text {

inline constexpr const char* kProgram = "tvdlged";
inline constexpr const char* kTitle = "Telvora Dialog Editor";
inline constexpr const char* kTitlePrefix = "Telvora Dialog Editor -";
// Shown for a design that has no file yet, matching the empty path_ of EditorWindow.
inline constexpr const char* kUntitled = "UnTitled";
// This is the PositionWindow title. kMainDialogType is the Type value it shows when the frame
// rather than an item is selected.
inline constexpr const char* kPositionCaption = "Dlg Item Position";
inline constexpr const char* kMainDialogType = "Main Dialog";

inline constexpr const char* kCantOpen = "Can't Open File - ";
inline constexpr const char* kNoMemory = "Cannot allocate Enough Memory ";
inline constexpr const char* kErrorReading = "Error Reading File - ";
inline constexpr const char* kCantCreate = "Can't Create File - ";
inline constexpr const char* kErrorWriting = "Error Writing File - ";
inline constexpr const char* kErrorCreatingDlg = "Error Creating Dlg!";
inline constexpr const char* kReplaceExisting = "Replace Existing File? ";
inline constexpr const char* kSaveChanges = "Save Changes to File - ";
inline constexpr const char* kTooManyItems = "A dialog holds at most 100 items!";
inline constexpr const char* kTooManyGroups = "A dialog holds at most 8 group boxes!";

// nameUsable appends the refused name to each of the next four messages, and their closing "^" and
// spaces put that name indented on a line of its own. kNameRequired has nothing appended, since
// the name is empty.
inline constexpr const char* kNameRequired = "Variable Name is required!";
inline constexpr const char* kNeedsDollar =
    "String Variable Name required!^ End variable name with '$'^     ";
inline constexpr const char* kNoDollar =
    "Interger Variable Name required!^ Dont end variable name with '$'^    ";
inline constexpr const char* kNameTooLong =
    "Variable Name is too long!^ Use at most 39 characters^    ";
inline constexpr const char* kNameBadCharacter =
    "Variable Name can't hold blanks, commas, quotes or operators!^    ";
// labelUsable shows this text for a line break in a text as well as for a double quote.
inline constexpr const char* kLabelQuote =
    "A text can't hold a double quote (\")!^ The dialog text has no way to write one.";
inline constexpr const char* kLabelTooLong = "A text can't be longer than 255 characters!";
// FrameOptions::store shows this message when the Help ID field is not a whole number alone, is
// negative, or is above dialogs::kMaxCoordinate.
inline constexpr const char* kHelpIdNumber = "Help ID Number must be a number from 0 to 32767!";

// Menus.
inline constexpr const char* kFileMenu = "&File";
// In these menu titles, the "&" marks the letter Qt underlines and uses as the menu's keyboard
// shortcut.
inline constexpr const char* kEditMenu = "&Edit";
inline constexpr const char* kItemsMenu = "&Items";
inline constexpr const char* kHelpMenu = "&Help";

// The help dialog's three pages.
inline constexpr const char* kHelpGeneral =
    "tvdlged draws the dialog boxes that macros show and writes their DIALOGBOX ... DEND "
    "text.\n\nChoose an entry of the Items menu and click inside the dialog frame to place "
    "an item. Click an item or the frame to select it; drag it to move it, drag one of its "
    "handles to move that edge, or use the arrow keys (Shift+arrows to size). Hold Ctrl "
    "when you let go to leave a copy instead. Del removes the selected item; double-click "
    "opens its options.";
// HelpDialog::showPage puts this text in its word-wrapped label when the Modify button is pressed
// from another page.
inline constexpr const char* kHelpModify =
    "To change an existing dialog, open its .DLG file, or copy the text from DIALOGBOX to "
    "DEND out of the macro source and choose Edit > Paste Dialog. Change it, then Save, or "
    "choose Copy Dialog and paste the text back into the macro source in place of the old "
    "one.";
// Shown by the Create button. Pressing it again returns the dialog to kHelpGeneral.
inline constexpr const char* kHelpCreate =
    "To create a dialog, choose File > New File, size the frame, place the items in the "
    "order the Tab key should visit them, set each item's text and variables by "
    "double-clicking it, and set the caption in Dialog Box Options (double-click the frame). "
    "Edit > Test Dialog shows the dialog as a macro would. Copy Dialog puts the text on the "
    "clipboard for the macro source.";

} // namespace telvora::dlgedit::text
