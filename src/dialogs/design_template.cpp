/*
 * Turns an editable dialog design into a dialog template item by item, keeping the list order.
 * Each item's kind and sub-kind choose a control kind, implied style flags and an id, and these
 * are merged with any attributes the item carries. Radio grouping is derived while walking the
 * list.
 */
#include "dialogs/design_template.h"

namespace telvora::dialogs {
namespace {

using K = ItemKind;

ControlKind controlKind(const DesignItem& it) {
    switch (it.kind) {
    case K::Text:
        // A framed text becomes a frame whatever its alignment.
        if (it.attributes.frame) return ControlKind::Frame;
        return it.sub == AlignCenter  ? ControlKind::CText
               : it.sub == AlignRight ? ControlKind::RText
                                      : ControlKind::LText;
    case K::VariableText:
    case K::DirPath: return ControlKind::LText;
    case K::CheckBox: return ControlKind::CheckBox;
    case K::PushButton:
        return it.sub == PushDefault || it.sub == PushDefaultCancel ? ControlKind::DefPushButton
                                                                    : ControlKind::PushButton;
    case K::RadioButton: return ControlKind::RadioButton;
    case K::ListBox:
    case K::FileListBox:
    case K::DirListBox: return ControlKind::ListBox;
    case K::ComboBox: return ControlKind::ComboBox;
    case K::Edit:
    case K::FileEdit:
    case K::FileText: return ControlKind::Edit;
    case K::GroupBox: return ControlKind::GroupBox;
    }
    return ControlKind::LText;
}

std::uint32_t controlFlags(const DesignItem& it) {
    switch (it.kind) {
    case K::FileEdit: return FlagMultiLine;
    case K::FileText: return FlagMultiLine | FlagReadOnly;
    case K::RadioButton: return it.sub == RadioGroupStart ? std::uint32_t(FlagGroup) : 0u;
    default: return 0;
    }
}

int controlId(const DesignItem& it, std::size_t index) {
    // An explicit ID attribute wins, even for a static text or a group box.
    if (it.attributes.id) return *it.attributes.id;
    if (it.kind == K::Text || it.kind == K::GroupBox) return -1;
    if (it.kind == K::PushButton && it.sub == PushDefault) return IdOk;
    // A default-cancel button is drawn as the default but reports as Cancel.
    if (it.kind == K::PushButton && (it.sub == PushCancel || it.sub == PushDefaultCancel))
        return IdCancel;
    // For example, a check box at index 3 without an ID gets 103. Normal and update push buttons
    // are numbered the same way.
    return kFirstDesignId + static_cast<int>(index);
}

} // namespace

DialogTemplate designTemplate(const DialogDesign& design, std::string name) {
    DialogTemplate t;
    t.name = std::move(name);
    // Without the caption flag a stored caption is dropped, and a missing help id becomes context
    // 0.
    t.caption = design.frame.has(FrameCaption) ? design.frame.caption : std::string();
    t.w = design.frame.cx;
    t.h = design.frame.cy;
    t.helpContext = design.frame.helpId.value_or(0);
    bool afterGroupEnd = false;
    for (std::size_t i = 0; i < design.items.size(); ++i) {
        const DesignItem& it = design.items[i];
        ControlTemplate c;
        c.kind = controlKind(it);
        c.id = controlId(it, i);
        // What the editor shows for a variable text or path is what the builder shows too.
        if (kindInfo(it.kind).hasText || it.kind == K::VariableText || it.kind == K::DirPath)
            c.caption = it.text;
        c.x = it.x;
        c.y = it.y;
        c.w = it.cx;
        // Every combo box gets the fixed height, whatever its designed height.
        c.h = it.kind == K::ComboBox ? kComboHeight : it.cy;
        // Flags from the attributes are added to the kind's implied ones and never replace them.
        c.flags = controlFlags(it) | it.attributes.flags;
        c.maxLength = it.attributes.maxLength;
        // The control after a group's end starts a new group, as the compiled dialog does.
        if (afterGroupEnd && it.kind == K::RadioButton) c.flags |= FlagGroup;
        // This is reassigned for every item, so only a radio button directly after a group's last
        // one gets FlagGroup here; any other item in between clears it.
        afterGroupEnd = it.kind == K::RadioButton && it.sub == RadioGroupEnd;
        t.controls.push_back(std::move(c));
    }
    return t;
}

} // namespace telvora::dialogs
