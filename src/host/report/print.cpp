/*
 * Prints a data view or saves it as PDF, either directly or from a preview dialog. The direct
 * functions lay out the whole report and hand the pages to the painting code. The dialog steps a
 * report_engine instead: page 1 in the constructor, the rest in timer slices, or in
 * complete_layout under a progress dialog when a print or save needs them all. The preview keeps a
 * bare pointer into the engine's pages, which may move while the engine steps, so code that steps
 * it must point the preview anew before events are handled.
 */
#include "host/report/print.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "host/report/paint.h"

namespace otkup::host::report {

namespace {
// The preview's first look may lay out this long beyond page 1 (a short print opens whole);
// afterwards the layout goes in slices that a key press does not notice.
constexpr int first_slice_ms = 25;
// Also the interval at which complete_layout refreshes its progress and lets events through.
constexpr int slice_ms = 20;
// A print or a save shows its progress once it takes longer than this.
constexpr int progress_after_ms = 300;

// Serves as print job name, PDF title and suggested file name; an empty layout title falls back to
// the definition's name.
std::string title_of(const data_view& dv) {
    const auto& d = dv.def();
    return d.layout && !d.layout->title.empty() ? d.layout->title : d.name;
}

// An empty name asks for the default printer. Null comes back when the name is unknown or there is
// no default, and callers must check before painting.
std::unique_ptr<QPrinter> make_printer(const std::string& name) {
    QPrinterInfo info = name.empty() ? QPrinterInfo::defaultPrinter()
                                     : QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}
}  // namespace

// The default printer comes first, so it is what the dialog's combo box starts on, and the loop
// skips it to avoid listing it twice. Without a default the list keeps Qt's order.
std::vector<std::string> printer_names() {
    std::vector<std::string> out;
    const QString def = QPrinterInfo::defaultPrinterName();
    if (!def.isEmpty()) out.push_back(def.toStdString());
    for (const QString& n : QPrinterInfo::availablePrinterNames())
        if (n != def) out.push_back(n.toStdString());
    return out;
}

bool write_pdf(data_view& dv, const std::string& path, std::string* error, const layout_options& opts) {
    layout_options o = opts;
    // Continuous layout yields one growing page, which does not fit on sheets, so the caller's
    // setting is overridden on a copy.
    o.continuous = false;
    // The title argument selects the overload that takes laid-out pages; this is not a recursive
    // call.
    return write_pdf(lay_out(dv, o), path, title_of(dv), error);
}

bool print_data_view(data_view& dv, const std::string& printer, int copies, std::string* error,
                     const layout_options& opts) {
    // The printer is looked up before the layout, so an unavailable one costs no layout work.
    auto pr = make_printer(printer);
    if (!pr) {
        if (error) *error = "Štampač nije dostupan.";
        return false;
    }
    layout_options o = opts;
    o.continuous = false;
    pr->setDocName(QString::fromStdString(title_of(dv)));
    return print_pages(lay_out(dv, o), *pr, copies, error);
}

// One page at the dialog's zoom; the scroll area around it shows what does not fit.
class page_preview : public QWidget {
public:
    explicit page_preview(QWidget* parent) : QWidget(parent) {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Dark);
    }
    // The page is not owned. Use this when its size or content may have changed, and retarget when
    // only its address has, which saves a resize and a repaint.
    void set_page(const page* p) {
        page_ = p;
        resize_to_zoom();
        update();
    }
    // The same page, moved in memory as more pages were laid out.
    void retarget(const page* p) { page_ = p; }
    // The page at its printed size on this screen, in pixels.
    QSizeF natural() const {
        // A size above zero even without a page, so that fitting can divide by it.
        if (!page_) return {595, 842};
        // The same scaling as paint_page at zoom 1; if the two differed, the white sheet and its
        // items would no longer match.
        return {page_->width * unit::pt_across / 72.0 * logicalDpiX(), page_->height * unit::pt_down / 72.0 * logicalDpiY()};
    }
    void set_zoom(double z) {
        zoom_ = z;
        resize_to_zoom();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!page_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QSizeF n = natural();
        const double w = n.width() * zoom_, h = n.height() * zoom_;
        const double x = margin, y = margin;
        p.fillRect(QRectF(x, y, w, h), Qt::white);
        // Moves the origin to the sheet's corner, where paint_page expects it. The clip set next
        // is therefore in sheet coordinates and keeps overhanging items off the dark margin.
        p.translate(x, y);
        p.setClipRect(QRectF(0, 0, w, h));
        paint_page(p, *page_, logicalDpiX(), logicalDpiY(), zoom_);
    }

private:
    // apply_zoom subtracts both sides of this as a literal 16, so the two must change together.
    static constexpr int margin = 8;
    void resize_to_zoom() {
        const QSizeF n = natural();
        // The margin does not scale: a sheet 800 pixels wide at zoom 0.5 makes a widget of 400 +
        // 16 = 416.
        setFixedSize(int(n.width() * zoom_) + 2 * margin, int(n.height() * zoom_) + 2 * margin);
    }
    const page* page_ = nullptr;
    double zoom_ = 1;
};

w_print_dialog::w_print_dialog(data_view& dv, int copies, QWidget* parent, const layout_options& opts)
    : QDialog(parent) {
    setObjectName(QStringLiteral("w_print_dialog"));
    setWindowTitle(QStringLiteral("Štampa"));
    layout_options o = opts;
    o.continuous = false;
    engine_ = std::make_unique<report_engine>(dv, o);
    title_ = title_of(dv);
    {
        // page 1 at once, then, when the rest looks as if a moment will do at page 1's pace,
        // what that moment allows: a short print opens complete, a long one on page 1 at once
        QElapsedTimer t;
        t.start();
        // Steps grow 16, 32, 64 and so on up to 1024 rows: a page of few rows is ready with little
        // extra work, and one that takes many rows needs few calls.
        long rows = 16;
        while (!engine_->done() && engine_->pages_complete() < 1) {
            engine_->step(rows);
            rows = std::min(rows * 2, 1024L);
        }
        // The lower bound keeps the division below from meeting zero when page 1 took no
        // measurable time.
        const double ms = std::max<double>(double(t.nsecsElapsed()) / 1e6, 0.01);
        const double left = double(engine_->row_count() - engine_->rows_done());
        // 200 rows in 10 ms promise 500 rows in 25 ms, so 400 rows left are attempted now and 5000
        // are left to the timer. The clock is not restarted: page 1's own time counts towards the
        // 25 ms.
        if (left <= double(engine_->rows_done()) / ms * first_slice_ms)
            while (!engine_->done() && t.elapsed() < first_slice_ms) engine_->step(256);
    }
    // With interval 0 the timer fires whenever the event loop is free, so slices alternate with
    // keys and repaints.
    layout_timer_.setInterval(0);
    connect(&layout_timer_, &QTimer::timeout, this, [this] { layout_slice(); });
    // The slice uses preview_, which is created only below; that works because the timer cannot
    // fire before control returns to the event loop. When the layout is already done here, no code
    // below emits layout_finished, so callers should ask layout_done() first.
    if (!engine_->done()) layout_timer_.start();

    preview_ = new page_preview(this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(preview_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // Otherwise the scroll area could take the focus and use Page Up and Page Down for scrolling,
    // before keyPressEvent turns pages with them.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Lets eventFilter refit the page when the visible area changes size.
    scroll_->viewport()->installEventFilter(this);
    prev_ = new QPushButton(QStringLiteral("<"), this);
    next_ = new QPushButton(QStringLiteral(">"), this);
    prev_->setToolTip(QStringLiteral("Prethodna strana (Page Up)"));
    next_->setToolTip(QStringLiteral("Sledeća strana (Page Down)"));
    page_label_ = new QLabel(this);
    auto* zoom_out = new QPushButton(QStringLiteral("−"), this);
    auto* zoom_in = new QPushButton(QStringLiteral("+"), this);
    auto* width_btn = new QPushButton(QStringLiteral("Cela širina"), this);
    auto* page_btn = new QPushButton(QStringLiteral("Cela strana"), this);
    zoom_out->setToolTip(QStringLiteral("Umanji (Ctrl+-)"));
    zoom_in->setToolTip(QStringLiteral("Uvećaj (Ctrl++)"));
    width_btn->setToolTip(QStringLiteral("Strana preko cele širine (Ctrl+0)"));
    zoom_label_ = new QLabel(this);
    copies_ = new QSpinBox(this);
    copies_->setRange(1, 99);
    copies_->setValue(std::clamp(copies, 1, 99));
    printers_ = new QComboBox(this);
    for (const std::string& n : printer_names()) printers_->addItem(QString::fromStdString(n));
    print_ = new QPushButton(QStringLiteral("Štampaj"), this);
    // Without a printer the dialog still previews and saves PDFs.
    print_->setEnabled(printers_->count() > 0);
    print_->setDefault(true);
    auto* pdf = new QPushButton(QStringLiteral("Sačuvaj PDF..."), this);
    auto* close = new QPushButton(QStringLiteral("Zatvori"), this);

    auto* nav = new QHBoxLayout;
    nav->addWidget(prev_);
    nav->addWidget(page_label_, 1, Qt::AlignCenter);
    nav->addWidget(next_);
    nav->addSpacing(16);
    nav->addWidget(zoom_out);
    nav->addWidget(zoom_label_);
    nav->addWidget(zoom_in);
    nav->addWidget(width_btn);
    nav->addWidget(page_btn);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Štampač:"), this));
    side->addWidget(printers_);
    side->addWidget(new QLabel(QStringLiteral("Broj kopija:"), this));
    side->addWidget(copies_);
    side->addStretch(1);
    side->addWidget(print_);
    side->addWidget(pdf);
    side->addWidget(close);
    auto* left = new QVBoxLayout;
    left->addWidget(scroll_, 1);
    left->addLayout(nav);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(side);

    // current_ counts from 0 and show_page from 1. On page 3 current_ is 2, so show_page(2) goes
    // back and show_page(4) goes on.
    connect(prev_, &QPushButton::clicked, this, [this] { show_page(current_); });
    connect(next_, &QPushButton::clicked, this, [this] { show_page(current_ + 2); });
    // 1.25 and 0.8 are reciprocal, so zooming in and out again returns to the same size, unless a
    // limit was hit.
    connect(zoom_in, &QPushButton::clicked, this, [this] { zoom_by(1.25); });
    connect(zoom_out, &QPushButton::clicked, this, [this] { zoom_by(0.8); });
    connect(width_btn, &QPushButton::clicked, this, [this] { fit_width(); });
    connect(page_btn, &QPushButton::clicked, this, [this] { fit_page(); });
    // Success closes the dialog. A failure or a cancelled print shows its message and leaves the
    // dialog open for another try.
    connect(print_, &QPushButton::clicked, this, [this] {
        std::string err;
        if (print(&err)) accept();
        else QMessageBox::warning(this, windowTitle(), QString::fromStdString(err));
    });
    connect(pdf, &QPushButton::clicked, this, [this] { ask_pdf(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Big enough to read a page across its width.
    QSize want(1100, 900);
    // A screen with 1000 x 800 free gives 900 x 720; a large one keeps the wanted size.
    if (const QScreen* sc = parent ? parent->screen() : QGuiApplication::primaryScreen())
        want = want.boundedTo(sc->availableSize() * 0.9);
    resize(want);
    // Comes last because it touches the preview, the labels and the buttons, which must all exist.
    show_page(1);
}

double w_print_dialog::zoom() const { return zoom_; }
QWidget* w_print_dialog::page_widget() const { return preview_; }

// The mode stays in force: apply_zoom works the zoom out again on every resize and page change,
// until zoom_by ends it.
void w_print_dialog::fit_width() {
    fit_ = fit::width;
    apply_zoom();
}

void w_print_dialog::fit_page() {
    fit_ = fit::page;
    apply_zoom();
}

// Leaves the fit mode, so a later resize keeps the chosen zoom. The result is held within limits:
// 4.5 * 1.25 = 5.625 becomes 5.
void w_print_dialog::zoom_by(double factor) {
    fit_ = fit::none;
    zoom_ = std::clamp(zoom_ * factor, 0.2, 5.0);
    apply_zoom();
}

void w_print_dialog::apply_zoom() {
    const QSizeF n = preview_->natural();
    // room inside the scroll area, less the page's margins and a scroll bar
    const double room_w = scroll_->viewport()->width() - 16 - scroll_->verticalScrollBar()->sizeHint().width();
    const double room_h = scroll_->viewport()->height() - 16;
    // A natural width of 800 in a room of 1000 gives 1.25. Fitting the whole page, with height
    // 1100 in a room of 700, takes the smaller ratio, about 0.64. With fit::none zoom_ stays as it
    // is; a fitted zoom has a lower limit only.
    if (fit_ == fit::width && n.width() > 0) zoom_ = std::max(0.2, room_w / n.width());
    if (fit_ == fit::page && n.width() > 0 && n.height() > 0) zoom_ = std::max(0.2, std::min(room_w / n.width(), room_h / n.height()));
    preview_->set_zoom(zoom_);
    zoom_label_->setText(QStringLiteral("%1%").arg(int(std::lround(zoom_ * 100))));
}

bool w_print_dialog::eventFilter(QObject* o, QEvent* e) {
    // the room for the page is known once the scroll area has its size
    if (o == scroll_->viewport() && e->type() == QEvent::Resize && fit_ != fit::none) apply_zoom();
    // The event goes on to the scroll area, which still has to handle its own resize.
    return QDialog::eventFilter(o, e);
}

void w_print_dialog::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_PageDown: show_page(current_ + 2); return;
    case Qt::Key_PageUp: show_page(current_); return;
    case Qt::Key_Home:
        if (ctrl) { show_page(1); return; }
        break;
    case Qt::Key_End:
        // While layout still runs, this is the last page ready so far, not the last of the print.
        if (ctrl) { show_page(pages_ready()); return; }
        break;
    case Qt::Key_Plus:
    // Equal is accepted too, as plus shares its key on many keyboards and would otherwise need
    // Shift.
    case Qt::Key_Equal:
        if (ctrl) { zoom_by(1.25); return; }
        break;
    case Qt::Key_Minus:
        if (ctrl) { zoom_by(0.8); return; }
        break;
    case Qt::Key_0:
        if (ctrl) { fit_width(); return; }
        break;
    default: break;
    }
    // Keys not used here, such as Escape, and Home or End without Ctrl, keep their usual dialog
    // behaviour.
    QDialog::keyPressEvent(e);
}

w_print_dialog::~w_print_dialog() = default;

// May already hold a page that is still being filled; pages_ready() counts the complete ones.
// References into it do not survive further layout.
const std::vector<page>& w_print_dialog::pages() const { return engine_->pages(); }
int w_print_dialog::pages_ready() const { return engine_->pages_complete(); }
bool w_print_dialog::layout_done() const { return engine_->done(); }

// Blocks until the layout is complete, without handling events or offering a way to cancel.
void w_print_dialog::finish_layout() {
    layout_timer_.stop();
    // Remembered so that layout_finished is not emitted again for a layout that was complete
    // before the call.
    const bool was_done = engine_->done();
    while (!engine_->step(1 << 20)) {
    }
    if (!was_done) {
        // Shows the same page again, which renews the preview's pointer and the page count.
        show_page(current_ + 1);
        emit layout_finished();
    }
}

void w_print_dialog::layout_slice() {
    // a slice short enough that a key press waits for it unnoticed
    QElapsedTimer t;
    t.start();
    const int ready = pages_ready();
    // Noted before stepping, to tell afterwards whether the shown page gained items.
    const size_t shown_items = size_t(current_) < pages().size() ? pages()[size_t(current_)].items.size() : 0;
    while (!engine_->done() && t.elapsed() < slice_ms) engine_->step(128);
    // the page shown may have moved in memory, and gained its page values
    if (size_t(current_) < pages().size()) {
        const page* p = &pages()[size_t(current_)];
        // A changed item count is the sign that the page needs repainting. At the end it is
        // repainted in any case, as texts may have changed without adding items. Otherwise only
        // the pointer is renewed.
        if (p->items.size() != shown_items || engine_->done()) preview_->set_page(p);
        else preview_->retarget(p);
    }
    if (pages_ready() != ready || engine_->done()) update_nav();
    if (engine_->done()) {
        // Stopped before the signal, so that a slot running its own event loop does not get
        // another slice.
        layout_timer_.stop();
        emit layout_finished();
    }
}

// Takes a 1-based number and clamps it to the complete pages: with 5 ready, 9 shows page 5 and 0
// shows page 1. With none ready nothing changes.
void w_print_dialog::show_page(int number) {
    const int n = pages_ready();
    if (n <= 0) return;
    current_ = std::clamp(number, 1, n) - 1;
    // Set before apply_zoom, which fits by the size of the page now shown.
    preview_->set_page(&pages()[size_t(current_)]);
    apply_zoom();
    scroll_->verticalScrollBar()->setValue(0);
    update_nav();
}

void w_print_dialog::update_nav() {
    const int n = pages_ready();
    if (engine_->done()) page_label_->setText(QStringLiteral("Strana %1 od %2").arg(current_ + 1).arg(n));
    else page_label_->setText(QStringLiteral("Strana %1 od %2 (pripremaju se ostale)").arg(current_ + 1).arg(n));
    prev_->setEnabled(current_ > 0);
    // On the last ready page Next stays enabled during layout; until another page is ready, the
    // clamp in show_page makes it show the same page.
    next_->setEnabled(current_ + 1 < n || !engine_->done());
}

bool w_print_dialog::complete_layout(QProgressDialog& progress) {
    // The loop below handles events, so a running timer would step the engine as well and could
    // emit layout_finished a second time.
    layout_timer_.stop();
    if (engine_->done()) return true;
    // At least 1, because a range from 0 to 0 makes Qt show a busy indicator instead of progress.
    const long rows = std::max(1L, engine_->row_count());
    progress.setLabelText(QStringLiteral("Priprema strana..."));
    progress.setRange(0, int(std::min<long>(rows, INT_MAX)));
    QElapsedTimer t;
    t.start();
    while (!engine_->step(128)) {
        if (t.elapsed() >= slice_ms) {
            t.restart();
            // Must precede setValue as well as processEvents: for a modal progress dialog setValue
            // handles events itself, and a repaint would then read the old address.
            if (size_t(current_) < pages().size()) preview_->retarget(&pages()[size_t(current_)]);
            progress.setValue(int(std::min(engine_->rows_done(), rows)));
            if (on_progress) on_progress(progress);
            QCoreApplication::processEvents();
            if (progress.wasCanceled()) {
                // Cancelling gives up the print or save, not the layout: pages made so far stay,
                // and the timer carries on with the rest.
                if (!engine_->done()) layout_timer_.start();
                return false;
            }
        }
    }
    show_page(current_ + 1);
    emit layout_finished();
    return true;
}

int w_print_dialog::copies() const { return copies_->value(); }
void w_print_dialog::set_copies(int n) { copies_->setValue(n); }
// Empty when no printer is listed, which make_printer takes as a request for the default one.
std::string w_print_dialog::printer() const { return printers_->currentText().toStdString(); }

namespace {
// Over the print dialog, shown once the work takes a while, kept open from one phase to the next.
void progress_setup(QProgressDialog& progress, const QString& title) {
    progress.setWindowTitle(title);
    // Keeps the print dialog from taking clicks while events are handled during the work, so a
    // second print cannot start inside the first.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(progress_after_ms);
    // By default the dialog would reset and hide itself on reaching its maximum, which already
    // happens between layout and painting.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
}

// Page n of m painted so far, in the progress dialog; false once the user cancelled.
page_progress painting(QProgressDialog& progress, const QString& what,
                       const std::function<void(QProgressDialog&)>& seen) {
    // Shared, because std::function may be copied and all copies must measure from the same
    // moment.
    auto last = std::make_shared<QElapsedTimer>();
    // progress is held by reference, so the callback must not outlive that dialog; print and
    // save_pdf keep it on their stack until painting returns.
    return [&progress, what, seen, last](int done, int total) {
        // told of every page; shown and asked a few times a second
        if (last->isValid() && last->elapsed() < 30 && done < total) return true;
        // Reached on the first call, when the clock is not yet valid, then at most every 30 ms,
        // and at the end whatever the clock says. Calls in between answer true, so a cancel takes
        // effect at the next one that gets here.
        last->start();
        // The range still counts layout rows when painting starts; here it changes to pages.
        if (progress.maximum() != total) progress.setRange(0, total);
        // Names the page about to be painted: done 0 of 5 shows 1. The final call, 5 of 5, would
        // show 6 without the limit.
        progress.setLabelText(what.arg(std::min(done + 1, total)).arg(total));
        progress.setValue(done);
        if (seen) seen(progress);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
}
}  // namespace

// False means either a failure or a cancel; the text in `error` tells which. The printer comes
// first, then the complete layout, since painting needs every page and its final values.
bool w_print_dialog::print(std::string* error) {
    auto pr = make_printer(printer());
    if (!pr) {
        if (error) *error = "Štampač nije dostupan.";
        return false;
    }
    pr->setDocName(QString::fromStdString(title_));
    QProgressDialog progress(QStringLiteral("Štampa..."), QStringLiteral("Otkaži"), 0, 0, this);
    progress_setup(progress, QStringLiteral("Štampa"));
    if (!complete_layout(progress)) {
        if (error) *error = print_cancelled;
        return false;
    }
    return print_pages(pages(), *pr, copies(), error,
                       painting(progress, QStringLiteral("Štampa strane %1 od %2"), on_progress));
}

bool w_print_dialog::save_pdf(const std::string& path, std::string* error) {
    QProgressDialog progress(QStringLiteral("Čuvanje PDF-a..."), QStringLiteral("Otkaži"), 0, 0, this);
    progress_setup(progress, QStringLiteral("Sačuvaj PDF"));
    // Nothing is written before the layout is complete, so a cancel in this phase leaves an
    // existing file untouched.
    if (!complete_layout(progress)) {
        if (error) *error = pdf_cancelled;
        return false;
    }
    return write_pdf(pages(), path, title_, error,
                     painting(progress, QStringLiteral("Čuvanje strane %1 od %2"), on_progress));
}

void w_print_dialog::ask_pdf() {
    // Qt's own dialog, so that every text of it is ours (the platform's may speak English)
    QFileDialog d(this, QStringLiteral("Sačuvaj PDF"), QString(), QStringLiteral("PDF dokument (*.pdf)"));
    d.setObjectName(QStringLiteral("pdf_dialog"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("pdf"));
    d.selectFile(QString::fromStdString(title_) + QStringLiteral(".pdf"));
    d.setLabelText(QFileDialog::LookIn, QStringLiteral("Fascikla:"));
    d.setLabelText(QFileDialog::FileName, QStringLiteral("Naziv datoteke:"));
    d.setLabelText(QFileDialog::FileType, QStringLiteral("Vrsta datoteke:"));
    d.setLabelText(QFileDialog::Accept, QStringLiteral("Sačuvaj"));
    d.setLabelText(QFileDialog::Reject, QStringLiteral("Otkaži"));
    // Called once the dialog is fully set up and before it opens, so whoever sets the hook can
    // still adjust it.
    if (on_pdf_dialog) on_pdf_dialog(d);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
    QString f = d.selectedFiles().constFirst();
    if (f.isEmpty()) return;
    // Qt adds the default suffix only to names without one, so "a.txt" arrives unchanged and
    // becomes "a.txt.pdf", while "a.PDF" is kept.
    if (!f.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) f += QStringLiteral(".pdf");
    std::string err;
    if (!save_pdf(f.toStdString(), &err)) QMessageBox::warning(this, windowTitle(), QString::fromStdString(err));
}

// Returns when the dialog is closed, and does not tell whether anything was printed.
void open_print_dialog(data_view& dv, int copies, QWidget* parent, const layout_options& opts) {
    w_print_dialog d(dv, copies, parent, opts);
    d.exec();
}

}  // namespace otkup::host::report
