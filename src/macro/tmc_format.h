// The compiled macro file (.tmc): a 50-byte description, the format version byte 'e', an
// eight-word header, then the code, the constant pool, the integer name table, the string
// name table and the dialog template area. All words little-endian. The one encoder and
// decoder of the format live here.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace telvora::macro {

inline constexpr int kDescriptionBytes = 50;
inline constexpr std::uint8_t kFormatVersion = 'e';
inline constexpr int kHeaderOffset = 51;
inline constexpr int kCodeOffset = 67;

struct CompiledMacro {
    std::array<std::uint8_t, kDescriptionBytes> description{};
    bool debug = false;
    std::uint16_t intSlotCount = 12;   // integer name table size + 12: an upper bound
    std::uint16_t stringStoreSize = 0; // 256 bytes per string variable
    std::vector<std::uint16_t> code;
    std::vector<std::uint8_t> constants;
    std::vector<std::uint8_t> intNames;    // NUL-terminated names in order of creation
    std::vector<std::uint8_t> stringNames; // NUL-terminated name, then its operand word
    std::vector<std::uint8_t> dialogs;     // dialog templates, one after the other

    bool operator==(const CompiledMacro&) const = default;
};

// The names of a table, in order.
std::vector<std::string> intNameList(const CompiledMacro& m);
struct StringName {
    std::string name;
    std::uint16_t word;
};
std::vector<StringName> stringNameList(const CompiledMacro& m);

std::vector<std::uint8_t> encodeTmc(const CompiledMacro& m);

enum class TmcError { None, TooShort, WrongVersion };
// Decodes a whole file image. WrongVersion when byte 50 is not 'e' (checked first);
// TooShort when the header or any area runs past the end of the data.
TmcError decodeTmc(const std::vector<std::uint8_t>& bytes, CompiledMacro& out);

enum class WriteError { None, CannotCreate, ShortWrite };
// Replaces the file atomically (platform/atomic_file.h), so a failed write leaves any
// older file as it was and never a truncated one.
WriteError writeTmcFile(const std::string& path, const CompiledMacro& m);

// Reads a whole file; false when it cannot be opened or read.
bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& out);

} // namespace telvora::macro
