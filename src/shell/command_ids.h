// The menu's command ids. resources/menus/main.menu gives each item its id; the program,
// the wirings and macros (ENABLEMENU(, MENU?) refer to the items by these names.
#pragma once

namespace telvora::shell::cmd {

inline constexpr int NewSession = 200;
inline constexpr int OpenSession = 201;
inline constexpr int EditSession = 202;
inline constexpr int StartSession = 203;
inline constexpr int SendFile = 204;
inline constexpr int ReceiveFile = 205;
inline constexpr int ChangeProtocol = 206;
inline constexpr int SendAscii = 207;
inline constexpr int ReceiveAscii = 208;
inline constexpr int PrinterSetup = 209;
inline constexpr int PlaybackFile = 210;
inline constexpr int Exit = 211;
inline constexpr int About = 212;
inline constexpr int CopyText = 213;
inline constexpr int Paste = 214;
inline constexpr int BufferToCapture = 215;
inline constexpr int BufferToFile = 216;
inline constexpr int BufferToPrinter = 217;
inline constexpr int ClearScreen = 218;
inline constexpr int SystemDefaults = 219;
inline constexpr int Monitor = 220;
inline constexpr int MacroRun = 221;
inline constexpr int MacroFiles = 222;
inline constexpr int MacroRecorder = 223;
inline constexpr int ToolClipboard = 224;
inline constexpr int ToolControl = 225;
inline constexpr int ToolPrintManager = 226;
inline constexpr int ToolKeymap = 227;
inline constexpr int ToolDialogEditor = 228;
inline constexpr int ToolUtility = 229;
// The serial devices found and what stands behind COM1..COM4.
inline constexpr int CommPorts = 230;
inline constexpr int HelpIndex = 300;
inline constexpr int HelpKeyboard = 301;
inline constexpr int HelpCommands = 302;
inline constexpr int HelpProcedures = 303;
inline constexpr int HelpUsingHelp = 304;
inline constexpr int HelpMacroReference = 305;
// F1 outside the menus: help on whatever the window is doing now.
inline constexpr int ContextHelp = 900;

} // namespace telvora::shell::cmd
