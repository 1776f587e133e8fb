// The variable save file of SAVEVARS and RESTOREVARS: one private file per user, made
// 0600 in $XDG_RUNTIME_DIR (else in a 0700 directory of the user's own under the
// temporary directory), opened without following links. Layout, little-endian:
//   "TVMV", u32 integer slot count, u32 string store size, the slots (4 bytes each),
//   the string store.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace telvora::macro {

// Where the file lives; empty when no private directory can be had.
std::string varSaveFilePath();

enum class VarSaveError { None, CannotOpen, NoSpace, ShortRead };

// The file's bytes for these variables, and the way back.
std::vector<std::uint8_t> encodeVarSave(std::span<const std::int32_t> ints,
                                        std::span<const char> store);
// Fills ints and store only when the header names exactly their sizes and the data is all
// there; otherwise ShortRead and nothing is changed.
VarSaveError decodeVarSave(std::span<const std::uint8_t> bytes, std::span<std::int32_t> ints,
                           std::span<char> store);

VarSaveError saveVars(const std::string& path, std::span<const std::int32_t> ints,
                      std::span<const char> store);
// Reads and deletes the file.
VarSaveError restoreVars(const std::string& path, std::span<std::int32_t> ints,
                         std::span<char> store);

} // namespace telvora::macro
