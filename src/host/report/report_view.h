#pragma once
// A report on screen: the data view laid out as one long page in a scrollable widget. The first
// screenful is laid out at once and the rest a chunk at a time from the event loop, so a long
// report shows before it is complete. It lays itself out again when the data view changes.
// The data view must outlive the view, or be taken away first with set_data_view(nullptr).
#include <QAbstractScrollArea>
#include <QTimer>

#include <memory>

#include "host/dataview/data_view.h"
#include "host/report/engine.h"

namespace otkup::host::report {

class report_view : public QAbstractScrollArea, private data_view_observer {
    Q_OBJECT
public:
    explicit report_view(QWidget* parent = nullptr);
    ~report_view() override;

    void set_data_view(data_view* dv, layout_options opts = {});
    data_view* current_data_view() const { return dv_; }
    void relayout();
    void set_zoom(double zoom);
    double zoom() const { return zoom_; }

    bool layout_done() const { return !engine_ || engine_->done(); }
    // The page laid out so far (nullptr before anything is laid out).
    const page* laid_out() const;
    long rows_laid_out() const { return engine_ ? engine_->rows_done() : 0; }
    // Rows laid out per step of the event loop.
    void set_chunk_rows(long rows) { chunk_ = rows > 0 ? rows : 1; }

signals:
    void layout_finished();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void dv_reset() override { schedule(); }
    void dv_rows_inserted(long, long) override { schedule(); }
    void dv_rows_deleted(long, long) override { schedule(); }
    void dv_item_changed(long, int) override { schedule(); }
    void schedule();
    void step();
    void fill_screen();
    void update_scroll();
    double kx() const;
    double ky() const;

    data_view* dv_ = nullptr;
    layout_options opts_;
    std::unique_ptr<report_engine> engine_;
    QTimer timer_;
    QTimer restart_;
    double zoom_ = 1.0;
    long chunk_ = 500;
    bool deferred_ = false;  // hidden when asked to lay out: it lays out when shown
};

}  // namespace otkup::host::report
