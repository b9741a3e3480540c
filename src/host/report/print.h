#pragma once
// Printing a data view: the print dialog with its preview, and the plain functions the ui layer
// calls (it routes them through its user interface, so scripted tests can answer them).
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/report/engine.h"
#include "host/report/page_model.h"

class QComboBox;
class QLabel;
class QPrinter;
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

class w_print_dialog : public QDialog {
    Q_OBJECT
public:
    w_print_dialog(data_view& dv, int copies, QWidget* parent = nullptr, const layout_options& opts = {});
    ~w_print_dialog() override;

    const std::vector<page>& pages() const { return pages_; }
    int shown_page() const { return current_ + 1; }
    void show_page(int number);
    int copies() const;
    void set_copies(int n);
    std::string printer() const;
    bool print(std::string* error = nullptr);
    bool save_pdf(const std::string& path, std::string* error = nullptr);

private:
    void update_nav();
    void ask_pdf();

    std::vector<page> pages_;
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
