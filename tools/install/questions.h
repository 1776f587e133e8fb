// The installer's screens up to the confirmation: the introduction, the questions in
// their order with their defaults, and the summary with "Is This Correct?".
#pragma once
#include "answers.h"
#include "console.h"
#include "defaults_file.h"

#include <optional>

namespace telvora::install {

// Shows what the installer does; true on Enter, false on Esc.
bool showIntroduction(Console& con);

// Asks every question, starting from the defaults; nothing on Esc.
std::optional<Answers> askAnswers(Console& con, const Defaults& defaults);

// Shows the answers and asks "Is This Correct?"; nothing on Esc.
std::optional<bool> confirmAnswers(Console& con, const Answers& a);

} // namespace telvora::install
