#pragma once
// Printing a data view: the print dialog with its preview, and the plain functions the ui layer
// calls (it routes them through its user interface, so scripted tests can answer them).
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/report/engine.h"
#include "host/report/page_model.h"

class QComboBox;
class QFileDialog;
class QKeyEvent;
class QResizeEvent;
class QScrollArea;
class QLabel;
class QPrinter;
class QProgressDialog;
class QPushButton;
class QSpinBox;

namespace otkup::host::report {

// Opens `w_print_dialog` modally for the data view with `copies` proposed.
void open_print_dialog(data_view& dv, int copies = 1, QWidget* parent = nullptr, const layout_options& opts = {});
// Lays the data view out and writes it as a PDF; false with a reason in `error`.
bool write_pdf(data_view& dv, const std::string& path, std::string* error = nullptr, const layout_options& opts = {});
// Prints on the printer named (empty: the default one) without a dialog.
bool print_data_view(data_view& dv, const std::string& printer, int copies, std::string* error = nullptr,
                     const layout_options& opts = {});
// The printers installed, the default one first.
std::vector<std::string> printer_names();

class page_preview;

// The preview opens on its first page as soon as that is laid out; the rest is laid out from
// the event loop a short slice at a time, and the items that need the page count or a page's
// rows (carry-overs, "Strana n od m") fill in once every page is broken. Printing and saving
// wait for the rest, show their progress and can be cancelled.
class w_print_dialog : public QDialog {
    Q_OBJECT
public:
    w_print_dialog(data_view& dv, int copies, QWidget* parent = nullptr, const layout_options& opts = {});
    ~w_print_dialog() override;

    // The pages laid out so far; the last one may still be filling until layout_done().
    const std::vector<page>& pages() const;
    // Pages the preview can show: those that take no more rows.
    int pages_ready() const;
    bool layout_done() const;
    // Lays out the rest at once.
    void finish_layout();
    int shown_page() const { return current_ + 1; }
    void show_page(int number);
    // The preview's scale: 1 is the page at its printed size on this screen. Fitting the
    // width is how it opens; zoom_by multiplies (Ctrl++ / Ctrl+-), Ctrl+0 fits the width again.
    double zoom() const;
    void fit_width();
    void fit_page();
    void zoom_by(double factor);
    // The widget the page is painted on (its size is the page at the zoom).
    QWidget* page_widget() const;
    int copies() const;
    void set_copies(int n);
    std::string printer() const;
    bool print(std::string* error = nullptr);
    bool save_pdf(const std::string& path, std::string* error = nullptr);
    // Asks where to save the PDF and saves it ("Sačuvaj PDF...").
    void ask_pdf();
    // Tests see the file dialog before it runs (and may close it).
    std::function<void(QFileDialog&)> on_pdf_dialog;
    // Tests see the progress of a print or a save at each step (and may cancel it).
    std::function<void(QProgressDialog&)> on_progress;

signals:
    void layout_finished();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void update_nav();
    void apply_zoom();
    void layout_slice();
    // The rest of the layout with its progress; false when cancelled.
    bool complete_layout(QProgressDialog& progress);
    std::unique_ptr<report_engine> engine_;
    QTimer layout_timer_;
    enum class fit { width, page, none };
    fit fit_ = fit::width;
    double zoom_ = 1;
    QScrollArea* scroll_ = nullptr;
    QLabel* zoom_label_ = nullptr;

    std::string title_;
    int current_ = 0;
    page_preview* preview_ = nullptr;
    QLabel* page_label_ = nullptr;
    QPushButton* prev_ = nullptr;
    QPushButton* next_ = nullptr;
    QSpinBox* copies_ = nullptr;
    QComboBox* printers_ = nullptr;
    QPushButton* print_ = nullptr;
};

}  // namespace otkup::host::report
