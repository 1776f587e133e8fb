// The session record: every setting of one connection, 2103 bytes on disk. The struct
// holds the decoded fields; session_codec.h turns it into the exact byte image and back.
// Default member values are the built-in default record.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace telvora::session {

inline constexpr std::size_t kSessionRecordSize = 2103;
inline constexpr std::size_t kPreviewSize = 51;    // notes, type and protection flag
inline constexpr std::size_t kScrambledStart = 51; // first byte under the password
inline constexpr std::size_t kPhoneEntrySize = 60;
inline constexpr std::size_t kMaxPhoneEntries = 32767; // phoneEntryCount is an int16
inline constexpr int kPortCount = 4;
inline constexpr int kFkeySets = 2;
inline constexpr int kFkeysPerSet = 8;

using RecordBytes = std::array<std::uint8_t, kSessionRecordSize>;

// A fixed text field: NUL-terminated inside N bytes; bytes after the NUL are kept as read.
template <std::size_t N> using TextField = std::array<char, N>;

template <std::size_t N> constexpr TextField<N> MakeText(std::string_view s) {
    TextField<N> t{};
    for (std::size_t i = 0; i < s.size() && i + 1 < N; ++i)
        t[i] = s[i];
    return t;
}

// The text up to the first NUL, or the whole field when it holds none.
template <std::size_t N> std::string TextOf(const TextField<N>& f) {
    std::size_t n = 0;
    while (n < N && f[n] != '\0')
        ++n;
    return std::string(f.data(), n);
}

// Stores s cut to N - 1 bytes and clears the rest of the field.
template <std::size_t N> void SetText(TextField<N>& f, std::string_view s) {
    f = MakeText<N>(s);
}

// One port's line settings, 25 bytes, in the layout of the Windows 3.0 DCB structure.
struct PortSettingsBlock {
    std::uint8_t id = 0; // port number 0..3
    std::uint16_t baudRate = 0;
    std::uint8_t byteSize = 8; // 5..8
    std::uint8_t parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t stopBits = 0; // 0 one, 1 one and a half, 2 two
    std::uint16_t rlsTimeout = 0;
    std::uint16_t ctsTimeout = 0;
    std::uint16_t dsrTimeout = 0;
    std::uint8_t flags1 = 0;
    std::uint8_t flags2 = 3; // XON/XOFF both ways
    std::uint8_t xonChar = 17;
    std::uint8_t xoffChar = 19;
    std::uint16_t xonLim = 0;
    std::uint16_t xoffLim = 0;
    std::uint8_t peChar = 0;
    std::uint8_t eofChar = 0;
    std::uint8_t evtChar = 0;
    std::uint16_t txDelay = 0;

    bool operator==(const PortSettingsBlock&) const = default;
};

// flags1 bits
inline constexpr std::uint8_t kBinary = 0x01;
inline constexpr std::uint8_t kRtsDisable = 0x02;
inline constexpr std::uint8_t kParityCheck = 0x04;
inline constexpr std::uint8_t kOutxCtsFlow = 0x08;
inline constexpr std::uint8_t kOutxDsrFlow = 0x10;
inline constexpr std::uint8_t kDtrDisable = 0x80;
// flags2 bits
inline constexpr std::uint8_t kOutX = 0x01;
inline constexpr std::uint8_t kInX = 0x02;
inline constexpr std::uint8_t kPeCharOn = 0x04;
inline constexpr std::uint8_t kDiscardNul = 0x08;
inline constexpr std::uint8_t kEvtCharOn = 0x10;
inline constexpr std::uint8_t kDtrFlow = 0x20;
inline constexpr std::uint8_t kRtsFlow = 0x40;

// One function key, 77 bytes.
struct FunctionKey {
    std::uint8_t isMacro = 0; // 1: command names a compiled macro file
    TextField<65> command{};
    TextField<11> label{};

    bool operator==(const FunctionKey&) const = default;
};

using FunctionKeys = std::array<std::array<FunctionKey, kFkeysPerSet>, kFkeySets>;

constexpr FunctionKeys DefaultFunctionKeys() {
    FunctionKeys k{};
    for (int key = 0; key < kFkeysPerSet; ++key) {
        k[0][key].label = MakeText<11>("F2");
        k[1][key].label = MakeText<11>("Ctl F2");
        k[0][key].label[1] = static_cast<char>('2' + key);
        k[1][key].label[5] = static_cast<char>('2' + key);
    }
    return k;
}

constexpr std::array<PortSettingsBlock, kPortCount> DefaultPortBlocks() {
    std::array<PortSettingsBlock, kPortCount> b{};
    for (int p = 0; p < kPortCount; ++p)
        b[p].id = static_cast<std::uint8_t>(p);
    return b;
}

enum SessionType : std::uint8_t { kTerminalSession = 0, kPhoneSession = 1, kPcToPcSession = 2 };

struct SessionRecord {
    TextField<49> notes = MakeText<49>("Telvora 'Terminal' default parameters.");
    std::uint8_t sessionType = kTerminalSession;
    std::uint8_t passwordProtected = 0;
    TextField<12> sessionPassword{};
    std::array<std::uint8_t, 13> reserved1{};
    std::int16_t portIndex = 0;
    std::array<PortSettingsBlock, kPortCount> portSettings = DefaultPortBlocks();
    std::uint8_t connectLocal = 0;
    std::array<std::uint8_t, kPortCount> baudIndex{3, 3, 3, 3};
    std::uint8_t emulation = 1;
    std::uint8_t protocol = 7;
    std::uint8_t modemType = 7;
    TextField<31> dialNumber{};
    std::uint8_t redialEnabled = 1;
    std::int16_t redialWaitSeconds = 10;
    std::int16_t redialAttempts = 10;
    TextField<31> logonPassword{};
    TextField<31> userId{};
    TextField<31> netId{};
    TextField<13> captureFile{};
    std::uint8_t captureOn = 0;
    std::uint8_t captureAppend = 0;
    std::uint8_t captureQuery = 1;
    TextField<13> macroFile{};
    std::uint8_t macroAutorun = 0;
    std::uint8_t connectOnOpen = 0;
    TextField<31> hostaroPhone{};
    std::uint8_t asciiDiscardCr = 0;
    std::uint8_t asciiDiscardLf = 0;
    std::uint8_t asciiLineWait = 0;
    TextField<9> asciiLineWaitChars{};
    std::int16_t asciiLineWaitTenths = 10;
    std::uint8_t asciiCharWait = 0;
    std::int16_t asciiCharWaitTenths = 10;
    std::int16_t phoneEntryCount = 0;
    std::array<std::uint8_t, 34> captureFilter = [] {
        std::array<std::uint8_t, 34> f{};
        f[32] = 1; // "Bit Eight"
        return f;
    }();
    std::uint8_t commBufferSize = 0;
    std::uint8_t fkeyCtrlSet = 0;
    FunctionKeys fkeys = DefaultFunctionKeys();
    std::int16_t colorBlink = 11;
    std::int16_t colorChar = 15;
    std::int16_t colorScreen = 0;
    TextField<11> fontFace = MakeText<11>("Terminal");
    std::int16_t fontIndex = 0;
    std::uint8_t fontWidth = 8;
    std::uint8_t fontHeight = 12;
    std::uint8_t fontSizeIndex = 0;
    std::uint8_t reserved2 = 88;
    std::uint8_t savedColorCount = 16;
    std::array<std::uint8_t, 6> reserved3{0, 0, 0, 0, 12, 0};
    std::uint8_t fontCharset = 255;
    std::uint8_t hidePassword = 0;
    std::uint8_t showFunctionKeys = 0;
    std::int16_t tabWidth = 8;
    std::uint8_t scrollPages = 1;
    std::uint8_t oneCharDoubleClick = 0;
    std::uint8_t termFlags = 0;
    std::uint8_t stripAnsiEscapes = 0;
    std::uint8_t noGraphicChars = 0;
    std::uint8_t autoWrap = 1;
    std::uint8_t crOnLf = 0;
    std::uint8_t lfOnCr = 0;
    std::uint8_t columns132 = 0;
    TextField<21> answerback{};
    std::array<std::uint8_t, 32> displayFilter{};
    TextField<33> modemInit = MakeText<33>("^MATE0V0X4Q0^M");
    TextField<9> modemActiveDcd = MakeText<9>("AT&C1^M");
    TextField<9> modemIgnoreDtr = MakeText<9>("AT&D0^M");
    TextField<21> modemDisconnect = MakeText<21>("+++ATH0^M");
    TextField<21> modemErrorFreeInit{};
    TextField<9> modemAnswer = MakeText<9>("ATS0=2^M");
    TextField<9> modemSpeakerVol = MakeText<9>("ATL2^M");
    TextField<9> modemSpeakerCtl = MakeText<9>("ATM1^M");
    TextField<9> modemDialPrefix = MakeText<9>("ATTD");
    TextField<9> modemDialSuffix = MakeText<9>("^M");
    // OK, Busy, Error, No Dial Tone, 300, 600, 1200, 2400 (normal), 2400, 4800, 9600,
    // 19200 (error free)
    std::array<std::int16_t, 12> resultCodes{0, 7, 4, 6, 1, 0, 5, 10, 0, 0, 0, 0};
    std::uint8_t modemFlags = 0;
    std::uint8_t hostaroConnectOnOpen = 0;
    std::int16_t colorBold = 11;
    std::array<std::uint8_t, 8> reserved4{};
    TextField<13> keyMapFile{};
    TextField<20> printerFontFace = MakeText<20>("LinePrinter");
    std::int16_t printerFontHeight = 0;
    std::uint8_t printerFontCharset = 0;
    TextField<66> printHeader{};
    TextField<66> printFooter{};

    bool operator==(const SessionRecord&) const = default;
};

// termFlags and modemFlags bits
inline constexpr std::uint8_t kLocalEcho = 0x01;
inline constexpr std::uint8_t kNonDestructBackspace = 0x02;
// Ansi and Ansi-BBS draw blinking cells with a bright background ("iCE colours"); a bit
// that older records leave clear.
inline constexpr std::uint8_t kIceColors = 0x08;
// VT-102 and None: the host's text is UTF-8 (a bit that older records leave clear).
inline constexpr std::uint8_t kUtf8 = 0x04;
inline constexpr std::uint8_t kFixBaud = 0x01;
inline constexpr std::uint8_t kSkipUnused = 0x02;

// One line of a Phone session's directory, 60 bytes: company, tab, name, tab, number,
// each space-padded. Stored as read, so an odd entry survives a rewrite unchanged.
struct PhoneEntry {
    std::array<char, kPhoneEntrySize> bytes{};

    static PhoneEntry Make(std::string_view company, std::string_view name,
                           std::string_view number);
    std::string company() const;
    std::string name() const;
    std::string number() const;
    bool operator==(const PhoneEntry&) const = default;
};

} // namespace telvora::session
