// The road of one purchase by the keyboard alone, in the frame as the clerk has it: every window
// opens with the focus on its first stop, Tab goes through the stops each form numbers and never
// out of the sheet, a field entered by Tab takes the typed text in place of the old one, and the
// pick lists answer the row the arrows marked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

#include "host/ancestors/startup.h"
#include "host/db/transaction.h"
#include "host/ui/frame/w_proba_frame.h"
#include "lines/w_otkupm1_d.h"
#include "packaging/w_otkup_amb_d.h"
#include "pallets/w_amb_raspodelah.h"
#include "pallets/w_otkupm1_palete_d.h"
#include "pallets/w_otvorene_paleteh.h"
#include "purchase/w_otkupm.h"
#include "purchase/w_otkupm_d.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

class keyboard_road : public window_db_test {
protected:
    void SetUp() override {
        window_db_test::SetUp();
        frame = open_frame();
        frame->show();
        activate(frame);
    }
    void TearDown() override {
        settle();
        close_sheets(*frame);
        close_frame();
        window_db_test::TearDown();
    }
    std::string seen(const std::string& sql) { return admin_exec(db_name(), sql); }

    // The name of the control (or data view column) that has the focus.
    static std::string focus_name() {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) return w->objectName().toStdString();
        return "(none)";
    }
    // Where Tab goes from the focus on: `n` stops.
    static std::vector<std::string> tab_round(int n, int key = Qt::Key_Tab) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            press(key);
            out.push_back(focus_name());
        }
        return out;
    }
    template <class W>
    W* last_form() {
        settle();
        return dynamic_cast<W*>(win::w_azur1.data());
    }
    // The current row of a pick list, moved by the arrow keys until its code reads `wanted`.
    static bool arrow_to(w_help& list, const std::string& wanted) {
        for (int i = 0; i < 40; ++i) {
            const long r = list.dw_browse->get_row();
            if (r > 0 && list.dw_browse->dv().get_item(r, list.kljuc).display() == wanted) return true;
            press(Qt::Key_Down);
        }
        return false;
    }
    // The focus of a pick list is on its rows, not on the control that holds them.
    static void expect_focus_on_rows(w_help& list) {
        QWidget* f = QApplication::focusWidget();
        EXPECT_TRUE(qobject_cast<QTableView*>(f) && list.dw_browse->isAncestorOf(f)) << focus_name();
    }

    w_proba_frame_t* frame = nullptr;
};

TEST_F(keyboard_road, the_main_window_opens_on_its_first_button_and_tab_goes_by_its_numbers) {
    ASSERT_NE(open_sheet("w_otkup_glavni"), nullptr);
    settle();
    EXPECT_EQ(focus_name(), "cb_1");
    // the report list is one stop, its field (the hidden clock is none)
    EXPECT_EQ(tab_round(12), (std::vector<std::string>{"cb_2", "cb_3", "cb_4", "cb_5", "cb_podesavanje", "cb_6",
                                                       "ddlb_izvestaji", "cb_7", "cb_8", "cb_9", "cb_cancel", "cb_1"}));
    EXPECT_EQ(frame->mdi()->subWindowList().size(), 1) << "nothing opened on the way";
}

TEST_F(keyboard_road, a_purchase_without_the_mouse) {
    scripted_user user;
    auto* list = dynamic_cast<w_otkupm*>(open_sheet("w_otkupm"));
    ASSERT_NE(list, nullptr);
    settle();
    press(Qt::Key_D, Qt::AltModifier);
    auto* doc = last_form<w_otkupm_d>();
    ASSERT_NE(doc, nullptr);

    // the header: entries in their order, then the enabled buttons; round the sheet only
    EXPECT_EQ(focus_name(), "dokument") << "a new document opens on its first entry";
    // (the line buttons wait for the first save)
    EXPECT_EQ(tab_round(10), (std::vector<std::string>{"datum", "komitent", "rj", "cb_snimi", "cb_stampa", "cb_knjizi",
                                                       "cb_cancel", "cb_kom_kr", "dokument", "datum"}));
    EXPECT_EQ(tab_round(2, Qt::Key_Backtab), (std::vector<std::string>{"dokument", "cb_kom_kr"}));
    EXPECT_EQ(frame->mdi()->activeSubWindow(), doc->container()) << "Tab never leaves the sheet";
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focus_name(), "komitent");
    type_keys("K00004");
    press(Qt::Key_Tab);
    type_keys("PR01");
    press(Qt::Key_Tab);
    ASSERT_EQ(focus_name(), "cb_snimi");
    press(Qt::Key_Space);
    user.verify();
    ASSERT_TRUE(doc->tab_1->isEnabled()) << "saved";

    // the line: its fields, then "+" 20 ... "Izlaz" 70; the panels' lists are no stops
    press(Qt::Key_D, Qt::AltModifier);
    auto* line = last_form<w_otkupm1_d>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(focus_name(), "roba") << "a new line opens on the goods";
    type_keys("100001");
    press(Qt::Key_Tab);
    ASSERT_EQ(focus_name(), "bruto");
    type_keys("130");  // over "0,00": the field entered by Tab holds its text selected
    press(Qt::Key_Tab);
    EXPECT_EQ(line->dw_1->dv().get_item_number(1, "bruto"), decimal(130));
    ASSERT_EQ(focus_name(), "ostalo_tara");
    type_keys("1");
    press(Qt::Key_Tab);
    EXPECT_EQ(line->dw_1->dv().get_item_number(1, "ostalo_tara"), decimal(1));
    ASSERT_EQ(focus_name(), "cb_amb_plus") << "the other tare sends the focus to the crates";
    EXPECT_EQ(tab_round(7), (std::vector<std::string>{"cb_amb_minus", "cb_pal_plus", "cb_pal_minus", "cb_ok",
                                                      "cb_cancel", "roba", "bruto"}));
    EXPECT_EQ(tab_round(3, Qt::Key_Backtab), (std::vector<std::string>{"roba", "cb_cancel", "cb_ok"}));
    for (int i = 0; i < 4; ++i) press(Qt::Key_Backtab);
    ASSERT_EQ(focus_name(), "cb_amb_plus");

    // the crates brought back
    press(Qt::Key_Space);
    auto* crates = last_form<w_otkup_amb_d>();
    ASSERT_NE(crates, nullptr);
    EXPECT_EQ(focus_name(), "sif_amb") << "the crate form opens on its first entry";
    type_keys("GPL");
    press(Qt::Key_Tab);
    ASSERT_EQ(focus_name(), "razduzenje");
    type_keys("40");
    press(Qt::Key_Tab);
    ASSERT_EQ(focus_name(), "zaduzenje");
    type_keys("0");
    press(Qt::Key_Tab);
    ASSERT_EQ(focus_name(), "cb_ok");
    press(Qt::Key_Space);
    press(Qt::Key_Tab);
    ASSERT_EQ(focus_name(), "cb_cancel");
    press(Qt::Key_Space);
    settle();
    EXPECT_EQ(seen("SELECT razduzenje || '/' || zaduzenje FROM amb_promet WHERE otkupm1_auto_id = " +
                   std::to_string(line->otkupm1_auto_id)),
              "40.00/0.00");
    EXPECT_EQ(frame->mdi()->activeSubWindow(), line->container()) << "back in the line";
    EXPECT_EQ(focus_name(), "cb_amb_plus");
    EXPECT_EQ(line->dw_1->dv().get_item_number(1, "kolicina"), decimal(105)) << "130 - 1 - 40 x 0,6";

    // the crates on a pallet opened in the open-pallet list
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focus_name(), "cb_pal_plus");
    press(Qt::Key_Space);
    auto* alloc = last_form<w_otkupm1_palete_d>();
    ASSERT_NE(alloc, nullptr);
    EXPECT_EQ(focus_name(), "sif_pal") << "the allocation form opens on its first entry";
    std::string new_pallet;
    user.expect_window("w_otvorene_paleteh", [&](window& w) {
        auto& l = dynamic_cast<w_otvorene_paleteh&>(w);
        show_modal(w);
        expect_focus_on_rows(l);
        press(Qt::Key_Tab);
        ASSERT_EQ(focus_name(), "cb_dodaj_paletu");
        press(Qt::Key_Space);
        new_pallet = l.em_nova_paleta->get_text();
        expect_focus_on_rows(l);
        EXPECT_EQ(tab_round(3), (std::vector<std::string>{"cb_dodaj_paletu", "em_nova_paleta", "cb_potvrdi"}));
        press(Qt::Key_Space);
        expect_focus_on_rows(l);
        EXPECT_EQ(l.dw_browse->get_row(), 1) << "after a re-read the first row is current";
        ASSERT_TRUE(arrow_to(l, new_pallet)) << new_pallet;
        EXPECT_GT(l.dw_browse->get_row(), 1) << "the new pallet is not the first row";
        press(Qt::Key_Return);
        EXPECT_TRUE(w.is_closed()) << "Enter answers the marked row";
    });
    type_keys("NOVA");
    press(Qt::Key_Tab);
    user.verify();
    activate(frame);  // the frame is active again once the list has gone
    EXPECT_EQ(new_pallet.rfind("PR01-", 0), 0u) << new_pallet;
    EXPECT_EQ(alloc->dw_1->dv().get_item_string(1, "sif_pal"), new_pallet);
    ASSERT_EQ(focus_name(), "sif_amb");
    user.expect_window("w_amb_raspodelah", [&](window& w) {
        show_modal(w);
        expect_focus_on_rows(dynamic_cast<w_help&>(w));
        press(Qt::Key_Return);
        EXPECT_TRUE(w.is_closed()) << "Enter answers as \"&Izlaz\" does";
    });
    type_keys("?");
    press(Qt::Key_Tab);
    user.verify();
    activate(frame);
    EXPECT_EQ(alloc->dw_1->dv().get_item_string(1, "sif_amb"), "GPL");
    EXPECT_EQ(alloc->dw_1->dv().get_item_number(1, "kol_amb"), decimal(40));
    ASSERT_EQ(focus_name(), "kol_amb");
    press(Qt::Key_Tab);
    ASSERT_EQ(focus_name(), "cb_ok");
    press(Qt::Key_Space);
    press(Qt::Key_Tab);
    ASSERT_EQ(focus_name(), "cb_cancel");
    press(Qt::Key_Space);
    settle();
    EXPECT_EQ(focus_name(), "cb_pal_plus");
    EXPECT_EQ(line->em_nerasporedjeno->get_text(), "0");

    // the line saved and left
    const long line_key = line->otkupm1_auto_id;
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focus_name(), "cb_ok");
    window_ref line_ref(line);
    press(Qt::Key_Space);
    settle();
    user.verify();
    EXPECT_TRUE(line_ref.isNull()) << "saved and left";
    EXPECT_EQ(seen("SELECT bruto || '/' || ostalo_tara || '/' || kolicina FROM otkupm1 WHERE auto_id = " +
                   std::to_string(line_key)),
              "130.000/1.00/105.000");
    EXPECT_EQ(seen("SELECT sif_pal || ':' || kol_amb FROM otkupm1_palete WHERE otkupm1_auto_id = " +
                   std::to_string(line_key)),
              new_pallet + ":40.00");
}

}  // namespace
}  // namespace otkup::testing
