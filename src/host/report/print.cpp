#include "host/report/print.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "host/report/paint.h"

namespace otkup::host::report {

namespace {
std::string title_of(const data_view& dv) {
    const auto& d = dv.def();
    return d.layout && !d.layout->title.empty() ? d.layout->title : d.name;
}

std::unique_ptr<QPrinter> make_printer(const std::string& name) {
    QPrinterInfo info = name.empty() ? QPrinterInfo::defaultPrinter()
                                     : QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}
}  // namespace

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
    o.continuous = false;
    return write_pdf(lay_out(dv, o), path, title_of(dv), error);
}

bool print_data_view(data_view& dv, const std::string& printer, int copies, std::string* error,
                     const layout_options& opts) {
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

// One page, scaled to the widget's width.
class page_preview : public QWidget {
public:
    explicit page_preview(QWidget* parent) : QWidget(parent) {
        setMinimumSize(420, 560);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Dark);
    }
    void set_page(const page* p) {
        page_ = p;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!page_) return;
        QPainter p(this);
        // The page at the largest size that fits, centred.
        const double nat_w = page_->width * unit::pt_across / 72.0 * logicalDpiX();
        const double nat_h = page_->height * unit::pt_down / 72.0 * logicalDpiY();
        const double zoom = std::min((width() - 16) / nat_w, (height() - 16) / nat_h);
        const double w = nat_w * zoom, h = nat_h * zoom;
        const double x = (width() - w) / 2, y = (height() - h) / 2;
        p.fillRect(QRectF(x, y, w, h), Qt::white);
        p.translate(x, y);
        p.setClipRect(QRectF(0, 0, w, h));
        paint_page(p, *page_, logicalDpiX(), logicalDpiY(), zoom);
    }

private:
    const page* page_ = nullptr;
};

w_print_dialog::w_print_dialog(data_view& dv, int copies, QWidget* parent, const layout_options& opts)
    : QDialog(parent) {
    setObjectName(QStringLiteral("w_print_dialog"));
    setWindowTitle(QStringLiteral("Štampa"));
    layout_options o = opts;
    o.continuous = false;
    pages_ = lay_out(dv, o);
    title_ = title_of(dv);

    preview_ = new page_preview(this);
    prev_ = new QPushButton(QStringLiteral("<"), this);
    next_ = new QPushButton(QStringLiteral(">"), this);
    page_label_ = new QLabel(this);
    copies_ = new QSpinBox(this);
    copies_->setRange(1, 99);
    copies_->setValue(std::clamp(copies, 1, 99));
    printers_ = new QComboBox(this);
    for (const std::string& n : printer_names()) printers_->addItem(QString::fromStdString(n));
    print_ = new QPushButton(QStringLiteral("Štampaj"), this);
    print_->setEnabled(printers_->count() > 0);
    print_->setDefault(true);
    auto* pdf = new QPushButton(QStringLiteral("Sačuvaj PDF..."), this);
    auto* close = new QPushButton(QStringLiteral("Zatvori"), this);

    auto* nav = new QHBoxLayout;
    nav->addWidget(prev_);
    nav->addWidget(page_label_, 1, Qt::AlignCenter);
    nav->addWidget(next_);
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
    left->addWidget(preview_, 1);
    left->addLayout(nav);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(side);

    connect(prev_, &QPushButton::clicked, this, [this] { show_page(current_); });
    connect(next_, &QPushButton::clicked, this, [this] { show_page(current_ + 2); });
    connect(print_, &QPushButton::clicked, this, [this] {
        std::string err;
        if (print(&err)) accept();
        else QMessageBox::warning(this, windowTitle(), QString::fromStdString(err));
    });
    connect(pdf, &QPushButton::clicked, this, [this] { ask_pdf(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    show_page(1);
}

w_print_dialog::~w_print_dialog() = default;

void w_print_dialog::show_page(int number) {
    if (pages_.empty()) return;
    current_ = std::clamp(number, 1, int(pages_.size())) - 1;
    preview_->set_page(&pages_[size_t(current_)]);
    update_nav();
}

void w_print_dialog::update_nav() {
    const int n = int(pages_.size());
    page_label_->setText(QStringLiteral("Strana %1 od %2").arg(current_ + 1).arg(n));
    prev_->setEnabled(current_ > 0);
    next_->setEnabled(current_ + 1 < n);
}

int w_print_dialog::copies() const { return copies_->value(); }
void w_print_dialog::set_copies(int n) { copies_->setValue(n); }
std::string w_print_dialog::printer() const { return printers_->currentText().toStdString(); }

bool w_print_dialog::print(std::string* error) {
    auto pr = make_printer(printer());
    if (!pr) {
        if (error) *error = "Štampač nije dostupan.";
        return false;
    }
    pr->setDocName(QString::fromStdString(title_));
    return print_pages(pages_, *pr, copies(), error);
}

bool w_print_dialog::save_pdf(const std::string& path, std::string* error) {
    return write_pdf(pages_, path, title_, error);
}

void w_print_dialog::ask_pdf() {
    QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Sačuvaj PDF"),
                                             QString::fromStdString(title_) + QStringLiteral(".pdf"),
                                             QStringLiteral("PDF (*.pdf)"));
    if (f.isEmpty()) return;
    if (!f.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) f += QStringLiteral(".pdf");
    std::string err;
    if (!save_pdf(f.toStdString(), &err)) QMessageBox::warning(this, windowTitle(), QString::fromStdString(err));
}

void open_print_dialog(data_view& dv, int copies, QWidget* parent, const layout_options& opts) {
    w_print_dialog d(dv, copies, parent, opts);
    d.exec();
}

}  // namespace otkup::host::report
