// What a clerk waits for at three seasons of history: every user action through the module's
// own windows and data views, offscreen, on the full data set and on one tenth of it (see
// season_gen), with its round trips, statements and the plan of its slowest statement.
//
//   OTKUP_SEASON_FULL=<conninfo> OTKUP_SEASON_TENTH=<conninfo> season_bench [--table FILE]
//   ... season_bench --only "pallet"   (only the actions whose names hold it; "road" for the road;
//                                       "arriving" for the lists while their rows arrive)
//   ... season_bench --delay 50         (the road again through a proxy adding 50 ms a round trip; 0: not)
//   OTKUP_SEASON_FULL=<conninfo> season_bench --peak 20 --seconds 30 [--think MS] [--table FILE]
//
// --only SUBSTRING runs the road of a purchase and only the other actions whose name holds it.
// --table appends "measure<TAB>goal<TAB>value<TAB>ratio" lines for scripts/bench.sh.
#include <libpq-fe.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "delay_proxy.h"
#include "host/db/transaction.h"
#include "host/report/engine.h"
#include "host/report/print.h"
#include "../tests/support/page_dump.h"
#include "host/services/messages.h"
#include "host/ancestors/startup.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "host/ui/frame/user_interface.h"
#include "host/ancestors/user_objects.h"
#include "host/ancestors/w_azur.h"
#include "host/ancestors/w_azur1.h"
#include "host/ancestors/w_azur_doc1.h"
#include "host/ancestors/w_help.h"
#include "host/ancestors/w_pregled.h"
#include "host/ui/frame/window.h"
#include "book_reports/w_otkup_kepu.h"
#include "book_reports/w_otkup_promet_robe_po_komitentu_detail.h"
#include "book_reports/w_otkup_uporedni_otkupljivac_proizv.h"
#include "book_reports/w_otkup_zbirni.h"
#include "lines/w_otkupm1_d.h"
#include "packaging/w_amb_po_komitentu_detail.h"
#include "packaging/w_otkup_amb_d.h"
#include "pallets/w_otkupm1_palete_d.h"
#include "pallets/w_otvorene_paleteh.h"
#include "purchase/w_otkupm.h"
#include "purchase/w_otkupm_d.h"

using namespace otkup;
using namespace otkup::host;
using clk = std::chrono::steady_clock;

namespace {

double ms_since(clk::time_point t0) { return std::chrono::duration<double, std::milli>(clk::now() - t0).count(); }

// Runs the event queue dry enough to measure from. Handling one event can post others, hence
// several passes, and a fixed number of them so that a window which keeps posting cannot hold the
// benchmark. Deferred deletes are sent by name because processEvents() alone does not carry out
// deleteLater() outside a running event loop.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The clerk: answers questions with yes, leaves pick lists unless told what to do, lays out
// what is printed (the print dialog's preview) and notes every message as an error.
struct clerk : user_interface {
    // Emptied before each action and copied into its sample, so a message shows up under the
    // action that caused it.
    std::vector<std::string> messages;
    std::map<std::string, std::function<void(window&)>> on_modal;  // one-shot, by class
    double print_ms = 0;
    size_t pages = 0;
    bool lay_out_prints = true;

    void message(const std::string& text, bool) override { messages.push_back(text); }
    int question(const std::string&) override { return 1; }
    // Stands in for a modal loop: it returns as soon as the window has been dealt with, and closes
    // the window if nobody else did. A handler in on_modal takes precedence over the default of
    // leaving a pick list.
    void run_modal(window& w) override {
        settle();
        auto it = on_modal.find(w.class_name());
        if (it != on_modal.end()) {
            // Taken out of the map before it is called, so a handler can register another one for
            // the same class, and a second window of that class opened meanwhile does not run this
            // one again.
            auto f = std::move(it->second);
            on_modal.erase(it);
            f(w);
        } else if (auto* h = dynamic_cast<w_help*>(&w)) {
            h->leave();
        }
        if (!w.is_closed()) w.close_window();
    }
    void print(dw_control& dw, int copies, QWidget*) override;
    std::optional<std::string> password(const std::string&) override { return std::nullopt; }
};

clerk& the_clerk() {
    static clerk c;
    return c;
}

// Statements sqlca sent during one action.
struct traced {
    std::string sql;
    std::vector<value> params;
    double ms = 0;
};
std::vector<traced>& trace_log() {
    static std::vector<traced> t;
    return t;
}
// Logs each batch that sqlca sends until the caller sets trace back to nullptr. The hook belongs
// to the current sqlca, so it has to be set after use_sqlca() has chosen the connection.
void start_trace() {
    trace_log().clear();
    sqlca().trace = [](const std::vector<statement>& st, double ms) {
        if (st.empty()) return;
        // A batch becomes one entry with its statements joined by ";\n", which is the mark
        // plan_of() goes by. Only the first statement's parameters are kept, enough for the single
        // statements that get a plan.
        traced t{st.front().sql, st.front().params, ms};
        for (size_t i = 1; i < st.size(); ++i) t.sql += ";\n" + st[i].sql;
        trace_log().push_back(std::move(t));
    };
}

struct sample {
    double ms = 0;
    // Differences of the transaction's running counters, so they cover what was sent between the
    // two readings.
    int64_t round_trips = 0, statements = 0;
    traced slowest;
    std::vector<std::string> messages;
};

// One action: setup (not timed), the action (timed), teardown (not timed).
struct action {
    std::string name;
    // Decides the goal through goal_of(), and the way season() reports the action: "numbering" is
    // divided by its number of calls, and "action" is also compared between the two scales.
    std::string kind;  // "action", "list", "month", "season", "whole", "numbering"
    std::function<void()> setup;
    std::function<void()> act;
    std::function<void()> teardown;
    int repeats = 5;
    bool settle_after = true;           // false: the time ends where the action ends
    std::function<double()> measured;   // set: the time reported is this, not the action's
};

// Measures an action once. The settle after setup keeps events left over from it out of the time
// and the counts. Everything is read and the trace switched off before teardown, so closing the
// windows adds no statements and no messages to the sample.
sample run_once(action& a) {
    if (a.setup) a.setup();
    settle();
    auto& t = sqlca();
    the_clerk().messages.clear();
    start_trace();
    auto rt = t.counters.round_trips, st = t.counters.statements;
    auto t0 = clk::now();
    a.act();
    if (a.settle_after) settle();
    sample s;
    // With `measured` set, the action times itself, and the clock started here is ignored; the
    // counters still cover the whole of act().
    s.ms = a.measured ? a.measured() : ms_since(t0);
    s.round_trips = t.counters.round_trips - rt;
    s.statements = t.counters.statements - st;
    t.trace = nullptr;
    for (auto& x : trace_log())
        if (x.ms > s.slowest.ms) s.slowest = x;
    s.messages = the_clerk().messages;
    if (a.teardown) a.teardown();
    settle();
    return s;
}

// Returns a whole sample, so that trips, messages and slowest statement come from the same run as
// the time. Of five runs it takes the third fastest, of three the second; with an even number it
// would take the slower of the middle two. `repeats` must be at least 1.
sample run_median(action& a) {
    std::vector<sample> v;
    for (int i = 0; i < a.repeats; ++i) v.push_back(run_once(a));
    std::sort(v.begin(), v.end(), [](const sample& x, const sample& y) { return x.ms < y.ms; });
    return v[v.size() / 2];
}

// Works on a connection of its own, so the plan touches neither the counters nor the trace of
// sqlca. A joined batch cannot be explained as one statement and gets a note instead of a plan.
std::string plan_of(const std::string& conninfo, const traced& t) {
    if (t.sql.empty() || t.sql.find(";\n") != std::string::npos) return "  (batch of several statements)\n";
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        return "";
    }
    std::vector<std::optional<std::string>> texts;
    std::vector<const char*> ptrs;
    for (auto& p : t.params) texts.push_back(p.to_sql_text());
    // Only after `texts` is complete: a vector that still grows moves its strings, and the
    // pointers taken from them would dangle. A null parameter stays a null pointer, which libpq
    // sends as SQL NULL.
    for (auto& x : texts) ptrs.push_back(x ? x->c_str() : nullptr);
    // EXPLAIN ANALYZE really executes the statement, so an insert or update would change the data
    // set; the ROLLBACK below takes it back.
    PQclear(PQexec(c, "BEGIN"));
    PGresult* r = PQexecParams(c, ("EXPLAIN (ANALYZE, BUFFERS) " + t.sql).c_str(), int(ptrs.size()), nullptr,
                               ptrs.data(), nullptr, nullptr, 0);
    std::string out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        int n = PQntuples(r);
        for (int i = 0; i < n && i < 30; ++i) out += std::string("  ") + PQgetvalue(r, i, 0) + "\n";
        if (n > 30) out += "  ...\n";
    } else {
        out = std::string("  (no plan: ") + PQerrorMessage(c) + ")\n";
    }
    PQclear(r);
    PQclear(PQexec(c, "ROLLBACK"));
    PQfinish(c);
    return out;
}

// Types into a field as the clerk does, leaving it with Tab.
void type(dw_control& dw, const char* column, const std::string& text) {
    // A column that cannot be entered is skipped without typing anything.
    if (!dw.set_column(column)) return;
    // The editor is looked up by the column's name. A column without a line edit gets its text
    // through the control itself, which skips the key handling.
    auto* e = qobject_cast<QLineEdit*>(dw.findChild<QWidget*>(column));
    if (!e) {
        dw.set_text(text);
        dw.accept_text();
        settle();
        return;
    }
    e->setFocus();
    e->setText(QString::fromStdString(text));
    // The key event goes straight to the editor, so the field is left the way a user leaves it and
    // whatever hangs on that runs within the timed step.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(e, &tab);
    QApplication::processEvents();
    settle();
}

// Closes in reverse order of opening, so a form goes before the window it was opened from. A
// window that closed or disappeared in the meantime is passed over.
void close_all(std::vector<window_ref>& opened) {
    settle();
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        if (*it && !(*it)->is_closed()) (*it)->close_window();
    opened.clear();
    settle();
}

template <class W>
W* last_form() {
    // Gives events posted by the opening time to run before the global is read. That settling
    // falls inside the time of an action that calls this from act(). The result is null when the
    // last form is of another class.
    settle();
    return dynamic_cast<W*>(win::w_azur1.data());
}

#include "season_road.h"

struct result_row {
    std::string name, kind;
    // Filled from scale 0 and scale 1. Without a second scale `tenth` stays all zeros and
    // has_tenth says so.
    sample full, tenth;
    bool has_tenth = false;
    std::string plan;
};

#include "season_prints.h"

// Defined down here because it needs season_prints. Fewer than one copy counts as one, and the
// pages and the time add up until someone resets them.
void clerk::print(dw_control& dw, int copies, QWidget*) {
    if (!lay_out_prints) return;
    auto t0 = clk::now();
    pages += season_prints::preview(dw.dv(), std::max(1, copies));
    print_ms += ms_since(t0);
}

// A report window: the period into dat1 / dat2 (every period field starts there), "Obradi",
// then its print laid out.
action report_action(std::string title, std::string cls, std::optional<date> d1, std::optional<date> d2,
                     std::function<void(window&)> fill = {}, std::function<void(window&)> run = {}) {
    // The three functions outlive this call and each holds its own copy of what it captured, so
    // the window and the start time live behind shared pointers they have in common.
    auto opened = std::make_shared<window_ref>();
    action a;
    a.name = title;
    // The period's length picks the kind: 1 to 31 July is 30 days apart and a month, 1 June to 29
    // August is 89 and a season. No first date means the whole history. When d1 is given, d2 must
    // be too.
    a.kind = !d1 ? "whole" : (d2->days() - d1->days() > 40 ? "season" : "month");
    // Only the month is repeated, for a median of three; a season or the whole history runs once.
    a.repeats = a.kind == "month" ? 3 : 1;
    auto started = std::make_shared<clk::time_point>();
    a.setup = [=] {
        dat1 = d1;
        dat2 = d2;
        the_clerk().print_ms = 0;
    };
    // to the print preview's first page: what it lays out after that the clerk does not wait for
    a.settle_after = false;
    // Starts from the clock that act() sets, not the one in run_once(), and takes off the layout
    // work that was done in the background after the first page.
    a.measured = [=] { return ms_since(*started) - season_prints::background_ms(); };
    a.act = [=] {
        *started = clk::now();
        // Starts at zero in each run, because measured() subtracts the whole of it.
        season_prints::background_ms() = 0;
        window* w = open_sheet(cls);
        *opened = w;
        if (!w) {
            // The failure goes among the messages and is printed under the action's row; otherwise
            // the row would show a very fast report.
            the_clerk().messages.push_back("nije otvoren prozor " + cls);
            return;
        }
        settle();
        // `fill` sets fields before the report is made. `run` takes the place of the usual two
        // presses, for windows that are worked in another way; a window that is no w_pregled and
        // has no `run` is only opened.
        if (fill) fill(*w);
        if (run) {
            run(*w);
        } else if (auto* p = dynamic_cast<w_pregled*>(w)) {
            p->cb_obradi->press();
            settle();
            p->cb_stampaj->press();
        }
    };
    a.teardown = [=] {
        if (*opened && !(*opened)->is_closed()) (*opened)->close_window();
    };
    return a;
}

// Builds the same list in the same order for each scale, since season() pairs the scales' actions
// by index. Some of the actions keep a reference to `keep`, which therefore has to outlive them.
std::vector<action> actions(std::vector<window_ref>& keep) {
    std::vector<action> v;
    const date m1 = *date::from_ymd(2026, 7, 1), m2 = *date::from_ymd(2026, 7, 31);
    const date s1 = *date::from_ymd(2026, 6, 1), s2 = *date::from_ymd(2026, 8, 29);
    const std::string big = "P00001";  // one of the biggest producers

    // numbering alone, many calls
    {
        action a{"f_sledeci (one call)", "numbering"};
        a.repeats = 1;
        a.act = [] {
            // One call is too short to time, so 200 are timed together and season() divides by
            // 200; the two numbers must change together. The rollback gives up what the calls did.
            for (int i = 0; i < 200; ++i) sqlca().select_value("SELECT public.f_sledeci('otkupm', 'dokument') FROM public.dummy");
            sqlca().rollback();
        };
        v.push_back(std::move(a));
    }

    // the whole-table lists: the first screen (the window laid out and painted, the first piece
    // of its rows in), the last row (every piece appended by the event loop), and the longest
    // the clerk waits for the window to answer while the rest arrives
    for (auto [title, cls] : std::vector<std::pair<std::string, std::string>>{
             {"purchase document list", "w_otkupm"}, {"crate movement list", "w_amb_promet"},
             {"pallet register", "w_paleta_sif"}, {"processing document list", "w_otkup_obr_rob"}}) {
        auto opened = std::make_shared<window_ref>();
        auto longest_turn = std::make_shared<double>(0);
        std::string c = cls;
        auto teardown = [=] {
            if (*opened && !(*opened)->is_closed()) (*opened)->close_window();
        };
        // Looks the window up again on each call, so a window that is gone or of another kind
        // gives null and ends the waiting loop below.
        auto rows_of = [=]() -> data_view* {
            auto* w = dynamic_cast<w_azur*>(opened->data());
            return w ? &w->dw_browse->dv() : nullptr;
        };
        {
            action a{title + " (first screen)", "list"};
            a.settle_after = false;
            a.act = [=] {
                *opened = open_sheet(c);
                // Only layout and paint requests are delivered, not the whole queue, so the time
                // ends with the first screen drawn and leaves out the pieces that the event loop
                // appends afterwards.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                if (*opened) (*opened)->widget()->repaint();
            };
            a.teardown = teardown;
            v.push_back(std::move(a));
        }
        // Two readings of the same act(). "last row" takes its full duration, once and without a
        // goal. "longest turn" takes the longest single pass of the event loop, the median of
        // three runs, and is held to the goal of an action.
        for (bool turn : {false, true}) {
            action a{title + (turn ? " (longest turn while the rest arrives)" : " (last row)"), turn ? "action" : "list_all"};
            a.repeats = turn ? 3 : 1;
            a.act = [=] {
                *opened = open_sheet(c);
                *longest_turn = 0;
                // Each pass delivers what is waiting and is timed by itself. The loop ends when
                // the view has no more rows to fetch.
                while (data_view* d = rows_of()) {
                    if (!d->fetching()) break;
                    auto t0 = clk::now();
                    QCoreApplication::processEvents();
                    *longest_turn = std::max(*longest_turn, ms_since(t0));
                }
            };
            if (turn) a.measured = [=] { return *longest_turn; };
            a.teardown = teardown;
            v.push_back(std::move(a));
        }
    }

    // open a document and its line form, from the list kept open
    auto list = std::make_shared<window_ref>();
    // Shared by the two actions that follow: the first opens the list in its setup, and the line
    // form action works from that same list.
    auto doc = std::make_shared<window_ref>();
    {
        action a{"open a document", "action"};
        a.setup = [=, &keep] {
            // The list opens once, in the setup of the first run, and is handed to `keep`;
            // teardown closes only the document, so later runs find the list in place.
            if (!*list) {
                *list = open_sheet("w_otkupm");
                keep.push_back(*list);
                settle();
            }
            auto* l = dynamic_cast<w_otkupm*>(list->data());
            // a document of the last season, in the middle of the list
            long n = l->dw_browse->dv().row_count();
            // One twentieth before the end: of 1,000 rows it is row 950, of 10 the last one. Rows
            // count from 1, so an empty list still asks for row 1.
            l->dw_browse->set_row(std::max(1L, n - n / 20));
        };
        a.act = [=] {
            auto* l = dynamic_cast<w_otkupm*>(list->data());
            l->cb_izmena->press();
            *doc = last_form<w_otkupm_d>();
        };
        a.teardown = [=] {
            if (*doc && !(*doc)->is_closed()) (*doc)->close_window();
        };
        v.push_back(std::move(a));
    }
    {
        auto line = std::make_shared<window_ref>();
        action a{"open a line form with its panels", "action"};
        // Opening the document is preparation here, not timed; act() measures just the step from
        // the document to the line form.
        a.setup = [=] {
            auto* l = dynamic_cast<w_otkupm*>(list->data());
            l->cb_izmena->press();
            *doc = last_form<w_otkupm_d>();
            settle();
        };
        a.act = [=] {
            auto* d = dynamic_cast<w_otkupm_d*>(doc->data());
            // Without a document nothing is opened and the time is close to zero.
            if (!d) return;
            d->dw_grid1->set_row(1);
            d->cb_izmena->press();
            *line = last_form<w_otkupm1_d>();
        };
        // The line form goes first, since it was opened from the document.
        a.teardown = [=] {
            if (*line && !(*line)->is_closed()) (*line)->close_window();
            settle();
            if (*doc && !(*doc)->is_closed()) (*doc)->close_window();
        };
        v.push_back(std::move(a));
    }

    // pick lists
    for (auto cls : {"w_otvorene_paleteh", "w_zatvorene_paleteh", "w_miks_paleteh", "w_paleta_sifh", "w_ambalazah",
                     "w_rob_sifh_prepodne", "w_rob_sifh_poslepodne", "partner_pick_list", "rj_pick_list", "w_rob_sifh"}) {
        action a{std::string("pick list ") + cls, "action"};
        std::string c = cls;
        a.act = [c] { open_modal(c, std::string()); };
        v.push_back(std::move(a));
    }

    // reports and prints of the main window's list and buttons, a month and a season
    auto with_partner = [big](auto* type_tag) {
        // Makes the `run` function for one window class. The pointer passed in is null and never
        // followed; only its type is used, to name the class. A window of another class is left
        // alone.
        return [big, type_tag](window& w) {
            using W = std::remove_pointer_t<decltype(type_tag)>;
            if (auto* r = dynamic_cast<W*>(&w)) {
                r->f_obradi("4354", big);
                settle();
                r->cb_stampaj->press();
            }
        };
    };
    // `span` only goes into the title, which has to differ because results are keyed by name. The
    // kind comes from the dates, in report_action().
    for (auto [d1, d2, span] : std::vector<std::tuple<date, date, std::string>>{{m1, m2, "month"}, {s1, s2, "season"}}) {
        for (auto [title, cls] : std::vector<std::pair<std::string, std::string>>{
                 {"crate balances per partner", "w_amb_po_komitentu"},
                 {"goods per partner", "w_otkup_promet_robe_po_komitentima"},
                 {"crates without purchasers", "w_amb_bez_otkupljivaca"},
                 {"crate totals without purchasers", "w_uku_amb_bez_otkupljivaca"},
                 {"crate totals of purchasers", "w_uku_amb_otkupljivaci"},
                 {"goods turnover totals", "w_otkup_promet_robe_zbirno"},
                 {"comparison by date and unit", "w_otkup_uporedni_opsti"},
                 {"crate cards", "w_otkup_kartica_ambalaze"},
                 {"comparison by goods", "w_otkup_uporedni_opsti_zb"},
                 {"producers in the field", "w_proizvodjaci_teren_po_komitentima"}})
            v.push_back(report_action(title + " (" + span + ")", cls, d1, d2));
        v.push_back(report_action("one partner's goods card (" + span + ")", "w_otkup_promet_robe_po_komitentu_detail",
                                  d1, d2, {}, with_partner((w_otkup_promet_robe_po_komitentu_detail*)nullptr)));
        v.push_back(report_action("one partner's crate card (" + span + ")", "w_amb_po_komitentu_detail", d1, d2, {},
                                  with_partner((w_amb_po_komitentu_detail*)nullptr)));
        v.push_back(report_action("summary list of a producer (" + span + ")", "w_otkup_zbirni", d1, d2, {},
                                  with_partner((w_otkup_zbirni*)nullptr)));
        v.push_back(report_action("comparison of purchaser and producers (" + span + ")",
                                  "w_otkup_uporedni_otkupljivac_proizv", d1, d2, [](window& w) {
                                      // Set before the report is made; the usual two presses
                                      // follow, as no `run` is given.
                                      if (auto* r = dynamic_cast<w_otkup_uporedni_otkupljivac_proizv*>(&w))
                                          r->uo_3->set_text("S002");
                                  }));
        v.push_back(report_action("pallet lists (" + span + ")", "w_paletne_liste", d1, d2, {}, [](window& w) {
            auto* p = dynamic_cast<w_pregled*>(&w);
            p->cb_obradi->press();
            settle();
            // Prints with the button named pb_2, where the default would press cb_stampaj; that is
            // why this window has its own `run`.
            if (auto* b = w.widget()->findChild<button*>("pb_2")) b->press();
        }));
        v.push_back(report_action("KEP and KEPU (" + span + ")", "w_otkup_kepu", d1, d2, {}, [](window& w) {
            auto* k = dynamic_cast<w_otkup_kepu*>(&w);
            if (!k) return;
            k->em_tip_rj->set_text("20");
            // One action with two results: the time covers both, and the settling between the
            // presses lets the first finish before the second starts.
            k->cb_1->press();
            settle();
            k->cb_stampa->press();
            settle();
            k->cb_2->press();
        }));
    }
    v.push_back(season_prints::crate_card_statement(m1, m2, "month"));
    v.push_back(season_prints::crate_card_statement(s1, s2, "season"));
    v.push_back(season_prints::preview_longest_turn(m1, m2));
    // Without dates these count as "whole": one run, and the goal of a season.
    v.push_back(report_action("processed goods", "w_otkup_obr_rob_izv", std::nullopt, std::nullopt));
    v.push_back(report_action("closed pallets", "w_palete_zatvorene_koriscene", std::nullopt, std::nullopt));
    return v;
}

int link_ms = 50;  // --delay: the proxy's delay; 0 runs no road through it
constexpr int max_road_trips = 5;

// Milliseconds, where 0 means that the value is reported and not judged; a kind that is not listed
// gets 0 as well. The link goal grows with the delay: at 50 ms it is (5 + 1) * 50 = 300 ms, five
// round trips and one delay's worth of time for the work itself.
double goal_of(const std::string& kind) {
    if (kind == "action") return 50;
    if (kind == "link") return double((max_road_trips + 1) * link_ms);
    if (kind == "month") return 300;
    if (kind == "season" || kind == "whole") return 2000;
    if (kind == "list") return 100;
    if (kind == "list_all") return 0;  // reported, no goal
    if (kind == "numbering") return 1;
    if (kind == "turn") return 50;
    if (kind == "statement_month") return 150;
    if (kind == "statement_season") return 2000;
    return 0;
}

// For the modes with a single connection, workstation and print dump; season() connects each scale
// by itself.
bool connect_to(const std::string& conninfo) {
    sqlca().disconnect();
    if (!sqlca().connect(conninfo)) {
        std::fprintf(stderr, "season_bench: no connection: %s\n", sqlca().sqlerrtext.c_str());
        return false;
    }
    return true;
}

void start_app() {
    // QApplication keeps references to argc and argv for as long as it lives, so all three are
    // static. The application is never deleted, and so outlives the static clerk and the windows.
    static int argc = 1;
    static char name[] = "season_bench";
    static char* argv[] = {name, nullptr};
    // Only a default: a platform set in the environment stays, so the windows can be watched.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    // A fixed resolution gives the same layout on every machine, whatever its screen says.
    units::set_dpi_override(96);
    set_program_setting(setting_short_date, "dd.MM.yyyy");
    install_host_services();
    set_ui(&the_clerk());
}

std::ofstream table_out;
std::string only_filter;  // --only: the actions whose names hold it (the road's steps: "road")
// Does nothing unless --table opened the file, so callers need not ask. `ratio` is mostly the
// value divided by its goal, so above 1 means over it.
void table(const std::string& measure, const std::string& goal, double value, double ratio) {
    if (!table_out.is_open()) return;
    char b[64];
    std::snprintf(b, sizeof b, "%.2f\t%.2f", value, ratio);
    table_out << measure << '\t' << goal << '\t' << b << '\n';
}

#include "season_lists.h"
// One scale of the season on its own connection, which sqlca() answers while it acts; the same
// road again on a second connection through the delay proxy.
struct scale {
    std::string ci;
    transaction tx;
    // The actions hold a reference to this vector, and use_sqlca() is given the address of tx or
    // far_tx. A scale therefore must not move, and season() keeps it behind a pointer.
    std::vector<window_ref> keep;
    std::vector<action> acts;
    road near;
    std::unique_ptr<bench::delay_proxy> proxy;
    transaction far_tx;
    road far;
};

bool connect_scale(transaction& tx, const std::string& ci) {
    tx.set_reporter([](const std::string& m) { f_poruka(m); });
    if (!tx.connect(ci)) {
        std::fprintf(stderr, "season_bench: no connection: %s\n", tx.sqlerrtext.c_str());
        return false;
    }
    return true;
}

// Times fn on sqlca: wall time, round trips, statements and the slowest batch.
sample timed_sample(const std::function<void()>& fn) {
    // The counterpart of run_once() for a step of the road. There is no setup or teardown,
    // settling is part of the time, and the messages are not copied.
    auto& t = sqlca();
    start_trace();
    auto rt = t.counters.round_trips, st = t.counters.statements;
    auto t0 = clk::now();
    fn();
    settle();
    sample s;
    s.ms = ms_since(t0);
    s.round_trips = t.counters.round_trips - rt;
    s.statements = t.counters.statements - st;
    t.trace = nullptr;
    for (auto& x : trace_log())
        if (x.ms > s.slowest.ms) s.slowest = x;
    if (getenv("TRACE_ROAD")) { for (auto& x : trace_log()) std::printf("   | %s\n", x.sql.substr(0, 160).c_str()); std::printf("   ^ %lld trips\n", (long long)s.round_trips); }
    return s;
}

// Connects the scales, walks the road on them near and far, runs the other actions, fetches the
// plans and prints. The scales alternate throughout, so a machine that slows down during the run
// affects both sides of the ratio.
int season(const std::string& full, const std::string& tenth) {
    std::map<std::string, result_row> rows;
    std::vector<std::string> order;
    std::vector<std::unique_ptr<scale>> scales;
    for (const std::string* ci : {&full, &tenth}) {
        // An empty string drops the scale. The full one is always present, so index 0 means full
        // and index 1 the tenth.
        if (ci->empty()) continue;
        auto sc = std::make_unique<scale>();
        sc->ci = *ci;
        if (!connect_scale(sc->tx, *ci)) return 1;
        use_sqlca(&sc->tx);
        sc->acts = actions(sc->keep);
        if (!only_filter.empty())
            sc->acts.erase(std::remove_if(sc->acts.begin(), sc->acts.end(),
                                          [](const action& a) { return a.name.find(only_filter) == std::string::npos; }),
                           sc->acts.end());
        if (link_ms > 0) {
            const std::string sock = bench::unix_socket_of(*ci);
            sc->proxy = std::make_unique<bench::delay_proxy>(sock, link_ms);
            // The proxy needs a unix socket to forward to, so a connection string that names a TCP
            // host ends the run here, unless --delay 0 leaves the proxy out.
            if (sock.empty() || !sc->proxy->start()) {
                std::fprintf(stderr, "season_bench: no delay proxy to %s\n", sock.c_str());
                return 1;
            }
            if (!connect_scale(sc->far_tx, bench::via_proxy(*ci, sc->proxy->port()))) return 1;
        }
        scales.push_back(std::move(sc));
    }
    auto record = [&](const std::string& name, const std::string& kind, size_t scale_index, const sample& s) {
        auto& row = rows[name];
        // The map sorts by name; `order` keeps the sequence in which the actions were first
        // recorded, for printing.
        if (row.name.empty()) order.push_back(name);
        row.name = name;
        row.kind = kind;
        (scale_index == 0 ? row.full : row.tenth) = s;
        if (scale_index == 1) row.has_tenth = true;
    };

    // The road's steps, three purchases after one that warms the caches; the scales take turns
    // step by step, next to the server and then through the proxy.
    const bool with_road =
        only_filter.empty() || std::string("the road of a purchase").find(only_filter) != std::string::npos;
    char far_prefix[64];
    std::snprintf(far_prefix, sizeof far_prefix, "over a %d ms link: ", link_ms);
    for (bool far : {false, true}) {
        // The road is walked when --only is empty or is part of "the road of a purchase": "road"
        // keeps it, "pallet" skips it.
        if (!with_road || (far && link_ms <= 0)) continue;
        const std::string prefix = far ? far_prefix : "";
        // Samples by step name, then by scale, then by walk.
        std::map<std::string, std::vector<std::vector<sample>>> steps;
        std::vector<std::string> step_order;
        for (int i = 0; i < 4; ++i) {
            std::vector<std::vector<road::step>> walks;
            std::vector<bool> going;
            for (auto& sc : scales) {
                road& r = far ? sc->far : sc->near;
                r.errors.clear();
                the_clerk().messages.clear();
                walks.push_back(r.steps());
                going.push_back(true);
            }
            // The step is the outer loop and the scale the inner one: step k runs on every scale
            // before step k + 1 runs on any. That needs the right sqlca chosen before each single
            // step.
            for (size_t k = 0; k < walks.front().size(); ++k)
                for (size_t n = 0; n < scales.size(); ++n) {
                    // After a step that fails, the rest of that walk is left out on this scale,
                    // while the other scale goes on.
                    if (!going[n] || k >= walks[n].size()) continue;
                    road& r = far ? scales[n]->far : scales[n]->near;
                    use_sqlca(far ? &scales[n]->far_tx : &scales[n]->tx);
                    going[n] = r.run_step(walks[n][k], [&](const char* step, const std::function<void()>& fn) {
                        sample s = timed_sample(fn);
                        // The first walk only warms the caches, and opening the list is not a road
                        // action with a goal. Both are executed and timed, then dropped.
                        if (i == 0 || std::string(step) == "open the document list") return;
                        const std::string name = prefix + step;
                        if (!steps.count(name)) step_order.push_back(name);
                        auto& v = steps[name];
                        v.resize(scales.size());
                        v[n].push_back(s);
                    });
                }
            for (size_t n = 0; n < scales.size(); ++n) {
                road& r = far ? scales[n]->far : scales[n]->near;
                use_sqlca(far ? &scales[n]->far_tx : &scales[n]->tx);
                // finish() is only for a road that went all the way; one that stopped gets a line
                // in the errors, printed just below.
                if (going[n]) r.finish();
                else r.errors.push_back("the road stopped");
                for (auto& e : r.errors) std::printf("  road error: %s%s\n", prefix.c_str(), e.c_str());
            }
        }
        for (auto& name : step_order)
            for (size_t n = 0; n < scales.size(); ++n) {
                auto& v = steps[name][n];
                if (v.empty()) continue;
                std::sort(v.begin(), v.end(), [](const sample& x, const sample& y) { return x.ms < y.ms; });
                // The middle of three walks, or fewer if some of them stopped early.
                record(name, far ? "link" : "action", n, v[v.size() / 2]);
            }
        for (auto& sc : scales) {
            // Windows are closed while sqlca is the connection they were opened on, in case
            // closing sends something.
            use_sqlca(far ? &sc->far_tx : &sc->tx);
            close_all((far ? sc->far : sc->near).opened);
        }
    }
    for (auto& sc : scales) {
        use_sqlca(&sc->far_tx);
        // The client side ends first, while the proxy is still there to carry the goodbye; only
        // then is the proxy stopped.
        sc->far_tx.disconnect();
        sc->proxy.reset();
    }

    // every other action, the scales taking turns
    for (size_t a = 0; !scales.empty() && a < scales.front()->acts.size(); ++a)
        for (size_t n = 0; n < scales.size(); ++n) {
            use_sqlca(&scales[n]->tx);
            action& act = scales[n]->acts[a];
            sample s = run_median(act);
            // Turns the batch of 200 calls into the figures of one, by integer division for trips
            // and statements.
            if (act.kind == "numbering") s.ms /= 200, s.round_trips /= 200, s.statements /= 200;
            record(act.name, act.kind, n, s);
            std::fflush(stdout);
        }
    for (auto& sc : scales) {
        use_sqlca(&sc->tx);
        if (only_filter.empty() || only_filter == "arriving") {
            std::printf("lists while their rows arrive, on %s:\n", PQdb(sqlca().handle()));
            lists_bench::report(lists_bench::measure(PQdb(sqlca().handle())));
        }
        // Only now, after the last action: the document list kept open here serves several of
        // them.
        close_all(sc->keep);
    }
    // Plans are fetched after all timing is over, because EXPLAIN ANALYZE runs each statement
    // again and would load the server and its cache in between.
    if (!scales.empty())
        for (auto& [name, row] : rows) row.plan = plan_of(scales.front()->ci, row.full.slowest);
    // The transactions belong to `scales` and go when this function returns, so sqlca must not
    // point at one of them any longer.
    use_sqlca(nullptr);

    std::printf("\n%-58s %10s %10s %6s %6s %6s %8s\n", "action", "full ms", "tenth ms", "x", "trips", "stmts", "goal ms");
    for (auto& name : order) {
        auto& r = rows[name];
        // How much slower the full set is: 30 ms against 25 ms gives 1.20. It is 0 when there is
        // no tenth to compare with.
        double ratio = r.has_tenth && r.tenth.ms > 0 ? r.full.ms / r.tenth.ms : 0;
        double goal = goal_of(r.kind);
        std::printf("%-58s %10.2f %10.2f %6.2f %6lld %6lld %8.0f%s\n", name.c_str(), r.full.ms, r.tenth.ms, ratio,
                    (long long)r.full.round_trips, (long long)r.full.statements, goal,
                    goal > 0 && r.full.ms > goal ? "  OVER" : "");
        for (auto& m : r.full.messages) std::printf("    message: %s\n", m.c_str());
        // Without a goal the line still goes to the table, with a ratio of 0.
        if (goal <= 0) {
            table("season: " + name, "(reported)", r.full.ms, 0);
            continue;
        }
        std::string g = (r.kind == "list" ? "first screen <= " : "<= ") + std::to_string(int(goal)) + " ms";
        if (r.kind == "numbering") g = "<= 1 ms";
        if (r.kind == "link") {
            // a road action: five round trips, and so at most six delays with the work itself
            table("season: " + name + " round trips", "<= " + std::to_string(max_road_trips),
                  double(r.full.round_trips), double(r.full.round_trips) / max_road_trips);
            if (r.has_tenth)
                table("season: " + name + " round trips (tenth)", "<= " + std::to_string(max_road_trips),
                      double(r.tenth.round_trips), double(r.tenth.round_trips) / max_road_trips);
        }
        table("season: " + name, g, r.full.ms, r.full.ms / goal);
        // Only plain actions must stay level as history grows: a ratio of 1.20 is exactly at the
        // limit and goes out as 1.00. Lists and reports are held to their time alone.
        if (r.kind == "action" && r.has_tenth) table("season: " + name + " full/tenth", "<= 1.2x", ratio, ratio / 1.2);
    }
    std::printf("\nslowest statement of each action at full scale, with its plan:\n");
    for (auto& name : order) {
        auto& r = rows[name];
        if (r.full.slowest.sql.empty()) continue;
        std::string sql = r.full.slowest.sql;
        if (sql.size() > 300) sql = sql.substr(0, 300) + "...";
        std::printf("\n== %s: %.2f ms\n  %s\n%s", name.c_str(), r.full.slowest.ms, sql.c_str(), r.plan.c_str());
    }
    return 0;
}

// --- the peak run ---

// One workstation: the road of a purchase again and again for `seconds`; each step's time
// goes to stdout as "step<TAB>ms", each error as "error<TAB>text".
int think_ms = 20;  // the clerk's pause between two actions (--think)

// Runs in a process of its own, started by peak(), which reads these lines back from a file. A
// line is split at its first tab, so a step name must not contain one.
int workstation(const std::string& conninfo, int ws, double seconds) {
    if (!connect_to(conninfo)) return 1;
    road r;
    // Pads the number to five digits: workstation 0 becomes P00001 and workstation 9 becomes
    // P00010, so each has a producer of its own. It works for numbers up to 99999.
    r.komitent = std::string("P") + std::string(4 - std::to_string(ws + 1).size() + 1, '0') + std::to_string(ws + 1);
    // Looked at between roads only, so the last road is finished and the process runs somewhat
    // longer than `seconds`.
    auto until = clk::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (clk::now() < until) {
        bool ok = r.run([&](const char* step, const std::function<void()>& fn) {
            auto t0 = clk::now();
            fn();
            settle();
            std::printf("%s\t%.3f\n", step, ms_since(t0));
            // the clerk reads and types before the next action: the event loop waits
            QEventLoop loop;
            // The pause comes after the time is printed, so it is not part of the step. A running
            // event loop keeps the windows alive meanwhile, which a sleep would not.
            QTimer::singleShot(think_ms, &loop, &QEventLoop::quit);
            loop.exec();
        });
        // the road ends with its commit (posting leaves its work to the next commit)
        sqlca().f_commit();
        for (auto& e : r.errors) std::printf("error\t%s\n", e.c_str());
        // A road can stop without giving a reason; this line makes sure that peak() counts it too.
        if (!ok && r.errors.empty()) std::printf("error\tthe road stopped\n");
        std::fflush(stdout);
    }
    close_all(r.opened);
    return 0;
}

// First field of the first row as text. A failed query gives "?", which is not "0", so a check
// that could not be run counts as broken in peak().
std::string one(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? PQgetvalue(r, 0, 0) : "?";
    PQclear(r);
    return v;
}

// The single-user times of the season run, from the table it wrote.
std::map<std::string, double> single_user_times(const std::string& table_file) {
    std::map<std::string, double> m;
    std::ifstream in(table_file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("season: ", 0) != 0) continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string x;
        while (std::getline(ss, x, '\t')) f.push_back(x);
        // Cuts off the eight characters of "season: " and takes the third field: "season:
        // post<TAB><= 50 ms<TAB>12.30<TAB>0.25" gives post = 12.30. The table is appended to, and
        // a later line for the same name replaces an earlier one, so the latest run counts.
        if (f.size() >= 3) m[f[0].substr(8)] = std::atof(f[2].c_str());
    }
    return m;
}

// Starts n workstations as separate processes and watches the server from a connection of its own
// until they have all ended. Then it gathers their times, compares them with the single-user run
// and checks the stored data. The exit status depends on errors and broken invariants, not on the
// times.
int peak(const std::string& conninfo, int n, double seconds, const char* self, const std::string& table_file) {
    PGconn* mon = PQconnectdb(conninfo.c_str());
    if (PQstatus(mon) != CONNECTION_OK) return 1;
    const std::string before = one(mon, "SELECT count(*) FROM otkupm");
    std::vector<pid_t> pids;
    std::vector<std::string> outs;
    for (int i = 0; i < n; ++i) {
        // The process id keeps two runs at the same time apart, the index the workstations of one
        // run.
        std::string out = "/tmp/season_peak_" + std::to_string(getpid()) + "_" + std::to_string(i) + ".txt";
        outs.push_back(out);
        std::string ws = std::to_string(i), secs = std::to_string(seconds);
        pid_t pid = fork();
        if (pid == 0) {
            // Redirected before execl(), because the new program inherits the open descriptor. It
            // also inherits the environment, and takes the connection string from there, since
            // none is passed as an argument.
            FILE* f = std::freopen(out.c_str(), "w", stdout);
            (void)f;
            std::string think = std::to_string(think_ms);
            execl(self, self, "--workstation", ws.c_str(), "--seconds", secs.c_str(), "--think", think.c_str(),
                  (char*)nullptr);
            // Reached only when execl() fails. _exit() skips the cleanup of the parent's state, of
            // which the child is a copy.
            _exit(127);
        }
        pids.push_back(pid);
    }
    // the longest time a workstation sat idle in a transaction, sampled every 5 ms
    // (nothing pending: the transaction has written nothing, so it has no id yet)
    double idle_max = 0, idle_pending_max = 0;
    int running = n;
    while (running > 0) {
        PGresult* r = PQexec(mon,
            "SELECT coalesce(max(extract(epoch FROM now() - state_change)) FILTER (WHERE backend_xid IS NULL), 0) * 1000,"
            " coalesce(max(extract(epoch FROM now() - state_change)) FILTER (WHERE backend_xid IS NOT NULL), 0) * 1000"
            " FROM pg_stat_activity WHERE state = 'idle in transaction'"
            " AND datname = current_database() AND pid <> pg_backend_pid()");
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
            // The worst case over all samples. A wait that begins and ends between two samples
            // goes unseen, so this is a lower bound.
            idle_max = std::max(idle_max, std::atof(PQgetvalue(r, 0, 0)));
            idle_pending_max = std::max(idle_pending_max, std::atof(PQgetvalue(r, 0, 1)));
        }
        PQclear(r);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Counted anew on each pass. waitpid() with WNOHANG returns 0 while the child runs; a
        // child that has ended is marked -1, the value a failed fork() also leaves, and is not
        // asked about again.
        running = 0;
        for (pid_t& p : pids)
            if (p > 0) {
                int st;
                if (waitpid(p, &st, WNOHANG) == p) p = -1;
                else ++running;
            }
    }
    std::map<std::string, std::vector<double>> times;
    std::vector<std::string> errors;
    for (auto& o : outs) {
        std::ifstream in(o);
        std::string line;
        while (std::getline(in, line)) {
            auto tab = line.find('\t');
            // Lines without a tab are other output of the program and are passed over.
            if (tab == std::string::npos) continue;
            std::string k = line.substr(0, tab), v = line.substr(tab + 1);
            if (k == "error") errors.push_back(v);
            else times[k].push_back(std::atof(v.c_str()));
        }
        std::remove(o.c_str());
    }
    std::printf("\npeak: %d workstations for %.0f s\n%-44s %8s %9s %9s\n", n, seconds, "step", "done", "p50 ms", "p95 ms");
    long roads = 0;
    double longest_action = 0;
    const auto single = single_user_times(table_file);
    for (auto& [k, v] : times) {
        std::sort(v.begin(), v.end());
        // p95 takes the value at 95 % of the count, cut to a whole index: of 40 values index 38,
        // the second largest. With few values it is simply the largest: of 10, index 9.
        double p50 = v[v.size() / 2], p95 = v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))];
        longest_action = std::max(longest_action, v.back());
        auto it = single.find(k);
        // Within this loop the name hides the function one(). It is 0 when the table has no time
        // for the step, and the comparison is then left out.
        double one = it != single.end() ? it->second : 0;
        std::printf("%-44s %8zu %9.2f %9.2f   single user %.2f\n", k.c_str(), v.size(), p50, p95, one);
        // Posting happens once on a road, so its count stands for the roads done.
        if (k == "post") roads = long(v.size());
        if (one > 0) {
            char g[64];
            // Under load a step may take twice its single-user time: with 20 ms alone, a p95 of 30
            // ms gives 30 / 40 = 0.75.
            std::snprintf(g, sizeof g, "<= 2 x %.1f ms", one);
            table("peak: " + k + " p95", g, p95, p95 / (2 * one));
        }
    }
    std::printf("roads done: %ld, errors: %zu\n", roads, errors.size());
    for (size_t i = 0; i < errors.size() && i < 10; ++i) std::printf("  %s\n", errors[i].c_str());
    struct inv {
        const char* what;
        const char* sql;
    };
    // Each query counts offending rows, so 0 is the good answer. The first three look at today's
    // documents with korisnik set, the last two at whole tables. The weight check repeats the
    // arithmetic with its rounding: 100 kg over 3 crates is 33.333333 each, and 2 crates on a
    // pallet must hold 66.67. Changing the order of the two roundings would report correct rows.
    // IS DISTINCT FROM also catches a weight that is null where a number belongs.
    const inv checks[] = {
        // the road's lines as stored: a lost or half-done write shows here
        {"lines of the run with crates not all on pallets",
         "SELECT count(*) FROM otkupm m JOIN otkupm1 l USING (dokument, vrsta, godina)"
         " WHERE m.korisnik IS NOT NULL AND m.datum = current_date AND m.radi_se_raspored = 1"
         " AND coalesce((SELECT sum(razduzenje) FROM amb_promet a WHERE a.otkupm1_auto_id = l.auto_id), 0)"
         " <> coalesce((SELECT sum(kol_amb) FROM otkupm1_palete p WHERE p.otkupm1_auto_id = l.auto_id), 0)"},
        {"lines of the run whose weights do not follow from the crates",
         "SELECT count(*) FROM otkupm m JOIN otkupm1 l USING (dokument, vrsta, godina)"
         " CROSS JOIN LATERAL (SELECT coalesce(sum(a.razduzenje), 0) AS crates,"
         " coalesce(sum(a.razduzenje * k.tezina), 0) AS tare FROM amb_promet a"
         " JOIN ambalaza k ON k.sif_amb = a.sif_amb WHERE a.otkupm1_auto_id = l.auto_id) c"
         " WHERE m.korisnik IS NOT NULL AND m.datum = current_date"
         " AND (l.kolicina IS DISTINCT FROM l.bruto - l.ostalo_tara - c.tare"
         " OR (c.crates <> 0 AND EXISTS (SELECT 1 FROM otkupm1_palete p WHERE p.otkupm1_auto_id = l.auto_id"
         " AND p.kolicina IS DISTINCT FROM round(p.kol_amb * round(l.kolicina / c.crates, 6), 2))))"},
        {"documents of the run not posted once",
         "SELECT count(*) FROM otkupm WHERE korisnik IS NOT NULL AND datum = current_date AND status <> 0"},
        {"crate movements without their line",
         "SELECT count(*) FROM amb_promet a WHERE otkupm1_auto_id IS NOT NULL"
         " AND NOT EXISTS (SELECT 1 FROM otkupm1 l WHERE l.auto_id = a.otkupm1_auto_id)"},
        {"allocations without their line",
         "SELECT count(*) FROM otkupm1_palete a WHERE NOT EXISTS (SELECT 1 FROM otkupm1 l WHERE l.auto_id = a.otkupm1_auto_id)"},
    };
    long bad = 0;
    for (auto& c : checks) {
        std::string v = one(mon, c.sql);
        std::printf("invariant: %-40s %s\n", c.what, v.c_str());
        // Compared as text, so the "?" of a failed query counts as broken.
        if (v != "0") ++bad;
    }
    const std::string after = one(mon, "SELECT count(*) FROM otkupm");
    std::printf("documents before %s, after %s\n", before.c_str(), after.c_str());
    std::printf("longest idle in transaction with nothing pending: %.1f ms (the clerk thinks %d ms between actions)\n",
                idle_max, think_ms);
    std::printf("longest idle in transaction with work pending for its commit: %.1f ms\n", idle_pending_max);
    // With a goal of 0 there is nothing to divide by, so the count itself serves as the ratio.
    table("peak: errors", "0", double(errors.size()), double(errors.size()));
    table("peak: invariants broken", "0", double(bad), double(bad));
    table("peak: roads done", "> 0", double(roads), 0);
    {
        char g[64];
        // The limit comes from the run itself: a transaction with nothing written should not sit
        // idle longer than the slowest step took.
        std::snprintf(g, sizeof g, "<= longest action %.0f", longest_action);
        table("peak: longest idle in transaction, nothing pending, ms", g, idle_max,
              longest_action > 0 ? idle_max / longest_action : 0);
    }
    PQfinish(mon);
    return errors.empty() && bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string table_file, dump_dir;
    // -1 means no workstation, because 0 is the number of the first one.
    int peak_n = 0, ws = -1;
    double seconds = 30;
    // Arguments are read in pairs: a last flag without its value is ignored, and so is a name that
    // is not known.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--table") table_file = argv[i + 1];
        else if (a == "--peak") peak_n = std::atoi(argv[i + 1]);
        else if (a == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (a == "--workstation") ws = std::atoi(argv[i + 1]);
        else if (a == "--think") think_ms = std::atoi(argv[i + 1]);
        else if (a == "--only") only_filter = argv[i + 1];
        else if (a == "--dump-prints") dump_dir = argv[i + 1];
        else if (a == "--delay") link_ms = std::atoi(argv[i + 1]);
    }
    if (!table_file.empty()) table_out.open(table_file, std::ios::app);
    const char* f = std::getenv("OTKUP_SEASON_FULL");
    const char* t = std::getenv("OTKUP_SEASON_TENTH");
    std::string full = f ? f : "", tenth = t ? t : "";
    if (full.empty()) {
        std::fprintf(stderr, "season_bench: set OTKUP_SEASON_FULL (and OTKUP_SEASON_TENTH)\n");
        return 2;
    }
    // Before start_app(), since the parent only starts and watches processes and needs no Qt.
    // /proc/self/exe names the running binary, in the forked child as well, however the program
    // was called.
    if (peak_n > 0) return peak(full, peak_n, seconds, "/proc/self/exe", table_file);
    start_app();
    // Follows start_app() because a workstation opens real windows, and comes before the other
    // modes, as peak() passes it nothing but its own flags.
    if (ws >= 0) return workstation(full, ws, seconds);
    if (!dump_dir.empty()) {
        if (!connect_to(full)) return 1;
        return season_prints::dump(dump_dir, *date::from_ymd(2026, 7, 1), *date::from_ymd(2026, 7, 31),
                                   *date::from_ymd(2026, 6, 1), *date::from_ymd(2026, 8, 29));
    }
    return season(full, tenth);
}
