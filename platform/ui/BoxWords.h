// A box's words as Ctrl+C copies them from any box of the program, so a person can paste what a
// box said into a report.
#pragma once

#include <string>
#include <vector>

namespace ui {

// Puts the caption, the text and the buttons' names (without their mnemonic marks) on the
// clipboard, between rules.
void CopyBoxWords(const std::string& caption, const std::string& text,
                  const std::vector<std::string>& buttons);

} // namespace ui
