// The crates a producer brings back, recorded from the purchase-line form: the movement is
// stored for the line and the line's tare and net weight follow.
#include <gtest/gtest.h>

#include "form_support.h"
#include "host/services/records.h"
#include "lines/w_otkupm1_d.h"
#include "packaging/w_otkup_amb_d.h"
#include "support/builders.h"

namespace otkup::testing::packaging {
namespace {

// Follows two crate movements from the forms to the database. SetUp stores document D1 with one
// line and reads both into two controls that play the calling form; open_line passes those
// controls to f_izmeni, and bring_back enters one movement through the crate form opened from the
// line. The test checks the line's net weight after each movement and compares the stored rows at
// the end. The two view definitions select by the document code D1, so they depend on what SetUp
// inserts.
std::shared_ptr<data_view_def> header_def() {
    auto d = std::make_shared<data_view_def>();
    d->name = "test_road_header_view";
    d->select = "SELECT auto_id, dokument, vrsta, godina, datum, nalog, rj, komitent, u_pdv, status, radi_se_raspored"
                " FROM public.otkupm WHERE dokument = 'D1'";
    // These pairs name the same eleven columns, in the same order, as the SELECT above; a change
    // to one has to be made in the other.
    for (auto [n, t] : std::initializer_list<std::pair<const char*, col_type>>{
             {"auto_id", col_type::integer}, {"dokument", col_type::text}, {"vrsta", col_type::text},
             {"godina", col_type::integer}, {"datum", col_type::date}, {"nalog", col_type::text},
             {"rj", col_type::text}, {"komitent", col_type::text}, {"u_pdv", col_type::text},
             {"status", col_type::integer}, {"radi_se_raspored", col_type::integer}})
        d->columns.push_back({.name = n, .type = t});
    return d;
}
std::shared_ptr<data_view_def> lines_def() {
    auto d = std::make_shared<data_view_def>();
    d->name = "test_road_lines_view";
    // Only the key is read, because auto_id is the column open_line names to f_izmeni.
    d->select = "SELECT auto_id FROM public.otkupm1 WHERE dokument = 'D1' ORDER BY auto_id";
    d->columns = {{.name = "auto_id", .type = col_type::integer, .key = true}};
    return d;
}

class line_road : public form_world {
protected:
    void SetUp() override {
        form_world::SetUp();
        transaction& t = sqlca();
        insert_header(t, {.dokument = "D1", .datum = "2024-06-01", .nalog = "D1/600", .rj = "U1", .konto = "4354",
                          .konto_rob = "1320", .komitent = "P1", .u_pdv = "1", .status = 1, .radi_se_raspored = 0});
        ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
        // The figures agree with each other before any crate is recorded: 100 gross less 2 of
        // other tare gives the quantity 98, which the test checks first.
        insert_line(t, {.dokument = "D1", .roba = "100001", .jm = "kg", .t = "2", .stopa = "10", .bruto = "100",
                        .ostalo_tara = "2", .kolicina = "98", .fakt_cena_sa_pdv = "50", .pdv_moze = "1"});
        ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
        ASSERT_EQ(t.f_commit(), 0);
        header.set_data_object(header_def());
        header.set_transaction(t);
        ASSERT_EQ(header.retrieve(), 1);
        header.set_row(1);
        lines.set_data_object(lines_def());
        lines.set_transaction(t);
        ASSERT_EQ(lines.retrieve(), 1);
        lines.set_row(1);
    }

    w_otkupm1_d* open_line() {
        stru_azur s;
        s.dw = &lines;
        s.dw1 = &header;
        s.m_t = "2";
        window_ref into;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. The caller has to check the pointer, which is also null when the window
        // is of another class.
        EXPECT_EQ(f_izmeni(s, "auto_id", "w_otkupm1_d", into), 1);
        opened.push_back(into);
        settle();
        return dynamic_cast<w_otkupm1_d*>(into.data());
    }
    // "+" of the crate panel, then the crate form as the clerk fills it.
    void bring_back(w_otkupm1_d& line, const char* sif_amb, const char* razduzenje) {
        line.cb_amb_plus->press();
        settle();
        auto* f = dynamic_cast<w_otkup_amb_d*>(win::w_azur1.data());
        // A fatal failure here leaves only this helper; the test that called it goes on to its
        // next check.
        ASSERT_NE(f, nullptr);
        opened.push_back(f);
        type(*f->dw_1, "sif_amb", sif_amb);
        type(*f->dw_1, "razduzenje", razduzenje);
        f->cb_ok->press();
        settle();
        // The form is still there after the save, so it is left through its own button, and the
        // test expects the panel to be re-read by then.
        f->cb_cancel->press();
        settle();
    }

    // open_line hands out the addresses of both controls. As members they outlive the forms, which
    // TearDown closes before the fixture is destroyed.
    dw_control header{nullptr, "dw_1"};
    dw_control lines{nullptr, "dw_grid1"};
};

TEST_F(line_road, crates_brought_back_lower_the_lines_net_weight) {
    scripted_user user;
    w_otkupm1_d* line = open_line();
    ASSERT_NE(line, nullptr);
    ASSERT_GT(line->otkupm1_auto_id, 0);
    EXPECT_EQ(line->dw_1->dv().get_item_number(1, "kolicina"), decimal(98));

    // 8 crates of 1,250 kg: 100 - 2 - 10
    bring_back(*line, "A1", "8");
    EXPECT_EQ(line->dw_amb->dv().row_count(), 1) << "Izlaz re-read the crate panel";
    line->azur_nerasporedjeno();  // as the focus coming back to the panel's buttons does
    EXPECT_EQ(line->dw_1->dv().get_item_number(1, "kolicina"), decimal(88));

    // and 5 of 0,800 kg more: 4 kg less again
    bring_back(*line, "A2", "5");
    line->azur_nerasporedjeno();
    // The tare adds up over the movements: 100 - 2 - (8 x 1.25 + 5 x 0.8) = 84. Had the second
    // movement replaced the first, 94 would stand here.
    EXPECT_EQ(line->dw_1->dv().get_item_number(1, "kolicina"), decimal(84));
    // Only the kind and the count were typed, so journal, document kind, partner and date must
    // have been filled in by the forms. concat_ws skips nulls, so a value left empty shows up as a
    // shorter row.
    EXPECT_EQ(admin_exec(db_name(), "SELECT string_agg(concat_ws('|', sif_amb, razduzenje, nalog, vrsta, komitent, datum),"
                                    " ',' ORDER BY sif_amb) FROM public.amb_promet WHERE otkupm1_auto_id = " +
                                        std::to_string(line->otkupm1_auto_id)),
              "A1|8.00|D1/600|600|P1|2024-06-01,A2|5.00|D1/600|600|P1|2024-06-01");
    user.verify();
}

}  // namespace
}  // namespace otkup::testing::packaging
