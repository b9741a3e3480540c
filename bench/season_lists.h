#pragma once
// What the clerk sees of a whole-table list while its rows still arrive: a pick list to its
// first screen, an action taken right after a list's first screen, the longest a key press
// waits while the rest arrives, and the time to the last row next to a whole retrieve.
// Included by season_bench.cpp (it uses its clerk, settle, ms_since and table).

namespace lists_bench {

// Answers like the bench's clerk, but a modal window is left the moment it shows: the time to
// its first screen is the time until it runs, laid out and painted, whatever still arrives.
struct quick_clerk : user_interface {
    user_interface& base;
    clk::time_point shown{};
    explicit quick_clerk(user_interface& b) : base(b) {}
    void message(const std::string& text, bool long_text) override { base.message(text, long_text); }
    int question(const std::string& text) override { return base.question(text); }
    void run_modal(window& w) override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        w.widget()->repaint();
        shown = clk::now();
        if (auto* h = dynamic_cast<w_help*>(&w)) h->leave();
        if (!w.is_closed()) w.close_window();
    }
    void print(dw_control& dw, int copies, QWidget* parent) override { base.print(dw, copies, parent); }
    std::optional<std::string> password(const std::string& reason) override { return base.password(reason); }
};

// Runs the loop until `done`, a 1 ms timer standing in for a key press: answers the longest the
// timer waited beyond its interval.
inline double loop_until(const std::function<bool()>& done, double limit_ms = 120000) {
    QEventLoop loop;
    QTimer key;
    key.setTimerType(Qt::PreciseTimer);
    key.setInterval(1);
    double longest = 0;
    auto t0 = clk::now();
    auto since = t0;
    QObject::connect(&key, &QTimer::timeout, [&] {
        longest = std::max(longest, ms_since(since) - 1.0);
        since = clk::now();
        if (done() || ms_since(t0) > limit_ms) loop.quit();
    });
    key.start();
    if (!done()) loop.exec();
    return longest;
}

inline void close_ref(window_ref& w) {
    if (w && !w->is_closed()) w->close_window();
    settle();
}

struct outcome {
    std::string measure, goal;
    double value = 0, goal_value = 0;
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Every measure on the data sqlca is connected to now; `scale` names it in the table.
inline std::vector<outcome> measure(const std::string& scale) {
    std::vector<outcome> out;
    const int repeats = 3;
    auto add = [&](std::string m, std::string g, double v, double goal) {
        out.push_back({m + " (" + scale + ")", std::move(g), v, goal});
        std::printf("  %-78s %10.2f\n", out.back().measure.c_str(), v);
        std::fflush(stdout);
    };

    // pick lists to their first screen
    for (const char* cls : {"w_zatvorene_paleteh", "w_paleta_sifh", "w_otvorene_paleteh", "partner_pick_list"}) {
        std::vector<double> ms;
        for (int i = 0; i < repeats + 1; ++i) {
            quick_clerk q(the_clerk());
            user_interface* before = set_ui(&q);
            auto t0 = clk::now();
            open_modal(cls, std::string());
            set_ui(before);
            if (i > 0) ms.push_back(std::chrono::duration<double, std::milli>(q.shown - t0).count());
            settle();
        }
        add(std::string("lists: pick list ") + cls + " to its first screen", "<= 50 ms", median(ms), 50);
    }

    // an action right after the purchase document list's first screen, while the rest arrives
    struct act {
        const char* name;
        std::function<window_ref(w_otkupm&)> run;
    };
    const act acts[] = {
        {"\"&Dodaj\"",
         [](w_otkupm& l) -> window_ref {
             l.cb_dodaj->press();
             return window_ref(win::w_azur1.data());
         }},
        {"\"I&zmeni\" (open a document)",
         [](w_otkupm& l) -> window_ref {
             l.dw_browse->set_row(std::min(100L, l.dw_browse->dv().rows_arrived()));
             l.cb_izmena->press();
             return window_ref(win::w_azur1.data());
         }},
        {"a pick list (partner_pick_list)",
         [](w_otkupm&) -> window_ref {
             quick_clerk q(the_clerk());
             user_interface* before = set_ui(&q);
             open_modal("partner_pick_list", std::string());
             set_ui(before);
             return {};
         }},
    };
    for (const auto& a : acts) {
        std::vector<double> ms;
        bool arriving = true;
        for (int i = 0; i < repeats; ++i) {
            window_ref list(open_sheet("w_otkupm"));
            auto* l = dynamic_cast<w_otkupm*>(list.data());
            if (!l) break;
            arriving = arriving && l->dw_browse->dv().fetching();
            auto t0 = clk::now();
            window_ref opened = a.run(*l);
            ms.push_back(ms_since(t0));
            settle();
            close_ref(opened);
            close_ref(list);
            sqlca().rollback();
        }
        add(std::string("lists: ") + a.name + " right after the purchase document list's first screen" +
                (arriving ? "" : " (it had arrived whole)"),
            "<= 50 ms", median(ms), 50);
    }

    // the longest key press wait while the rest arrives, and the last row next to a whole retrieve
    // into the same window's grid
    for (auto [title, cls] : std::vector<std::pair<std::string, std::string>>{
             {"purchase document list", "w_otkupm"}, {"crate movement list", "w_amb_promet"},
             {"pallet register", "w_paleta_sif"}}) {
        std::vector<double> waits, last, whole;
        window_ref list(open_sheet(cls));
        auto* w = dynamic_cast<w_azur*>(list.data());
        if (!w) continue;
        data_view& d = w->dw_browse->dv();
        loop_until([&] { return !d.fetching(); });
        const std::vector<value> args = d.last_arguments();
        // a ratio of two times that both swing with the machine: the median of five of each,
        // taken in turn
        for (int i = 0; i < 5; ++i) {
            sqlca().rollback();
            settle();
            auto t0 = clk::now();
            w->dw_browse->retrieve_in_pieces(args);
            waits.push_back(loop_until([&] { return !d.fetching(); }));
            last.push_back(ms_since(t0));
            const long n = d.rows_arrived();
            sqlca().rollback();
            settle();
            auto t1 = clk::now();
            if (w->dw_browse->retrieve(args) != n) std::printf("  %s: the whole retrieve has other rows\n", title.c_str());
            whole.push_back(ms_since(t1));
        }
        sqlca().rollback();
        close_ref(list);
        const double ratio = median(whole) > 0 ? median(last) / median(whole) : 0;
        add("lists: longest key press wait while the " + title + " arrives", "<= 50 ms", median(waits), 50);
        add("lists: " + title + ", last row in pieces, ms", "(reported)", median(last), 0);
        add("lists: " + title + ", whole retrieve, ms", "(reported)", median(whole), 0);
        add("lists: " + title + ", last row / whole retrieve", "<= 1.2x", ratio, 1.2);
    }
    return out;
}

inline void report(const std::vector<outcome>& v) {
    for (const auto& o : v) table(o.measure, o.goal, o.value, o.goal_value > 0 ? o.value / o.goal_value : 0);
}

}  // namespace lists_bench
