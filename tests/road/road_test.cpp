// The road of one purchase through the program, as a clerk of the demo company walks it: from
// "&Otkup" in the main window, a new document of the intake unit, a line of raspberries with
// the crates brought back, the crates put on a pallet opened on the way, the line saved, the
// purchase form printed, to "&Knjiži".
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "host/db/transaction.h"
#include "host/ancestors/startup.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "lines/w_otkupm1_d.h"
#include "packaging/w_otkup_amb_d.h"
#include "pallets/w_otkupm1_palete_d.h"
#include "pallets/w_otvorene_paleteh.h"
#include "purchase/w_otkupm.h"
#include "purchase/w_otkupm_d.h"
#include "shell/w_otkup_glavni.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

class purchase_road : public window_db_test {
protected:
    void TearDown() override {
        settle();
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            if (*it && !(*it)->is_closed()) (*it)->close_window();
        settle();
        window_db_test::TearDown();
    }

    // The form or document the last "&Dodaj", "I&zmeni" or "+" opened.
    template <class W>
    W* opened_form() {
        settle();
        auto* w = dynamic_cast<W*>(win::w_azur1.data());
        EXPECT_NE(w, nullptr);
        if (w) opened.push_back(w);
        return w;
    }
    // Focus back on a button of the line, as after a child form closed: the line recomputes.
    static void focus(w_otkupm1_d& line, button& b) {
        line.widget()->activateWindow();
        b.setFocus();
        QApplication::processEvents();
        settle();
    }
    std::string seen(const std::string& sql) { return admin_exec(db_name(), sql); }

    std::vector<window_ref> opened;
};

TEST_F(purchase_road, from_otkup_to_knjizi) {
    scripted_user user;
    // (1) "&Otkup" opens the document list
    auto* main_window = dynamic_cast<w_otkup_glavni*>(open_sheet("w_otkup_glavni"));
    ASSERT_NE(main_window, nullptr);
    opened.push_back(main_window);
    settle();
    main_window->cb_1->press();
    settle();
    auto* list = dynamic_cast<w_otkupm*>(window_variable("w_otkupm").data());
    ASSERT_NE(list, nullptr);
    opened.push_back(list);

    // (2) a new document, (3) saved once its partner and unit are in
    list->cb_dodaj->press();
    w_otkupm_d* doc = opened_form<w_otkupm_d>();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->tab_1->isEnabled());
    const std::string dokument = doc->dw_1->dv().get_item_string(1, "dokument");
    const std::string nalog = dokument + "/600";
    type(*doc->dw_1, "komitent", "K00004");
    type(*doc->dw_1, "rj", "PR01");
    doc->cb_snimi->press();
    settle();
    user.verify();
    ASSERT_TRUE(doc->tab_1->isEnabled());
    EXPECT_EQ(seen("SELECT radi_se_raspored || '/' || status FROM otkupm WHERE nalog = '" + nalog + "'"), "1/1")
        << "the intake unit's documents distribute their crates";

    // (4) a line of the document, (5) its goods
    doc->cb_dodaj->press();
    w_otkupm1_d* line = opened_form<w_otkupm1_d>();
    ASSERT_NE(line, nullptr);
    const long line_key = line->otkupm1_auto_id;
    ASSERT_GT(line_key, 0);
    type(*line->dw_1, "roba", "100001");
    type(*line->dw_1, "bruto", "130");
    type(*line->dw_1, "ostalo_tara", "1");
    EXPECT_EQ(line->dw_1->dv().get_item_number(1, "fakt_cena_sa_pdv"), decimal(240)) << "the goods' price";

    // (6) the crates brought back: 40 plastic crates of 0,6 kg
    line->cb_amb_plus->press();
    auto* crates = opened_form<w_otkup_amb_d>();
    ASSERT_NE(crates, nullptr);
    type(*crates->dw_1, "sif_amb", "GPL");
    type(*crates->dw_1, "razduzenje", "40");
    crates->cb_ok->press();
    settle();
    crates->cb_cancel->press();
    focus(*line, *line->cb_pal_plus);
    EXPECT_EQ(line->dw_1->dv().get_item_number(1, "kolicina"), decimal(105)) << "130 - 1 - 40 x 0,6";
    EXPECT_EQ(line->em_nerasporedjeno->get_text(), "40");

    // (7) the crates on a pallet opened on the way: the code typed is no open pallet, so the
    // open-pallet list opens; a new pallet is proposed, confirmed and chosen
    line->cb_pal_plus->press();
    auto* alloc = opened_form<w_otkupm1_palete_d>();
    ASSERT_NE(alloc, nullptr);
    std::string new_pallet;
    user.expect_window("w_otvorene_paleteh", [&](window& w) {
        auto& l = dynamic_cast<w_otvorene_paleteh&>(w);
        l.cb_dodaj_paletu->press();
        new_pallet = l.em_nova_paleta->get_text();
        l.cb_potvrdi->press();
        ASSERT_TRUE(l.choose_value(new_pallet));
    });
    type(*alloc->dw_1, "sif_pal", "NOVA");
    EXPECT_EQ(new_pallet.rfind("PR01-", 0), 0u) << new_pallet;
    EXPECT_EQ(alloc->dw_1->dv().get_item_string(1, "sif_pal"), new_pallet);
    user.expect_pick("w_amb_raspodelah", "GPL");
    type(*alloc->dw_1, "sif_amb", "?");
    EXPECT_EQ(alloc->dw_1->dv().get_item_number(1, "kol_amb"), decimal(40));
    alloc->cb_ok->press();
    settle();
    alloc->cb_cancel->press();
    focus(*line, *line->cb_pal_plus);
    EXPECT_EQ(line->em_nerasporedjeno->get_text(), "0");
    user.expect_message("Raspored je završen!");
    line->cb_pal_plus->press();
    settle();
    user.verify();

    // (8) the line saved and left
    window_ref line_ref(line);
    line->cb_ok->press();
    settle();
    user.verify();
    EXPECT_TRUE(line_ref.isNull()) << "closed and gone";
    EXPECT_EQ(seen("SELECT kolicina FROM otkupm1 WHERE auto_id = " + std::to_string(line_key)), "105.000");
    EXPECT_EQ(seen("SELECT sif_pal || ':' || kol_amb || ':' || kolicina || ':' || dug FROM otkupm1_palete"
                   " WHERE otkupm1_auto_id = " + std::to_string(line_key)),
              new_pallet + ":40.00:105.00:true");
    EXPECT_EQ(doc->dw_grid1->dv().row_count(), 1) << "the document lists its own line, not every document's";

    // (9) the purchase form in two copies, (10) posted
    user.expect_print("d_otkupm_print", 2);
    doc->cb_stampa->press();
    settle();
    user.verify();
    doc->cb_knjizi->press();
    settle();
    user.verify();
    EXPECT_EQ(seen("SELECT status FROM otkupm WHERE nalog = '" + nalog + "'"), "0");
    EXPECT_FALSE(doc->cb_knjizi->isEnabled()) << "a posted document opens read-only";
}

}  // namespace
}  // namespace otkup::testing
