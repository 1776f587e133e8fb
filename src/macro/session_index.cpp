// The index tables of the session accessors. Scalar fields go through the record's own
// field table, so their ranges are the ones the session file reader and editor use.
#include "macro/session_index.h"

#include "base/string_table.h"
#include "comm/port_config.h"
#include "session/session_fields.h"
#include "session/session_limits.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace telvora::macro {

namespace {

using session::FieldInfo;
using session::FieldKind;
using session::SessionRecord;

// Integer indexes that name one scalar field of the record; the others are handled below.
struct NamedIndex {
    // An integer index paired with a field name that the session field table looks up.
    int index;
    const char* field;
};
// Searched in order, one entry per index. A name the field table does not know leaves the index
// unhandled at run time; it does not fail to build.
constexpr NamedIndex kIntFields[] = {{0, "sessionType"},
                                     {1, "passwordProtected"},
                                     {2, "portIndex"},
                                     {3, "connectLocal"},
                                     {5, "emulation"},
                                     {6, "protocol"},
                                     {7, "modemType"},
                                     {8, "redialEnabled"},
                                     {9, "redialWaitSeconds"},
                                     {10, "redialAttempts"},
                                     {11, "captureOn"},
                                     {12, "captureAppend"},
                                     {13, "captureQuery"},
                                     {14, "macroAutorun"},
                                     {15, "connectOnOpen"},
                                     {16, "asciiDiscardCr"},
                                     {17, "asciiDiscardLf"},
                                     {18, "asciiLineWait"},
                                     {19, "asciiLineWaitTenths"},
                                     {20, "asciiCharWait"},
                                     {21, "asciiCharWaitTenths"},
                                     {22, "fontWidth"},
                                     {23, "fontHeight"},
                                     {24, "fontCharset"},
                                     {25, "colorChar"},
                                     {26, "colorScreen"},
                                     {27, "colorBlink"},
                                     {28, "colorBold"},
                                     {29, "hidePassword"},
                                     {30, "showFunctionKeys"},
                                     {31, "oneCharDoubleClick"},
                                     {32, "tabWidth"},
                                     {33, "scrollPages"},
                                     {35, "stripAnsiEscapes"},
                                     {36, "noGraphicChars"},
                                     {37, "columns132"},
                                     {38, "autoWrap"},
                                     {39, "crOnLf"},
                                     {40, "lfOnCr"},
                                     {57, "commBufferSize"},
                                     {61, "hostaroConnectOnOpen"},
                                     {63, "printerFontHeight"},
                                     {64, "printerFontCharset"}};

// Twelve modem result codes, held in resultCodes starting at element 0.
constexpr int kResultCodeFirst = 42, kResultCodeLast = 53;

// Both bounds are inclusive.
struct Range {
    int min, max;
    bool holds(int v) const { return v >= min && v <= max; }
};

// The field's own range when it has one, else the full width of its storage; a field that is
// neither Byte nor Word counts as signed 16-bit.
Range rangeOf(const FieldInfo& f) {
    if (f.hasRange()) return {f.min, f.max};
    if (f.kind == FieldKind::Byte) return {0, 255};
    if (f.kind == FieldKind::Word) return {0, 65535};
    return {-32768, 32767};
}

// Reads as wide as the field's kind, so a signed 16-bit field keeps its sign.
int readScalar(const FieldInfo& f, const SessionRecord& r) {
    const void* p = f.storage(r);
    if (f.kind == FieldKind::Byte) return *static_cast<const std::uint8_t*>(p);
    if (f.kind == FieldKind::Word) return *static_cast<const std::uint16_t*>(p);
    return *static_cast<const std::int16_t*>(p);
}

// Callers check the range first, so the narrowing casts keep the value.
void writeScalar(const FieldInfo& f, SessionRecord& r, int v) {
    void* p = f.storage(r);
    if (f.kind == FieldKind::Byte)
        *static_cast<std::uint8_t*>(p) = std::uint8_t(v);
    else if (f.kind == FieldKind::Word)
        *static_cast<std::uint16_t*>(p) = std::uint16_t(v);
    else
        *static_cast<std::int16_t*>(p) = std::int16_t(v);
}

// Null when the index is not listed or the field table lacks the name.
const FieldInfo* scalarField(int index) {
    for (const NamedIndex& n : kIntFields)
        if (n.index == index) return session::FindSessionField(n.field);
    return nullptr;
}

// The flag bits that share a byte with others: writing one keeps the rest.
struct FlagBit {
    int index;
    std::uint8_t SessionRecord::*byte;
    std::uint8_t bit;
};
constexpr FlagBit kFlagBits[] = {
    {34, &SessionRecord::termFlags, session::kLocalEcho},
    {41, &SessionRecord::modemFlags, session::kFixBaud},
    {69, &SessionRecord::termFlags, session::kNonDestructBackspace},
    {70, &SessionRecord::modemFlags, session::kSkipUnused},
};

const FlagBit* flagBit(int index) {
    for (const auto& f : kFlagBits)
        if (f.index == index) return &f;
    return nullptr;
}

// The current port's line settings, by index 54-60.
std::optional<int> getPortInt(const SessionRecord& r, int index) {
    const auto& b = session::PortBlock(r);
    switch (index) {
    case 54: return b.byteSize;
    case 55: return b.stopBits;
    case 56: return b.parity;
    case 58: return int(comm::ClassifyHandshake(b));
    case 59: return b.xonChar;
    case 60: return b.xoffChar;
    default: return std::nullopt;
    }
}

// Each case assigns only after its range check passes, through the comma in the && expression. A
// refused value leaves the port block unchanged. Ranges: byte size 5..8, stop bits 0..2, parity
// 0..4, handshake 0..3, XON and XOFF 0..255.
bool putPortInt(SessionRecord& r, int index, int v) {
    auto& b = session::PortBlock(r);
    const Range byte{0, 255};
    switch (index) {
    case 54: return Range{5, 8}.holds(v) && (b.byteSize = std::uint8_t(v), true);
    case 55: return Range{0, 2}.holds(v) && (b.stopBits = std::uint8_t(v), true);
    case 56: return Range{0, 4}.holds(v) && (b.parity = std::uint8_t(v), true);
    case 58:
        if (!Range{0, 3}.holds(v)) return false;
        comm::ApplyHandshake(b, comm::Handshake(v));
        return true;
    case 59: return byte.holds(v) && (b.xonChar = std::uint8_t(v), true);
    case 60: return byte.holds(v) && (b.xoffChar = std::uint8_t(v), true);
    default: return false;
    }
}

// Program-wide settings 65..68; the three flags read as 0 or 1.
std::optional<int> getProgramInt(const ProgramWideSettings& p, int index) {
    switch (index) {
    case 65: return p.protocolTiming;
    case 66: return int(p.backupFiles);
    case 67: return int(p.blockCursor);
    case 68: return int(p.autoSize);
    default: return std::nullopt;
    }
}

bool putProgramInt(ProgramWideSettings& p, int index, int v) {
    // Any index other than 65 with a value outside 0..1 is refused before the index is checked,
    // which returns false all the same.
    if (index == 65) return Range{0, 3}.holds(v) && (p.protocolTiming = v, true);
    if (!Range{0, 1}.holds(v)) return false;
    if (index == 66)
        p.backupFiles = v != 0;
    else if (index == 67)
        p.blockCursor = v != 0;
    else if (index == 68)
        p.autoSize = v != 0;
    else
        return false;
    return true;
}

// --- strings ---

// String indexes that name one text field of the record.
const char* textFieldName(int index) {
    static constexpr const char* kNames[] = {"notes",
                                             "sessionPassword",
                                             "dialNumber",
                                             "logonPassword",
                                             "userId",
                                             "netId",
                                             "captureFile",
                                             "macroFile",
                                             "asciiLineWaitChars",
                                             "fontFace",
                                             nullptr,
                                             "answerback",
                                             "keyMapFile",
                                             nullptr,
                                             "modemInit",
                                             "modemActiveDcd",
                                             "modemIgnoreDtr",
                                             "modemDisconnect",
                                             "modemErrorFreeInit",
                                             "modemAnswer",
                                             "modemSpeakerVol",
                                             "modemSpeakerCtl",
                                             "modemDialPrefix",
                                             "modemDialSuffix",
                                             "hostaroPhone"};
    if (index >= 0 && index < int(std::size(kNames))) return kNames[index];
    if (index == 47) return "printerFontFace";
    if (index == 48) return "printHeader";
    if (index == 49) return "printFooter";
    return nullptr;
}

// Ends at the first NUL or at the field size, so a field filled to the last byte still reads
// correctly.
std::string readText(const FieldInfo& f, const SessionRecord& r) {
    const char* p = static_cast<const char*>(f.storage(r));
    return std::string(p, ::strnlen(p, f.size));
}

// Cut to size - 1 characters and zero-filled, so the field always ends in NUL. Example: a
// 20-character text in a 16-byte field keeps 15 characters.
void writeText(const FieldInfo& f, SessionRecord& r, std::string_view s) {
    char* p = static_cast<char*>(f.storage(r));
    const std::size_t n = std::min(s.size(), f.size - 1);
    std::memset(p, 0, f.size);
    std::memcpy(p, s.data(), n);
}

// Any non-zero byte shows as "1": {1, 0, 2} gives "1,0,1".
template <std::size_t N> std::string flagList(const std::array<std::uint8_t, N>& a) {
    std::string s;
    for (std::size_t i = 0; i < N; ++i)
        s += (i ? "," : "") + std::string(a[i] ? "1" : "0");
    return s;
}

// Exactly N items, each "0" or "1"; anything else is refused whole.
template <std::size_t N> bool parseFlagList(std::string_view s, std::array<std::uint8_t, N>& a) {
    std::array<std::uint8_t, N> out{};
    std::size_t i = 0, at = 0;
    while (true) {
        const std::size_t comma = s.find(',', at);
        const std::string_view item = s.substr(at, comma == s.npos ? s.npos : comma - at);
        if (i >= N || (item != "0" && item != "1")) return false;
        out[i++] = item == "1";
        if (comma == s.npos) break;
        at = comma + 1;
    }
    if (i != N) return false;
    a = out;
    return true;
}

// Indexes 31..46: 16 keys.
constexpr int kFkeyFirst = 31, kFkeyLast = 46;
constexpr std::size_t kMaxFkeyLabel = 10, kMaxFkeyCommand = 64;

session::FunctionKey& fkeyOf(SessionRecord& r, int index) {
    // The offset is split into a set (quotient) and a key within it (remainder), so index 31 is
    // key 0 of set 0.
    const int k = index - kFkeyFirst;
    return r.fkeys[std::size_t(k / session::kFkeysPerSet)][std::size_t(k % session::kFkeysPerSet)];
}

std::string getFkey(const SessionRecord& r, int index) {
    // The cast only lets the key be found through fkeyOf; it is only read.
    const auto& key = fkeyOf(const_cast<SessionRecord&>(r), index);
    return std::string(key.isMacro == 1 ? "1" : "0") + "," + session::TextOf(key.label) + "," +
           session::TextOf(key.command);
}

// "flag,label,command"; the command may itself hold commas.
bool putFkey(SessionRecord& r, int index, std::string_view s) {
    // Example: "1,Dir,DIR^M,x" gives flag 1, label "Dir" and command "DIR^M,x". Only an exact "1"
    // sets the flag; anything else clears it.
    const std::size_t c1 = s.find(',');
    if (c1 == s.npos) return false;
    const std::size_t c2 = s.find(',', c1 + 1);
    if (c2 == s.npos) return false;
    const std::string_view label = s.substr(c1 + 1, c2 - c1 - 1);
    if (label.size() > kMaxFkeyLabel) return false;
    auto& key = fkeyOf(r, index);
    key.isMacro = s.substr(0, c1) == "1" ? 1 : 0;
    session::SetText(key.label, label);
    // The command is cut to 64 characters.
    session::SetText(key.command, s.substr(c2 + 1, kMaxFkeyCommand));
    return true;
}

// Six program paths at 25..30. The modem name, 50, can be read but not written.
constexpr int kProgramPathFirst = 25, kProgramPathLast = 30;
constexpr int kModemName = 50, kPhonePrefix = 51;

} // namespace

// Joins string-table entries 1093..1096 with commas, adding none after a part that already ends in
// one and none for an empty part, then returns item n counting from 0. Example: parts "A,B" and
// "C" give "A,B,C", and n = 2 gives "C". Negative n, or n past the end, gives "".
std::string modemModelName(int n) {
    std::string list;
    for (int id = 1093; id <= 1096; ++id) {
        const std::string part = base::str(id);
        if (!list.empty() && list.back() != ',' && !part.empty()) list += ',';
        list += part;
    }
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = list.find(',', at);
        if (at == std::string::npos) return {};
        ++at;
    }
    // at reaching the end also covers a list that ends with a comma.
    if (n < 0 || at >= list.size()) return {};
    return list.substr(at, list.find(',', at) - at);
}

// Tried in order: named fields, flag bits, baud 4, result codes, phone count 62, port 54..60,
// program 65..68; anything else gives nullopt. Index 57 is a named field, so the port switch never
// sees it.
std::optional<int> getSessionInt(const SessionRecord& r, const ProgramWideSettings& p, int index) {
    if (const FieldInfo* f = scalarField(index)) return readScalar(*f, r);
    if (const FlagBit* b = flagBit(index)) return (r.*(b->byte) & b->bit) ? 1 : 0;
    // The baud index of the current port.
    if (index == 4) return session::BaudIndex(r);
    if (index >= kResultCodeFirst && index <= kResultCodeLast)
        return r.resultCodes[std::size_t(index - kResultCodeFirst)];
    if (index == 62) return r.phoneEntryCount;
    if (auto v = getPortInt(r, index)) return v;
    return getProgramInt(p, index);
}

// Returns false and changes nothing when the value is out of range or the index has no writable
// setting.
bool putSessionInt(SessionRecord& r, ProgramWideSettings& p, int index, int value) {
    if (const FieldInfo* f = scalarField(index)) {
        if (!rangeOf(*f).holds(value)) return false;
        writeScalar(*f, r, value);
        return true;
    }
    if (const FlagBit* b = flagBit(index)) {
        if (value != 0 && value != 1) return false;
        auto& byte = r.*(b->byte);
        byte = std::uint8_t(value ? byte | b->bit : byte & ~b->bit);
        return true;
    }
    if (index == 4) {
        if (!Range{0, session::kBaudCount - 1}.holds(value)) return false;
        // Each port has its own baud index, and only the current port's is set.
        r.baudIndex[std::size_t(session::PortIndex(r))] = std::uint8_t(value);
        return true;
    }
    if (index >= kResultCodeFirst && index <= kResultCodeLast) {
        if (!Range{-32768, 32767}.holds(value)) return false;
        r.resultCodes[std::size_t(index - kResultCodeFirst)] = std::int16_t(value);
        r.modemType = 0; // the codes no longer those of a listed model
        return true;
    }
    // 62, the phone entry count, follows the directory itself and is not written here.
    if (putPortInt(r, index, value)) return true;
    return putProgramInt(p, index, value);
}

std::optional<std::string> getSessionStr(const SessionRecord& r, const ProgramWideSettings& p,
                                         int index) {
    // An index whose name the field table lacks falls through to the checks below; the put side
    // refuses it instead.
    if (const char* name = textFieldName(index))
        if (const FieldInfo* f = session::FindSessionField(name)) return readText(*f, r);
    if (index == 10) return flagList(r.captureFilter);
    if (index == 13) return flagList(r.displayFilter);
    if (index >= kProgramPathFirst && index <= kProgramPathLast)
        return p.paths[std::size_t(index - kProgramPathFirst)];
    if (index >= kFkeyFirst && index <= kFkeyLast) return getFkey(r, index);
    // The current modem type picks the item from the model list.
    if (index == kModemName) return modemModelName(session::ModemType(r));
    if (index == kPhonePrefix) return p.phonePrefix;
    return std::nullopt;
}

// Writes to 50 and to unknown indexes return false.
bool putSessionStr(SessionRecord& r, ProgramWideSettings& p, int index, std::string_view text) {
    if (const char* name = textFieldName(index)) {
        const FieldInfo* f = session::FindSessionField(name);
        if (!f) return false;
        writeText(*f, r, text);
        return true;
    }
    if (index == 10) return parseFlagList(text, r.captureFilter);
    if (index == 13) return parseFlagList(text, r.displayFilter);
    if (index >= kProgramPathFirst && index <= kProgramPathLast) {
        // Paths and the phone prefix are cut to kProgramPathLength characters; shorter text is
        // kept whole.
        p.paths[std::size_t(index - kProgramPathFirst)] = text.substr(0, kProgramPathLength);
        return true;
    }
    if (index >= kFkeyFirst && index <= kFkeyLast) return putFkey(r, index, text);
    if (index == kPhonePrefix) {
        p.phonePrefix = text.substr(0, kProgramPathLength);
        return true;
    }
    return false;
}

} // namespace telvora::macro
