/*
 * Reads and writes the DIALOGBOX ... DEND definition text. A Reader moves one cursor through the
 * text. It matches a keyword from kKeywords, reads the frame's rectangle, optional flags and
 * caption, then loops over HELPID lines and items until DEND. Each item's arguments are read in
 * the shape argsOf gives, followed by its trailing attributes. On an error the reader records the
 * error and the cursor offset, and hands back the design read so far. writeDialogText emits the
 * same layout, using the same argsOf and kFlagWords, so reader and writer agree on argument shapes
 * and flag words.
 */
#include "dialogs/dialog_text.h"

#include <array>

namespace telvora::dialogs {
namespace {

using K = ItemKind;

// What the rest of an item's line holds after its four numbers.
enum class Args { Text, TextAndVariable, Variable, TwoVariables, Nothing };

// Argument shape of each item kind. The reader and writer both use it, so a kind's arguments are
// read and written the same way.
Args argsOf(ItemKind kind) {
    switch (kind) {
    case K::Text:
    case K::PushButton:
    case K::GroupBox: return Args::Text;
    case K::CheckBox:
    case K::RadioButton: return Args::TextAndVariable;
    case K::VariableText:
    case K::Edit:
    case K::FileEdit:
    case K::FileText: return Args::Variable;
    case K::ListBox:
    case K::FileListBox:
    case K::DirListBox:
    case K::ComboBox: return Args::TwoVariables;
    case K::DirPath: return Args::Nothing;
    }
    // Reached only for a value outside the enumerators.
    return Args::Nothing;
}

// What the keyword loop in run does with a matched keyword.
enum class Word { DialogBox, Item, HelpId, End };

// kind and sub matter only for Item words. sub (alignment or button or radio variant) is copied
// into DesignItem::sub.
struct Keyword {
    std::string_view name;
    Word word;
    ItemKind kind;
    int sub;
};

// The order the reader tries them in; the first keyword that is a prefix of the text wins.
constexpr std::array<Keyword, 25> kKeywords{{
    {"DIALOGBOX", Word::DialogBox, K::Text, 0},
    {"LTEXT", Word::Item, K::Text, AlignLeft},
    {"CTEXT", Word::Item, K::Text, AlignCenter},
    {"RTEXT", Word::Item, K::Text, AlignRight},
    {"GROUPBOX", Word::Item, K::GroupBox, 0},
    {"EDIT", Word::Item, K::Edit, 0},
    {"LISTBOX", Word::Item, K::ListBox, 0},
    {"CHECKBOX", Word::Item, K::CheckBox, 0},
    {"PUSHBUTTON", Word::Item, K::PushButton, PushNormal},
    {"DEFPUSHBUTTON", Word::Item, K::PushButton, PushDefault},
    {"RADIOBUTTON", Word::Item, K::RadioButton, RadioWithinGroup},
    {"BEGINGROUP_RADIOBUTTON", Word::Item, K::RadioButton, RadioGroupStart},
    {"ENDGROUP_RADIOBUTTON", Word::Item, K::RadioButton, RadioGroupEnd},
    {"CANCELBUTTON", Word::Item, K::PushButton, PushCancel},
    {"DEFCANCELBUTTON", Word::Item, K::PushButton, PushDefaultCancel},
    {"STEXT", Word::Item, K::FileText, 0},
    {"SEDIT", Word::Item, K::FileEdit, 0},
    {"VTEXT", Word::Item, K::VariableText, 0},
    {"FLISTBOX", Word::Item, K::FileListBox, 0},
    {"UPDATEPB", Word::Item, K::PushButton, PushUpdate},
    {"HELPID", Word::HelpId, K::Text, 0},
    {"COMBOBOX", Word::Item, K::ComboBox, 0},
    {"DIRLISTBOX", Word::Item, K::DirListBox, 0},
    {"DIRPATH", Word::Item, K::DirPath, 0},
    {"DEND", Word::End, K::Text, 0},
}};

// The attributes of an item (ItemAttributes) after its arguments on its line, each after
// ", ": ID n, FRAME, the flag words, MAXLEN n, written in this order.
struct FlagWord {
    std::string_view name;
    ControlFlag flag;
};
// Tried in this order by flagWord, and written in this order by appendAttributes.
constexpr std::array<FlagWord, 10> kFlagWords{{
    {"PASSWORD", FlagPassword},
    {"READONLY", FlagReadOnly},
    {"MULTILINE", FlagMultiLine},
    {"DISABLED", FlagDisabled},
    {"HIDDEN", FlagHidden},
    {"SORTED", FlagSorted},
    {"BORDER", FlagBorder},
    {"GROUP", FlagGroup},
    {"EDITABLE", FlagEditable},
    {"FIXED", FlagFixedFont},
}};
constexpr std::string_view kIdWord = "ID";
constexpr std::string_view kFrameWord = "FRAME";
constexpr std::string_view kMaxLengthWord = "MAXLEN";

// Coordinates may continue on the following lines because kAnyBlanks holds line ends. Texts,
// variables and flags must stay on the item's line. A comma before a keyword is not skipped, so it
// gives UnknownWord.
constexpr std::string_view kLineBlanks = " \t,";    // before a flag, text or variable
constexpr std::string_view kAnyBlanks = " \t\r\n,"; // before a coordinate
constexpr std::string_view kLineEnds = " \t\r\n";   // before a keyword

// ASCII only. Bytes outside a to z, including those of UTF-8 sequences, pass through unchanged.
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Single-use parser: t_ is the text, p_ the cursor, and out_ the result built in place and moved
// out by run.
class Reader {
public:
    // A start offset past the end is clamped to the end, so run then fails with NoDialogBox.
    Reader(std::string_view text, std::size_t from, const ReadLimits& limits)
        : t_(text), p_(from < text.size() ? from : text.size()), limits_(limits) {}

    DialogTextRead run() {
        skip(kLineEnds);
        const Keyword* k = keyword();
        if (!k || k->word != Word::DialogBox) return fail(TextError::NoDialogBox);
        // frame has already set the error, so out_ carries it.
        if (!frame()) return std::move(out_);
        for (;;) {
            skip(kLineEnds);
            // The text ran out inside the definition.
            if (p_ == t_.size()) return fail(TextError::MissingEnd);
            k = keyword();
            // A second DIALOGBOX inside a definition counts as an unknown word.
            if (!k || k->word == Word::DialogBox) return fail(TextError::UnknownWord);
            if (k->word == Word::End) break;
            // helpId and item report their own errors through setError, so out_ already holds the
            // error when they return false.
            if (!(k->word == Word::HelpId ? helpId() : item(*k))) return std::move(out_);
        }
        // Points just past the letters of DEND; the macro compiler goes on from here.
        out_.end = p_;
        return std::move(out_);
    }

private:
    DialogTextRead fail(TextError e) {
        setError(e);
        return std::move(out_);
    }
    // Returns false so parsing steps can end with return setError(...). errorAt is the cursor at
    // that moment, for example the digit that made a number too large.
    bool setError(TextError e) {
        out_.error = e;
        out_.errorAt = p_;
        return false;
    }

    bool more() const { return p_ < t_.size(); }
    bool at(char c) const { return more() && t_[p_] == c; }
    bool atDigit() const { return more() && t_[p_] >= '0' && t_[p_] <= '9'; }
    void skip(std::string_view set) {
        while (more() && set.find(t_[p_]) != std::string_view::npos)
            ++p_;
    }

    // The keyword at the cursor, which it passes.
    const Keyword* keyword() {
        for (const Keyword& k : kKeywords) {
            // Fewer characters left than the keyword has; p_ never exceeds the size, so this
            // cannot underflow.
            if (t_.size() - p_ < k.name.size()) continue;
            bool same = true;
            for (std::size_t i = 0; i < k.name.size() && same; ++i)
                same = upper(t_[p_ + i]) == k.name[i];
            // Only a prefix is tested, so "LTEXTX 1" matches LTEXT and then fails with
            // MissingNumber at the X.
            if (same) {
                p_ += k.name.size();
                return &k;
            }
        }
        return nullptr;
    }

    // The whole word at the cursor, without regard to case, which it passes.
    bool word(std::string_view w) {
        if (t_.size() - p_ < w.size()) return false;
        for (std::size_t i = 0; i < w.size(); ++i)
            if (upper(t_[p_ + i]) != w[i]) return false;
        const std::size_t after = p_ + w.size();
        if (after < t_.size() && !endsVariableName(t_[after]) && t_[after] != '"') return false;
        p_ = after;
        return true;
    }

    // A run of digits after blanks from the set; false with the error when there is none.
    bool number(std::string_view blanks, int& value) {
        skip(blanks);
        if (!atDigit()) return setError(TextError::MissingNumber);
        value = 0;
        while (atDigit()) {
            value = value * 10 + (t_[p_] - '0');
            if (value > kMaxCoordinate) return setError(TextError::NumberTooLarge);
            ++p_;
        }
        return true;
    }

    // Short-circuits, so the first missing or overlong number's error is the one reported.
    bool rectangle(int& x, int& y, int& cx, int& cy) {
        return number(kAnyBlanks, x) && number(kAnyBlanks, y) && number(kAnyBlanks, cx) &&
               number(kAnyBlanks, cy);
    }

    // From a double quote to the next one, or to the end of the line.
    bool quoted(std::string& text) {
        skip(kLineBlanks);
        if (!at('"')) return setError(TextError::MissingText);
        ++p_;
        text.clear();
        while (more() && t_[p_] != '"' && t_[p_] != '\r' && t_[p_] != '\n') {
            if (text.size() == kMaxCaption) return setError(TextError::TooLong);
            text.push_back(t_[p_++]);
        }
        if (at('"')) ++p_;
        return true;
    }

    // Skips only line blanks, so the variable must be on the item's own line. The name stops at
    // whatever endsVariableName accepts, and an empty name is MissingVariable.
    bool variable(std::string& name) {
        skip(kLineBlanks);
        name.clear();
        while (more() && !endsVariableName(t_[p_])) {
            if (name.size() == kMaxVariable) return setError(TextError::TooLong);
            name.push_back(upper(t_[p_++]));
        }
        return name.empty() ? setError(TextError::MissingVariable) : true;
    }

    // Frame flags are optional and read only when a digit follows the rectangle. The caption is
    // read only when the flags hold FrameCaption; without it, a quoted text after the numbers is
    // left for the keyword loop.
    bool frame() {
        DesignFrame& f = out_.design.frame;
        if (!rectangle(f.x, f.y, f.cx, f.cy)) return false;
        skip(kLineBlanks);
        int flags = 0;
        if (atDigit() && !number(kLineBlanks, flags)) return false;
        f.flags = static_cast<unsigned>(flags);
        return !f.has(FrameCaption) || quoted(f.caption);
    }

    // A later HELPID overwrites an earlier one.
    bool helpId() {
        int id = 0;
        if (!number(kLineBlanks, id)) return false;
        out_.design.frame.helpId = id;
        return true;
    }

    bool item(const Keyword& k) {
        auto& items = out_.design.items;
        // Both limits are checked before anything of the item is read, so errorAt points just past
        // the keyword of the item that is over the limit.
        if (items.size() >= limits_.maxItems) return setError(TextError::TooManyItems);
        if (k.kind == K::GroupBox && out_.design.groupBoxes() >= limits_.maxGroupBoxes)
            return setError(TextError::TooManyGroups);
        DesignItem it = newItem(k.kind, 0, 0);
        it.sub = k.sub;
        // Any failure returns before push_back, so a partly read item never enters the design.
        if (!rectangle(it.x, it.y, it.cx, it.cy)) return false;
        switch (argsOf(k.kind)) {
        case Args::Text:
            if (!quoted(it.text)) return false;
            break;
        case Args::TextAndVariable:
            if (!quoted(it.text) || !variable(it.var1)) return false;
            break;
        case Args::Variable:
            if (!variable(it.var1)) return false;
            break;
        case Args::TwoVariables:
            if (!variable(it.var1) || !variable(it.var2)) return false;
            break;
        case Args::Nothing: break;
        }
        if (!attributes(it.attributes)) return false;
        items.push_back(std::move(it));
        return true;
    }

    // Attributes on the rest of the item's line. A word that is none ends them where it
    // starts, and the keyword loop judges it, as it did before attributes existed.
    bool attributes(ItemAttributes& a) {
        for (;;) {
            // Taken before the blanks are skipped so that restoring it also returns the comma and
            // blanks to the keyword loop.
            const std::size_t start = p_;
            skip(kLineBlanks);
            int n = 0;
            if (word(kIdWord)) {
                // An ID without a number is MissingNumber. Ids are bounded by kMaxCoordinate like
                // coordinates.
                if (!number(kLineBlanks, n)) return false;
                a.id = n;
            } else if (word(kMaxLengthWord)) {
                if (!number(kLineBlanks, n)) return false;
                a.maxLength = n;
            } else if (word(kFrameWord)) {
                a.frame = true;
            } else if (!flagWord(a.flags)) {
                // Also the normal exit at a line end: nothing matches at CR or LF, and the cursor
                // goes back to where the attribute would have started.
                p_ = start;
                return true;
            }
        }
    }

    bool flagWord(std::uint32_t& flags) {
        for (const FlagWord& f : kFlagWords)
            if (word(f.name)) {
                flags |= f.flag;
                return true;
            }
        return false;
    }

    std::string_view t_;
    std::size_t p_;
    // A reference, so the Reader must not outlive the limits. readDialogText runs it within one
    // expression, which covers the default-argument temporary.
    const ReadLimits& limits_;
    DialogTextRead out_;
};

void appendRectangle(std::string& s, int x, int y, int cx, int cy) {
    s += std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(cx) + ", " +
         std::to_string(cy);
}

// Writes the text as is: the format has no escapes.
void appendQuoted(std::string& s, std::string_view text) {
    s += ", \"";
    s += text;
    s += '"';
}

// ID is written only when set and non-negative, MAXLEN only when non-zero. The fixed order is ID,
// FRAME, flags, MAXLEN.
void appendAttributes(std::string& s, const ItemAttributes& a) {
    if (a.id && *a.id >= 0) s += ", " + std::string(kIdWord) + " " + std::to_string(*a.id);
    if (a.frame) s += ", " + std::string(kFrameWord);
    for (const FlagWord& f : kFlagWords)
        if (a.flags & f.flag) s += ", " + std::string(f.name);
    if (a.maxLength) s += ", " + std::string(kMaxLengthWord) + " " + std::to_string(a.maxLength);
}

} // namespace

// Indents the frame line by three spaces and item lines by six, and ends every line with CR LF.
// Frame flags are written only when non-zero, matching the reader's optional flags. The caption is
// written only with FrameCaption set.
std::string writeDialogText(const DialogDesign& design) {
    const DesignFrame& f = design.frame;
    std::string s = "   DIALOGBOX ";
    appendRectangle(s, f.x, f.y, f.cx, f.cy);
    if (f.flags != 0) s += ", " + std::to_string(f.flags);
    if (f.has(FrameCaption)) appendQuoted(s, f.caption);
    s += "\r\n";
    if (f.helpId) s += "      HELPID " + std::to_string(*f.helpId) + "\r\n";
    for (const DesignItem& it : design.items) {
        s += "      ";
        s += itemKeyword(it);
        s += ' ';
        // A combo box's height is always written as kComboHeight, whatever its cy.
        appendRectangle(s, it.x, it.y, it.cx, it.kind == K::ComboBox ? kComboHeight : it.cy);
        switch (argsOf(it.kind)) {
        case Args::Text: appendQuoted(s, it.text); break;
        case Args::TextAndVariable:
            appendQuoted(s, it.text);
            s += ", " + it.var1;
            break;
        case Args::Variable: s += ", " + it.var1; break;
        case Args::TwoVariables: s += ", " + it.var1 + ", " + it.var2; break;
        case Args::Nothing: break;
        }
        appendAttributes(s, it.attributes);
        s += "\r\n";
    }
    s += "   DEND\r\n";
    return s;
}

DialogTextRead readDialogText(std::string_view text, std::size_t from, const ReadLimits& limits) {
    return Reader(text, from, limits).run();
}

// None maps to an empty message.
std::string_view textErrorMessage(TextError error) {
    switch (error) {
    case TextError::None: return "";
    case TextError::NoDialogBox: return "The text does not start with DIALOGBOX.";
    case TextError::MissingNumber: return "A number is missing.";
    case TextError::NumberTooLarge: return "A number is larger than 32767.";
    case TextError::MissingText: return "A text in double quotes is missing.";
    case TextError::MissingVariable: return "A variable name is missing.";
    case TextError::TooLong: return "A text or variable name is too long.";
    case TextError::UnknownWord: return "A line starts with an unknown word.";
    case TextError::MissingEnd: return "The text ends before DEND.";
    case TextError::TooManyItems: return "A dialog holds at most 100 items; reading stopped.";
    case TextError::TooManyGroups: return "A dialog holds at most 8 group boxes; reading stopped.";
    }
    return "";
}

} // namespace telvora::dialogs
