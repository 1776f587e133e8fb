// How many values each indexed field of the session record has, and range-checked
// reads of those fields. A record comes from a file or a macro, so every index or count
// is checked here before it selects a table entry; code never indexes with the raw field.
#pragma once
#include "session/session_record.h"

namespace telvora::session {

inline constexpr int kSessionTypeCount = 3; // Terminal, Phone, PC to PC
inline constexpr int kBaudCount = 10;       // 300 .. 115200
inline constexpr int kEmulationCount = 6;   // Ansi, Ansi-BBS, None, Vidtex, VT-102, VT-52
inline constexpr int kProtocolCount = 8;    // CIS-B+ .. ZModem (TransferProtocol)
inline constexpr int kModemTypeCount = 22;  // "-Custom-" and 21 models
inline constexpr int kBufferSizeCount = 5;  // 2K, 4K, 8K, 12K, 16K
inline constexpr int kScrollPagesCount = 4; // none, 3, 6, 9 pages
inline constexpr int kMaxColorIndex = 255;
inline constexpr int kMaxTabWidth = 132;

// The values of the field `protocol`; also the order of the list string 1092.
enum class TransferProtocol : std::uint8_t {
    CisBPlus = 0,  // started only by the host
    Kermit = 1,    // batch
    XModem = 2,    // single file; 128-byte blocks when sending, checksum when receiving
    XModem1k = 3,  // single file; 1024-byte blocks, CRC
    XModemCrc = 4, // the same as XModem-1k in both directions
    YModem = 5,    // batch
    YModemG = 6,   // batch, streaming
    ZModem = 7,    // batch
};

// Values outside the range give the field's default, except portIndex, where any value
// but 0..2 selects COM4 as the port open always did.
int PortIndex(const SessionRecord& r);
const PortSettingsBlock& PortBlock(const SessionRecord& r);
PortSettingsBlock& PortBlock(SessionRecord& r);
int BaudIndex(const SessionRecord& r); // of the port in force
int SessionTypeOf(const SessionRecord& r);
int Emulation(const SessionRecord& r);
int Protocol(const SessionRecord& r);
int ModemType(const SessionRecord& r);
int CommBufferSize(const SessionRecord& r);
int ScrollPages(const SessionRecord& r); // the index 0..3, not the page count
int FkeyCtrlSet(const SessionRecord& r);
int TabWidth(const SessionRecord& r);        // at least 1
int PhoneEntryCount(const SessionRecord& r); // at least 0
// The emulation takes the UTF-8 option (VT-102 and None).
bool EmulationTakesUtf8(int emulation);
// The session's text is UTF-8: the option is set and its emulation takes it.
bool Utf8Session(const SessionRecord& r);

// The four colour indexes as a display with colorCount colours shows them: replaced by
// the standard choice when the record was saved for another colour count, and any index
// outside the table replaced the same way.
struct ColorIndexes {
    int screen = 0;
    int chr = 15;
    int bold = 11;
    int blink = 11;
};
ColorIndexes SessionColors(const SessionRecord& r, int colorCount);

// Writes SessionColors back into the record and stores colorCount (the editor does this
// when it opens).
void AdaptColorsToDisplay(SessionRecord& r, int colorCount);

} // namespace telvora::session
