#pragma once
// The base of every window: its events as virtual members, queued events, closing, and the one
// registry through which windows are created by class name (as sheets of the frame or modally).
//
// Extending an event is overriding it and calling the ancestor first; replacing it is overriding
// it without that call. Controls are children of widget(); a window is a QObject so that queued
// events can be dropped once it is gone.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/date.h"
#include "host/db/decimal.h"
#include "host/db/value.h"

class QTimer;

namespace otkup::host {

class window;
class control;
class dw_control;

using window_ref = QPointer<window>;

// The message object: what an opened window receives and what a response window answers.
struct message_object {
    std::string string_parm;   // a pick list's answer
    decimal double_parm;       // a number answered by a response window (exact, not a double)
    std::any object_parm;      // a structure handed over by value; the receiver may reset it
};
inline message_object message;

// Globals of the host application that the module reads and writes.
inline long red = 0;                  // current row of the grid a child form was opened from
inline value arg;                     // a value in its own type (f_getitemany)
inline std::optional<date> dat1;      // report period, set by the report windows' "Obradi"
inline std::optional<date> dat2;
inline int win_menu = 1;              // frame menu position under which sheets are listed

// One shared window reference per window class: the window of that class opened last.
window_ref& window_variable(std::string_view class_name);
namespace win {
// The host form variable handed to f_dodaj / f_izmeni: the form they opened last.
inline window_ref w_azur1;
}  // namespace win

// Queues `fn` to run after the running handler. It is dropped when `target` is destroyed, or
// is (or lies in) a window that has closed, before its turn.
void post_event(QObject* target, std::function<void()> fn);

// The window that `o` is or lies in (walking widget parents); null when none.
window* window_of(const QObject* o);

class window : public QObject {
    Q_OBJECT
public:
    explicit window(std::string class_name = {});
    ~window() override;
    window(const window&) = delete;
    window& operator=(const window&) = delete;

    const std::string& class_name() const { return class_name_; }
    void set_class_name(std::string n) { class_name_ = std::move(n); }
    QWidget* widget() const { return widget_.data(); }
    // The widget that holds the window: an MDI sub-window, a dialog, or widget() itself.
    QWidget* container() const;

    // ---- events ----
    // create: makes the controls (descendants call the ancestor's first, then add their own).
    virtual void create() {}
    virtual void destroy() {}
    virtual void open() {}
    // 1 keeps the window open.
    virtual int closequery() { return 0; }
    virtual void close() {}
    virtual void activate() {}
    virtual void timer() {}
    virtual void ue_postopen() {}

    // ---- actions ----
    // Closes the window: closequery, close, then destroy; false when closequery kept it open.
    bool close_window();
    // Closes a response window answering `v`: text goes to message.string_parm, a number to
    // message.double_parm; other values answer nothing.
    bool close_with_return(const value& v);
    bool close_with_return(std::any structure);  // into message.object_parm
    bool is_closed() const { return closed_; }
    bool is_modal() const { return modal_; }
    bool is_sheet() const { return sheet_; }

    // Queues one of this window's handlers (dropped if the window is gone by then).
    void post(std::function<void()> fn) { post_event(this, std::move(fn)); }

    // Title, position and size; positions and sizes are layout units.
    void set_title(std::string t);
    std::string title() const;
    void move_to(int x, int y);
    void resize_to(int width, int height);
    int x_lu() const { return x_; }
    int y_lu() const { return y_; }
    int width_lu() const { return w_; }
    int height_lu() const { return h_; }

    // The timer event: every `seconds` (0 stops it).
    void start_timer(double seconds);

    // Controls by name (the ones created through add() or build_controls()).
    QWidget* control_widget(std::string_view name) const;
    template <class T>
    T* get(std::string_view name) const {
        return dynamic_cast<T*>(control_widget(name));
    }
    // Creates a control of type T (constructor T(QWidget* parent, std::string name)) on
    // `parent` (the window when null) and registers it under its name.
    template <class T>
    T* add(std::string name, QWidget* parent = nullptr) {
        auto* c = new T(parent ? parent : widget_.data(), name);
        register_control(name, c);
        return c;
    }
    void register_control(const std::string& name, QWidget* w);
    // Applies the tab order of the controls registered so far (0 = not reached with Tab).
    void apply_tab_order();
    // The stops of Tab, in order: the numbered controls, then the unnumbered ones as created
    // (0: none); a data view control stands for its entry fields, a tab control for the
    // controls of its current page. Only what is shown, enabled and takes the focus.
    std::vector<QWidget*> tab_stops() const;
    // Moves the focus from `from` to the next (or previous) stop, round the window and never
    // out of it; false when the window has no stop.
    bool tab_move(QWidget* from, bool next);
    // Gives the focus to the first stop unless the window's open put it somewhere.
    void focus_first_stop();

    // ---- used by the opening machinery ----
    void attach_sheet(QWidget* sub);
    // True when create() or open() placed the window before it had a container.
    bool placed() const { return placed_; }
    void attach_modal(QWidget* dialog);
    // Runs create() once and applies the tab order.
    void build();
    friend void discard_window(window* w);
    // Called when the container is asked to close (user or program); false keeps it open.
    bool query_close_from_container();

protected:
    // The control event "destructor" of each control, raised when the window is destroyed.
    virtual void controls_destructor();

private:
    void finish();
    void detach_controls();

    std::string class_name_;
    QPointer<QWidget> widget_;
    QPointer<QWidget> container_;
    QTimer* timer_ = nullptr;
    bool built_ = false;
    bool closing_ = false;
    bool closed_ = false;
    bool modal_ = false;
    bool sheet_ = false;
    bool placed_ = false;  // moved before it had a container
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    std::vector<std::pair<std::string, QPointer<QWidget>>> controls_;
};

// ---- the registry ----
using window_factory = std::function<window*()>;
void register_window(std::string class_name, window_factory make);
bool window_registered(std::string_view class_name);
// Every registered class with a factory, in order (the host's own windows included).
std::vector<std::string> registered_windows();
// The host's own windows (pick lists, the date dialog) are built on the ancestors, above the
// frame, and registered on first use: their layer names the function that registers them.
void set_host_windows_registrar(void (*registrar)());
// A window of the class with its controls made (create ran) but not opened or shown, for
// inspection; the caller disposes of it with discard_window. Null when the class is not registered.
window* create_window(std::string_view class_name);
void discard_window(window* w);

// Registers a window class from a static initialiser:
//   static window_registrar reg{"w_otkupm", [] { return new w_otkupm; }};
struct window_registrar {
    window_registrar(std::string class_name, window_factory make);
};

// A class that opens modally without a window of its own (the print dialog, which goes to the
// user interface's print hook): it takes open_modal's parameter and answers whether anything
// opened. Registered by class name as windows are; listed by window_registered, not by
// registered_windows (there is no window to create).
using modal_opener = std::function<bool(std::any& parm)>;
void register_modal(std::string class_name, modal_opener open);
struct modal_registrar {
    modal_registrar(std::string class_name, modal_opener open);
};

// Opens a window of the class as a sheet of the frame (a top-level window when there is no
// frame), with `parm` in message.object_parm. The arrangement value 2 cascades it. Its `open`
// runs before the call returns; the opener does not wait. Null when the class is not registered
// (nothing opens) or the window closed itself during its open.
// `before_open` runs after create and before open (the host's own openers set variables there).
window* open_sheet(std::string_view class_name, std::any parm = {}, int arrangement = 2,
                   const std::function<void(window&)>& before_open = {});
// Opens a window of the class modally (a response window) and returns when it has closed; its
// answer is in `message`. message.string_parm is cleared first (to the field's value inside an
// item change, see pick_fallback). False when nothing opened. A class registered with
// register_modal opens through its own opener ("w_print_dialog" with a dw_control* or a
// stru_param in `parm`).
bool open_modal(std::string_view class_name, std::any parm = {});

// What a pick list answers when it is left without a choice: the value the field held before
// the edit that opened it. Set by the form ancestors around of_valid and by the pickers.
const std::string& pick_fallback();
class pick_fallback_scope {
public:
    explicit pick_fallback_scope(std::string value);
    ~pick_fallback_scope();
    pick_fallback_scope(const pick_fallback_scope&) = delete;
    pick_fallback_scope& operator=(const pick_fallback_scope&) = delete;

private:
    std::string previous_;
};

}  // namespace otkup::host
