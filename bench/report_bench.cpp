// Layout of a grouped report of 10 000 and 20 000 rows (about 250 and 500 pages): the cost per
// row must stay flat. On screen the first page must show long before the whole layout is done.
#include <QApplication>

#include <chrono>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>
#include "host/dataview/data_view.h"
#include "host/report/engine.h"

using namespace otkup::host;
using namespace otkup::host::report;

namespace {

// Times the layout engine on a grouped card report. grouped_def() puts the columns and bands
// together with field() and calc(), rows() fills one data view per size and keeps it, and the
// benchmarks lay it out: report_pages with one lay_out() call, report_first_screen by stepping a
// report_engine. main() creates a QApplication before it runs them and keeps Qt's arguments apart
// from those of the benchmark library.
item field(std::string name, std::string col, int x, int w, std::string format = {}, align a = align::left) {
    item i;
    i.kind = item_kind::column;
    i.name = name;
    i.column = std::move(col);
    i.x = x;
    i.y = 10;
    i.width = w;
    i.height = 50;
    i.format = std::move(format);
    i.alignment = a;
    i.font.points = 8;
    return i;
}

// Same line position, height and font size as field(), so both kinds line up within a band. The
// expression is given a row_ctx and its value is right-aligned.
item calc(std::string name, expression e, int x, int w, std::string format = {}) {
    item i;
    i.kind = item_kind::computed;
    i.name = std::move(name);
    i.expr = std::move(e);
    i.x = x;
    i.y = 10;
    i.width = w;
    i.height = 50;
    i.format = std::move(format);
    i.alignment = align::right;
    i.font.points = 8;
    return i;
}

std::shared_ptr<data_view_def> grouped_def() {
    auto d = std::make_shared<data_view_def>();
    d->name = "d_bench_kartica";
    auto c = [](std::string n, col_type t, int scale = 0) {
        column_def x;
        x.name = std::move(n);
        x.type = t;
        x.scale = scale;
        return x;
    };
    d->columns = {c("komitent", col_type::text), c("naziv", col_type::text), c("datum", col_type::date),
                  c("nalog", col_type::text),    c("zaduzenje", col_type::number, 2), c("razduzenje", col_type::number, 2)};
    auto l = std::make_shared<layout>();
    band ph;
    ph.kind = band_kind::page_header;
    ph.height = 200;
    item title;
    title.kind = item_kind::text;
    title.text = "Kartice ambalaže";
    title.width = 2000;
    title.height = 70;
    title.font.bold = true;
    title.font.points = 12;
    ph.items.push_back(title);
    band gh;
    gh.kind = band_kind::group_header;
    // The level ties this header to the group trailer and to the second argument of its group_sum
    // calls; the three have to agree.
    gh.level = 1;
    gh.group_by = {"komitent"};
    gh.height = 80;
    gh.items = {field("komitent", "komitent", 0, 300), field("naziv", "naziv", 350, 1200)};
    band det;
    det.kind = band_kind::detail;
    det.height = 90;
    // The saldo item subtracts two running sums taken at the row. The first row has 123.45 and
    // 0.00, the second 123.46 and 0.01, so saldo reads 123.45 and then 246.90.
    det.items = {field("datum", "datum", 0, 300, "[SHORTDATE]"), field("nalog", "nalog", 350, 500),
                 field("zaduzenje", "zaduzenje", 1500, 400, "#,##0.00", align::right),
                 field("razduzenje", "razduzenje", 2000, 400, "#,##0.00", align::right),
                 calc("saldo", [](const row_ctx& x) { return value(x.cumulative_sum("zaduzenje") - x.cumulative_sum("razduzenje")); }, 2500, 500, "#,##0.00")};
    band gt;
    gt.kind = band_kind::group_trailer;
    gt.level = 1;
    gt.height = 80;
    gt.items = {calc("g_zad", [](const row_ctx& x) { return value(x.group_sum("zaduzenje", 1)); }, 1500, 400, "#,##0.00"),
                calc("g_raz", [](const row_ctx& x) { return value(x.group_sum("razduzenje", 1)); }, 2000, 400, "#,##0.00")};
    band sum;
    sum.kind = band_kind::summary;
    sum.height = 80;
    sum.items = {calc("t_zad", [](const row_ctx& x) { return value(x.sum("zaduzenje")); }, 1500, 400, "#,##0.00")};
    band foot;
    foot.kind = band_kind::footer;
    foot.height = 80;
    // Uses the total number of pages, which is not known until the last page has been laid out.
    foot.items = {calc("strana", [](const row_ctx& x) {
        return value("Strana " + std::to_string(x.page()) + " od " + std::to_string(x.page_count()));
    }, 2600, 700)};
    l->bands = {ph, gh, det, gt, sum, foot};
    d->layout = l;
    return d;
}

// Rows are made once per size and kept: the benchmark measures the layout only.
data_view& rows(long n) {
    // The views are held by pointer, so a reference returned earlier stays valid when another size
    // is added. The 10 000 rows are shared by both benchmarks.
    static std::map<long, std::unique_ptr<data_view>> made;
    auto& dv = made[n];
    if (!dv) {
        dv = std::make_unique<data_view>(grouped_def());
        const date d0 = *date::from_ymd(2024, 1, 1);
        for (long r = 0; r < n; ++r) {
            long row = dv->insert_row();
            // Rows of one partner are adjacent, as grouping by komitent needs: rows 0 to 24 are
            // K10000, rows 25 to 49 are K10001, and 10 000 rows make 400 groups.
            long k = r / 25;  // 25 movements a partner
            dv->set_item(row, "komitent", "K" + std::to_string(10000 + k));
            dv->set_item(row, "naziv", "Proizvođač " + std::to_string(k));
            dv->set_item(row, "datum", d0.add_days(int(r % 300)));
            dv->set_item(row, "nalog", std::to_string(r) + "/OT");
            dv->set_item(row, "zaduzenje", decimal::from_raw(12345 + r % 1000, 2));
            dv->set_item(row, "razduzenje", decimal::from_raw(r % 777, 2));
        }
    }
    return *dv;
}

void report_pages(benchmark::State& st) {
    data_view& dv = rows(st.range(0));
    size_t pages = 0;
    for (auto _ : st) {
        auto p = lay_out(dv);
        pages = p.size();
        benchmark::DoNotOptimize(p.data());
    }
    st.counters["pages"] = double(pages);
    // The rate multiplies the rows by the iterations and divides by the time: 10 000 rows at 0.25
    // s an iteration give 40 000 rows per second.
    st.counters["rows_per_s"] = benchmark::Counter(double(st.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

// Screen: time until the first screenful (one sheet's height) is laid out, and the whole.
void report_first_screen(benchmark::State& st) {
    data_view& dv = rows(st.range(0));
    double first_ms = 0, all_ms = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        layout_options o;
        o.continuous = true;
        report_engine e(dv, o);
        while (!e.done() && e.laid_out_height() < unit::a4_down) e.step(50);
        // The height is checked between steps, so the first screen may overshoot one sheet. A
        // report shorter than a sheet leaves the loop through done().
        auto t1 = std::chrono::steady_clock::now();
        // step() returns true when nothing is left, so the empty loop carries the layout to its
        // end.
        while (!e.step(500)) {
        }
        auto t2 = std::chrono::steady_clock::now();
        first_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
        // Counted from t0, so the whole includes the first screen.
        all_ms += std::chrono::duration<double, std::milli>(t2 - t0).count();
    }
    st.counters["first_screen_ms"] = first_ms / double(st.iterations());
    st.counters["whole_ms"] = all_ms / double(st.iterations());
}
}  // namespace

// Two sizes, one double the other: with a flat cost per row the time doubles and rows_per_s stays
// level.
BENCHMARK(report_pages)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(report_first_screen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt gets an argument list of its own and so cannot take options meant for the benchmark
    // library.
    int qargc = 1;
    char name[] = "report_bench";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
