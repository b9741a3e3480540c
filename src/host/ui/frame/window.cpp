/*
 * Creates windows by class name, puts each in an MDI sub-window, a dialog or a bare top-level
 * widget, and takes it down again in a fixed order. Opening goes through the registry to a
 * factory, then build, the container, open and the focus. A window and its widget are separate
 * objects: the window reaches its widget through QPointers, and the widget reports its own
 * destruction back so that the window follows. Close requests, from the program or the container,
 * meet in close_window, whose closing_ and closed_ flags keep the closing events from running
 * twice. The message object and the pick fallback are shared state, so a parameter must be read
 * before another window is opened.
 */
#include "host/ui/frame/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/user_interface.h"
#include "host/ui/frame/w_proba_frame.h"

namespace otkup::host {

namespace {

// The widget of a window: it knows its window and answers the close requests of its container.
class window_widget : public QWidget {
public:
    explicit window_widget(host::window* owner) : owner_(owner) {}
    host::window* owner() const { return owner_; }
    // The hint stays invalid, and the layout's own hint applies, until resize_to sets a size; from
    // then on a container that adjusts itself gets that size.
    void set_size_hint(QSize s) { hint_ = s; }
    QSize sizeHint() const override { return hint_.isValid() ? hint_ : QWidget::sizeHint(); }

protected:
    // Tab goes round this window's own stops: it never reaches another sheet or the frame.
    bool focusNextPrevChild(bool next) override {
        // Qt passes Tab up from the focused child to this widget, so the starting point is the
        // application's focus widget, not this one. The result is true even when the window has no
        // stops, because false would let Qt look for a target outside the window.
        if (owner_) owner_->tab_move(QApplication::focusWidget(), next);
        return true;
    }
    void closeEvent(QCloseEvent* e) override {
        // An ignored event tells the sub-window around this widget that the close was refused, so
        // the sheet stays.
        if (owner_ && !owner_->query_close_from_container()) e->ignore();
        else e->accept();
    }

private:
    host::window* owner_;
    QSize hint_;
};

// The dialog a modal window runs in: closing it (Escape, the title bar) asks the window.
class modal_host : public QDialog {
public:
    modal_host(host::window* w, QWidget* parent) : QDialog(parent), w_(w) {}
    void reject() override {
        // Escape arrives here without a close event, so the question is asked here as well as in
        // closeEvent. A window already closed answers true at once.
        if (!w_ || w_->query_close_from_container()) QDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        if (w_ && !w_->query_close_from_container()) e->ignore();
        else e->accept();
    }

private:
    // A QPointer, since the window can be destroyed before the dialog; with no window left, the
    // dialog closes without asking.
    QPointer<host::window> w_;
};

// The maps use std::less<> so that a string_view can be looked up without building a string first.
// The mutex is not recursive: no factory, opener or registrar may run while it is held.
struct registry_t {
    std::mutex m;
    std::map<std::string, window_factory, std::less<>> factories;
    std::map<std::string, modal_opener, std::less<>> modal_openers;
    std::map<std::string, window_ref, std::less<>> variables;
};
registry_t& registry() {
    // Built on first call, so that registrars in static initialisers can use it whatever order
    // their files are initialised in.
    static registry_t r;
    return r;
}

std::string& fallback_value() {
    static std::string s;
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

window_ref& window_variable(std::string_view class_name) {
    auto& r = registry();
    std::lock_guard lock(r.m);
    auto it = r.variables.find(class_name);
    // A first request adds an empty reference, so a class never opened yields null. Map nodes do
    // not move on later insertions, which keeps the returned reference valid after the lock is
    // released.
    if (it == r.variables.end()) it = r.variables.emplace(std::string(class_name), window_ref{}).first;
    return it->second;
}

// The window is not the QObject parent of its widgets, so the walk finds it through the
// window_widget at their root. That class has no meta-object of its own, hence the dynamic_cast.
window* window_of(const QObject* o) {
    for (const QObject* p = o; p; p = p->parent()) {
        if (auto* w = qobject_cast<const window*>(p)) return const_cast<window*>(w);
        if (auto* ww = dynamic_cast<const window_widget*>(p)) return ww->owner();
    }
    return nullptr;
}

void post_event(QObject* target, std::function<void()> fn) {
    if (!target || !fn) return;
    QPointer<QObject> guard(target);
    QMetaObject::invokeMethod(
        target,
        [guard, fn = std::move(fn)] {
            // Both tests are made when the call's turn comes, not when it is queued. A control can
            // outlive the closing of its window until the deferred delete runs, so the guard alone
            // would let a handler run in a closed window.
            if (!guard) return;
            if (window* w = window_of(guard.data()); w && w->is_closed()) return;
            fn();
        },
        Qt::QueuedConnection);
}

const std::string& pick_fallback() { return fallback_value(); }

// The old value is saved in the initialiser before the body overwrites it, so scopes nest: with
// "A" set, an inner scope of "B" answers "B" and leaves "A" behind. Scopes must end in the reverse
// order of their creation.
pick_fallback_scope::pick_fallback_scope(std::string v) : previous_(std::move(fallback_value())) {
    fallback_value() = std::move(v);
}
pick_fallback_scope::~pick_fallback_scope() { fallback_value() = std::move(previous_); }

// ---------------------------------------------------------------------------------------------

window::window(std::string class_name) : class_name_(std::move(class_name)), widget_(new window_widget(this)) {
    // Closing only hides the widget; its deletion is left to finish, open_modal or the destructor.
    widget_->setAttribute(Qt::WA_DeleteOnClose, false);
    // a widget destroyed from outside (the frame going away) takes its window with it
    connect(widget_.data(), &QObject::destroyed, this, [this] {
        closed_ = true;
        // Deferred, because this runs inside the widget's destructor, possibly with handlers of
        // the window still on the stack.
        deleteLater();
    });
}

window::~window() {
    // the container owns the widget once the window sits in one
    QWidget* c = container_ ? container_.data() : widget_.data();
    // Without this, deleting the widget below would call the destroyed handler on a window that is
    // itself being destroyed. When the widgets went first, both pointers are null and the delete
    // does nothing.
    if (widget_) disconnect(widget_.data(), nullptr, this, nullptr);
    delete c;
}

QWidget* window::container() const { return container_ ? container_.data() : widget_.data(); }

void window::attach_sheet(QWidget* sub) {
    container_ = sub;
    sheet_ = true;
}

void window::attach_modal(QWidget* dialog) {
    container_ = dialog;
    modal_ = true;
}

void window::build() {
    if (built_) return;
    // Set before create, so that a nested call to build does not make the controls twice. Controls
    // registered after this point need another apply_tab_order.
    built_ = true;
    create();
    apply_tab_order();
}

bool window::query_close_from_container() {
    // While the window is taken down its container may be closed too; the answer is then yes, with
    // no events raised.
    if (closed_) return true;
    return close_window();
}

// The order is closequery, close, closed_, finish. During closequery and close the window still
// counts as open, and a nested request gets false. From closed_ on, queued handlers and timer
// ticks are dropped and further requests get true.
bool window::close_window() {
    if (closed_) return true;
    if (closing_) return false;  // asked again from inside closequery or close
    closing_ = true;
    if (closequery() == 1) {
        // Cleared on refusal too, or later attempts to close would be turned away without asking.
        closing_ = false;
        return false;
    }
    close();
    closed_ = true;
    closing_ = false;
    finish();
    return true;
}

// The answer is stored before closing, so closequery and close can already read it. A value that
// is neither text nor a number leaves message as it was.
bool window::close_with_return(const value& v) {
    if (auto t = v.text()) message.string_parm = *t;
    else if (v.type() == value_type::integer || v.type() == value_type::number) message.double_parm = v.num();
    return close_window();
}

bool window::close_with_return(std::any structure) {
    message.object_parm = std::move(structure);
    return close_window();
}

void window::controls_destructor() {
    // Last registered, first destroyed. Controls already deleted have a null pointer and are
    // skipped.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        QWidget* w = it->second.data();
        if (!w) continue;
        if (auto* c = dynamic_cast<control*>(w)) {
            if (c->on_destructor) c->on_destructor();
        } else if (auto* d = dynamic_cast<dw_control*>(w)) {
            if (d->on_destructor) d->on_destructor();
        }
    }
}

void window::detach_controls() {
    // Nothing of a closed window runs again while its widgets are taken down.
    for (auto& [n, p] : controls_) {
        QWidget* w = p.data();
        if (!w) continue;
        if (auto* c = dynamic_cast<control*>(w)) {
            c->on_getfocus = nullptr;
            c->on_losefocus = nullptr;
            c->on_destructor = nullptr;
        } else if (auto* d = dynamic_cast<dw_control*>(w)) {
            d->on_destructor = nullptr;
            d->on_getfocus = nullptr;
            d->on_losefocus = nullptr;
            d->on_item_changed = nullptr;
            d->on_item_focus_changed = nullptr;
            d->on_row_focus_changed = nullptr;
        }
    }
}

void window::finish() {
    destroy();
    // Must come before detach_controls, which empties the very on_destructor handlers raised here.
    controls_destructor();
    detach_controls();
    if (timer_) timer_->stop();
    QWidget* c = container();
    if (modal_) {
        // Ends the dialog's loop without asking the window again. The dialog is not deleted here:
        // open_modal still holds it and deletes it after the loop returns.
        if (auto* d = qobject_cast<QDialog*>(c)) d->done(0);
    } else {
        c->hide();
        // the widgets go first, while the window is whole; the window follows them
        c->deleteLater();
    }
}

void window::set_title(std::string t) { container()->setWindowTitle(qs(t)); widget_->setWindowTitle(qs(t)); }

std::string window::title() const { return us(widget_->windowTitle()); }

void window::move_to(int x, int y) {
    x_ = x;
    y_ = y;
    // Without a container the move only reaches the bare widget, so open_sheet repeats it on the
    // sub-window when this flag is set. Later moves go to the container directly.
    if (!container_) placed_ = true;
    container()->move(units::x_px(x), units::y_px(y));
}

void window::resize_to(int width, int height) {
    w_ = width;
    h_ = height;
    QSize px(units::x_px(width), units::y_px(height));
    // The hint goes first, since adjustSize on the container takes its size from it.
    static_cast<window_widget*>(widget_.data())->set_size_hint(px);
    widget_->resize(px);
    if (container_) container_->adjustSize();
}

void window::start_timer(double seconds) {
    if (seconds <= 0) {
        if (timer_) timer_->stop();
        return;
    }
    if (!timer_) {
        timer_ = new QTimer(this);
        // One timer is made on first use and reused; starting it again replaces the interval, and
        // 1.5 seconds becomes 1500 ms. A tick that arrives after closing is ignored.
        connect(timer_, &QTimer::timeout, this, [this] {
            if (!closed_) timer();
        });
    }
    timer_->start(int(std::lround(seconds * 1000)));
}

namespace {
int tab_order_of(QWidget* w) {
    if (auto* c = dynamic_cast<control*>(w)) return c->tab_order;
    if (auto* d = dynamic_cast<dw_control*>(w)) return d->tab_order;
    // Other widgets count as unnumbered, which differs from 0, the value that takes a control out
    // of the Tab order.
    return -1;
}
}  // namespace

void window::register_control(const std::string& name, QWidget* w) {
    for (auto& [n, p] : controls_)
        if (n == name) {
            // A repeated name takes over the old entry's place, and with it its rank among
            // unnumbered controls. The earlier widget is not deleted.
            p = w;
            return;
        }
    controls_.emplace_back(name, w);
}

QWidget* window::control_widget(std::string_view name) const {
    for (auto& [n, p] : controls_)
        if (n == name) return p.data();
    return nullptr;
}

void window::apply_tab_order() {
    // Per parent (the window, each tab page): controls with a tab order first, by their order.
    std::map<QWidget*, std::vector<std::pair<int, QWidget*>>> by_parent;
    int seq = 0;
    for (auto& [n, p] : controls_) {
        if (!p) continue;
        int order = tab_order_of(p.data());
        ++seq;
        if (order == 0) {
            // Still reachable with the mouse, but no longer with Tab.
            if (p->focusPolicy() & Qt::TabFocus) p->setFocusPolicy(Qt::ClickFocus);
            continue;
        }
        // unspecified ones follow in creation order after the numbered ones
        by_parent[p->parentWidget()].emplace_back(order > 0 ? order : 1000000 + seq, p.data());
    }
    for (auto& [parent, list] : by_parent) {
        std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first < b.first; });
        // setTabOrder links just two widgets, so the chain is built pair by pair.
        for (size_t i = 1; i < list.size(); ++i) QWidget::setTabOrder(list[i - 1].second, list[i].second);
    }
}

namespace {
// The widget that takes the focus for `w` (its deepest focus proxy).
QWidget* focus_target(QWidget* w) {
    while (w && w->focusProxy()) w = w->focusProxy();
    return w;
}
bool holds(QWidget* stop, QWidget* w) {
    if (!stop || !w) return false;
    if (stop == w || stop->isAncestorOf(w)) return true;
    // A compound control may hand its focus to a proxy, so the focused widget can be the proxy or
    // something inside it.
    QWidget* t = focus_target(stop);
    return t == w || (t && t->isAncestorOf(w));
}
}  // namespace

std::vector<QWidget*> window::tab_stops() const {
    // the registered controls by parent, each list in its tab order
    std::map<QWidget*, std::vector<std::pair<int, QWidget*>>> by_parent;
    int seq = 0;
    for (auto& [n, p] : controls_) {
        if (!p) continue;
        ++seq;
        int order = tab_order_of(p.data());
        if (order == 0) continue;
        QWidget* parent = p->parentWidget();
        // Controls inside a plain container, such as a group, are ordered together with the
        // window's own; only tab pages keep a list of their own.
        if (!dynamic_cast<tab_page*>(parent)) parent = widget_.data();
        by_parent[parent].emplace_back(order > 0 ? order : 1000000 + seq, p.data());
    }
    for (auto& [parent, list] : by_parent)
        std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<QWidget*> out;
    QWidget* top = widget_.data();
    // Visibility is judged relative to the window, so the stops are right even before the window
    // is shown. The proxy must accept Tab, since it is what receives the focus.
    auto usable = [top](QWidget* w) {
        QWidget* t = focus_target(w);
        return t && w->isVisibleTo(top) && w->isEnabled() && t->isEnabled() && (t->focusPolicy() & Qt::TabFocus);
    };
    std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        auto it = by_parent.find(parent);
        if (it == by_parent.end()) return;
        for (auto& [order, w] : it->second) {
            if (!w->isVisibleTo(top) || !w->isEnabled()) continue;
            if (auto* d = dynamic_cast<dw_control*>(w)) {
                for (QWidget* f : d->tab_stops())
                    if (usable(f)) out.push_back(f);
            } else if (auto* t = dynamic_cast<tab_control*>(w)) {
                // Only the selected page is walked, at the tab control's place in the order; the
                // pages' lists are not reached in any other way.
                if (tab_page* pg = t->page(t->selected_index())) walk(pg);
            } else if (usable(w)) {
                out.push_back(w);
            }
        }
    };
    walk(top);
    return out;
}

bool window::tab_move(QWidget* from, bool next) {
    const std::vector<QWidget*> stops = tab_stops();
    if (stops.empty()) return false;
    const int n = int(stops.size());
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i)
        if (holds(stops[size_t(i)], from)) at = i;
    // A focus outside the stops enters at the first, or going back at the last. Adding n before
    // the second remainder keeps the index positive: with three stops, back from 0 gives (-1 + 3)
    // % 3 = 2, and forward from 2 gives 0.
    int to = at < 0 ? (next ? 0 : n - 1) : ((at + (next ? 1 : -1)) % n + n) % n;
    stops[size_t(to)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void window::focus_first_stop() {
    if (!widget_ || closed_) return;
    // focusWidget remembers a child that was given the focus even while the window is not active,
    // so a choice made in open is respected.
    if (QWidget* f = widget_->focusWidget(); f && widget_->isAncestorOf(f)) return;
    const std::vector<QWidget*> stops = tab_stops();
    if (!stops.empty()) stops.front()->setFocus(Qt::TabFocusReason);
}

// ---------------------------------------------------------------------------------------------

void register_window(std::string class_name, window_factory make) {
    auto& r = registry();
    std::lock_guard lock(r.m);
    // A name registered again replaces its earlier factory.
    r.factories[std::move(class_name)] = std::move(make);
}

namespace {
void (*&host_windows_registrar())() {
    static void (*r)() = nullptr;
    return r;
}
void register_host_windows() {
    // Must be called without the registry lock, because register_window takes it. Until a
    // registrar is set this does nothing.
    if (auto r = host_windows_registrar()) r();
}
}  // namespace

void set_host_windows_registrar(void (*registrar)()) { host_windows_registrar() = registrar; }

// Sees what is registered so far and, unlike registered_windows, does not trigger the host's own
// registration.
bool window_registered(std::string_view class_name) {
    auto& r = registry();
    std::lock_guard lock(r.m);
    return r.factories.find(class_name) != r.factories.end() ||
           r.modal_openers.find(class_name) != r.modal_openers.end();
}

std::vector<std::string> registered_windows() {
    register_host_windows();
    auto& r = registry();
    std::lock_guard lock(r.m);
    std::vector<std::string> out;
    for (const auto& [name, make] : r.factories)
        if (make) out.push_back(name);
    return out;
}

window_registrar::window_registrar(std::string class_name, window_factory make) {
    register_window(std::move(class_name), std::move(make));
}

void register_modal(std::string class_name, modal_opener open) {
    auto& r = registry();
    std::lock_guard lock(r.m);
    r.modal_openers[std::move(class_name)] = std::move(open);
}

modal_registrar::modal_registrar(std::string class_name, modal_opener open) {
    register_modal(std::move(class_name), std::move(open));
}

namespace {

modal_opener find_modal_opener(std::string_view class_name) {
    auto& r = registry();
    std::lock_guard lock(r.m);
    auto it = r.modal_openers.find(class_name);
    return it == r.modal_openers.end() ? modal_opener{} : it->second;
}

window_factory find_factory(std::string_view class_name) {
    auto& r = registry();
    std::lock_guard lock(r.m);
    auto it = r.factories.find(class_name);
    // Returns a copy, so that the factory runs after the lock is released and may use the registry
    // itself.
    return it == r.factories.end() ? window_factory{} : it->second;
}

window* make_window(std::string_view class_name) {
    window_factory f = find_factory(class_name);
    if (!f) {
        // the host's own windows (pick lists, the date dialog) register on first use
        register_host_windows();
        f = find_factory(class_name);
    }
    window* w = f ? f() : nullptr;
    if (!w) return nullptr;
    // The name is also the key of window_variable, so a window whose constructor gave none takes
    // the name it was asked for by.
    if (w->class_name().empty()) w->set_class_name(std::string(class_name));
    return w;
}

}  // namespace

namespace {

// Clears earlier answers too, so a number or text left by one window is not taken for the next
// one's.
void hand_over(std::any parm) {
    message.string_parm.clear();
    message.double_parm = decimal();
    message.object_parm = std::move(parm);
}

// Escape presses the window's cancel button in a sheet (dialogs have their own Escape).
void wire_cancel_shortcut(window* w) {
    auto* sc = new QShortcut(QKeySequence(Qt::Key_Escape), w->widget());
    // Limits the key to the sheet that holds the focus; several open sheets each have such a
    // shortcut.
    sc->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(sc, &QShortcut::activated, w, [w] {
        if (!w->widget()) return;
        for (auto* b : w->widget()->findChildren<button*>())
            if (b->property("otkup_cancel").toBool() && b->isEnabled() && b->isVisibleTo(w->widget())) {
                b->press();
                // Stops at the first match: pressing may close the window, so the list is not used
                // again.
                return;
            }
    });
}

}  // namespace

window* create_window(std::string_view class_name) {
    window* w = make_window(class_name);
    if (w) w->build();
    return w;
}

void discard_window(window* w) {
    if (!w) return;
    // no event of a window that never opened runs while it is taken down
    w->detach_controls();
    QWidget* c = w->container();
    if (w->widget_) QObject::disconnect(w->widget_.data(), nullptr, w, nullptr);
    // Both pointers are cleared and the destroyed signal is disconnected so that neither the
    // destructor nor a deferred delete frees anything a second time; the container is therefore
    // read beforehand.
    w->container_ = nullptr;
    w->widget_ = nullptr;
    delete c;  // the widgets go first, while the window is whole
    delete w;
}

window* open_sheet(std::string_view class_name, std::any parm, int arrangement,
                   const std::function<void(window&)>& before_open) {
    window* w = make_window(class_name);
    if (!w) {
        qWarning("open_sheet: no window class %.*s", int(class_name.size()), class_name.data());
        return nullptr;
    }
    // Before build, because create may already read the parameter.
    hand_over(std::move(parm));
    QPointer<window> guard(w);
    w->build();
    w_proba_frame_t* frame = w_proba_frame();
    QMdiSubWindow* sub = nullptr;
    if (frame) {
        QMdiArea* mdi = frame->mdi();
        // Counted before the new sheet is added, so the first one opens at 0,0. The thirteenth has
        // n = 12 and is moved by (12 % 10) * 24 = 48 pixels each way.
        int n = int(mdi->subWindowList().size());
        sub = mdi->addSubWindow(w->widget());
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        w->attach_sheet(sub);
        // A title set during create reached only the inner widget, so it is copied to the
        // sub-window that shows it.
        sub->setWindowTitle(w->widget()->windowTitle());
        if (w->width_lu() > 0) sub->adjustSize();
        if (w->placed()) {
            sub->move(units::x_px(w->x_lu()), units::y_px(w->y_lu()));
        } else if (arrangement == 2) {
            int step = 24;
            sub->move((n % 10) * step, (n % 10) * step);
        }
        // The window is the context object, so the connection ends with it. The signal reports
        // every sheet of the area, hence the comparison.
        QObject::connect(mdi, &QMdiArea::subWindowActivated, w, [w, sub](QMdiSubWindow* s) {
            if (s == sub && !w->is_closed()) w->activate();
        });
    }
    wire_cancel_shortcut(w);
    // Set before open, so that code run from there finds this window as the latest of its class.
    window_variable(w->class_name()) = w;
    if (before_open) before_open(*w);
    w->open();
    // The window may have closed itself in open, or been destroyed if an event loop ran there; the
    // guard is tested first because w may then dangle.
    if (!guard || w->is_closed()) return nullptr;
    w->container()->show();
    if (sub && frame->mdi()->activeSubWindow() != sub) frame->mdi()->setActiveSubWindow(sub);
    // as the platform does: the first control of the tab order, unless the open chose one
    w->focus_first_stop();
    if (!frame) w->activate();  // a sheet is activated by its MDI area
    return w;
}

bool open_modal(std::string_view class_name, std::any parm) {
    // Such an opener gets the parameter directly; message and the window variables are not touched
    // here.
    if (modal_opener open = find_modal_opener(class_name)) return open(parm);
    window* w = make_window(class_name);
    if (!w) {
        qWarning("open_modal: no window class %.*s", int(class_name.size()), class_name.data());
        return false;
    }
    hand_over(std::move(parm));
    // After hand_over, which has just cleared it. A list left without a choice thus answers with
    // the value the field held.
    message.string_parm = pick_fallback();
    QPointer<window> guard(w);
    w->build();
    // Held weakly, since the opener can be destroyed while the dialog runs.
    QPointer<QWidget> opener = dialog_parent();
    auto* dlg = new modal_host(w, opener);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(w->widget());
    w->attach_modal(dlg);
    dlg->setWindowTitle(w->widget()->windowTitle());
    dlg->adjustSize();
    window_variable(w->class_name()) = w;
    w->open();
    if (guard && !w->is_closed()) w->focus_first_stop();
    // Skipped when open has already closed the window; its answer is then in message.
    if (guard && !w->is_closed()) ui().run_modal(*w);
    // whatever ran it, the window is gone when this returns: its widgets first
    if (guard && !guard->is_closed()) guard->close_window();
    if (guard) delete guard->container();
    // Deleting the container has only queued the window's own deletion; deleting it now removes
    // that pending event. A null guard is harmless here.
    delete guard.data();
    // the keyboard goes back to the window the list was opened from, even where no window
    // manager hands it back
    if (opener && opener->isVisible() && !QApplication::activeWindow()) opener->window()->activateWindow();
    return true;
}

}  // namespace otkup::host
