#include "dialogs/dialog_template.h"

#include "base/resources.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace telvora::dialogs {
namespace {

constexpr std::array<std::pair<ControlKind, std::string_view>, 12> kKindNames{{
    {ControlKind::LText, "LTEXT"},
    {ControlKind::CText, "CTEXT"},
    {ControlKind::RText, "RTEXT"},
    {ControlKind::Edit, "EDIT"},
    {ControlKind::PushButton, "PUSH"},
    {ControlKind::DefPushButton, "DEFPUSH"},
    {ControlKind::CheckBox, "CHECKBOX"},
    {ControlKind::RadioButton, "RADIO"},
    {ControlKind::GroupBox, "GROUP"},
    {ControlKind::ListBox, "LIST"},
    {ControlKind::ComboBox, "COMBO"},
    {ControlKind::Frame, "FRAME"},
}};

constexpr std::array<std::pair<ControlFlag, std::string_view>, 10> kFlagNames{{
    {FlagPassword, "password"},
    {FlagReadOnly, "readonly"},
    {FlagMultiLine, "multiline"},
    {FlagDisabled, "disabled"},
    {FlagHidden, "hidden"},
    {FlagSorted, "sorted"},
    {FlagBorder, "border"},
    {FlagGroup, "group"},
    {FlagEditable, "editable"},
    {FlagFixedFont, "fixed"},
}};

// Splits a line into words; a word in double quotes may hold spaces and \" or \\.
std::optional<std::vector<std::string>> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) c = line[i++];
                w.push_back(c);
            }
            if (!closed) return std::nullopt;
            words.push_back("\"" + w); // mark as quoted so "" stays a word
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                w.push_back(line[i++]);
            words.push_back(w);
        }
    }
    return words;
}

bool isQuoted(const std::string& w) {
    return !w.empty() && w[0] == '"';
}
std::string unquote(const std::string& w) {
    return isQuoted(w) ? w.substr(1) : w;
}

bool toInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

bool parseOption(const std::string& word, ControlTemplate& c) {
    if (word.starts_with("maxlen=")) return toInt(word.substr(7), c.maxLength);
    for (auto [flag, name] : kFlagNames)
        if (word == name) {
            c.flags |= flag;
            return true;
        }
    return false;
}

// KIND ID "caption" X Y W H [options...]
std::optional<std::string> parseControl(const std::vector<std::string>& w, ControlTemplate& c) {
    auto kind = controlKindFromName(w[0]);
    if (!kind) return "unknown control kind " + w[0];
    if (w.size() < 7 || !isQuoted(w[2])) return "expected KIND ID \"caption\" X Y W H";
    c.kind = *kind;
    c.caption = unquote(w[2]);
    if (!toInt(w[1], c.id) || !toInt(w[3], c.x) || !toInt(w[4], c.y) || !toInt(w[5], c.w) ||
        !toInt(w[6], c.h))
        return "bad number";
    if (c.w < 0 || c.h < 0) return "negative size";
    for (std::size_t i = 7; i < w.size(); ++i)
        if (!parseOption(w[i], c)) return "unknown option " + w[i];
    return std::nullopt;
}

// DIALOG NAME "caption" W H [help=N]
std::optional<std::string> parseHeader(const std::vector<std::string>& w, DialogTemplate& d) {
    if (w.size() < 5 || !isQuoted(w[2])) return "expected DIALOG NAME \"caption\" W H";
    d.name = w[1];
    d.caption = unquote(w[2]);
    if (!toInt(w[3], d.w) || !toInt(w[4], d.h)) return "bad size";
    for (std::size_t i = 5; i < w.size(); ++i) {
        if (!w[i].starts_with("help=") || !toInt(w[i].substr(5), d.helpContext))
            return "unknown option " + w[i];
    }
    return std::nullopt;
}

} // namespace

const ControlTemplate* DialogTemplate::control(int id) const {
    for (const auto& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

std::string_view controlKindName(ControlKind k) {
    for (auto [kind, name] : kKindNames)
        if (kind == k) return name;
    return "LTEXT";
}

std::optional<ControlKind> controlKindFromName(std::string_view name) {
    for (auto [kind, n] : kKindNames)
        if (n == name) return kind;
    return std::nullopt;
}

ParseResult parseDialogTemplate(std::string_view text) {
    DialogTemplate d;
    bool haveHeader = false;
    int lineNo = 0;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNo;
        auto words = splitWords(line);
        if (!words) return {std::nullopt, {lineNo, "unclosed quote"}};
        if (words->empty() || (*words)[0].starts_with("#")) continue;
        std::optional<std::string> err;
        if ((*words)[0] == "DIALOG") {
            if (haveHeader)
                err = "second DIALOG line";
            else
                err = parseHeader(*words, d);
            haveHeader = true;
        } else if (!haveHeader) {
            err = "control before the DIALOG line";
        } else {
            ControlTemplate c;
            err = parseControl(*words, c);
            if (!err) d.controls.push_back(std::move(c));
        }
        if (err) return {std::nullopt, {lineNo, *err}};
    }
    if (!haveHeader) return {std::nullopt, {lineNo, "no DIALOG line"}};
    return {std::move(d), {}};
}

std::string formatDialogTemplate(const DialogTemplate& t) {
    std::string out = "DIALOG " + t.name + " " + quote(t.caption) + " " + std::to_string(t.w) +
                      " " + std::to_string(t.h);
    if (t.helpContext) out += " help=" + std::to_string(t.helpContext);
    out += "\n";
    for (const auto& c : t.controls) {
        out += std::string(controlKindName(c.kind)) + " " + std::to_string(c.id) + " " +
               quote(c.caption) + " " + std::to_string(c.x) + " " + std::to_string(c.y) + " " +
               std::to_string(c.w) + " " + std::to_string(c.h);
        for (auto [flag, name] : kFlagNames)
            if (c.flags & flag) out += " " + std::string(name);
        if (c.maxLength) out += " maxlen=" + std::to_string(c.maxLength);
        out += "\n";
    }
    return out;
}

std::optional<DialogTemplate> builtInDialog(std::string_view name) {
    auto text = base::resource("dialogs/" + std::string(name) + ".dlg");
    if (!text) return std::nullopt;
    return parseDialogTemplate(*text).dialog;
}

} // namespace telvora::dialogs
