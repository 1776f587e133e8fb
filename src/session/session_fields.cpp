// The field table of the session record, written in offset order. Port blocks and
// function keys are expanded into one row per sub-field.
#include "session/session_fields.h"

#include "session/session_limits.h"

#include <vector>

namespace telvora::session {
namespace {

// Builds, on first use, one table of FieldInfo rows describing the stored layout of SessionRecord.
// Each row gives a name, a byte offset and size, a kind, a min and max, an index, and an accessor
// that returns the field's address within a given record. The accessor's int argument is the row's
// index, which picks the port block or function key for expanded rows and is ignored elsewhere.
// SessionFields hands out the table, and FindSessionField looks a row up by its full name.
template <auto M> void* At(SessionRecord& r, int) {
    return &(r.*M);
}
template <auto M> void* PortAt(SessionRecord& r, int p) {
    return &(r.portSettings[p].*M);
}
template <auto M> void* KeyAt(SessionRecord& r, int k) {
    // k is flattened as set k / kFkeysPerSet and key k % kFkeysPerSet, the same numbering
    // functionKey builds.
    return &(r.fkeys[k / kFkeysPerSet][k % kFkeysPerSet].*M);
}

using K = FieldKind;

struct Builder {
    std::vector<FieldInfo> rows;

    // Rows that pass no range keep min 0 and max -1, and index defaults to 0 for rows that are not
    // repeated.
    void add(std::string name, std::size_t offset, std::size_t size, K kind,
             void* (*member)(SessionRecord&, int), int min = 0, int max = -1, int index = 0) {
        FieldInfo f;
        f.name = std::move(name);
        f.offset = offset;
        f.size = size;
        f.kind = kind;
        f.min = min;
        f.max = max;
        f.index = index;
        f.member = member;
        rows.push_back(std::move(f));
    }
    // Marks the row added last, so it must come straight after that add.
    void secret() { rows.back().secret = true; }

    void portBlock(int p) {
        const std::string n = "portSettings[" + std::to_string(p) + "].";
        // Blocks are 25 bytes long from offset 78: port 1 starts at 103, and 78 + 25*4 = 178 is
        // where connectLocal begins.
        const std::size_t o = 78 + 25 * static_cast<std::size_t>(p);
        using B = PortSettingsBlock;
        // Each sub-field's offset is fixed within the block; the last, txDelay at 23, ends the
        // block at 25.
        add(n + "id", o + 0, 1, K::Byte, PortAt<&B::id>, 0, kPortCount - 1, p);
        add(n + "baudRate", o + 1, 2, K::Word, PortAt<&B::baudRate>, 0, -1, p);
        add(n + "byteSize", o + 3, 1, K::Byte, PortAt<&B::byteSize>, 5, 8, p);
        add(n + "parity", o + 4, 1, K::Byte, PortAt<&B::parity>, 0, 4, p);
        add(n + "stopBits", o + 5, 1, K::Byte, PortAt<&B::stopBits>, 0, 2, p);
        add(n + "rlsTimeout", o + 6, 2, K::Word, PortAt<&B::rlsTimeout>, 0, -1, p);
        add(n + "ctsTimeout", o + 8, 2, K::Word, PortAt<&B::ctsTimeout>, 0, -1, p);
        add(n + "dsrTimeout", o + 10, 2, K::Word, PortAt<&B::dsrTimeout>, 0, -1, p);
        add(n + "flags1", o + 12, 1, K::Byte, PortAt<&B::flags1>, 0, -1, p);
        add(n + "flags2", o + 13, 1, K::Byte, PortAt<&B::flags2>, 0, -1, p);
        add(n + "xonChar", o + 14, 1, K::Byte, PortAt<&B::xonChar>, 0, -1, p);
        add(n + "xoffChar", o + 15, 1, K::Byte, PortAt<&B::xoffChar>, 0, -1, p);
        add(n + "xonLim", o + 16, 2, K::Word, PortAt<&B::xonLim>, 0, -1, p);
        add(n + "xoffLim", o + 18, 2, K::Word, PortAt<&B::xoffLim>, 0, -1, p);
        add(n + "peChar", o + 20, 1, K::Byte, PortAt<&B::peChar>, 0, -1, p);
        add(n + "eofChar", o + 21, 1, K::Byte, PortAt<&B::eofChar>, 0, -1, p);
        add(n + "evtChar", o + 22, 1, K::Byte, PortAt<&B::evtChar>, 0, -1, p);
        add(n + "txDelay", o + 23, 2, K::Word, PortAt<&B::txDelay>, 0, -1, p);
    }

    void functionKey(int set, int key) {
        const int k = set * kFkeysPerSet + key;
        const std::string n = "fkeys[" + std::to_string(set) + "][" + std::to_string(key) + "].";
        // A key is 1 + 65 + 11 = 77 bytes and a set is 616 bytes, eight keys' worth. Set 1 key 2
        // starts at 432 + 616 + 154 = 1202, and 1664 - 432 = 1232 is two sets.
        const std::size_t o = 432 + 616 * static_cast<std::size_t>(set) + 77 * key;
        using F = FunctionKey;
        // The row index is the flattened key number that KeyAt splits.
        add(n + "isMacro", o + 0, 1, K::Byte, KeyAt<&F::isMacro>, 0, 1, k);
        add(n + "command", o + 1, 65, K::Text, KeyAt<&F::command>, 0, -1, k);
        add(n + "label", o + 66, 11, K::Text, KeyAt<&F::label>, 0, -1, k);
    }
};

std::vector<FieldInfo> BuildTable() {
    using R = SessionRecord;
    Builder b;
    // Offsets run without gaps: each row's offset plus size is the next row's offset, as notes 0 +
    // 49 = 49 for sessionType.
    b.add("notes", 0, 49, K::Text, At<&R::notes>);
    b.add("sessionType", 49, 1, K::Byte, At<&R::sessionType>, 0, kSessionTypeCount - 1);
    b.add("passwordProtected", 50, 1, K::Byte, At<&R::passwordProtected>, 0, 1);
    b.add("sessionPassword", 51, 12, K::Text, At<&R::sessionPassword>);
    // secret applies to the row just added, here sessionPassword and below logonPassword.
    b.secret();
    b.add("reserved1", 63, 13, K::Bytes, At<&R::reserved1>);
    // portIndex is 16-bit, while each block's id is one byte with the same 0 to kPortCount - 1
    // range.
    b.add("portIndex", 76, 2, K::Int16, At<&R::portIndex>, 0, kPortCount - 1);
    for (int p = 0; p < kPortCount; ++p)
        b.portBlock(p);
    b.add("connectLocal", 178, 1, K::Byte, At<&R::connectLocal>, 0, 1);
    b.add("baudIndex", 179, 4, K::Bytes, At<&R::baudIndex>, 0, kBaudCount - 1);
    b.add("emulation", 183, 1, K::Byte, At<&R::emulation>, 0, kEmulationCount - 1);
    b.add("protocol", 184, 1, K::Byte, At<&R::protocol>, 0, kProtocolCount - 1);
    b.add("modemType", 185, 1, K::Byte, At<&R::modemType>, 0, kModemTypeCount - 1);
    b.add("dialNumber", 186, 31, K::Text, At<&R::dialNumber>);
    b.add("redialEnabled", 217, 1, K::Byte, At<&R::redialEnabled>, 0, 1);
    b.add("redialWaitSeconds", 218, 2, K::Int16, At<&R::redialWaitSeconds>);
    b.add("redialAttempts", 220, 2, K::Int16, At<&R::redialAttempts>);
    b.add("logonPassword", 222, 31, K::Text, At<&R::logonPassword>);
    b.secret();
    b.add("userId", 253, 31, K::Text, At<&R::userId>);
    b.add("netId", 284, 31, K::Text, At<&R::netId>);
    b.add("captureFile", 315, 13, K::Text, At<&R::captureFile>);
    b.add("captureOn", 328, 1, K::Byte, At<&R::captureOn>, 0, 1);
    b.add("captureAppend", 329, 1, K::Byte, At<&R::captureAppend>, 0, 1);
    b.add("captureQuery", 330, 1, K::Byte, At<&R::captureQuery>, 0, 1);
    b.add("macroFile", 331, 13, K::Text, At<&R::macroFile>);
    b.add("macroAutorun", 344, 1, K::Byte, At<&R::macroAutorun>, 0, 1);
    b.add("connectOnOpen", 345, 1, K::Byte, At<&R::connectOnOpen>, 0, 1);
    b.add("hostaroPhone", 346, 31, K::Text, At<&R::hostaroPhone>);
    b.add("asciiDiscardCr", 377, 1, K::Byte, At<&R::asciiDiscardCr>, 0, 1);
    b.add("asciiDiscardLf", 378, 1, K::Byte, At<&R::asciiDiscardLf>, 0, 1);
    b.add("asciiLineWait", 379, 1, K::Byte, At<&R::asciiLineWait>, 0, 2);
    b.add("asciiLineWaitChars", 380, 9, K::Text, At<&R::asciiLineWaitChars>);
    b.add("asciiLineWaitTenths", 389, 2, K::Int16, At<&R::asciiLineWaitTenths>, 0, 32767);
    b.add("asciiCharWait", 391, 1, K::Byte, At<&R::asciiCharWait>, 0, 2);
    b.add("asciiCharWaitTenths", 392, 2, K::Int16, At<&R::asciiCharWaitTenths>, 0, 32767);
    b.add("phoneEntryCount", 394, 2, K::Int16, At<&R::phoneEntryCount>, 0, 32767);
    b.add("captureFilter", 396, 34, K::Bytes, At<&R::captureFilter>, 0, 1);
    b.add("commBufferSize", 430, 1, K::Byte, At<&R::commBufferSize>, 0, kBufferSizeCount - 1);
    b.add("fkeyCtrlSet", 431, 1, K::Byte, At<&R::fkeyCtrlSet>, 0, kFkeySets - 1);
    // Each key of every set becomes three rows.
    for (int set = 0; set < kFkeySets; ++set)
        for (int key = 0; key < kFkeysPerSet; ++key)
            b.functionKey(set, key);
    b.add("colorBlink", 1664, 2, K::Int16, At<&R::colorBlink>, 0, kMaxColorIndex);
    b.add("colorChar", 1666, 2, K::Int16, At<&R::colorChar>, 0, kMaxColorIndex);
    b.add("colorScreen", 1668, 2, K::Int16, At<&R::colorScreen>, 0, kMaxColorIndex);
    b.add("fontFace", 1670, 11, K::Text, At<&R::fontFace>);
    b.add("fontIndex", 1681, 2, K::Int16, At<&R::fontIndex>);
    b.add("fontWidth", 1683, 1, K::Byte, At<&R::fontWidth>);
    b.add("fontHeight", 1684, 1, K::Byte, At<&R::fontHeight>);
    b.add("fontSizeIndex", 1685, 1, K::Byte, At<&R::fontSizeIndex>);
    b.add("reserved2", 1686, 1, K::Byte, At<&R::reserved2>);
    b.add("savedColorCount", 1687, 1, K::Byte, At<&R::savedColorCount>);
    b.add("reserved3", 1688, 6, K::Bytes, At<&R::reserved3>);
    b.add("fontCharset", 1694, 1, K::Byte, At<&R::fontCharset>);
    b.add("hidePassword", 1695, 1, K::Byte, At<&R::hidePassword>, 0, 1);
    b.add("showFunctionKeys", 1696, 1, K::Byte, At<&R::showFunctionKeys>, 0, 1);
    b.add("tabWidth", 1697, 2, K::Int16, At<&R::tabWidth>, 1, kMaxTabWidth);
    b.add("scrollPages", 1699, 1, K::Byte, At<&R::scrollPages>, 0, kScrollPagesCount - 1);
    b.add("oneCharDoubleClick", 1700, 1, K::Byte, At<&R::oneCharDoubleClick>, 0, 1);
    // termFlags allows 0 to 15, the four low bits, and modemFlags below allows 0 to 3.
    b.add("termFlags", 1701, 1, K::Byte, At<&R::termFlags>, 0, 15);
    b.add("stripAnsiEscapes", 1702, 1, K::Byte, At<&R::stripAnsiEscapes>, 0, 1);
    b.add("noGraphicChars", 1703, 1, K::Byte, At<&R::noGraphicChars>, 0, 1);
    b.add("autoWrap", 1704, 1, K::Byte, At<&R::autoWrap>, 0, 1);
    b.add("crOnLf", 1705, 1, K::Byte, At<&R::crOnLf>, 0, 1);
    b.add("lfOnCr", 1706, 1, K::Byte, At<&R::lfOnCr>, 0, 1);
    b.add("columns132", 1707, 1, K::Byte, At<&R::columns132>, 0, 1);
    b.add("answerback", 1708, 21, K::Text, At<&R::answerback>);
    b.add("displayFilter", 1729, 32, K::Bytes, At<&R::displayFilter>, 0, 1);
    b.add("modemInit", 1761, 33, K::Text, At<&R::modemInit>);
    b.add("modemActiveDcd", 1794, 9, K::Text, At<&R::modemActiveDcd>);
    b.add("modemIgnoreDtr", 1803, 9, K::Text, At<&R::modemIgnoreDtr>);
    b.add("modemDisconnect", 1812, 21, K::Text, At<&R::modemDisconnect>);
    b.add("modemErrorFreeInit", 1833, 21, K::Text, At<&R::modemErrorFreeInit>);
    b.add("modemAnswer", 1854, 9, K::Text, At<&R::modemAnswer>);
    b.add("modemSpeakerVol", 1863, 9, K::Text, At<&R::modemSpeakerVol>);
    b.add("modemSpeakerCtl", 1872, 9, K::Text, At<&R::modemSpeakerCtl>);
    b.add("modemDialPrefix", 1881, 9, K::Text, At<&R::modemDialPrefix>);
    b.add("modemDialSuffix", 1890, 9, K::Text, At<&R::modemDialSuffix>);
    // resultCodes is a single Int16s row spanning 24 bytes, which is twelve 16-bit values.
    b.add("resultCodes", 1899, 24, K::Int16s, At<&R::resultCodes>);
    b.add("modemFlags", 1923, 1, K::Byte, At<&R::modemFlags>, 0, 3);
    b.add("hostaroConnectOnOpen", 1924, 1, K::Byte, At<&R::hostaroConnectOnOpen>, 0, 1);
    // colorBold sits apart from the other three colours, after the modem fields.
    b.add("colorBold", 1925, 2, K::Int16, At<&R::colorBold>, 0, kMaxColorIndex);
    b.add("reserved4", 1927, 8, K::Bytes, At<&R::reserved4>);
    b.add("keyMapFile", 1935, 13, K::Text, At<&R::keyMapFile>);
    b.add("printerFontFace", 1948, 20, K::Text, At<&R::printerFontFace>);
    b.add("printerFontHeight", 1968, 2, K::Int16, At<&R::printerFontHeight>);
    b.add("printerFontCharset", 1970, 1, K::Byte, At<&R::printerFontCharset>);
    b.add("printHeader", 1971, 66, K::Text, At<&R::printHeader>);
    b.add("printFooter", 2037, 66, K::Text, At<&R::printFooter>);
    // Moving the rows out avoids copying the whole vector.
    return std::move(b.rows);
}

} // namespace

std::span<const FieldInfo> SessionFields() {
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // and the span stays valid for the rest of the program.
    static const std::vector<FieldInfo> table = BuildTable();
    return table;
}

const FieldInfo* FindSessionField(std::string_view name) {
    // A linear search over full names such as 'portSettings[1].parity'; it returns nullptr when no
    // row matches.
    for (const auto& f : SessionFields())
        if (f.name == name) return &f;
    return nullptr;
}

} // namespace telvora::session
