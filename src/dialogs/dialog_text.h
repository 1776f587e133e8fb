// The dialog definition text of macro source, DIALOGBOX ... DEND: its one writer and its
// one reader. tvdlged writes and reads whole texts (files and the clipboard); the macro
// compiler reads the definition where its DIALOGBOX token starts and goes on after DEND.
//
//      DIALOGBOX 20, 10, 160, 90, 20, "Setup"
//         HELPID 77
//         LTEXT 8, 6, 40, 8, "&Name:"
//         EDIT 50, 5, 100, 12, NAME$
//         COMBOBOX 8, 22, 60, 42, COLOURS$, COLOUR$
//         DEFPUSHBUTTON 8, 70, 50, 14, "OK"
//      DEND
//
// Written lines end with CR LF. Keywords are matched without regard to case as a prefix
// of the text; four numbers follow every keyword but HELPID and DEND; a text runs between
// double quotes (no escapes) and never past its line; a variable name runs to a blank,
// comma or operator and is read upper-cased.
//
// The program's own dialogs (resources/dialogs) are such texts too. What they need beyond
// a macro's definition (ItemAttributes) follows an item's arguments on its line, each
// after ", ", in this order:
//
//         EDIT 70, 6, 184, 12, C101$, ID 101, PASSWORD, HIDDEN, MAXLEN 63
//         LTEXT 120, 86, 280, 60, "termfilt", ID 473, FRAME
//
//   ID n       the control id (0..32767) its procedure uses; without it, as the kind implies
//   FRAME      a static text is a frame: the custom control its text names, else a box
//   PASSWORD READONLY MULTILINE DISABLED HIDDEN SORTED BORDER GROUP EDITABLE FIXED
//              the control flags of dialogs/dialog_template.h
//   MAXLEN n   an edit field takes at most n characters
//
// The words are whole words, read without regard to case. A word that is no attribute
// ends the attributes and is read as the next keyword, so every text without them reads
// as before, and a design without them is written byte for byte as before. The macro
// compiler reads them and leaves them aside.
#pragma once
#include "dialogs/dialog_design.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace telvora::dialogs {

// The text of a design, exactly as tvdlged writes it.
std::string writeDialogText(const DialogDesign& design);

enum class TextError {
    None,
    NoDialogBox,    // the text does not start with DIALOGBOX
    MissingNumber,  // a coordinate or the HELPID number is not there
    NumberTooLarge, // more than kMaxCoordinate
    MissingText,    // no opening double quote where a label or caption belongs
    MissingVariable,
    TooLong,       // a caption, label or variable name over its limit
    UnknownWord,   // no keyword matches
    MissingEnd,    // the text ends before DEND
    TooManyItems,  // one item over ReadLimits::maxItems
    TooManyGroups, // one group box over ReadLimits::maxGroupBoxes
};

struct ReadLimits {
    std::size_t maxItems = kMaxItems;
    std::size_t maxGroupBoxes = kMaxGroupBoxes;
};

struct DialogTextRead {
    DialogDesign design; // everything read before DEND or before the error
    TextError error = TextError::None;
    std::size_t errorAt = 0; // offset into the text where reading stopped on the error
    std::size_t end = 0;     // offset just past DEND
    bool ok() const { return error == TextError::None; }
};

// Reads the definition that starts at offset from (blanks and line ends before it are
// skipped) up to its DEND.
DialogTextRead readDialogText(std::string_view text, std::size_t from = 0,
                              const ReadLimits& limits = {});

// A line of explanation for an error, for messages.
std::string_view textErrorMessage(TextError error);

} // namespace telvora::dialogs
