// The options dialogs of the items and of the frame: their templates for the one dialog
// builder and their procedures, which check what was typed and keep it only on OK. No Qt:
// tests drive them through MemoryDialogItems.
#pragma once
#include "dialogs/dialog_design.h"
#include "dialogs/dialog_items.h"

#include <functional>
#include <optional>
#include <string>

namespace telvora::dlgedit {

// Shows a message ("^" is a line break) and returns when it has been read.
using Message = std::function<void(const std::string&)>;

// Control ids of the options dialogs.
enum OptionId {
    IdFirstSubKind = 10, // radios of the alignment, type or grouping, in the order shown
    IdText = 20,
    IdVariable1 = 21,
    IdVariable2 = 22,
    IdCaptionOn = 30,
    IdCaption = 31,
    IdCentered = 32,
    IdModeless = 33,
    IdSmallFont = 34,
    IdHelpOn = 35,
    IdHelpNumber = 36,
};

// The options dialog of an item kind; none for a directory path text, which has nothing
// to set.
std::optional<dialogs::DialogTemplate> itemOptionsTemplate(dialogs::ItemKind kind);
dialogs::DialogTemplate frameOptionsTemplate();

class ItemOptions : public dialogs::DialogProcedure {
public:
    ItemOptions(dialogs::DesignItem item, Message message)
        : item_(std::move(item)), message_(std::move(message)) {}
    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;
    // The item as OK stored it (unchanged after Cancel).
    const dialogs::DesignItem& item() const { return item_; }

private:
    bool store(dialogs::DialogItems& d);
    dialogs::DesignItem item_;
    Message message_;
};

class FrameOptions : public dialogs::DialogProcedure {
public:
    FrameOptions(dialogs::DesignFrame frame, Message message)
        : frame_(std::move(frame)), message_(std::move(message)) {}
    void init(dialogs::DialogItems& d) override;
    void command(dialogs::DialogItems& d, int id, dialogs::Notify what) override;
    const dialogs::DesignFrame& frame() const { return frame_; }

private:
    bool store(dialogs::DialogItems& d);
    dialogs::DesignFrame frame_;
    Message message_;
};

} // namespace telvora::dlgedit
