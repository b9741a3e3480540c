#pragma once
// Messages and questions: every one goes through the user interface (a scripted user in tests).
#include <string_view>

namespace otkup::host {

// Shows the text.
void f_poruka(std::string_view text);
// Shows a long text (one that may need scrolling); `kind` is accepted for the callers' sake.
int f_poruka_duza(std::string_view text, int kind = 3);
// Asks a yes/no question: 1 = yes, 0 = no.
int f_pitanje(std::string_view text);

}  // namespace otkup::host
