/*
 * Shows a data view as one continuous page and lays it out in pieces so the window stays
 * responsive. relayout() builds a fresh engine, fills the visible area at once and leaves the rest
 * to a zero-interval timer that calls step(). Changes in the data view go through schedule(),
 * which postpones the new layout to the event loop. Painting and scroll ranges read whatever
 * height the engine has reached, so both work on a half-finished page.
 */
#include "host/report/report_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

#include "host/report/paint.h"

namespace otkup::host::report {

report_view::report_view(QWidget* parent) : QAbstractScrollArea(parent) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { step(); });
    restart_.setSingleShot(true);
    restart_.setInterval(0);
    connect(&restart_, &QTimer::timeout, this, [this] { relayout(); });
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

report_view::~report_view() {
    if (dv_) dv_->remove_observer(this);
}

void report_view::set_data_view(data_view* dv, layout_options opts) {
    if (dv_) dv_->remove_observer(this);
    dv_ = dv;
    opts_ = std::move(opts);
    // Forced on whatever the caller passed, since laid_out() hands out just the first page.
    opts_.continuous = true;
    if (dv_) dv_->add_observer(this);
    relayout();
}

void report_view::schedule() {
    // A retrieve tells of every row; lay out once when it is over.
    timer_.stop();  // the old layout stays on screen until the new one starts
    // Restarting a pending single-shot timer keeps one timeout, so 100 row notifications in a
    // burst end in one relayout().
    restart_.start();
}

void report_view::relayout() {
    timer_.stop();
    restart_.stop();
    engine_.reset();
    // a control kept hidden (a print's holder) reads nothing for a layout nobody sees
    deferred_ = window() != this && !isVisibleTo(window());
    // showEvent() sees the flag and calls relayout() again.
    if (deferred_) return;
    if (dv_) {
        engine_ = std::make_unique<report_engine>(*dv_, opts_);
        fill_screen();
        if (!engine_->done()) timer_.start();
        else emit layout_finished();
    }
    update_scroll();
    viewport()->update();
}

void report_view::set_zoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    update_scroll();
    viewport()->update();
}

const page* report_view::laid_out() const {
    if (!engine_ || engine_->pages().empty()) return nullptr;
    return &engine_->pages().front();
}

double report_view::kx() const { return unit::pt_across / 72.0 * logicalDpiX() * zoom_; }
double report_view::ky() const { return unit::pt_down / 72.0 * logicalDpiY() * zoom_; }

void report_view::fill_screen() {
    // What the screen shows first is laid out before anything is painted.
    const int want = int(std::ceil((verticalScrollBar()->value() + viewport()->height()) / ky())) + 1;
    // Batches double up to chunk_: with the default 500 they run 20, 40, 80, 160, 320, 500.
    long rows = 20;
    while (!engine_->done() && engine_->laid_out_height() < want) {
        engine_->step(rows);
        rows = std::min(rows * 2, chunk_);
    }
}

void report_view::step() {
    if (!engine_) {
        timer_.stop();
        return;
    }
    const int before = engine_->laid_out_height();
    engine_->step(chunk_);
    update_scroll();
    const double top = verticalScrollBar()->value();
    // Repaints only if the page ended above the bottom of the view before this step; otherwise the
    // new rows are out of sight and only the scroll range grows.
    if (before * ky() < top + viewport()->height()) viewport()->update();
    if (engine_->done()) {
        timer_.stop();
        viewport()->update();
        emit layout_finished();
    }
}

void report_view::update_scroll() {
    const page* p = laid_out();
    const int w = p ? int(std::ceil(p->width * kx())) : 0;
    const int h = engine_ ? int(std::ceil(engine_->laid_out_height() * ky())) : 0;
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(1, int(60 * ky())));
}

void report_view::showEvent(QShowEvent* e) {
    QAbstractScrollArea::showEvent(e);
    if (deferred_) relayout();
}

void report_view::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // If this finishes the layout, the timer is still running, and the next step() stops it and
    // emits layout_finished.
    if (engine_ && !engine_->done()) fill_screen();
    update_scroll();
}

void report_view::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const page* pg = laid_out();
    if (!pg) return;
    const double dx = -horizontalScrollBar()->value(), dy = -verticalScrollBar()->value();
    const double h = engine_->laid_out_height() * ky();
    p.fillRect(QRectF(dx, dy, pg->width * kx(), h), Qt::white);
    p.translate(dx, dy);
    // The exposed rectangle moves into page coordinates: scrolled down by 300, view rows 0 to 50
    // become 300 to 350.
    QRectF clip = QRectF(e->rect()).translated(-dx, -dy);
    paint_page(p, *pg, logicalDpiX(), logicalDpiY(), zoom_, clip);
}

}  // namespace otkup::host::report
