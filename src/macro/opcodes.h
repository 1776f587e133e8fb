// The macro language's keyword table and instruction set in one list. A keyword's
// position in the list is its keyword number and the opcode of its compiled instruction;
// compiled files depend on these numbers, so entries are never reordered. Entries from
// StrAssign on are operations of their own that no keyword names.
//
// Columns: enum name, keyword text, word-end marker (the keyword matches only before a
// blank or the end of the text), form, operand signature. The signature has one letter per
// operand word of the instruction: i integer read, s string read, I integer written,
// S string written, J jump target, n plain number; "~" marks an entry that is not an
// instruction. For statements the letters are the arguments; for functions and system
// values the arguments followed by the result.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace telvora::macro {

enum class Form : std::uint8_t {
    Relational,     // == && || != >= <= < > : a, b, result
    Assign,         // = : destination, source
    Additive,       // + - | : operand into the top accumulator
    Multiplicative, // * / ^ % & : a, b, result
    Punctuation,
    Structure,
    // Every Statement row is an instruction and its signature lists only arguments; a bare
    // statement such as HALT has an empty one, and END's "n" is a plain number.
    Statement,
    IntValue, // integer function or system value
    StrValue, // string function or system value
    Internal, // no keyword: StrAssign (the table's end marker) and later
};

// clang-format off
#define TELVORA_MACRO_OPCODES(X) \
    X(Eq, "==", 0, Relational, "iiI") X(Assign, "=", 0, Assign, "Ii") \
    X(LogAnd, "&&", 0, Relational, "iiI") X(LogOr, "||", 0, Relational, "iiI") \
    X(Ne, "!=", 0, Relational, "iiI") X(Ge, ">=", 0, Relational, "iiI") \
    X(Le, "<=", 0, Relational, "iiI") X(Lt, "<", 0, Relational, "iiI") \
    X(Gt, ">", 0, Relational, "iiI") \
    X(Plus, "+", 0, Additive, "i") X(Minus, "-", 0, Additive, "i") X(BitOr, "|", 0, Additive, "i") \
    X(Mul, "*", 0, Multiplicative, "iiI") X(Div, "/", 0, Multiplicative, "iiI") \
    X(Xor, "^", 0, Multiplicative, "iiI") X(Mod, "%", 0, Multiplicative, "iiI") \
    X(BitAnd, "&", 0, Multiplicative, "iiI") \
    X(CloseParen, ")", 0, Punctuation, "~") X(OpenParen, "(", 0, Punctuation, "~") \
    X(Comma, ",", 0, Punctuation, "~") X(OpenBrace, "{", 0, Punctuation, "~") \
    X(If, "IF(", 0, Structure, "iJ") X(Do, "DO", 1, Structure, "~") \
    X(While, "WHILE(", 0, Structure, "~") X(Prompt, "PROMPT", 1, Structure, "") \
    X(Else, "ELSE", 0, Structure, "~") X(Until, "UNTIL(", 0, Structure, "~") \
    X(Wend, "WEND", 1, Structure, "~") X(CloseBrace, "}", 0, Structure, "~") \
    X(Pend, "PEND", 1, Structure, "") X(Goto, "GOTO", 1, Structure, "J") \
    X(Gosub, "GOSUB", 1, Structure, "J") X(DialogBox, "DIALOGBOX", 0, Structure, "nnnnn") \
    X(Activate, "ACTIVATE", 1, Statement, "") X(Alarm, "ALARM", 1, Statement, "") \
    X(DestroyDlg, "DESTROYDLG", 1, Statement, "") X(Clear, "CLEAR", 1, Statement, "") \
    X(Step, "STEP", 1, Statement, "") X(CopyCapt, "COPYCAPT", 1, Statement, "") \
    X(CopyTxt, "COPYTXT", 1, Statement, "") X(Start, "START", 1, Statement, "") \
    X(Halt, "HALT", 1, Statement, "") X(ChainReturn, "CHAINRETURN", 1, Statement, "") \
    X(New, "NEW", 1, Statement, "") X(System, "SYSTEM", 1, Statement, "") \
    X(PasteText, "PASTETEXT", 1, Statement, "") X(Return, "RETURN", 1, Statement, "") \
    X(End, "END", 1, Statement, "n") X(SaveVars, "SAVEVARS", 1, Statement, "") \
    X(RestoreVars, "RESTOREVARS", 1, Statement, "") X(Stop, "STOP", 1, Statement, "") \
    X(ActivateSess, "ACTIVATESESS", 1, Statement, "") X(RStack, "RSTACK", 1, Statement, "") \
    X(Close, "CLOSE", 1, Statement, "") \
    X(FClose, "FCLOSE(", 0, Statement, "i") X(ShowBar, "SHOWBAR(", 0, Statement, "i") \
    X(Show, "SHOW(", 0, Statement, "i") X(Capture, "CAPTURE(", 0, Statement, "i") \
    X(Printer, "PRINTER(", 0, Statement, "i") X(SetFocus, "SETFOCUS(", 0, Statement, "i") \
    X(MacroTrap, "MACROTRAP(", 0, Statement, "i") X(UpdateDlg, "UPDATEDLG(", 0, Statement, "i") \
    X(Disable, "DISABLE(", 0, Statement, "i") X(DdeTerm, "DDETERM(", 0, Statement, "i") \
    X(MacroHalt, "MACROHALT(", 0, Statement, "i") X(PDcd, "PDCD(", 0, Statement, "i") \
    X(PutSessStr, "PUTSESSSTR(", 0, Statement, "is") \
    X(PutGlobalStr, "PUTGLOBALSTR(", 0, Statement, "is") \
    X(PutSessInt, "PUTSESSINT(", 0, Statement, "ii") \
    X(PutGlobalInt, "PUTGLOBALINT(", 0, Statement, "ii") \
    X(TextArea, "TEXTAREA(", 0, Statement, "ii") X(PKey, "PKEY(", 0, Statement, "ii") \
    X(PCount, "PCOUNT(", 0, Statement, "ii") X(PQuiet, "PQUIET(", 0, Statement, "ii") \
    X(PWait, "PWAIT(", 0, Statement, "ii") X(EnableCtl, "ENABLECTL(", 0, Statement, "ii") \
    X(AddCommand, "ADDCOMMAND(", 0, Statement, "iis") X(PStr, "PSTR(", 0, Statement, "iis") \
    X(SendSpecKey, "SENDSPECKEY(", 0, Statement, "iii") \
    X(EnableMenu, "ENABLEMENU(", 0, Statement, "iii") \
    X(DelObject, "DELOBJECT(", 0, Statement, "iii") X(Bitmap, "BITMAP(", 0, Statement, "iiiss") \
    X(WinMove, "WINMOVE(", 0, Statement, "iiii") X(UserWindow, "USERWINDOW(", 0, Statement, "iiii") \
    X(Button, "BUTTON(", 0, Statement, "iiiis") X(Metafile, "METAFILE(", 0, Statement, "iiiis") \
    X(MetaFixed, "METAFIXED(", 0, Statement, "iiiis") X(Hotspot, "HOTSPOT(", 0, Statement, "iiiii") \
    X(Add, "ADD(", 0, Statement, "s") X(Alert, "ALERT(", 0, Statement, "s") \
    X(LPrint, "LPRINT(", 0, Statement, "s") X(Print, "PRINT(", 0, Statement, "s") \
    X(SendKey, "SENDKEY(", 0, Statement, "s") X(Send, "SEND(", 0, Statement, "s") \
    X(StatusLine, "STATUSLINE(", 0, Statement, "s") X(Chain, "CHAIN(", 0, Statement, "s") \
    X(Help, "HELP(", 0, Statement, "s") \
    X(ActiveQ, "ACTIVE?", 0, IntValue, "I") X(AddBar, "ADDBAR", 0, IntValue, "I") \
    X(FreeMemQ, "FREEMEM?", 0, IntValue, "I") X(TimeQ, "TIME?", 0, IntValue, "I") \
    X(False, "FALSE", 0, IntValue, "I") X(True, "TRUE", 0, IntValue, "I") \
    X(MenuBarQ, "MENUBAR?", 0, IntValue, "I") X(GetFocusQ, "GETFOCUS?", 0, IntValue, "I") \
    X(MenuQ, "MENU?", 0, IntValue, "I") X(ObjectQ, "OBJECT?", 0, IntValue, "I") \
    X(DialogQ, "DIALOG?", 0, IntValue, "I") X(OnlineQ, "ONLINE?", 0, IntValue, "I") \
    X(PromptQ, "PROMPT?", 0, IntValue, "I") X(XferQ, "XFER?", 0, IntValue, "I") \
    X(TxPktStatQ, "TXPKTSTAT?", 0, IntValue, "I") \
    X(Abs, "ABS(", 0, IntValue, "iI") X(GetSessInt, "GETSESSINT(", 0, IntValue, "iI") \
    X(GetGlobalInt, "GETGLOBALINT(", 0, IntValue, "iI") X(GetScrCap, "GETSCRCAP(", 0, IntValue, "iI") \
    X(FileTime, "FILETIME(", 0, IntValue, "iI") X(FileSize, "FILESIZE(", 0, IntValue, "iI") \
    X(AddMenu, "ADDMENU(", 0, IntValue, "isI") X(FOpen, "FOPEN(", 0, IntValue, "isI") \
    X(FWriteLn, "FWRITELN(", 0, IntValue, "isI") X(ClipToFile, "CLIPTOFILE(", 0, IntValue, "isI") \
    X(FileToClip, "FILETOCLIP(", 0, IntValue, "isI") \
    X(SetFileAttr, "SETFILEATTR(", 0, IntValue, "isI") \
    X(ReceiveAscii, "RECEIVEASCII(", 0, IntValue, "isI") \
    X(SendAscii, "SENDASCII(", 0, IntValue, "isI") \
    X(ReceiveFile, "RECEIVEFILE(", 0, IntValue, "isI") X(SendFile, "SENDFILE(", 0, IntValue, "isI") \
    X(DdeExec, "DDEEXEC(", 0, IntValue, "isI") X(DdeUnadvise, "DDEUNADVISE(", 0, IntValue, "isI") \
    X(PkTime, "PKTIME(", 0, IntValue, "iiI") \
    X(FWrite, "FWRITE(", 0, IntValue, "iisI") X(PcToPc, "PCTOPC(", 0, IntValue, "iisI") \
    X(RxPkt, "RXPKT(", 0, IntValue, "iisI") X(TxPkt, "TXPKT(", 0, IntValue, "iisI") \
    X(FSeek, "FSEEK(", 0, IntValue, "iiiI") \
    X(MetaBkg, "METABKG(", 0, IntValue, "iiisI") X(BitBkg, "BITBKG(", 0, IntValue, "iiisI") \
    X(IntTime, "INTTIME(", 0, IntValue, "iiiiI") \
    X(AlertCancel, "ALERTCANCEL(", 0, IntValue, "sI") X(Asc, "ASC(", 0, IntValue, "sI") \
    X(AppActivate, "APPACTIVATE(", 0, IntValue, "sI") X(ChgDir, "CHGDIR(", 0, IntValue, "sI") \
    X(ChgDrive, "CHGDRIVE(", 0, IntValue, "sI") X(ChkSum, "CHKSUM(", 0, IntValue, "sI") \
    X(Crc, "CRC(", 0, IntValue, "sI") X(DeleteFile, "DELETEFILE(", 0, IntValue, "sI") \
    X(Dial, "DIAL(", 0, IntValue, "sI") X(Len, "LEN(", 0, IntValue, "sI") \
    X(MkDir, "MKDIR(", 0, IntValue, "sI") X(Null, "NULL(", 0, IntValue, "sI") \
    X(RmDir, "RMDIR(", 0, IntValue, "sI") X(SaveAs, "SAVEAS(", 0, IntValue, "sI") \
    X(ValBin, "VALBIN(", 0, IntValue, "sI") X(ValHex, "VALHEX(", 0, IntValue, "sI") \
    X(ValOct, "VALOCT(", 0, IntValue, "sI") X(ValInt, "VALINT(", 0, IntValue, "sI") \
    X(FileAttribute, "FILEATTRIBUTE(", 0, IntValue, "sI") \
    X(InputDlg, "INPUTDLG(", 0, IntValue, "ssI") X(Rename, "RENAME(", 0, IntValue, "ssI") \
    X(SaveAsDlg, "SAVEASDLG(", 0, IntValue, "ssI") X(Search, "SEARCH(", 0, IntValue, "ssI") \
    X(Cmp, "CMP(", 0, IntValue, "ssI") X(DdeInit, "DDEINIT(", 0, IntValue, "ssI") \
    X(CopyFile, "COPYFILE(", 0, IntValue, "ssI") \
    X(Open, "OPEN(", 0, IntValue, "ssiI") X(Run, "RUN(", 0, IntValue, "ssiI") \
    X(DdeReq, "DDEREQ(", 0, IntValue, "issI") X(DdePoke, "DDEPOKE(", 0, IntValue, "issI") \
    X(DdeAdvise, "DDEADVISE(", 0, IntValue, "issI") \
    X(FileOpenDlg, "FILEOPENDLG(", 0, IntValue, "sssI") \
    X(Subst, "SUBST(", 0, IntValue, "sssiI") X(Call, "CALL(", 0, IntValue, "sssiiI") \
    X(CurDirQ, "CURDIR?", 0, StrValue, "S") X(CurDriveQ, "CURDRIVE?", 0, StrValue, "S") \
    X(NextCharQ, "NEXTCHAR?", 0, StrValue, "S") X(NextLine, "NEXTLINE", 0, StrValue, "S") \
    X(StatusLineQ, "STATUSLINE?", 0, StrValue, "S") \
    X(TelvoraVerQ, "TELVORAVER?", 0, StrValue, "S") X(WinVerQ, "WINVER?", 0, StrValue, "S") \
    X(Input, "INPUT(", 0, StrValue, "S") X(DosVerQ, "DOSVER?", 0, StrValue, "S") \
    X(FindNext, "FINDNEXT", 0, StrValue, "S") \
    X(Char, "CHAR(", 0, StrValue, "iS") X(FReadLn, "FREADLN(", 0, StrValue, "iS") \
    X(StrTime, "STRTIME(", 0, StrValue, "iS") X(StrBin, "STRBIN(", 0, StrValue, "iS") \
    X(StrHex, "STRHEX(", 0, StrValue, "iS") X(StrInt, "STRINT(", 0, StrValue, "iS") \
    X(StrOct, "STROCT(", 0, StrValue, "iS") X(TelDir, "TELDIR(", 0, StrValue, "iS") \
    X(GetSessStr, "GETSESSSTR(", 0, StrValue, "iS") \
    X(GetGlobalStr, "GETGLOBALSTR(", 0, StrValue, "iS") \
    X(FRead, "FREAD(", 0, StrValue, "iiS") \
    X(BitStrip, "BITSTRIP(", 0, StrValue, "sS") X(Clean, "CLEAN(", 0, StrValue, "sS") \
    X(Environ, "ENVIRON(", 0, StrValue, "sS") X(LowerCase, "LOWERCASE(", 0, StrValue, "sS") \
    X(Quote, "QUOTE(", 0, StrValue, "sS") X(UpperCase, "UPPERCASE(", 0, StrValue, "sS") \
    X(Left, "LEFT(", 0, StrValue, "siS") X(Right, "RIGHT(", 0, StrValue, "siS") \
    X(FileFind, "FILEFIND(", 0, StrValue, "siS") \
    X(Delete, "DELETE(", 0, StrValue, "siiS") X(Mid, "MID(", 0, StrValue, "siiS") \
    X(Extract, "EXTRACT(", 0, StrValue, "ssiS") \
    X(StrAssign, "LAST", 0, Internal, "Ss") X(StrAppend, "", 0, Internal, "s") \
    X(Negate, "", 0, Internal, "iI") X(StrAccOpen, "", 0, Internal, "s") \
    X(IntAccOpen, "", 0, Internal, "i") X(StrAccClose, "", 0, Internal, "S") \
    X(IntAccClose, "", 0, Internal, "I")
// clang-format on

enum class Op : std::uint16_t {
// Each entry expands to its enum name and a comma, so an enumerator's value is its position in the
// list: Eq is 0, Assign 1, and so on up to IntAccClose at 212. Because Op and kOpTable expand the
// one list in the same order, they cannot disagree on numbering.
#define TELVORA_MACRO_ENUM(id, text, wordEnd, form, sig) id,
    TELVORA_MACRO_OPCODES(TELVORA_MACRO_ENUM)
#undef TELVORA_MACRO_ENUM
};

// One row of kOpTable; since the table follows the list order, kOpTable[int(Op::X)] describes X.
// The views all refer to string literals from the list.
struct OpInfo {
    std::string_view id;      // enum name, used as the mnemonic of operations without keyword
    std::string_view keyword; // the keyword text as the source writes it
    // True for entries whose marker column is 1, such as DO, GOTO and the bare statements from
    // ACTIVATE to CLOSE. Keywords ending in "(" or "?" carry 0, as do ELSE, TRUE and FALSE.
    bool wordEnd;
    Form form;
    // An empty signature, as for PROMPT or ACTIVATE, is an instruction without operands, unlike
    // "~".
    std::string_view signature;

    // Only the exact text "~" marks a non-instruction, so an empty signature still counts as an
    // instruction.
    constexpr bool isInstruction() const { return signature != "~"; }
    // Number of operand words after the opcode, one per signature letter: CALL( "sssiiI" takes 6
    // and PROMPT's "" takes 0. A non-instruction gives -1 rather than 1 for its "~".
    constexpr int operandWords() const { return isInstruction() ? int(signature.size()) : -1; }
    // The argument types of a statement or function, without the result.
    constexpr std::string_view arguments() const {
        // For functions and system values the last letter is the result and is dropped: MID(
        // "siiS" gives "sii", and ACTIVE? "I" gives an empty view. Other forms return the whole
        // signature, so a relational "iiI" keeps its result letter and a non-instruction returns
        // "~".
        if (form == Form::IntValue || form == Form::StrValue)
            return signature.substr(0, signature.size() - 1);
        return signature;
    }
};

// Expanded in the same order as Op, which keeps row index and opcode equal. #id turns the enum
// name into the id text, and wordEnd != 0 makes the 0/1 marker a bool. Internal rows have an empty
// keyword, except StrAssign, whose keyword text is LAST.
inline constexpr OpInfo kOpTable[] = {
#define TELVORA_MACRO_INFO(id, text, wordEnd, form, sig) {#id, text, wordEnd != 0, Form::form, sig},
    TELVORA_MACRO_OPCODES(TELVORA_MACRO_INFO)
#undef TELVORA_MACRO_INFO
};

// 213 rows, as asserted below; opInfo uses this as its upper bound.
inline constexpr int kOpCount = int(std::size(kOpTable));
// Keywords are entries 0 to 205; entry 206 ends the keyword list.
inline constexpr int kKeywordCount = int(Op::StrAssign);

// Row for an opcode read from a compiled file, or nullptr when it is negative or at least kOpCount
// (e.g. 213). opName turns that nullptr into "?".
constexpr const OpInfo* opInfo(int opcode) {
    return opcode >= 0 && opcode < kOpCount ? &kOpTable[opcode] : nullptr;
}
// The numeric opcode as compiled files store it, e.g. code(Op::Abs) is 112.
constexpr int code(Op op) {
    return int(op);
}

// The name the disassembler shows: the keyword, or the mnemonic of an internal operation.
std::string_view opName(int opcode);

// These asserts pin the numbering that compiled files rely on. Adding, removing or moving an entry
// before one of the checked positions changes that number and stops the build here.
static_assert(kOpCount == 213);
// Abs is the first integer function with an argument, after the 15 argumentless integer values
// from ACTIVE? at 97. Extract is the last keyword (kKeywordCount - 1), and IntAccClose is the last
// row.
static_assert(int(Op::Abs) == 112 && int(Op::Extract) == 205 && int(Op::IntAccClose) == 212);
// Activate opens the Statement rows right after DIALOGBOX at 32. PDcd ends the statements taking a
// single integer, and Help ends the Statement form, with ACTIVE? following at 97.
static_assert(int(Op::Activate) == 33 && int(Op::PDcd) == 65 && int(Op::Help) == 96);
// Call closes the IntValue rows, and CurDirQ, directly after it, opens the StrValue rows. Char
// follows the ten argumentless string values as the first string function with an argument.
static_assert(int(Op::CurDirQ) == 173 && int(Op::Char) == 183 && int(Op::Call) == 172);

} // namespace telvora::macro
