#pragma once
// The user of GUI tests: answers messages, questions, pick lists, the date dialog and the print
// dialog from a queue of expectations, and fails the test on anything unexpected or left over.
//
//   scripted_user user;
//   user.expect_question("Brisati podatak?", 1).expect_pick("w_ambalazah", "A1");
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <Qt>

#include "host/db/date.h"
#include "host/ui/frame/user_interface.h"

class QWidget;

namespace otkup::host {
class dw_control;
class w_proba_frame_t;
class window;
}

namespace otkup::testing {

class scripted_user : public host::user_interface {
public:
    scripted_user();            // installs itself as the user interface
    ~scripted_user() override;  // puts the previous one back; fails the test for leftovers

    scripted_user& expect_message(std::string text);
    scripted_user& expect_message_containing(std::string part);
    scripted_user& expect_question(std::string text, int answer);
    // A pick list of this class: choose the row whose answer column reads `value`.
    scripted_user& expect_pick(std::string window_class, std::string value);
    scripted_user& expect_pick_cancel(std::string window_class);
    scripted_user& expect_date(host::date answer);
    scripted_user& expect_date_cancel();
    scripted_user& expect_print(std::string data_object, int copies);
    // Any other modal window of this class: `drive` works it and must close it.
    scripted_user& expect_window(std::string window_class, std::function<void(host::window&)> drive);
    scripted_user& expect_password(std::optional<std::string> answer);

    // Fails the test for every expectation not met yet, and forgets them.
    void verify();
    bool done() const { return queue_.empty(); }
    // What happened, one line each ("message: ...", "pick w_x: A1", ...).
    const std::vector<std::string>& seen() const { return seen_; }

    void message(const std::string& text, bool long_text) override;
    int question(const std::string& text) override;
    void run_modal(host::window& w) override;
    void print(host::dw_control& dw, int copies, QWidget* parent) override;
    std::optional<std::string> password(const std::string& reason) override;

private:
    enum class kind { message, message_part, question, pick, pick_cancel, date, date_cancel, print, window, password };
    struct step {
        kind k;
        std::string text;   // message, question, window class, data object
        std::string value;  // pick answer
        int number = 0;     // question answer, copies
        host::date day;
        std::function<void(host::window&)> drive;
        std::optional<std::string> secret;
    };
    // The next step when it is of one of `kinds`; otherwise the test fails and nullopt.
    std::optional<step> take(std::initializer_list<kind> kinds, const std::string& what);
    static std::string describe(const step& s);

    std::deque<step> queue_;
    std::vector<std::string> seen_;
    host::user_interface* previous_ = nullptr;
};

// Runs what is queued (posted events, queued handlers) and deletes what was scheduled for
// deletion, as the event loop would between two user actions.
void settle();

// Closes every sheet still open in `frame` (a test's tear-down), then settles.
void close_sheets(host::w_proba_frame_t& frame);

// What type() answers: whether the field took the text. Read, it is the test's to judge; left
// unread, it fails the test when the keys went nowhere (the form could not move into the field)
// or a check box or code list refused the value.
class typed {
public:
    typed(std::string column, bool taken, std::string fault_if_unread = {})
        : column_(std::move(column)), taken_(taken), fault_(std::move(fault_if_unread)) {}
    typed(const typed&) = delete;
    typed& operator=(const typed&) = delete;
    ~typed();
    explicit operator bool() const {
        read_ = true;
        return taken_;
    }

private:
    std::string column_;
    bool taken_;
    std::string fault_;
    mutable bool read_ = false;
};

// Types into the field of `column` as the clerk does: the form moves into it, the keys of
// `text` go to the widget that has the focus, and Tab leaves it. A drop-down is typed into its
// own field; a check box or a code list goes through the control. False when the form cannot
// move into the field, or when the column's rule or the window refused the text or put the old
// value back (the focus then stays in the field).
typed type(host::dw_control& dw, const char* column, const std::string& text);

// Makes the window that holds `w` the active one (as the clerk's screen has it) and runs what
// that queued.
void activate(QWidget* w);
// Shows a modal window that the scripted user is driving, active, so that keys reach it.
void show_modal(host::window& w);
// Keys as the clerk presses them, into the widget that has the focus (through the application:
// shortcuts and accelerators apply). The test fails when no widget has the focus.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void type_keys(const std::string& text);

}  // namespace otkup::testing
