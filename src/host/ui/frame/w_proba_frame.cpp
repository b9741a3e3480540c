#include "host/ui/frame/w_proba_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenuBar>

#include <algorithm>

#include "host/ui/controls/controls.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

w_proba_frame_t*& w_proba_frame() {
    static w_proba_frame_t* frame = nullptr;
    return frame;
}

namespace {
// The accelerator letter of a caption ("I&zmeni" -> Z); null when it has none.
QChar mnemonic_of(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return {};
}
}  // namespace

button* sheet_accelerator(QWidget* sheet, QChar key) {
    if (!sheet) return nullptr;
    key = key.toUpper();
    button* found = nullptr;
    for (button* b : sheet->findChildren<button*>()) {
        if (mnemonic_of(b->text()) != key || !b->isVisibleTo(sheet) || !b->isEnabled()) continue;
        // a button on a page that is not shown is not on the screen
        if (!b->isVisible() && sheet->isVisible()) continue;
        if (found) return nullptr;
        found = b;
    }
    return found;
}

w_proba_frame_t::w_proba_frame_t(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    setWindowTitle("Otkup");
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdi_);
    // The frame's own letters are ones no window's caption uses, so Alt+letter reaches the sheet.
    auto* file = menuBar()->addMenu("Datot&eka");
    main_action_ = file->addAction("&Glavni prozor", this, &w_proba_frame_t::open_main_window);
    main_action_->setVisible(false);
    file->addAction("&Izlaz", this, &QWidget::close);
    win_menu_ = menuBar()->addMenu("P&rozor");
    connect(win_menu_, &QMenu::aboutToShow, this, &w_proba_frame_t::rebuild_window_menu);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &w_proba_frame_t::sheet_activated);
    rebuild_window_menu();
    qApp->installEventFilter(this);
    resize(1280, 860);
}

w_proba_frame_t::~w_proba_frame_t() { qApp->removeEventFilter(this); }

int w_proba_frame_t::window_menu_position() const {
    return int(menuBar()->actions().indexOf(win_menu_->menuAction()));
}

void w_proba_frame_t::set_main_window(std::string class_name) {
    main_class_ = std::move(class_name);
    main_action_->setVisible(!main_class_.empty());
}

void w_proba_frame_t::open_main_window() {
    if (main_class_.empty()) return;
    for (QMdiSubWindow* s : mdi_->subWindowList()) {
        host::window* w = window_of(s->widget());
        if (w && !w->is_closed() && w->class_name() == main_class_ && s->isVisible()) {
            mdi_->setActiveSubWindow(s);
            return;
        }
    }
    open_sheet(main_class_);
}

std::vector<QMdiSubWindow*> w_proba_frame_t::activation_history() const {
    std::vector<QMdiSubWindow*> out;
    for (auto& p : history_)
        if (p && p->isVisible()) out.push_back(p.data());
    return out;
}

void w_proba_frame_t::sheet_activated(QMdiSubWindow* s) {
    if (!s) return;
    history_.erase(std::remove_if(history_.begin(), history_.end(), [s](auto& p) { return !p || p == s; }),
                   history_.end());
    history_.insert(history_.begin(), s);
    if (!s->property("otkup_watched").toBool()) {
        s->setProperty("otkup_watched", true);
        s->installEventFilter(this);
    }
}

void w_proba_frame_t::sheet_gone(QMdiSubWindow* s) {
    bool was_active = !history_.empty() && history_.front() == s;
    history_.erase(std::remove_if(history_.begin(), history_.end(), [s](auto& p) { return !p || p == s; }),
                   history_.end());
    if (!was_active) return;
    // back to the sheet the user came from, not the one created first
    QPointer<QMdiSubWindow> back;
    for (auto& p : history_)
        if (p && p->isVisible()) {
            back = p;
            break;
        }
    if (!back) return;
    QMetaObject::invokeMethod(
        this,
        [this, back] {
            if (back && back->isVisible() && mdi_->activeSubWindow() != back) mdi_->setActiveSubWindow(back);
        },
        Qt::QueuedConnection);
}

bool w_proba_frame_t::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Hide) {
        // only a sheet hidden itself is gone (not one hidden with the minimised frame)
        if (auto* s = qobject_cast<QMdiSubWindow*>(o); s && s->mdiArea() == mdi_ && s->isHidden()) sheet_gone(s);
        return false;
    }
    // Alt+letter presses the button of the active sheet that has that accelerator, even when
    // another open sheet has the same one or the focus is not inside the sheet.
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if ((ke->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
        auto* target = qobject_cast<QWidget*>(o);
        if (!target || target->window() != this || QApplication::activeModalWidget() ||
            QApplication::activePopupWidget())
            return false;
        QMdiSubWindow* active = mdi_->activeSubWindow();
        if (!active || !active->isVisible()) return false;
        // the letter typed (Š, Ž ... too); some platforms give only the key code with Alt
        QChar key = ke->text().isEmpty() ? QChar() : ke->text().at(0);
        if (!key.isLetterOrNumber()) {
            if (ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z) key = QChar('A' + (ke->key() - Qt::Key_A));
            else if (ke->key() >= Qt::Key_0 && ke->key() <= Qt::Key_9) key = QChar('0' + (ke->key() - Qt::Key_0));
            else return false;
        }
        button* b = sheet_accelerator(active->widget(), key);
        if (!b) return false;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();  // ours, not the shortcut map's
            return true;
        }
        b->setFocus(Qt::ShortcutFocusReason);
        b->press();
        return true;
    }
    return false;
}

void w_proba_frame_t::closeEvent(QCloseEvent* e) {
    mdi_->closeAllSubWindows();
    for (QMdiSubWindow* s : mdi_->subWindowList())
        if (s->isVisible()) {
            e->ignore();
            return;
        }
    e->accept();
}

void w_proba_frame_t::rebuild_window_menu() {
    win_menu_->clear();
    win_menu_->addAction("&Kaskadno", mdi_, &QMdiArea::cascadeSubWindows);
    win_menu_->addAction("&Poređaj", mdi_, &QMdiArea::tileSubWindows);
    win_menu_->addAction("&Zatvori sve", mdi_, &QMdiArea::closeAllSubWindows);
    auto subs = mdi_->subWindowList();
    if (!subs.isEmpty()) win_menu_->addSeparator();
    int n = 0;
    for (QMdiSubWindow* s : subs) {
        if (!s->isVisible()) continue;  // a sheet on its way out
        ++n;
        // only 1 to 9 get a letter, so "&1" and "&10" do not compete
        QString text = n <= 9 ? QString("&%1 %2").arg(n).arg(s->windowTitle())
                              : QString("%1 %2").arg(n).arg(s->windowTitle());
        QAction* a = win_menu_->addAction(text, [this, s] { mdi_->setActiveSubWindow(s); });
        a->setCheckable(true);
        a->setChecked(s == mdi_->activeSubWindow());
    }
}

}  // namespace otkup::host
