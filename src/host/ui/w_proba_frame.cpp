/*
 * Builds the main window around one MDI area and offers a menu of the sheets in it. The window
 * menu is emptied and refilled whenever it is about to show, straight from the area's own list, so
 * no second record of the sheets has to be kept in step. Closing the frame asks the sheets first
 * and goes by what is left on the screen.
 */
#include "host/ui/w_proba_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace otkup::host {

// Hands out the pointer by reference: callers read the frame through it and also set it.
w_proba_frame_t*& w_proba_frame() {
    static w_proba_frame_t* frame = nullptr;
    return frame;
}

w_proba_frame_t::w_proba_frame_t(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    setWindowTitle("Otkup");
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    auto* file = menuBar()->addMenu("&Datoteka");
    file->addAction("&Izlaz", this, &QWidget::close);
    win_menu_ = menuBar()->addMenu("&Prozor");
    connect(win_menu_, &QMenu::aboutToShow, this, &w_proba_frame_t::rebuild_window_menu);
    rebuild_window_menu();
    resize(1280, 860);
}

int w_proba_frame_t::window_menu_position() const {
    return int(menuBar()->actions().indexOf(win_menu_->menuAction()));
}

void w_proba_frame_t::closeEvent(QCloseEvent* e) {
    mdi_->closeAllSubWindows();
    // closeAllSubWindows() returns no result, so a sheet still visible afterwards is taken as one
    // that refused.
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
        // Only visible sheets are counted: with the second of three hidden, the other two are
        // numbered 1 and 2.
        QString text = QString("&%1 %2").arg(++n).arg(s->windowTitle());
        QAction* a = win_menu_->addAction(text, [this, s] { mdi_->setActiveSubWindow(s); });
        a->setCheckable(true);
        a->setChecked(s == mdi_->activeSubWindow());
    }
}

}  // namespace otkup::host
