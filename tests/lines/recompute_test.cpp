// The line's recomputation against the database: net weight from the crates brought back, the
// allocations' weights and when they are committed, the crate-limit warning, the VAT split.
#include "line_fixture.h"

#include "lines/otkupm1_recompute.h"

namespace otkup::testing {
namespace {

class recompute : public line_db_test {
protected:
    void SetUp() override {
        line_db_test::SetUp();
        // The tariff is used by the second worked case. ON CONFLICT makes a row that is already
        // there no error.
        seen("INSERT INTO tarife (t, naziv, stopa, pre_koef) VALUES ('T7', 'Test 20%', 20, 0.1667) ON CONFLICT DO NOTHING");
    }

    // Everything the recomputation takes by reference, kept together so that a test can inspect
    // the same views after the call.
    struct views {
        data_view line{"d_otkupm1_d"};
        data_view crates{"d_amb_razduzenje"};
        data_view pallets{"d_otkupm1_palete"};
        line_keys keys;
        std::string m_t;
        decimal m_pre_koef;
    };

    // The line and its panels as the form holds them after opening.
    std::unique_ptr<views> load(long doc, long line) {
        // The keys repeat what make_doc writes: nalog "<dokument>/600", date 2024-07-15 and the
        // default komitent K00004. A document made with another komitent would not match them.
        auto v = std::make_unique<views>();
        const value id(static_cast<long long>(line));
        EXPECT_EQ(v->line.retrieve({id}), 1);
        v->line.set_current_row(1);
        v->crates.retrieve({id});
        v->pallets.retrieve({id});
        v->keys.m_nal = value(docs_[doc] + "/600");
        v->keys.m_datum = value(*date::from_ymd(2024, 7, 15));
        v->keys.m_komitent = value("K00004");
        v->keys.otkupm1_auto_id = line;
        return v;
    }

    std::string weights(long line) {
        // A null weight is turned into the word null before joining. Otherwise the concatenation
        // would be null and string_agg would skip that allocation. A line without allocations
        // gives an empty string, and uncommitted changes do not show, since another session reads.
        return seen("SELECT coalesce(string_agg(coalesce(kolicina::text, 'null') || ' ' || dug::text, ', '"
                    " ORDER BY auto_id), '')"
                    " FROM otkupm1_palete WHERE otkupm1_auto_id = " + std::to_string(line));
    }
};

std::string text_of(const value& v) { return v.is_null() ? "null" : v.number()->to_string(); }
std::string text_of(const opt_decimal& v) { return v ? v->to_string() : "null"; }

TEST_F(recompute, worked_cases_of_a_line) {
    struct c {
        const char* name;
        line_fields line;
        const char* kolicina;
        const char* nerasporedjeno;
        const char* neto_prosek;
        const char* weights;  // of the allocations, as another session sees them
        bool committed;       // work pending before the recomputation became durable
        const char* s_pdv;
        const char* pdv;
        const char* fakturna;
        const char* s_fakt;
    };
    // First case: 99.7 less 7 crates of 0.6 kg is 95.5, and 95.5 / 7 = 13.642857. Three crates
    // weigh 40.93 and four 54.57, together 95.50 again. Third case: 50 less 1.5 less 12 kg for ten
    // crates is 36.5, or 3.65 a crate, so six weigh 21.90. Fourth case: both movements count, so
    // 20 less 10 * 0.6 is 14.
    const c cases[] = {
        {"95.5 kg over 7 crates, 3 and 4 on pallets",
         {.t = "2", .bruto = "99.700", .cena = "240.00", .crates = {{"GPL", "7"}},
          .allocations = {{"PR01-000001", "GPL", "3"}, {"PR01-000001", "GPL", "4"}}},
         "95.500", "0", "13.642857", "40.93 true, 54.57 true", true, "2083.630", "21.820", "218.180000", "20836.370"},
        {"no crates brought back: allocations keep their weights, nothing is committed",
         {.t = "T7", .bruto = "10", .cena = "120.00", .allocations = {{"PR01-000001", "GPL", "2", "5.00"}}},
         "10.000", "-2", "null", "5.00 false", false, "200.040", "20.000", "100.000000", "999.960"},
        {"10 brought back, 6 on pallets",
         {.bruto = "50", .ostalo_tara = "1.5", .crates = {{"GDR", "10"}}, .allocations = {{"PR01-000002", "GDR", "6"}}},
         "36.500", "4", "3.650000", "21.90 true", true, "0.000", "0.000", "0.000000", "0.000"},
        {"crates of the line sent under another order are stored under its document and count in the tare",
         {.bruto = "20", .crates = {{"GPL", "5"}, {"GPL", "5", true}}, .allocations = {{"PR01-000002", "GPL", "10"}}},
         "14.000", "0", "1.400000", "14.00 true", true, "0.000", "0.000", "0.000000", "0.000"},
        {"an empty other tare empties the net weight, the average and the allocations' weights",
         {.bruto = "20", .ostalo_tara = nullptr, .cena = "100.00", .crates = {{"GPL", "4"}},
          .allocations = {{"PR01-000002", "GPL", "4", "9.99"}}},
         "null", "0", "null", "null true", true, "null", "0.000", "100.000000", "null"},
    };
    // A separate number for each case, so that the count further down sees that case's own row and
    // no other.
    int marker = 9000;
    for (const c& x : cases) {
        SCOPED_TRACE(x.name);
        long doc = make_doc({});
        long line = make_line(doc, x.line);
        auto v = load(doc, line);
        ++marker;
        // This row is left uncommitted on purpose. Another session can see it only if the
        // recomputation commits the transaction it shares with the row.
        exec("INSERT INTO kepu (nalog, opis) VALUES ($1, 'pending')", {value(std::to_string(marker))});

        recompute_result r = azur_nerasporedjeno(sqlca(), v->line, v->crates, v->pallets, v->keys, v->m_t,
                                                 v->m_pre_koef, false);

        EXPECT_EQ(text_of(v->line.get_item(1, "kolicina")), x.kolicina);
        // The difference may go below zero: in the second case nothing was brought back and 2
        // crates are on a pallet, which gives -2.
        EXPECT_EQ(r.nerasporedjeno, decimal::of(x.nerasporedjeno));
        // With no crates there is nothing to divide by, and with a null net weight nothing to
        // divide. Both give a null average, yet only the latter case writes and commits.
        EXPECT_EQ(text_of(r.neto_prosek), x.neto_prosek);
        EXPECT_EQ(r.neto_prosek_shown, x.committed) << "the average field shows what was written";
        EXPECT_EQ(weights(line), x.weights);
        EXPECT_EQ(seen("SELECT count(*) FROM kepu WHERE nalog = '" + std::to_string(marker) + "'"), x.committed ? "1" : "0");
        if (x.committed) {
            // the panel shows the weights just written
            EXPECT_EQ(v->pallets.get_item(1, "dug").boolean(), true);
        }
        // Line VAT does not come from the rounded unit VAT. For T7, 10 kg at 120 is 1200, and 1200
        // * 0.1667 = 200.040, while 10 * 20.000 would give 200.000. VAT and net amount together
        // restore the total: 200.040 + 999.960 = 1200.
        EXPECT_EQ(text_of(v->line.get_item(1, "s_pdv")), x.s_pdv);
        EXPECT_EQ(text_of(v->line.get_item(1, "pdv")), x.pdv);
        EXPECT_EQ(text_of(v->line.get_item(1, "fakturna")), x.fakturna);
        EXPECT_EQ(text_of(v->line.get_item(1, "s_fakt")), x.s_fakt);
        EXPECT_TRUE(reported.empty()) << reported.front();
        // Drops a marker that was not committed. Otherwise the commit in the next case's make_doc
        // would store it.
        sqlca().rollback();
    }
}

TEST_F(recompute, crate_limit_warning_follows_the_setting_not_the_full_pallet_mark) {
    struct c {
        const char* limit;  // sistem.max_broj_ambalaze_po_paleti
        const char* on_pallet;
        bool warned;
    };
    // Each case gets a pallet of its own, so crates from earlier cases do not add to its total.
    int n = 0;
    // The warning starts above the limit and not at it: 241 of 240 warns, 240 of 240 does not. A
    // null limit means no warning, even at 500.
    for (const c& x : {c{"240", "241", true}, c{"240", "240", false}, c{"240", "239", false}, c{nullptr, "500", false},
                       c{"100", "101", true}}) {
        SCOPED_TRACE(std::string(x.limit ? x.limit : "null") + " / " + x.on_pallet);
        exec("UPDATE sistem SET max_broj_ambalaze_po_paleti = $1::integer", {x.limit ? value(x.limit) : value()});
        commit();
        long doc = make_doc({});
        const std::string pallet = "TLIM-" + std::to_string(++n);
        // the pallet's total counts the crates of other lines too
        decimal others = decimal::of(x.on_pallet) - decimal(1);
        // For a total of 241 this line holds 240 crates and the line under test holds 1, so a
        // warning can come only from counting the whole pallet.
        long other = make_line(doc, {.allocations = {{pallet, "GPL", others.to_string()}}});
        (void)other;
        long line = make_line(doc, {.allocations = {{pallet, "GPL", "1"}}});
        auto v = load(doc, line);
        recompute_result r = azur_nerasporedjeno(sqlca(), v->line, v->crates, v->pallets, v->keys, v->m_t,
                                                 v->m_pre_koef, false);
        EXPECT_EQ(r.limit_exceeded, x.warned);
        EXPECT_EQ(r.max_kol_amb, decimal::of(x.on_pallet));
    }
    // The limits above were committed case by case, so a rollback would not undo them. The setting
    // is put back with a committed update.
    exec("UPDATE sistem SET max_broj_ambalaze_po_paleti = 240");
    commit();
}

TEST_F(recompute, failed_allocation_update_is_reported_and_not_committed_over) {
    long doc = make_doc({});
    // The weight 1.00 is deliberately wrong: 10 less 2 * 0.6 is 8.8, so the recomputation has
    // something to write and runs into the trigger.
    long line = make_line(doc, {.bruto = "10", .crates = {{"GPL", "2"}}, .allocations = {{"PR01-000001", "GPL", "2", "1.00"}}});
    seen("CREATE FUNCTION refuse_update() RETURNS trigger LANGUAGE plpgsql AS"
         " $$ BEGIN RAISE EXCEPTION 'allocations are locked'; END $$");
    // The trigger fires on updates only, so inserting allocations would still work.
    seen("CREATE TRIGGER refuse BEFORE UPDATE ON otkupm1_palete FOR EACH ROW EXECUTE FUNCTION refuse_update()");
    auto v = load(doc, line);
    exec("INSERT INTO kepu (nalog, opis) VALUES ('8001', 'pending')");

    recompute_result r = azur_nerasporedjeno(sqlca(), v->line, v->crates, v->pallets, v->keys, v->m_t, v->m_pre_koef, false);

    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("allocations are locked"), std::string::npos);
    EXPECT_FALSE(r.neto_prosek_shown) << "the average shown is not one that was written";
    // Still pending: the failure must not lead to a commit of the earlier work.
    EXPECT_EQ(seen("SELECT count(*) FROM kepu WHERE nalog = '8001'"), "0");
    EXPECT_EQ(weights(line), "1.00 false");
    // the work pending before it is still there to be committed
    commit();
    // In PostgreSQL an error aborts the whole transaction unless a savepoint encloses it. The
    // marker can be committed here only if the failed update was undone by itself.
    EXPECT_EQ(seen("SELECT count(*) FROM kepu WHERE nalog = '8001'"), "1");
    // The trigger goes first, because PostgreSQL refuses to drop a function that a trigger still
    // uses.
    seen("DROP TRIGGER refuse ON otkupm1_palete");
    seen("DROP FUNCTION refuse_update()");
}

TEST_F(recompute, a_posted_line_is_shown_but_never_written) {
    long doc = make_doc({});
    // stored as it was computed with a crate weight that has changed since
    long line = make_line(doc, {.bruto = "30", .kolicina = "27.000", .cena = "100.00", .crates = {{"GDR", "2"}},
                                .allocations = {{"PR01-000001", "GDR", "2", "27.00"}}});
    post(doc);
    auto v = load(doc, line);
    exec("INSERT INTO kepu (nalog, opis) VALUES ('8002', 'pending')");
    const std::string before = seen("SELECT row(o.*)::text FROM otkupm1 o WHERE auto_id = " + std::to_string(line));

    // The last argument is true for a posted document. The figures for display are still worked
    // out: 2 less 2 crates, and 27 / 2 = 13.5.
    recompute_result r = azur_nerasporedjeno(sqlca(), v->line, v->crates, v->pallets, v->keys, v->m_t, v->m_pre_koef, true);

    EXPECT_EQ(r.nerasporedjeno, decimal(0));
    EXPECT_EQ(text_of(r.neto_prosek), "13.500000") << "from the stored net weight";
    EXPECT_EQ(v->line.modified_count(), 0) << "the line's row is left as stored";
    // dug stays false, which shows that the allocation was not rewritten even with an equal
    // weight.
    EXPECT_EQ(weights(line), "27.00 false");
    EXPECT_EQ(seen("SELECT count(*) FROM kepu WHERE nalog = '8002'"), "0");
    EXPECT_EQ(seen("SELECT row(o.*)::text FROM otkupm1 o WHERE auto_id = " + std::to_string(line)), before);
}

TEST_F(recompute, net_weight_step_with_and_without_crates) {
    long doc = make_doc({});
    long bare = make_line(doc, {.bruto = "250.5", .ostalo_tara = "2.25"});
    long with = make_line(doc, {.bruto = "250.5", .ostalo_tara = "2.25", .crates = {{"GPL", "12"}, {"BIN", "1"}}});
    // Without crates, 250.5 less 2.25 is 248.25. With them, 45.2 kg more comes off: 12 * 0.6 = 7.2
    // for GPL and 38 for the one BIN.
    for (auto [line, want] : {std::pair{bare, "248.250"}, std::pair{with, "203.050"}}) {
        auto v = load(doc, line);
        ASSERT_TRUE(net_weight_step(sqlca(), v->line, 1, v->keys));
        EXPECT_EQ(text_of(v->line.get_item(1, "kolicina")), want);
    }
    // a tare that cannot be read leaves the net weight as it was, and says why
    auto v = load(doc, with);
    // A copy of the keys with a date that cannot be read as one, so that reading the tare fails
    // while the line's row stays valid.
    line_keys wrong = v->keys;
    wrong.m_datum = value("no date");
    EXPECT_FALSE(net_weight_step(sqlca(), v->line, 1, wrong));
    // make_line stored a net weight of 0, and the failed step has to leave just that in the view.
    // A tare taken as nothing would have given 248.25.
    EXPECT_EQ(text_of(v->line.get_item(1, "kolicina")), "0.000");
    EXPECT_EQ(reported.size(), 1u);
}

}  // namespace
}  // namespace otkup::testing
