/*
 * Turns a CompiledMacro into the .tmc byte image and back, reads and writes whole files, and
 * splits the two name tables into lists. encodeTmc writes the description, the version byte, eight
 * header words and then the areas. decodeTmc reads those header words at fixed offsets 51 to 65
 * and takes the areas in the same order, so the two functions must change together. Writing goes
 * through platform::replaceFile, and its errno is mapped to a WriteError.
 */
#include "macro/tmc_format.h"

#include "platform/atomic_file.h"

#include <cerrno>

namespace telvora::macro {

namespace {

// Low byte first, so 0x1234 is written as 0x34, 0x12.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
}

// Reads the little-endian word at at and at+1; the caller must already know both bytes exist.
std::uint16_t get16(const std::vector<std::uint8_t>& in, std::size_t at) {
    return std::uint16_t(in[at] | (in[at + 1] << 8));
}

} // namespace

// Each NUL ends one name, and two NULs in a row give an empty name; bytes after the last NUL have
// no terminator and are dropped.
std::vector<std::string> intNameList(const CompiledMacro& m) {
    std::vector<std::string> names;
    std::string cur;
    for (std::uint8_t b : m.intNames) {
        if (b == 0) {
            names.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(char(b));
        }
    }
    return names;
}

std::vector<StringName> stringNameList(const CompiledMacro& m) {
    std::vector<StringName> names;
    const auto& t = m.stringNames;
    std::size_t i = 0;
    // Each entry is a name, a NUL, then a two-byte operand word, so the next name starts three
    // bytes past the NUL.
    while (i < t.size()) {
        std::size_t nul = i;
        while (nul < t.size() && t[nul] != 0)
            ++nul;
        if (nul + 2 >= t.size()) break; // a name without its operand word
        // Example: the bytes "ab", 0, 5, 0 give {"ab", 5}, and i moves to 5, the end.
        names.push_back({std::string(t.begin() + i, t.begin() + nul), get16(t, nul + 1)});
        i = nul + 3;
    }
    return names;
}

// The header word order (slot count, string store size, constant bytes, code words, dialog bytes,
// debug, string name bytes, int name bytes) differs from the area order that follows (code,
// constants, int names, string names, dialogs); decodeTmc depends on both.
std::vector<std::uint8_t> encodeTmc(const CompiledMacro& m) {
    std::vector<std::uint8_t> out(m.description.begin(), m.description.end());
    out.push_back(kFormatVersion);
    put16(out, m.intSlotCount);
    put16(out, m.stringStoreSize);
    put16(out, std::uint16_t(m.constants.size()));
    put16(out, std::uint16_t(m.code.size()));
    put16(out, std::uint16_t(m.dialogs.size()));
    put16(out, m.debug ? 1 : 0);
    put16(out, std::uint16_t(m.stringNames.size()));
    put16(out, std::uint16_t(m.intNames.size()));
    for (std::uint16_t w : m.code)
        put16(out, w);
    out.insert(out.end(), m.constants.begin(), m.constants.end());
    out.insert(out.end(), m.intNames.begin(), m.intNames.end());
    out.insert(out.end(), m.stringNames.begin(), m.stringNames.end());
    out.insert(out.end(), m.dialogs.begin(), m.dialogs.end());
    return out;
}

TmcError decodeTmc(const std::vector<std::uint8_t>& in, CompiledMacro& m) {
    // 51 bytes are enough to read the version byte at offset 50, so the version is checked before
    // the full 67-byte header.
    if (in.size() <= kDescriptionBytes) return TmcError::TooShort;
    if (in[kDescriptionBytes] != kFormatVersion) return TmcError::WrongVersion;
    if (in.size() < kCodeOffset) return TmcError::TooShort;
    // m is reset only after the version and header checks, so on those failures it is left as it
    // was; a TooShort from the area sizes leaves it cleared.
    m = CompiledMacro{};
    std::copy(in.begin(), in.begin() + kDescriptionBytes, m.description.begin());
    m.intSlotCount = get16(in, 51);
    m.stringStoreSize = get16(in, 53);
    std::size_t constSize = get16(in, 55), codeWords = get16(in, 57), dialogSize = get16(in, 59);
    m.debug = get16(in, 61) != 0;
    std::size_t strNameSize = get16(in, 63), intNameSize = get16(in, 65);
    // Example: 3 code words, 4 constant bytes, no names and 10 dialog bytes need 67 + 6 + 4 + 10 =
    // 87 bytes; any bytes past that are ignored.
    std::size_t need = kCodeOffset + 2 * codeWords + constSize + intNameSize + strNameSize;
    if (in.size() < need + dialogSize) return TmcError::TooShort;
    std::size_t at = kCodeOffset;
    m.code.resize(codeWords);
    for (auto& w : m.code) {
        w = get16(in, at);
        at += 2;
    }
    // Copies the next n bytes and advances at; the size check above keeps every copy inside in.
    auto take = [&](std::vector<std::uint8_t>& dst, std::size_t n) {
        dst.assign(in.begin() + at, in.begin() + at + n);
        at += n;
    };
    take(m.constants, constSize);
    take(m.intNames, intNameSize);
    take(m.stringNames, strNameSize);
    take(m.dialogs, dialogSize);
    return TmcError::None;
}

WriteError writeTmcFile(const std::string& path, const CompiledMacro& m) {
    const std::vector<std::uint8_t> bytes = encodeTmc(m);
    const platform::FileResult r = platform::replaceFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (r) return WriteError::None;
    // ENOSPC, EDQUOT and EFBIG mean the data did not fit and map to ShortWrite; every other
    // failure maps to CannotCreate.
    return r.errnum == ENOSPC || r.errnum == EDQUOT || r.errnum == EFBIG ? WriteError::ShortWrite
                                                                         : WriteError::CannotCreate;
}

bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& out) {
    platform::ReadResult r = platform::readFile(path);
    // out is left unchanged when the read fails.
    if (!r.data) return false;
    out.assign(r.data->begin(), r.data->end());
    return true;
}

} // namespace telvora::macro
