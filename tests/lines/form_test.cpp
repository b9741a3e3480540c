// The purchase-line form as the clerk uses it: opening in both modes, the goods rules by shift,
// unit and partner, leaving with and without a distribution, saving, and a save that fails.
#include "line_fixture.h"

#include "host/ui/controls/controls.h"
#include "host/ui/frame/w_proba_frame.h"
#include "support/crate_invariants.h"

namespace otkup::testing {
namespace {

class line_form : public line_form_db_test {
protected:
    // Reads row 1 as display text, so the expected values are strings. Where scale or format could
    // matter, the tests compare get_item_number() with a decimal instead.
    static std::string item(w_otkupm1_d& w, const char* column) { return w.dw_1->dv().get_item(1, column).display(); }
};

TEST_F(line_form, new_line_opens_with_the_document_defaults_and_a_fresh_key) {
    long doc = make_doc({});
    document_controls d(doc);
    scripted_user user;
    w_otkupm1_d* first = d.open_new();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(item(*first, "dokument"), docs_[doc]);
    EXPECT_EQ(item(*first, "vrsta"), "600");
    EXPECT_EQ(first->dw_1->dv().get_item(1, "godina").whole(), 2024);
    EXPECT_EQ(item(*first, "pdv_moze"), "1");
    // The weights start as zeros, not as empty values. An empty weight would empty the net weight
    // and all that is computed from it.
    for (const char* c : {"kolicina", "bruto", "ostalo_tara"}) EXPECT_EQ(first->dw_1->dv().get_item_number(1, c), decimal(0)) << c;
    EXPECT_GT(first->otkupm1_auto_id, 0);
    EXPECT_EQ(first->dw_1->dv().get_item(1, "auto_id").whole(), first->otkupm1_auto_id);
    EXPECT_EQ(first->dw_amb->dv().row_count(), 0);
    EXPECT_EQ(first->dw_pal->dv().row_count(), 0);
    EXPECT_EQ(first->em_nerasporedjeno->get_text(), "0");
    EXPECT_EQ(first->st_max_ambalaza->get_text(), "");
    // The price is locked here as well. It opens for typing only when option 44 is 1, which the
    // test of the focus rule below switches.
    for (const char* c : {"s_pdv", "s_fakt", "t", "pdv_moze", "kolicina", "fakt_cena_sa_pdv"})
        EXPECT_TRUE(first->dw_1->column_locked(c)) << c;
    // The key is read before the form is cancelled, as the pointer is not used once the form has
    // been closed and settle() has run.
    const long id = first->otkupm1_auto_id;
    first->cb_cancel->press();
    settle();
    w_otkupm1_d* second = d.open_new();
    ASSERT_NE(second, nullptr);
    const long id2 = second->otkupm1_auto_id;
    EXPECT_GT(id2, id) << "every new line draws its own key";
    second->cb_cancel->press();
    settle();
    // Both keys were drawn when the forms opened, but cancelling an untouched new line inserts no
    // row. Keys of abandoned lines are simply skipped.
    EXPECT_EQ(seen("SELECT count(*) FROM otkupm1 WHERE auto_id IN (" + std::to_string(id) + ", " +
                   std::to_string(id2) + ")"),
              "0");
}

// Each case types a goods code and checks everything the code fills in. Typing 100005 in the
// morning opens the morning list, 100003 is chosen there, and the price of 110.00 must belong to
// 100003. The third case has a partner outside VAT, so tariff 5 at 8.00 replaces the tariff of the
// goods.
TEST_F(line_form, goods_by_shift_price_by_unit_tariff_by_partner) {
    struct c {
        const char* name;
        int shift;
        doc_fields doc;
        const char* typed;
        const char* picked;  // the shift's pick list opens and this is chosen; null: accepted as typed
        const char* roba;
        const char* cena;
        const char* t;
        const char* stopa;
    };
    const c cases[] = {
        {"morning, intake unit, partner in VAT", 0, {.rj = "PR01", .u_pdv = "1"}, "100004", nullptr, "100004",
         "75.00", "2", "10.00"},
        {"morning list lacks afternoon goods", 0, {.rj = "PR01", .u_pdv = "1"}, "100005", "100003", "100003",
         "110.00", "2", "10.00"},
        {"afternoon, purchase point, partner outside VAT", 1, {.rj = "OM01", .komitent = "K00001", .u_pdv = "0"},
         "100005", nullptr, "100005", "35.00", "5", "8.00"},
        {"afternoon list lacks morning goods", 1, {.rj = "OM01", .u_pdv = "1"}, "100004", "100006", "100006",
         "30.00", "2", "10.00"},
    };
    for (const c& x : cases) {
        SCOPED_TRACE(x.name);
        // The shift is set and committed before the form opens, so every case states its own shift
        // and doesn't inherit the one left by the case before it.
        exec("UPDATE sistem SET poslepodnevna_smena = $1", {value(x.shift)});
        commit();
        long doc = make_doc(x.doc);
        document_controls d(doc);
        scripted_user user;
        // The pick has to be announced before the code is typed, because the list opens while
        // type() is still running.
        if (x.picked) user.expect_pick(x.shift == 1 ? "w_rob_sifh_poslepodne" : "w_rob_sifh_prepodne", x.picked);
        w_otkupm1_d* w = d.open_new();
        ASSERT_NE(w, nullptr);
        type(*w, "roba", x.typed);
        user.verify();
        EXPECT_EQ(item(*w, "roba"), x.roba);
        // The member must follow the code that was finally accepted. In the cases with a pick list
        // that is the chosen code, not the typed one.
        EXPECT_EQ(w->m_roba, x.roba);
        EXPECT_EQ(w->dw_1->dv().get_item_number(1, "fakt_cena_sa_pdv"), decimal::of(x.cena));
        EXPECT_EQ(item(*w, "t"), x.t);
        EXPECT_EQ(w->dw_1->dv().get_item_number(1, "stopa"), decimal::of(x.stopa));
        EXPECT_EQ(item(*w, "jm"), "kg");
        EXPECT_FALSE(item(*w, "naziv").empty());
        w->cb_cancel->press();
        settle();
    }
}

TEST_F(line_form, typed_weights_give_the_net_weight_and_the_amounts) {
    long doc = make_doc({});
    long line = make_line(doc, {.roba = "100001", .t = "2", .cena = "240.00", .crates = {{"GPL", "10"}},
                                .allocations = {{"PR01-000001", "GPL", "10"}}});
    document_controls d(doc);
    scripted_user user;
    w_otkupm1_d* w = d.open_line(line);
    ASSERT_NE(w, nullptr);
    type(*w, "bruto", "106");
    // Typed with a decimal comma, as the clerk does; the stored value is 1.5.
    type(*w, "ostalo_tara", "1,5");
    // 106 - 1.5 - 10 x 0.600
    EXPECT_EQ(w->dw_1->dv().get_item_number(1, "kolicina"), decimal::of("98.5"));
    // the amounts follow through the recomputation the gross weight started (and the crate
    // button's focus): 240 x 98.5 = 23640.00, VAT 2149.09, 21.82 a unit
    w->azur_nerasporedjeno();
    // The total with VAT is 240 x 98.5 = 23640.00. At 10 percent the VAT contained in it is 23640
    // x 10 / 110 = 2149.09, and 2149.09 / 98.5 = 21.82 for each unit.
    EXPECT_EQ(w->dw_1->dv().get_item_number(1, "s_pdv"), decimal::of("2149.09"));
    EXPECT_EQ(w->dw_1->dv().get_item_number(1, "pdv"), decimal::of("21.82"));
    EXPECT_EQ(w->em_prosek_neto_po_amb->get_text(), "9,85");
    // The allocation is already rewritten in the database while the form is still open: 10 crates
    // at an average of 9.85 weigh 98.50. The line itself is saved only on leaving.
    EXPECT_EQ(seen("SELECT kolicina::text FROM otkupm1_palete WHERE otkupm1_auto_id = " + std::to_string(line)), "98.50");
    w->cb_cancel->press();
    settle();
    EXPECT_EQ(seen("SELECT kolicina::text FROM otkupm1 WHERE auto_id = " + std::to_string(line)), "98.500")
        << "leaving an existing line saves it";
}

TEST_F(line_form, other_tare_and_price_send_the_focus_to_the_crates_unless_the_price_is_typed) {
    // Three values tell two rules apart. With 0 the price is locked and the focus jumps to the
    // crates, with 1 the price is open and the jump waits until it is typed, and with 7 the price
    // is locked and the focus stays where it was.
    for (int option : {0, 1, 7}) {
        SCOPED_TRACE("option 44 = " + std::to_string(option));
        seen("UPDATE opcije SET stanje = " + std::to_string(option) + " WHERE id = 44");  // a register: the owner's
        long doc = make_doc({});
        long line = make_line(doc, {.bruto = "10"});
        document_controls d(doc);
        scripted_user user;
        w_otkupm1_d* w = d.open_line(line);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->dw_1->column_locked("fakt_cena_sa_pdv"), option != 1);
        // Enter takes the value and moves nothing itself: only the rule moves the focus
        activate(w->dw_1);
        // The column is entered and the keys are sent one by one, since the test is about where
        // the focus stands after Enter.
        ASSERT_TRUE(w->dw_1->set_column("ostalo_tara"));
        type_keys("2");
        press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget() == w->cb_amb_plus, option == 0);
        if (option != 0) EXPECT_EQ(w->dw_1->get_column_name(), "ostalo_tara");
        if (option == 1) {
            type(*w, "fakt_cena_sa_pdv", "99");
            EXPECT_EQ(QApplication::focusWidget(), w->cb_amb_plus);
        }
        // Whichever way the focus went, the net weight was recomputed: 10 - 2 with no crates on
        // the line gives 8.
        EXPECT_EQ(w->dw_1->dv().get_item_number(1, "kolicina"), decimal(8));
        w->cb_cancel->press();
        settle();
    }
}

// The crate form is a child of the line form, so leaving the line has to take it along. Otherwise
// a crate form would stay open for a line whose form has gone.
TEST_F(line_form, crate_form_opened_from_the_line_closes_before_the_line) {
    long doc = make_doc({});
    document_controls d(doc);
    scripted_user user;
    // The window_ref is kept beside the plain pointer because is_open() is asked after the form
    // has closed, when the plain pointer must no longer be used.
    window_ref w = d.open_new();
    ASSERT_TRUE(w);
    auto* f = static_cast<w_otkupm1_d*>(w.data());
    f->cb_amb_plus->press();
    settle();
    ASSERT_TRUE(window_registered("w_otkup_amb_d"));
    ASSERT_EQ(f->open_children().size(), 1u);
    window_ref child = f->open_children().front().data();
    EXPECT_EQ(child->class_name(), "w_otkup_amb_d");
    f->cb_cancel->press();
    settle();
    EXPECT_FALSE(is_open(child));
    EXPECT_FALSE(is_open(w));
}

TEST_F(line_form, undistributed_crates_hold_a_distributing_line_only) {
    // Both documents get the same 10 crates with 6 on a pallet, so the same 4 are left over. Only
    // the document's distribution flag decides whether they hold the line.
    for (int distributing : {1, 0}) {
        SCOPED_TRACE(distributing ? "distributing document" : "document without distribution");
        long doc = make_doc({.radi_se_raspored = distributing});
        long line = make_line(doc, {.bruto = "20", .crates = {{"GPL", "10"}}, .allocations = {{"PR01-000001", "GPL", "6"}}});
        document_controls d(doc);
        scripted_user user;
        window_ref w = d.open_line(line);
        ASSERT_TRUE(w);
        auto* f = static_cast<w_otkupm1_d*>(w.data());
        EXPECT_EQ(f->em_nerasporedjeno->get_text(), "4");
        // Without distribution the pallet panel and its "+" are disabled, so the clerk couldn't
        // place the 4 crates; holding the line for them would leave no way out.
        EXPECT_EQ(f->dw_pal->isEnabled(), distributing == 1);
        EXPECT_EQ(f->cb_pal_plus->isEnabled(), distributing == 1);
        // Each way out must refuse with its own message: "Izlaz", the OK button and a close coming
        // from the frame. The expectation is set again each time because each attempt shows the
        // message once more.
        if (distributing) {
            user.expect_message("Nije uradjena sva raspodela po paletama!");
            f->cb_cancel->press();
            user.expect_message("Nije uradjena sva raspodela po paletama!");
            f->cb_ok->press();
            user.expect_message("Nije uradjena sva raspodela po paletama!");
            EXPECT_FALSE(f->close_window()) << "closed by the frame";
            settle();
            user.verify();
            EXPECT_TRUE(is_open(w));
            // one more crate on a pallet than brought back holds it too
            add_rows(doc, line, {}, {{"PR01-000001", "GPL", "5"}});
            // The rows were stored behind the form's back, so the panel is read again before the
            // recount. Now 6 + 5 = 11 crates stand on pallets against 10 brought back, which gives
            // -1.
            f->dw_pal->retrieve({value(static_cast<long long>(line))});
            f->azur_nerasporedjeno();
            EXPECT_EQ(f->em_nerasporedjeno->get_text(), "-1");
            user.expect_message("Nije uradjena sva raspodela po paletama!");
            f->cb_cancel->press();
            settle();
            EXPECT_TRUE(is_open(w));
            // An eleventh crate brought back evens the count, 11 - 11 = 0, and the exit after this
            // block goes through.
            add_rows(doc, line, {{"GPL", "1"}}, {});
            f->dw_amb->retrieve({value(static_cast<long long>(line))});
            f->azur_nerasporedjeno();
        }
        f->cb_cancel->press();
        settle();
        EXPECT_FALSE(is_open(w));
    }
}

TEST_F(line_form, thousands_of_crates_are_counted_as_numbers) {
    long doc = make_doc({});
    long line = make_line(doc, {.bruto = "5000", .crates = {{"GPL", "2500"}},
                                .allocations = {{"PR01-000001", "GPL", "1000"}}});
    document_controls d(doc);
    scripted_user user;
    w_otkupm1_d* w = d.open_line(line);
    ASSERT_NE(w, nullptr);
    // The field groups thousands with a dot, so its text "1.500" would read as one and a half if
    // taken for a decimal. The check on nerasporedjeno_value pins the count kept as a number.
    EXPECT_EQ(w->em_nerasporedjeno->get_text(), "1.500");
    EXPECT_EQ(w->nerasporedjeno_value, decimal(1500));
    EXPECT_FALSE(w->rasporedjeno());
    // the pallet "+" goes on to the allocation form instead of reporting the end of the work
    w->cb_pal_plus->press();
    settle();
    user.verify();
    // The remaining 1500 crates go to a second pallet: 2500 - 1000 - 1500 = 0. From here the "+"
    // has nothing left to place and says so instead of opening the allocation form.
    add_rows(doc, line, {}, {{"PR01-000002", "GPL", "1500"}});
    w->dw_pal->retrieve({value(static_cast<long long>(line))});
    w->azur_nerasporedjeno();
    EXPECT_TRUE(w->rasporedjeno());
    user.expect_message("Raspored je završen!");
    w->cb_pal_plus->press();
    user.verify();
    w->cb_cancel->press();
    settle();
}

// Crates and allocations are stored under the line's key before the line has a row of its own. If
// the form left them behind, they would belong to a line that never came to exist.
TEST_F(line_form, new_line_left_unsaved_takes_its_crates_and_allocations_with_it) {
    long doc = make_doc({});
    document_controls d(doc);
    scripted_user user;
    window_ref w = d.open_new();
    ASSERT_TRUE(w);
    auto* f = static_cast<w_otkupm1_d*>(w.data());
    const long id = f->otkupm1_auto_id;
    // what the crate and allocation forms stored for the line meanwhile
    add_rows(doc, id, {{"GPL", "8"}}, {{"PR01-000001", "GPL", "8"}});
    f->dw_amb->retrieve({value(static_cast<long long>(id))});
    f->dw_pal->retrieve({value(static_cast<long long>(id))});
    f->azur_nerasporedjeno();
    // Makes sure the crates were really stored, so that the zero counts after leaving prove a
    // deletion and not an empty start.
    ASSERT_EQ(count_of("amb_promet", id), 1);
    f->cb_cancel->press();
    settle();
    EXPECT_FALSE(is_open(w));
    EXPECT_EQ(count_of("amb_promet", id), 0);
    EXPECT_EQ(count_of("otkupm1_palete", id), 0);
    EXPECT_EQ(seen("SELECT count(*) FROM otkupm1 WHERE auto_id = " + std::to_string(id)), "0");
}

// The save is refused once and then allowed, on the same form. The first half shows that a refusal
// loses nothing, the second that the form can still save afterwards.
TEST_F(line_form, a_save_that_fails_keeps_the_line_and_everything_stored_for_it) {
    long doc = make_doc({});
    document_controls d(doc);
    scripted_user user;
    window_ref w = d.open_new();
    ASSERT_TRUE(w);
    auto* f = static_cast<w_otkupm1_d*>(w.data());
    const long id = f->otkupm1_auto_id;
    type(*f, "roba", "100001");
    type(*f, "bruto", "40");
    add_rows(doc, id, {{"GPL", "5"}}, {{"PR01-000001", "GPL", "5"}});
    f->dw_amb->retrieve({value(static_cast<long long>(id))});
    f->dw_pal->retrieve({value(static_cast<long long>(id))});
    // With 5 crates brought back and 5 on the pallet nothing is left over, so the save gets past
    // the distribution check and reaches the refusing trigger.
    f->azur_nerasporedjeno();

    seen("CREATE FUNCTION refuse_line() RETURNS trigger LANGUAGE plpgsql AS"
         " $$ BEGIN RAISE EXCEPTION 'lines are locked'; END $$");
    seen("CREATE TRIGGER refuse BEFORE INSERT OR UPDATE ON otkupm1 FOR EACH ROW EXECUTE FUNCTION refuse_line()");
    f->cb_ok->press();
    settle();
    ASSERT_EQ(reported.size(), 1u) << "the failure is reported";
    EXPECT_NE(reported[0].find("lines are locked"), std::string::npos);
    EXPECT_TRUE(is_open(w));
    // The flag must stay 0 after the refusal. A form that took the line for saved could not be
    // relied on to write it at the next attempt.
    EXPECT_EQ(f->snimljeno, 0);
    EXPECT_EQ(count_of("amb_promet", id), 1);
    EXPECT_EQ(count_of("otkupm1_palete", id), 1);
    EXPECT_EQ(f->dw_1->dv().get_item_number(1, "bruto"), decimal(40)) << "what was typed is still there";

    // The trigger goes first, as PostgreSQL won't drop a function that a trigger still uses.
    seen("DROP TRIGGER refuse ON otkupm1");
    seen("DROP FUNCTION refuse_line()");
    f->cb_ok->press();
    settle();
    EXPECT_FALSE(is_open(w));
    // The weight typed before the refusal is what gets stored in the end: 40 - 5 x 0.600 = 37.000.
    EXPECT_EQ(seen("SELECT kolicina::text FROM otkupm1 WHERE auto_id = " + std::to_string(id)), "37.000");
    EXPECT_EQ(count_of("amb_promet", id), 1);
    EXPECT_EQ(d.lines.dv().get_item(d.lines.get_row(), "auto_id").whole(), id) << "the grid is on the new line";
}

TEST_F(line_form, a_line_of_a_posted_document_is_read_only_and_never_written) {
    long doc = make_doc({});
    long line = make_line(doc, {.bruto = "30", .kolicina = "27.000", .cena = "100.00", .crates = {{"GDR", "2"}},
                                .allocations = {{"PR01-000001", "GDR", "2", "27.00"}}});
    post(doc);
    // The whole row is taken as one text, so a change in any column shows up when it is compared
    // after the form has closed.
    const std::string before = seen("SELECT row(o.*)::text FROM otkupm1 o WHERE auto_id = " + std::to_string(line));
    document_controls d(doc);
    scripted_user user;
    window_ref w = d.open_line(line);
    ASSERT_TRUE(w);
    auto* f = static_cast<w_otkupm1_d*>(w.data());
    // Everything that could change the line is disabled, while "Izlaz" stays enabled so the form
    // can still be left.
    for (QWidget* c : std::initializer_list<QWidget*>{f->dw_1, f->cb_ok, f->dw_amb, f->dw_pal, f->cb_amb_plus,
                                                      f->cb_amb_minus, f->cb_pal_plus, f->cb_pal_minus})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(f->cb_cancel->isEnabled());
    EXPECT_EQ(f->dw_amb->dv().row_count(), 1) << "the panels still show";
    // The average is still worked out for display, 27.00 over 2 crates, though nothing may be
    // written for a posted document.
    EXPECT_EQ(f->em_prosek_neto_po_amb->get_text(), "13,50");
    f->cb_cancel->press();
    settle();
    EXPECT_FALSE(is_open(w));
    EXPECT_EQ(seen("SELECT row(o.*)::text FROM otkupm1 o WHERE auto_id = " + std::to_string(line)), before);
    // The weight and the flag are both unchanged. Where an allocation weight is rewritten in these
    // tests, dug reads true afterwards, so false shows that the row was left alone.
    EXPECT_EQ(seen("SELECT kolicina::text || ' ' || dug::text FROM otkupm1_palete WHERE otkupm1_auto_id = " +
                   std::to_string(line)),
              "27.00 false");
}

TEST_F(line_form, an_emptied_weight_empties_the_average_and_the_allocation_weights) {
    long doc = make_doc({});
    long line = make_line(doc, {.bruto = "20", .crates = {{"GPL", "4"}}, .allocations = {{"PR01-000001", "GPL", "4", "9.99"}}});
    document_controls d(doc);
    scripted_user user;
    w_otkupm1_d* f = d.open_line(line);
    ASSERT_NE(f, nullptr);
    // On opening, the average comes from the line and not from the 9.99 stored with the
    // allocation: 20 - 4 x 0.600 = 17.6, and 17.6 / 4 = 4.40.
    EXPECT_EQ(f->em_prosek_neto_po_amb->get_text(), "4,40");
    // Emptying the other tare empties the net weight, since an empty operand is not taken as zero.
    // The average and the allocation weight must follow and not keep their old figures.
    type(*f, "ostalo_tara", "");
    user.verify();
    EXPECT_EQ(f->em_prosek_neto_po_amb->get_text(), "");
    // written and committed: another session sees the emptied weight
    EXPECT_EQ(seen("SELECT coalesce(kolicina::text, 'null') || ' ' || dug::text FROM otkupm1_palete"
                   " WHERE otkupm1_auto_id = " + std::to_string(line)),
              "null true");
    EXPECT_TRUE(f->dw_pal->dv().get_item(1, "kolicina").is_null()) << "the panel was read again";
    f->close_window();
}

TEST_F(line_form, panel_minus_deletes_only_when_confirmed) {
    long doc = make_doc({});
    long line = make_line(doc, {.bruto = "20", .crates = {{"GPL", "4"}, {"GDR", "2"}},
                                .allocations = {{"PR01-000001", "GPL", "4"}, {"PR01-000001", "GDR", "2"}}});
    document_controls d(doc);
    scripted_user user;
    w_otkupm1_d* w = d.open_line(line);
    ASSERT_NE(w, nullptr);
    // The second argument is the clerk's answer: 0 declines and both rows stay, 1 confirms and the
    // current row is deleted.
    user.expect_question("Brisati slog?", 0);
    w->cb_pal_minus->press();
    EXPECT_EQ(w->dw_pal->dv().row_count(), 2);
    // Row 2 holds the 2 GDR crates. Once that allocation is gone, 6 crates brought back less 4 on
    // pallets leave 2.
    w->dw_pal->set_row(2);
    user.expect_question("Brisati slog?", 1);
    w->cb_pal_minus->press();
    user.verify();
    EXPECT_EQ(w->dw_pal->dv().row_count(), 1);
    EXPECT_EQ(w->em_nerasporedjeno->get_text(), "2");
    // the recomputation committed, crates being left on the line
    EXPECT_EQ(count_of("otkupm1_palete", line), 1);
    user.expect_question("Brisati slog?", 1);
    // Deleting the 2 GDR crates as well brings the count to 4 - 4 = 0. Without this step the
    // leftover crates would hold the line at "Izlaz".
    w->dw_amb->set_row(2);
    w->cb_amb_minus->press();
    EXPECT_EQ(w->em_nerasporedjeno->get_text(), "0");
    w->cb_cancel->press();
    settle();
    EXPECT_EQ(count_of("amb_promet", line), 1);
}

TEST_F(line_form, a_dropped_connection_at_izlaz_keeps_the_form_until_the_deletions_go_through) {
    long doc = make_doc({});
    document_controls d(doc);
    scripted_user user;
    window_ref w = d.open_new();
    ASSERT_TRUE(w);
    auto* f = static_cast<w_otkupm1_d*>(w.data());
    const long id = f->otkupm1_auto_id;
    add_rows(doc, id, {{"GPL", "3"}}, {{"PR01-000001", "GPL", "3"}});
    f->dw_amb->retrieve({value(static_cast<long long>(id))});
    f->dw_pal->retrieve({value(static_cast<long long>(id))});
    f->azur_nerasporedjeno();
    // Ends every other session on this database, the form's among them, and spares only the one
    // running the statement. The form finds out when it next uses its connection.
    seen("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database()"
         " AND pid <> pg_backend_pid()");
    f->cb_cancel->press();
    settle();
    // The deletions could not be carried out, so the form must stay open. It is what still knows
    // the key under which the crates and allocations are stored.
    EXPECT_TRUE(is_open(w));
    EXPECT_FALSE(reported.empty()) << "the lost connection is reported";
    EXPECT_EQ(count_of("amb_promet", id), 1);
    // The second attempt is made on the same form with nothing repaired by the test in between, so
    // the form's side has to get a working connection again by itself.
    f->cb_cancel->press();
    settle();
    EXPECT_FALSE(is_open(w));
    EXPECT_EQ(count_of("amb_promet", id), 0);
    EXPECT_EQ(count_of("otkupm1_palete", id), 0);
}

// However the form is closed, it ends as "Izlaz" would but for saving: a new line takes its
// crates and allocations with it, an existing line keeps what is stored and its allocations
// weigh what the stored line gives them.
TEST_F(line_form, closed_by_the_frame_a_line_leaves_nothing_out_of_step_and_saves_no_edit) {
    // The four ways reach the form along different paths: its own container, the MDI area, the
    // main frame, and a direct close after the document's controls are gone.
    enum class way { close_box, window_menu, quitting, document_first };
    const std::pair<way, const char*> ways[] = {
        {way::close_box, "the frame's close box"},
        {way::window_menu, "the window menu"},
        {way::quitting, "quitting the program"},
        {way::document_first, "its document closed first, then the form"},
    };
    for (auto [how, name] : ways) {
        SCOPED_TRACE(name);
        // opens the line (new when `line` is 0) in a frame of its own and closes it `how`
        auto open_and_close = [&, how = how](long doc, long line, const std::function<void(w_otkupm1_d&)>& edit) {
            // The frame is local to each run, so the global pointer is set to it here and cleared
            // at the end. Left in place, it would point to a destroyed frame.
            w_proba_frame_t frame;
            w_proba_frame() = &frame;
            frame.show();
            // Held by pointer so that document_first can destroy the document's controls while the
            // line form is still open.
            auto d = std::make_unique<document_controls>(doc);
            scripted_user user;
            window_ref w = line ? d->open_line(line) : d->open_new();
            ASSERT_TRUE(w);
            auto* f = static_cast<w_otkupm1_d*>(w.data());
            edit(*f);
            switch (how) {
                case way::close_box: f->container()->close(); break;
                case way::window_menu: frame.mdi()->closeActiveSubWindow(); break;
                // The result matters here: a form that refuses to close would stop the whole
                // program from quitting.
                case way::quitting: EXPECT_TRUE(frame.close()); break;
                case way::document_first:
                    d.reset();
                    f->close_window();
                    break;
            }
            settle();
            EXPECT_FALSE(is_open(w));
            w_proba_frame() = nullptr;
        };
        {
            SCOPED_TRACE("a new line");
            long doc = make_doc({});
            long id = 0;
            open_and_close(doc, 0, [&](w_otkupm1_d& f) {
                id = f.otkupm1_auto_id;
                type(f, "roba", "100001");
                type(f, "bruto", "40");
                // The rows are stored without reading the panels again. With 8 crates brought back
                // and 8 on the pallet the line is even, so closing must delete them and not hold
                // the form.
                add_rows(doc, id, {{"GPL", "8"}}, {{"PR01-000001", "GPL", "8"}});
            });
            EXPECT_EQ(count_of("amb_promet", id), 0);
            EXPECT_EQ(count_of("otkupm1_palete", id), 0);
            EXPECT_EQ(seen("SELECT count(*) FROM otkupm1 WHERE auto_id = " + std::to_string(id)), "0");
            EXPECT_EQ(crate_pallet_breaches(db_name(), {id}), std::vector<std::string>{});
        }
        {
            SCOPED_TRACE("an existing line with gross 20 typed as 30");
            long doc = make_doc({});
            long line = make_line(doc, {.bruto = "20", .kolicina = "14", .crates = {{"GPL", "10"}},
                                        .allocations = {{"PR01-000001", "GPL", "10", "14.00"}}});
            const std::string weight =
                "SELECT kolicina::text FROM otkupm1_palete WHERE otkupm1_auto_id = " + std::to_string(line);
            // The recomputation commits the allocation weight at once, 30 - 10 x 0.600 = 24.00,
            // while the line is still stored with 14. Closing without saving must therefore set
            // the allocation back to 14.00, or line and pallet would disagree.
            open_and_close(doc, line, [&](w_otkupm1_d& f) {
                type(f, "bruto", "30");
                EXPECT_EQ(seen(weight), "24.00") << "the recomputation follows the edit at once";
            });
            EXPECT_EQ(seen("SELECT bruto || ' / ' || kolicina FROM otkupm1 WHERE auto_id = " + std::to_string(line)),
                      "20.000 / 14.000");
            EXPECT_EQ(seen(weight), "14.00");
            EXPECT_EQ(crate_pallet_breaches(db_name(), {line}), std::vector<std::string>{});
        }
    }
    // left with "Izlaz" the edit is saved, and the weights follow it
    long doc = make_doc({});
    long line = make_line(doc, {.bruto = "20", .kolicina = "14", .crates = {{"GPL", "10"}},
                                .allocations = {{"PR01-000001", "GPL", "10", "14.00"}}});
    document_controls d(doc);
    scripted_user user;
    w_otkupm1_d* f = d.open_line(line);
    ASSERT_NE(f, nullptr);
    // The same edit again, but now "Izlaz" saves it. The stored line moves to 30 and 24, so the
    // allocation weight of 24.00 is already right and needs no setting back.
    type(*f, "bruto", "30");
    f->cb_cancel->press();
    settle();
    EXPECT_EQ(seen("SELECT bruto || ' / ' || kolicina FROM otkupm1 WHERE auto_id = " + std::to_string(line)),
              "30.000 / 24.000");
    EXPECT_EQ(crate_pallet_breaches(db_name(), {line}), std::vector<std::string>{});
}

TEST_F(line_form, closed_by_the_frame_with_crates_left_over_a_new_line_stays_with_everything_it_holds) {
    long doc = make_doc({});
    document_controls d(doc);
    scripted_user user;
    window_ref w = d.open_new();
    ASSERT_TRUE(w);
    auto* f = static_cast<w_otkupm1_d*>(w.data());
    const long id = f->otkupm1_auto_id;
    // stored by the crate form, which did not re-read the panel
    add_rows(doc, id, {{"GPL", "8"}}, {{"PR01-000001", "GPL", "5"}});
    user.expect_message("Nije uradjena sva raspodela po paletama!");
    // A false answer means the form refused to close, so the caller must not treat the window as
    // gone.
    EXPECT_FALSE(f->close_window());
    user.verify();
    EXPECT_TRUE(is_open(w));
    // The test read no panel and asked for no recount, yet the field shows 8 - 5 = 3. Closing
    // therefore counts what is stored now, not what the panels last showed.
    EXPECT_EQ(f->em_nerasporedjeno->get_text(), "3");
    EXPECT_EQ(count_of("amb_promet", id), 1);
    EXPECT_EQ(count_of("otkupm1_palete", id), 1);
    // The 3 missing crates are placed on a second pallet. The next close finds nothing left over
    // and deletes the crates and both allocations of the unsaved line.
    add_rows(doc, id, {}, {{"PR01-000002", "GPL", "3"}});
    f->close_window();
    settle();
    EXPECT_FALSE(is_open(w));
    EXPECT_EQ(crate_pallet_breaches(db_name(), {id}), std::vector<std::string>{});
    EXPECT_EQ(count_of("otkupm1_palete", id), 0);
}

// The form must open on the codes stored with the line even when the registers no longer know
// them. The code stays visible and only the name looked up from it is empty.
TEST_F(line_form, a_line_whose_codes_left_the_registers_still_opens) {
    long doc = make_doc({});
    long line = make_line(doc, {.roba = "GONE", .t = "99", .bruto = "5", .cena = "100.00"});
    document_controls d(doc);
    scripted_user user;
    w_otkupm1_d* w = d.open_line(line);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->dw_1->dv().row_count(), 1);
    EXPECT_EQ(item(*w, "roba"), "GONE");
    EXPECT_EQ(item(*w, "naziv"), "");
    // an unknown tariff carries no VAT, whatever the tariff read before it
    w->m_pre_koef = decimal::of("0.5");
    w->azur_nerasporedjeno();
    // The 0.5 planted above must be replaced by 0. If it survived, 5 x 100.00 = 500 would carry a
    // VAT of 250; instead the VAT is 0 and the whole 500 is the amount without it.
    EXPECT_EQ(w->m_pre_koef, decimal(0));
    EXPECT_EQ(w->dw_1->dv().get_item_number(1, "s_pdv"), decimal(0));
    EXPECT_EQ(w->dw_1->dv().get_item_number(1, "s_fakt"), decimal(500));
    w->cb_cancel->press();
    settle();
}

}  // namespace
}  // namespace otkup::testing
