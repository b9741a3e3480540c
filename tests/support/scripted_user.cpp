/*
 * Plays the user in window tests: it answers the program's dialogs from a script and types into
 * forms through real key events. A scripted_user installs itself as the host's ui, the expect_
 * methods queue steps, and the ui callbacks take them from the front in that order. Anything that
 * comes unexpected, differs or never comes becomes a test failure that does not stop the test. The
 * free functions move focus, send keys and call settle, so that queued Qt work is done before the
 * next step.
 */
#include "support/scripted_user.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include "host/ui/dw_control/dw_control.h"
#include "host/ancestors/w_help.h"
#include "host/ancestors/w_mat_uldat.h"
#include "host/ui/frame/w_proba_frame.h"
#include "host/ui/frame/window.h"

namespace otkup::testing {

using host::window;

// Deferred deletes are sent by name because processEvents does not deliver them by itself in a
// test with no event loop running. Several rounds are made since handling one event can post
// others.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The loop walks a list taken beforehand, so closing sheets does not disturb it. Sheets already
// closed are passed over.
void close_sheets(host::w_proba_frame_t& frame) {
    for (QMdiSubWindow* s : frame.mdi()->subWindowList())
        if (host::window* x = host::window_of(s->widget()); x && !x->is_closed()) x->close_window();
    settle();
}

// The ui replaced here is put back by the destructor, so nested users must be destroyed in reverse
// order.
scripted_user::scripted_user() { previous_ = host::set_ui(this); }

scripted_user::~scripted_user() {
    host::set_ui(previous_);
    verify();
}

// The expect_ methods return the user itself, so a script can be written as one chain.
scripted_user& scripted_user::expect_message(std::string text) {
    queue_.push_back({kind::message, std::move(text)});
    return *this;
}
scripted_user& scripted_user::expect_message_containing(std::string part) {
    queue_.push_back({kind::message_part, std::move(part)});
    return *this;
}
scripted_user& scripted_user::expect_question(std::string text, int answer) {
    queue_.push_back({kind::question, std::move(text), {}, answer});
    return *this;
}
scripted_user& scripted_user::expect_pick(std::string window_class, std::string value) {
    queue_.push_back({kind::pick, std::move(window_class), std::move(value)});
    return *this;
}
scripted_user& scripted_user::expect_pick_cancel(std::string window_class) {
    queue_.push_back({kind::pick_cancel, std::move(window_class)});
    return *this;
}
scripted_user& scripted_user::expect_date(host::date answer) {
    // The window class is stored as the step's text because run_modal checks it against the class
    // of the window that opened.
    step s{kind::date, "w_mat_uldat"};
    s.day = answer;
    queue_.push_back(std::move(s));
    return *this;
}
scripted_user& scripted_user::expect_date_cancel() {
    queue_.push_back({kind::date_cancel, "w_mat_uldat"});
    return *this;
}
// A print step keeps the expected copies in number, the field that holds the answer in a question
// step.
scripted_user& scripted_user::expect_print(std::string data_object, int copies) {
    queue_.push_back({kind::print, std::move(data_object), {}, copies});
    return *this;
}
scripted_user& scripted_user::expect_window(std::string window_class, std::function<void(window&)> drive) {
    step s{kind::window, std::move(window_class)};
    s.drive = std::move(drive);
    queue_.push_back(std::move(s));
    return *this;
}
// An empty answer is a scripted step too: password then returns nothing, without a failure.
scripted_user& scripted_user::expect_password(std::optional<std::string> answer) {
    step s{kind::password};
    s.secret = std::move(answer);
    queue_.push_back(std::move(s));
    return *this;
}

std::string scripted_user::describe(const step& s) {
    switch (s.k) {
    case kind::message: return "message \"" + s.text + "\"";
    case kind::message_part: return "message containing \"" + s.text + "\"";
    case kind::question: return "question \"" + s.text + "\"";
    case kind::pick: return "pick list " + s.text + " choosing " + s.value;
    case kind::pick_cancel: return "pick list " + s.text + " left without a choice";
    case kind::date: return "date dialog answering " + s.day.iso();
    case kind::date_cancel: return "date dialog left without a date";
    case kind::print: return "print of " + s.text + ", " + std::to_string(s.number) + " copies";
    case kind::window: return "window " + s.text;
    case kind::password: return "password";
    }
    return "?";
}

// The queue is emptied after reporting, so a test may call this itself and the destructor will not
// report the same steps again.
void scripted_user::verify() {
    for (const step& s : queue_) ADD_FAILURE() << "expected but never came: " << describe(s);
    queue_.clear();
}

// Takes the front step if its kind is one of those given. On a mismatch the step stays queued, so
// it can still match a later event or be reported by verify. What came is noted in seen_ either
// way.
std::optional<scripted_user::step> scripted_user::take(std::initializer_list<kind> kinds, const std::string& what) {
    seen_.push_back(what);
    if (queue_.empty()) {
        ADD_FAILURE() << "unexpected " << what << " (nothing more was expected)";
        return std::nullopt;
    }
    for (kind k : kinds)
        if (queue_.front().k == k) {
            step s = std::move(queue_.front());
            queue_.pop_front();
            return s;
        }
    ADD_FAILURE() << "unexpected " << what << "; expected " << describe(queue_.front());
    return std::nullopt;
}

void scripted_user::message(const std::string& text, bool) {
    auto s = take({kind::message, kind::message_part}, "message: " + text);
    if (!s) return;
    if (s->k == kind::message) EXPECT_EQ(text, s->text) << "message";
    else EXPECT_NE(text.find(s->text), std::string::npos) << "message \"" << text << "\" lacks \"" << s->text << "\"";
}

int scripted_user::question(const std::string& text) {
    auto s = take({kind::question}, "question: " + text);
    // An unexpected question is answered with 0, so the program can go on after the failure.
    if (!s) return 0;
    EXPECT_EQ(text, s->text) << "question";
    return s->number;
}

// Finds the step for a modal window, acts on it and makes sure the window is closed at the end. A
// window with no matching step is closed at once.
void scripted_user::run_modal(window& w) {
    settle();  // what the window queued in its open runs before the user acts
    auto s = take({kind::pick, kind::pick_cancel, kind::date, kind::date_cancel, kind::window}, "modal " + w.class_name());
    // The kind fitted but the window is another one. The step has already left the queue, and
    // dropping it here sends the window to the closing branch below.
    if (s && s->text != w.class_name()) {
        ADD_FAILURE() << "modal window " << w.class_name() << " opened; expected " << describe(*s);
        s.reset();
    }
    if (!s) {
        w.close_window();
        return;
    }
    switch (s->k) {
    case kind::pick:
    case kind::pick_cancel: {
        auto* h = dynamic_cast<host::w_help*>(&w);
        if (!h) {
            // The break leads to the check after the switch, which closes the window and reports
            // it as left open as well.
            ADD_FAILURE() << w.class_name() << " is no pick list";
            break;
        }
        if (s->k == kind::pick_cancel) {
            h->leave();
            break;
        }
        // When the value is not in the list, the failure shows the keys of up to 20 rows and the
        // list is left without a choice.
        if (!h->choose_value(s->value)) {
            std::string rows;
            const auto& v = h->dw_browse->dv();
            for (long r = 1; r <= v.row_count() && r <= 20; ++r) rows += " " + v.get_item(r, h->kljuc).display();
            ADD_FAILURE() << "pick list " << w.class_name() << " has no row " << s->value << "; it lists:" << rows;
            h->leave();
        }
        break;
    }
    case kind::date:
    case kind::date_cancel: {
        auto* d = dynamic_cast<host::w_mat_uldat*>(&w);
        if (!d) {
            ADD_FAILURE() << w.class_name() << " is not the date dialog";
            break;
        }
        if (s->k == kind::date) d->answer(s->day);
        else d->cancel();
        break;
    }
    case kind::window:
        // The drive function has to close the window itself, or the check below fails the test.
        if (s->drive) s->drive(w);
        break;
    default: break;
    }
    if (!w.is_closed()) {
        ADD_FAILURE() << "modal window " << w.class_name() << " was left open";
        w.close_window();
    }
}

void scripted_user::print(host::dw_control& dw, int copies, QWidget*) {
    // A count of 0 or less falls back to the control's own print_copies, and to 1 if that is
    // lower: 0 with print_copies 0 gives 1, while 3 stays 3.
    int n = copies > 0 ? copies : std::max(1, dw.print_copies);
    auto s = take({kind::print}, "print " + dw.data_object() + ", " + std::to_string(n) + " copies");
    if (!s) return;
    EXPECT_EQ(dw.data_object(), s->text) << "print";
    EXPECT_EQ(n, s->number) << "copies of " << s->text;
}

std::optional<std::string> scripted_user::password(const std::string&) {
    auto s = take({kind::password}, "password");
    return s ? s->secret : std::nullopt;
}

// Shows and activates the top-level window of w, waiting up to 2 seconds, since keyboard focus
// depends on an active window. The outcome of the wait is not checked here; focused and type look
// at the focus themselves.
void activate(QWidget* w) {
    if (!w) return;
    QWidget* top = w->window();
    if (!top->isVisible()) top->show();
    if (!top->isActiveWindow()) {
        top->activateWindow();
        QTest::qWaitForWindowActive(top, 2000);
    }
    settle();
}

void show_modal(host::window& w) {
    QWidget* c = w.container();
    // A fatal assertion only leaves this function; the calling test runs on.
    ASSERT_NE(c, nullptr);
    c->show();
    activate(c);
}

namespace {
QWidget* focused() {
    QWidget* f = QApplication::focusWidget();
    EXPECT_NE(f, nullptr) << "no widget has the keyboard focus";
    return f;
}
}  // namespace

// The key goes to whichever widget has the focus at the moment, so the caller has to place the
// focus first.
void press(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* f = focused();
    if (!f) return;
    QTest::keyClick(f, Qt::Key(key), modifiers);
    settle();
}

void type_keys(const std::string& text) {
    QWidget* f = focused();
    if (!f) return;
    if (text.empty()) {
        QTest::keyClick(f, Qt::Key_Delete);  // what is selected goes
    } else {
        // a letter beyond ASCII (č, ć, š, ž, đ) comes from its own key of the layout, as the
        // key of its capital with the letter as its text
        const QString keys = QString::fromStdString(text);
        QString ascii;
        for (QChar c : keys) {
            if (c.unicode() < 0x80) {
                ascii += c;
                continue;
            }
            // The ASCII run collected so far goes out first to keep the order: "kuća" is sent as
            // "ku", then ć, then "a".
            if (!ascii.isEmpty()) QTest::keyClicks(f, ascii), ascii.clear();
            const auto key = Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, f, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, f, key, QString(c), Qt::NoModifier);
        }
        if (!ascii.isEmpty()) QTest::keyClicks(f, ascii);
    }
    settle();
}

// Reports a fault only if the result was never read, so a test that expects a refusal can read it
// and judge for itself.
typed::~typed() {
    if (!read_ && !fault_.empty()) ADD_FAILURE() << column_ << ": " << fault_;
}

// Enters text into a column as a user would and tells whether the row took it. Line edits, combo
// boxes with an editor and multi-line fields get real keys followed by Tab; other fields are set
// through the form. A refusal shows in two ways: the window's handler answers 1, or the field
// keeps the focus with a text the row does not hold.
typed type(host::dw_control& dw, const char* column, const std::string& text) {
    QWidget* field = dw.findChild<QWidget*>(column);
    if (!field) {
        ADD_FAILURE() << column << ": no such field";
        return {column, false};
    }
    auto* combo = qobject_cast<QComboBox*>(field);
    QLineEdit* e = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(field);
    auto* multi = qobject_cast<QPlainTextEdit*>(field);
    if (!e && !multi) {
        if (!dw.set_column(column)) return {column, false, "the form cannot move into the field"};
        dw.set_text(text);
        const bool taken = dw.accept_text();
        settle();
        return {column, taken, taken ? "" : "the value was refused"};
    }
    activate(field);
    if (!dw.set_column(column)) return {column, false, "the form cannot move into the field"};  // the form's own move
    settle();
    QPointer<QWidget> kept(field);  // a change may lay the form out anew
    // The focus may sit on the field, on a widget inside it or on one that is its focus proxy.
    // kept is tested first because field may be gone by the time this is called again.
    auto in_field = [&] {
        QWidget* f = QApplication::focusWidget();
        return kept && f && (f == field || field->isAncestorOf(f) || f->focusProxy() == field);
    };
    if (!in_field()) {
        QWidget* f = QApplication::focusWidget();
        ADD_FAILURE() << column << ": the focus is on " << (f ? f->objectName().toStdString() : std::string("nothing"));
        return {column, false};
    }
    // The window's answer to the change: 1 puts the old value back.
    QPointer<host::dw_control> alive(&dw);
    bool restored = false;
    auto handler = dw.on_item_changed;
    // Wraps the handler to note an answer of 1 and pass it on unchanged. Without a handler nothing
    // is wrapped, as calling an empty std::function throws.
    if (handler)
        dw.on_item_changed = [&restored, handler](const std::string& data, const std::string& col, long row) {
            const int answer = handler(data, col, row);
            if (answer == 1) restored = true;
            return answer;
        };
    type_keys(text);
    // Leaving the field is what makes the form take the text.
    press(Qt::Key_Tab);
    if (!alive) return {column, true};  // the change closed the window
    // The wrapper refers to the local restored, so the old handler must be back before this
    // function returns. The alive check comes first because dw may be gone, and the wrapper with
    // it.
    if (handler) dw.on_item_changed = handler;
    // If the field was rebuilt, e and multi point to deleted widgets, so the handler's answer
    // alone decides.
    if (!kept) return {column, !restored};
    // Refused, the field keeps the focus and the typed text, which the row did not take.
    const long row = dw.get_row();
    const std::string shown = e ? e->text().toStdString() : multi->toPlainText().toStdString();
    // With "abc" still shown and "12" in the row, the text was refused. Focus alone proves
    // nothing, since Tab may come back to the same field; if both texts agree, the value was
    // taken.
    const bool refused = in_field() && row > 0 && shown != dw.dv().edit_text(row, column);
    return {column, !refused && !restored};
}

}  // namespace otkup::testing
