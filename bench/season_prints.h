// What the clerk waits for when a report prints: the print preview's first page (the rest is
// laid out while the clerk reads it), and the crate cards' statement alone. Included by
// season_bench.cpp after its `action`, `settle` and `ms_since`.
//
//   season_bench --dump-prints DIR   writes every page of the month's and the season's report
//                                    prints (every primitive; page pictures of the first and
//                                    last pages hashed) to DIR, for comparing two builds
// (its headers are included at the top of season_bench.cpp: this one sits inside a namespace)

namespace season_prints {

// The time an action spent laying out what its previews showed after their first page, and
// freeing their pages: the clerk reads page 1 meanwhile, so it is not waited for.
inline double& background_ms() {
    static double ms = 0;
    return ms;
}

// The print dialog as the clerk sees it: it opens on its first page; the rest is laid out
// afterwards, as the dialog does from the event loop, and counted apart.
inline size_t preview(host::data_view& dv, int copies) {
    auto d = std::make_unique<host::report::w_print_dialog>(dv, copies, nullptr);
    // the rest of the layout, and the pages freed when the clerk closes the dialog
    auto t0 = clk::now();
    d->finish_layout();
    const size_t n = d->pages().size();
    d.reset();
    background_ms() += ms_since(t0);
    return n;
}

struct print_case {
    const char* name;
    const char* report;
    std::vector<host::value> args;  // beyond d1, d2
};

inline std::vector<print_case> print_cases() {
    return {{"crate cards", "d_otkup_kartice_ambalaze", {}},
            {"crate balances per partner", "d_amb_po_komitentu", {}},
            {"goods per partner", "d_otkup_promet_robe_po_komitentima", {}},
            {"producers in the field", "d_proizvodjaci_teren_po_komitentu", {host::value(0), host::value("20")}},
            {"pallet lists", "d_paletne_liste_p", {}},
            {"KEP", "d_otkup_kepu2p", {host::value(0), host::value(0), host::value("20")}}};
}

// The crate cards' statement alone: from sending it to its last row in (the decoding of the
// rows into the data view is not counted).
inline action crate_card_statement(host::date d1, host::date d2, const std::string& span) {
    action a{"crate cards statement (" + span + ")", span == "month" ? "statement_month" : "statement_season"};
    a.repeats = 3;
    a.measured = [] {
        double ms = 0;
        for (const traced& t : trace_log())
            if (t.sql.find("amb_promet") != std::string::npos) ms = std::max(ms, t.ms);
        return ms;
    };
    a.act = [=] {
        host::data_view dv(host::find_data_view("d_otkup_kartice_ambalaze"));
        dv.set_transaction(host::sqlca());
        dv.retrieve({host::value(d1), host::value(d2)});
        host::sqlca().rollback();
    };
    return a;
}

// While the preview lays out the rest of a month's crate cards, the longest the event loop
// (a key press) waits for it.
inline action preview_longest_turn(host::date d1, host::date d2) {
    auto dv = std::make_shared<std::unique_ptr<host::data_view>>();
    auto longest = std::make_shared<double>(0);
    action a{"crate cards preview (month): longest turn while the rest is laid out", "turn"};
    a.repeats = 1;
    a.setup = [=] {
        *dv = std::make_unique<host::data_view>(host::find_data_view("d_otkup_kartice_ambalaze"));
        (*dv)->set_transaction(host::sqlca());
        (*dv)->retrieve({host::value(d1), host::value(d2)});
        host::sqlca().rollback();
    };
    a.act = [=] {
        *longest = 0;
        host::report::w_print_dialog d(**dv, 1, nullptr);
        while (!d.layout_done()) {
            auto t0 = clk::now();
            QCoreApplication::processEvents();
            *longest = std::max(*longest, ms_since(t0));
        }
    };
    a.measured = [=] { return *longest; };
    a.teardown = [=] { dv->reset(); };
    return a;
}

inline int dump(const std::string& dir, host::date m1, host::date m2, host::date s1, host::date s2) {
    for (auto [d1, d2, span] : std::vector<std::tuple<host::date, host::date, std::string>>{{m1, m2, "month"},
                                                                                             {s1, s2, "season"}}) {
        for (const print_case& c : print_cases()) {
            auto def = host::find_data_view(c.report);
            if (!def) continue;
            std::vector<host::value> args{host::value(d1), host::value(d2)};
            if (std::string(c.report) == "d_otkup_kepu2p")
                args = {host::value(d1), host::value(d2), host::value(0), host::value(0), host::value("20")};
            else
                args.insert(args.end(), c.args.begin(), c.args.end());
            host::data_view dv(def);
            dv.set_transaction(host::sqlca());
            if (dv.retrieve(args) < 0) {
                std::fprintf(stderr, "season_bench: %s: %s\n", c.report, host::sqlca().sqlerrtext.c_str());
                return 1;
            }
            host::report::w_print_dialog d(dv, 1, nullptr);
            d.finish_layout();
            const auto& pages = d.pages();
            const std::string path = dir + "/" + c.report + "_" + span + ".txt";
            FILE* f = std::fopen(path.c_str(), "w");
            if (!f) return 1;
            otkup::testing::dump_pages(f, pages, 3);
            std::fclose(f);
            std::printf("%s: %zu pages\n", path.c_str(), pages.size());
            host::sqlca().rollback();
        }
    }
    return 0;
}

}  // namespace season_prints
