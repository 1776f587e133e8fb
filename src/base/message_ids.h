// Numbers of the string table's file messages, which every part that reads or writes a
// file shows (with the file's name after the text).
#pragma once

namespace telvora::base::msg {

inline constexpr int CannotOpenFile = 1500;   // "Cannot open file - "
inline constexpr int ReplaceFile = 1501;      // " Replace existing file - "
inline constexpr int DiskFull = 1502;         // "Not enough disk space to save "
inline constexpr int ReadError = 1503;        // "Error reading from file "
inline constexpr int CannotCreateFile = 1504; // "Unable to Create File "
inline constexpr int BadPassword = 1505;      // "Incorrect Password - "

} // namespace telvora::base::msg
