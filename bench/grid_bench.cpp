// A grid over many rows filled in memory, offscreen: time to the first screen and to the end,
// and how many cells the grid reads for it (only the visible ones).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <memory>

#include "host/ui/dw_control/dv_model.h"
#include "host/ui/dw_control/dw_control.h"

using namespace otkup::host;

namespace {

// Measures what a grid costs beyond the data view behind it. open_filled() builds a control, fills
// its buffers and hands it back with its table view and model; the benchmarks time that filling,
// the first painted screen and the jump to the last row. The model's data_calls counter is zeroed
// just before the painting is timed, so it holds only the cell reads of that part. The grid
// benchmarks call app() first, because Qt widgets need a QApplication; it is made once, offscreen
// unless the environment names a platform.
QApplication& app() {
    // Static, because QApplication keeps a reference to argc and uses argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "grid_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

// A purchase-line list: goods, name, weights, price, amount, date, status by its code list.
std::shared_ptr<data_view_def> lines_def() {
    auto d = std::make_shared<data_view_def>();
    d->name = "d_bench_lines";
    auto col = [](std::string n, col_type t, int w, int s, std::string h, std::string fmt = {}) {
        column_def c;
        c.name = std::move(n), c.type = t, c.width = w, c.scale = s, c.header = std::move(h), c.format = std::move(fmt);
        return c;
    };
    d->columns = {col("roba", col_type::text, 6, 0, "Roba"),
                  col("roba_naziv", col_type::text, 45, 0, "Naziv robe"),
                  col("kolicina", col_type::number, 0, 3, "Neto kol.", "#,##0.00"),
                  col("fakturna", col_type::number, 0, 6, "Fakturna", "#,##0.00"),
                  col("s_pdv", col_type::number, 0, 3, "Pdv vrednost", "#,##0.00"),
                  col("datum", col_type::date, 0, 0, "Datum", "[SHORTDATE]"),
                  col("status", col_type::integer, 0, 0, "Status"),
                  col("auto_id", col_type::integer, 0, 0, "Id")};
    // Index 6 is the status column. Inserting a column before it moves the code list to the wrong
    // one unless this index changes too.
    d->columns[6].codes = {{"U pripremi", value(1)}, {"Završen", value(0)}};
    d->row_background = [](const row_ctx& ctx) -> std::optional<report::rgb> {
        return ctx.row() % 2 == 0 ? report::rgb{255, 255, 255} : report::rgb{245, 245, 255};
    };
    return d;
}

void fill(data_view& dv, long n) {
    const date day = *date::from_ymd(2024, 7, 1);
    for (long i = 1; i <= n; ++i) {
        long r = dv.insert_row();
        dv.set_item(r, "roba", value(std::to_string(100 + i % 50)));
        dv.set_item(r, "roba_naziv", value("Jabuka ajdared " + std::to_string(i % 7)));
        // Raw integers with a count of decimals: for i = 10 this is 12340 with 3 decimals, 12.340,
        // and fakturna below is 100000 with 6 decimals, 0.100000.
        dv.set_item(r, "kolicina", decimal::from_raw(__int128(i) * 1234, 3));
        dv.set_item(r, "fakturna", decimal::from_raw(__int128(i % 997) * 10000, 6));
        dv.set_item(r, "s_pdv", decimal::from_raw(__int128(i % 991) * 10, 3));
        dv.set_item(r, "datum", value(day.add_days(int(i % 30))));
        dv.set_item(r, "status", value(int(i % 2)));
        dv.set_item(r, "auto_id", value(i));
    }
}

// The control is owned here; view and model are plain pointers reached through it. Read what is
// needed from them before dw is reset.
struct opened {
    std::unique_ptr<dw_control> dw;
    QTableView* view = nullptr;
    dv_model* model = nullptr;
};

opened open_filled(long n) {
    opened o;
    o.dw = std::make_unique<dw_control>(nullptr, "dw_browse");
    o.dw->resize(1200, 700);
    o.dw->set_data_object(lines_def());
    o.dw->set_redraw(false);
    fill(o.dw->dv(), n);
    // Redraw has to be on again before the control is handed out, since the callers go on to paint
    // it.
    o.dw->set_redraw(true);
    o.view = o.dw->findChild<QTableView*>();
    o.model = qobject_cast<dv_model*>(o.view->model());
    return o;
}

// Counts rows from the top to the bottom pixel of the viewport, including one that is cut off.
// rowAt gives -1 where there is no row: at the bottom the last row of the model is taken, at the
// top the answer is 0. Rows 0 to 27 give 28.
int visible_rows(QTableView* v) {
    int first = v->rowAt(0), last = v->rowAt(v->viewport()->height() - 1);
    if (last < 0) last = v->model()->rowCount() - 1;
    return first < 0 ? 0 : last - first + 1;
}

// Filling the buffers, with the grid attached (what retrieve and insert_row cost the grid).
void BM_grid_fill(benchmark::State& state) {
    app();
    const long n = state.range(0);
    for (auto _ : state) {
        auto o = open_filled(n);
        benchmark::DoNotOptimize(o.model->rowCount());
        // Destroying the grid is not part of the filling time.
        state.PauseTiming();
        o.dw.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(n);
}

// The same filling without a grid, to show what the grid adds to it.
void BM_buffers_fill(benchmark::State& state) {
    const long n = state.range(0);
    for (auto _ : state) {
        data_view dv(lines_def());
        fill(dv, n);
        benchmark::DoNotOptimize(dv.row_count());
    }
    state.counters["rows"] = double(n);
}

// From a filled grid to its first painted screen.
void BM_grid_first_screen(benchmark::State& state) {
    app();
    const long n = state.range(0);
    long long calls = 0;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto o = open_filled(n);
        // Zeroed after the filling, so reads made while the rows went in do not count.
        o.model->data_calls = 0;
        state.ResumeTiming();
        o.dw->show();
        // grab() renders the widget into a pixmap, which makes the grid ask for its cells without
        // a real display.
        QPixmap first = o.dw->grab();
        benchmark::DoNotOptimize(first.width());
        state.PauseTiming();
        calls = o.model->data_calls;
        shown = visible_rows(o.view);
        o.dw.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(n);
    state.counters["data_calls"] = double(calls);
    state.counters["visible_rows"] = shown;
    // The 8 is the number of columns in lines_def() and must change with it. With 28 rows shown
    // there are 224 cells, so 448 calls give 2. No visible rows gives 0 instead of a division by
    // zero.
    state.counters["calls_per_visible_cell"] = shown ? double(calls) / (shown * 8) : 0;
}

// From the first screen to the last row painted.
void BM_grid_scroll_to_end(benchmark::State& state) {
    app();
    const long n = state.range(0);
    long long calls = 0;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto o = open_filled(n);
        o.dw->show();
        // Paints the first screen before the counter is cleared, so only the reads caused by the
        // scroll remain.
        o.dw->grab();
        o.model->data_calls = 0;
        state.ResumeTiming();
        o.dw->scroll_to_row(n);
        QPixmap last = o.dw->grab();
        benchmark::DoNotOptimize(last.width());
        state.PauseTiming();
        calls = o.model->data_calls;
        shown = visible_rows(o.view);
        // Rows are numbered from 1, so row n is the last; ending elsewhere marks the benchmark as
        // failed.
        if (o.dw->get_row() != n) state.SkipWithError("not at the last row");
        o.dw.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(n);
    state.counters["data_calls"] = double(calls);
    state.counters["visible_rows"] = shown;
}

BENCHMARK(BM_buffers_fill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grid_fill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grid_first_screen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grid_scroll_to_end)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
