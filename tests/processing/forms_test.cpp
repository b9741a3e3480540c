// The two line forms of a processing document: the consumed pallet, checked against the closed
// single-goods pallets, and the obtained goods with its box count, proposed price and value.
#include "fixture.h"
#include "processing/w_otkup_obr_rob.h"
#include "processing/w_otkup_obr_rob2_d.h"
#include "processing/w_otkup_obr_rob_palete_d.h"
#include "processing/w_otkup_obr_robd.h"

namespace otkup::testing::processing {
namespace {

// Opens the two line forms from one stored document, number 70, and checks how typing into one
// field changes the others. SetUp leaves that document's window in doc, with two consumed pallets
// and no obtained goods. add_on gives a grid the focus and presses the add button, and the form
// that opens depends on that grid. The tests with a case table open a new form for each case and
// close it again, so no typed value carries over to the next.
class line_forms : public processing_test {
protected:
    void SetUp() override {
        processing_test::SetUp();
        // goods of 12 kg a box and goods without a quantity per box; a closed pallet without goods
        admin("INSERT INTO rob_sif (roba, roba_naziv, jm, konverzija_jm) VALUES ('T12', 'Dvanaest', 'kg', 12),"
              " ('T0', 'Bez kutija', 'kg', 0) ON CONFLICT DO NOTHING;"
              " INSERT INTO paleta_sif (sif_pal, roba, zatvorena, mix) VALUES ('S-E', NULL, 1, 0)");
        document("70", 1);
        consumed("70", "S-A");
        consumed("70", "S-B");
        w_otkup_obr_rob* l = keep<w_otkup_obr_rob>(open_sheet("w_otkup_obr_rob"));
        // Row 1 is document 70, since the base SetUp deletes all documents and one has been added
        // since.
        l->dw_browse->set_row(1);
        win::w_azur1 = nullptr;
        l->cb_izmena->press();
        doc = keep<w_otkup_obr_robd>(win::w_azur1.data());
        // A fatal failure in SetUp keeps the test body from running, so the tests use doc without
        // checking it.
        ASSERT_TRUE(doc);
    }
    template <class W>
    W* add_on(d_grid* grid) {
        // The focus call must come before the press, because the add button opens the form of the
        // current grid. If the form is not a W, keep records a failure and returns null.
        grid->on_getfocus();
        win::w_azur1 = nullptr;
        doc->cb_dodaj->press();
        return keep<W>(win::w_azur1.data());
    }
    w_otkup_obr_robd* doc = nullptr;
};

TEST_F(line_forms, a_consumed_pallet_must_be_closed_and_of_single_goods) {
    struct case_t {
        const char* typed;
        const char* picked;  // null: no pick list
        const char* sif_pal;
        const char* roba;
        const char* naziv;
    } cases[] = {
        {"S-A", nullptr, "S-A", "100001", "Malina Vilamet I klasa"},
        {"S-O", "S-B", "S-B", "100003", "Kupina Čačanska bestrna"},     // open
        {"M-2", "S-A", "S-A", "100001", "Malina Vilamet I klasa"},     // closed but mixed
        {"NEMA", "S-B", "S-B", "100003", "Kupina Čačanska bestrna"},    // no such pallet
        {"s-a", "S-A", "S-A", "100001", "Malina Vilamet I klasa"},     // compared as typed
        {"S-E", nullptr, "S-E", "", ""},                              // closed, but no goods on it
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.typed);
        scripted_user user;
        // The pick is queued just for the cases where the typed pallet is refused. The form must
        // then hold the picked pallet with its goods and name, and nothing of what was typed.
        if (c.picked) user.expect_pick("w_zatvorene_paleteh", c.picked);
        auto* p = add_on<w_otkup_obr_rob_palete_d>(doc->dw_grid1);
        ASSERT_TRUE(p);
        ASSERT_TRUE(type(*p->dw_1, "sif_pal", c.typed));
        user.verify();
        EXPECT_EQ(item(*p->dw_1, "sif_pal").str(), c.sif_pal);
        EXPECT_EQ(item(*p->dw_1, "roba").str(), c.roba);
        EXPECT_EQ(item(*p->dw_1, "roba_naziv").str(), c.naziv);
        EXPECT_EQ(p->m_sif_pal, c.sif_pal);
        // the new row carries the document's key as the header held it
        EXPECT_EQ(item(*p->dw_1, "dokument").str(), "70");
        EXPECT_EQ(item(*p->dw_1, "vrsta").str(), "605");
        EXPECT_EQ(item(*p->dw_1, "godina").whole(), 2024);
        // The row has its auto_id although the form was never confirmed, so the number does not
        // wait for a save.
        EXPECT_GT(item(*p->dw_1, "auto_id").whole(), 0);
        p->close_window();
    }
}

TEST_F(line_forms, the_box_count_follows_the_quantity_only_while_it_is_zero) {
    struct case_t {
        const char* what;
        const char* roba;
        const char* br_kutija;  // typed before the quantity; null: left empty
        const char* kolicina;
        // Empty and 0 are different cases: an empty count is left alone, while 0 asks for a count
        // to be worked out.
        std::optional<long> boxes;  // nullopt: empty
        bool warning;
    } cases[] = {
        {"an empty count stays empty", "T12", nullptr, "100", std::nullopt, false},
        {"8.33 boxes", "T12", "0", "100", 8, false},
        {"8.5 boxes round away from zero", "T12", "0", "102", 9, false},
        {"a typed count stays", "T12", "7", "100", 7, false},
        {"no quantity per box", "T0", "0", "100", 0, true},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        scripted_user user;
        auto* g = add_on<w_otkup_obr_rob2_d>(doc->dw_2);
        ASSERT_TRUE(g);
        dw_control& f = *g->dw_1;
        // The quantity is typed last because it sets off the calculation, which needs goods, price
        // and count in place. For T12, 100 / 12 = 8.33 gives 8 and 102 / 12 = 8.5 gives 9; a count
        // of 7 is kept although 8 would be worked out.
        ASSERT_TRUE(type(f, "roba", c.roba));
        ASSERT_TRUE(type(f, "cena", "2"));
        if (c.br_kutija) {
            ASSERT_TRUE(type(f, "br_kutija", c.br_kutija));
        }
        // Taken before the quantity, so the T0 case can show that the value did not move although
        // the quantity itself was accepted.
        const value before = item(f, "vrednost");
        if (c.warning) user.expect_message(w_otkup_obr_rob2_d::no_conversion_message);
        ASSERT_TRUE(type(f, "kolicina", c.kolicina));
        user.verify();
        EXPECT_EQ(item(f, "kolicina").num(), decimal::of(c.kolicina));
        if (c.boxes) {
            EXPECT_EQ(item(f, "br_kutija").num(), decimal(*c.boxes));
        } else {
            EXPECT_TRUE(item(f, "br_kutija").is_null());
        }
        // the warning ends the check before the value; otherwise price times quantity
        if (c.warning) {
            EXPECT_EQ(item(f, "vrednost"), before);
        } else {
            EXPECT_EQ(item(f, "vrednost").num(), decimal(2) * decimal::of(c.kolicina));
        }
        g->close_window();
    }
}

TEST_F(line_forms, the_value_is_the_rounded_product_and_a_typed_one_stays_until_the_next_change) {
    scripted_user user;
    auto* g = add_on<w_otkup_obr_rob2_d>(doc->dw_2);
    ASSERT_TRUE(g);
    dw_control& f = *g->dw_1;
    ASSERT_TRUE(type(f, "roba", "T12"));
    // The comma is the decimal sign in typed numbers: 12,345 is a little over twelve.
    ASSERT_TRUE(type(f, "cena", "12,345"));
    ASSERT_TRUE(type(f, "kolicina", "10,005"));
    EXPECT_EQ(item(f, "vrednost").num(), decimal::of("123.51"));  // 123.511725
    ASSERT_TRUE(type(f, "vrednost", "100"));
    EXPECT_EQ(item(f, "vrednost").num(), decimal(100));
    // The box count is no factor of the value, yet changing it works the value out again and
    // overwrites the typed 100.
    ASSERT_TRUE(type(f, "br_kutija", "3"));
    EXPECT_EQ(item(f, "vrednost").num(), decimal::of("123.51"));
    // an empty price empties the value
    ASSERT_TRUE(type(f, "cena", ""));
    // The result is null and not 0, so a line without a price can be told from one worth nothing.
    EXPECT_TRUE(item(f, "vrednost").is_null());
}

TEST_F(line_forms, the_price_is_proposed_for_the_header_date_as_it_stands_and_stays_after_a_warning) {
    scripted_user user;
    auto* g = add_on<w_otkup_obr_rob2_d>(doc->dw_2);
    ASSERT_TRUE(g);
    dw_control& f = *g->dw_1;
    ASSERT_TRUE(type(f, "roba", "200001"));
    // The price is the net value over the net quantity on account 1320 up to 15 July, for all
    // goods together: (1000 + 600 - 300) / (100 + 50 - 30) = 1300 / 120 = 10.833. The row of 20
    // July and the one on account 1330 stay out.
    EXPECT_EQ(item(f, "cena").num(), decimal::of("10.833"));
    // the same proposal for other goods; a count of 0 with no quantity per box warns
    ASSERT_TRUE(type(f, "kolicina", "3"));
    ASSERT_TRUE(type(f, "br_kutija", "0"));
    const value vrednost = item(f, "vrednost");
    user.expect_message(w_otkup_obr_rob2_d::no_conversion_message);
    ASSERT_TRUE(type(f, "roba", "T0"));
    user.verify();
    EXPECT_EQ(item(f, "roba").str(), "T0");
    EXPECT_EQ(item(f, "cena").num(), decimal::of("10.833"));
    EXPECT_EQ(item(f, "vrednost"), vrednost);
    // an unsaved earlier date in the header: no ledger row counts, no price, no value
    ASSERT_TRUE(type(*doc->dw_1, "datum", "01.07.2024"));
    ASSERT_TRUE(type(f, "roba", "T12"));
    EXPECT_TRUE(item(f, "cena").is_null());
    EXPECT_TRUE(item(f, "vrednost").is_null());
}

TEST_F(line_forms, a_mixed_pallet_is_taken_open_or_closed_and_anything_else_is_picked) {
    struct case_t {
        const char* typed;
        const char* picked;
        const char* sif_pal;
    } cases[] = {{"M-1", nullptr, "M-1"}, {"M-2", nullptr, "M-2"}, {"S-A", "M-2", "M-2"}, {"X", "M-1", "M-1"}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.typed);
        scripted_user user;
        if (c.picked) user.expect_pick("w_miks_paleteh", c.picked);
        auto* g = add_on<w_otkup_obr_rob2_d>(doc->dw_2);
        ASSERT_TRUE(g);
        ASSERT_TRUE(type(*g->dw_1, "sif_pal", c.typed));
        user.verify();
        EXPECT_EQ(item(*g->dw_1, "sif_pal").str(), c.sif_pal);
        g->close_window();
    }
}

TEST_F(line_forms, opening_a_line_takes_the_current_goods_account) {
    scripted_user user;
    line("70", "M-1", "200001", "1", "1", "1");
    admin("UPDATE otkup_obr_rob2 SET konto = '9999' WHERE dokument = '70'");
    // The window was opened in SetUp, before this line existed, so the page is selected again to
    // read it; otherwise dw_2 would have no row 1 to edit.
    doc->tab_1_selectionchanged(1, 1);
    doc->dw_2->on_getfocus();
    doc->dw_2->set_row(1);
    win::w_azur1 = nullptr;
    doc->cb_izmena->press();
    auto* g = keep<w_otkup_obr_rob2_d>(win::w_azur1.data());
    ASSERT_TRUE(g);
    // The stored 9999 is replaced in the form as soon as it opens, with nothing typed. The table
    // gets 1320 when the form is confirmed.
    EXPECT_EQ(item(*g->dw_1, "konto").str(), "1320");
    g->cb_ok->press();
    EXPECT_EQ(admin("SELECT konto FROM otkup_obr_rob2 WHERE dokument = '70'"), "1320");
}

}  // namespace
}  // namespace otkup::testing::processing
