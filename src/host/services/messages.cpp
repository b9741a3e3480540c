/*
 * Passes each message and question on to the object ui() returns; only an answer of exactly 1
 * counts as yes, the rest become 0.
 */
#include "host/services/messages.h"

#include <string>

#include "host/ui/frame/user_interface.h"

namespace otkup::host {

void f_poruka(std::string_view text) { ui().message(std::string(text), false); }

int f_poruka_duza(std::string_view text, int) {
    ui().message(std::string(text), true);
    return 1;
}

int f_pitanje(std::string_view text) { return ui().question(std::string(text)) == 1 ? 1 : 0; }

}  // namespace otkup::host
