#pragma once
// Every modal interaction with the user goes through here: messages, questions, the password
// of the connection, modal windows (pick lists, the date dialog) and the print dialog. The
// program's implementation is Qt; tests install a scripted user that answers from a queue.
#include <optional>
#include <string>

class QWidget;

namespace otkup::host {

class window;
class dw_control;

class user_interface {
public:
    virtual ~user_interface() = default;
    // f_poruka; `long_text` for f_poruka_duza (a text that may need scrolling).
    virtual void message(const std::string& text, bool long_text) = 0;
    // f_pitanje: 1 = yes, 0 = no.
    virtual int question(const std::string& text) = 0;
    // Runs an opened modal window until it has closed (its open has already run).
    virtual void run_modal(window& w) = 0;
    // The print dialog over a data view control; nothing is answered.
    virtual void print(dw_control& dw, int copies, QWidget* parent) = 0;
    // The password the server asks for; nullopt when the user gives up. Never stored.
    virtual std::optional<std::string> password(const std::string& reason) = 0;
};

// The implementation in use (the Qt one unless a test installed another).
user_interface& ui();
// Installs `u` (null: the Qt one again) and returns the one it replaces.
user_interface* set_ui(user_interface* u);

// The window a dialog should belong to: the active window, or the frame.
QWidget* dialog_parent();

}  // namespace otkup::host
