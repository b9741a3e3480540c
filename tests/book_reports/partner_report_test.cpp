// One partner's purchases: what the report counts (posted documents of the period, lines whose
// unit is known), its two summaries, how f_obradi fills and runs it, and its laid-out page.
#include <gtest/gtest.h>

#include <QPointer>

#include "book_reports/w_otkup_promet_robe_po_komitentu_detail.h"
#include "host/db/transaction.h"
#include "host/report/engine.h"
#include "host/ancestors/startup.h"
#include "host/ui/controls/layout_units.h"
#include "host/ui/frame/settings.h"
#include "support/builders.h"
#include "support/qt_db_test.h"
#include "support/scripted_user.h"

using namespace otkup;
using namespace otkup::host;
using namespace otkup::testing;
namespace rep = otkup::host::report;

namespace {

class partner_report : public window_db_test {
protected:
    void SetUp() override {
        window_db_test::SetUp();
        // K00003's purchases, pending on sqlca (which the report reads through) until the test ends:
        //   B1 posted, 10 July, OM03 (type 20): 100001 40 kg, 100003 10 kg, 100001 5 kg
        //   B2 in preparation, 11 July: 100001 100 kg
        //   B3 posted, 12 July, unit XX99 missing from rj: 100003 7 kg
        //   B4 posted, 30 June: 100001 1000 kg
        //   B5 posted, 13 July, MG01 (type 10): 100001 2 kg
        //   B1 of kind 601, posted, without lines
        doc("B1", 0, "2024-07-10", "OM03", {{"100001", "40"}, {"100003", "10"}, {"100001", "5"}});
        doc("B2", 1, "2024-07-11", "OM03", {{"100001", "100"}});
        doc("B3", 0, "2024-07-12", "XX99", {{"100003", "7"}});
        doc("B4", 0, "2024-06-30", "OM03", {{"100001", "1000"}});
        doc("B5", 0, "2024-07-13", "MG01", {{"100001", "2"}});
        // a posted header of another kind with B1's number and year, and no lines of its own
        insert_header(sqlca(), {.dokument = "B1", .vrsta = "601", .datum = "2024-07-10", .nalog = "B1/601", .rj = "OM03",
                                .konto = "4354", .komitent = "K00003", .status = 0});
        ASSERT_EQ(sqlca().sqlcode, sql_ok) << sqlca().sqlerrtext;
        ASSERT_TRUE(post_documents(sqlca())) << sqlca().sqlerrtext;
        dat1 = date::from_ymd(2024, 7, 1);
        dat2 = date::from_ymd(2024, 7, 31);
    }
    void TearDown() override {
        for (auto& w : opened)
            if (w) w->close_window();
        settle();
        window_db_test::TearDown();
    }

    static void doc(const std::string& dokument, int status, const std::string& datum, const std::string& rj,
                    const std::vector<std::pair<std::string, std::string>>& lines) {
        auto& t = sqlca();
        insert_header(t, {.dokument = dokument, .datum = datum, .nalog = dokument + "/600", .rj = rj, .konto = "4354",
                          .komitent = "K00003", .status = status});
        ASSERT_EQ(t.sqlcode, sql_ok) << t.sqlerrtext;
        for (const auto& [roba, kolicina] : lines) {
            insert_line(t, {.dokument = dokument, .roba = roba, .kolicina = kolicina});
            ASSERT_EQ(t.sqlcode, sql_ok) << t.sqlerrtext;
        }
    }

    w_otkup_promet_robe_po_komitentu_detail* open_report() {
        auto* w = dynamic_cast<w_otkup_promet_robe_po_komitentu_detail*>(
            open_sheet("w_otkup_promet_robe_po_komitentu_detail"));
        EXPECT_TRUE(w);
        opened.push_back(w);
        settle();
        return w;
    }

    // Column values of a data view's rows, joined by blanks, one string a row.
    static std::vector<std::string> rows(const data_view& v, const std::vector<const char*>& cols) {
        std::vector<std::string> out;
        for (long r = 1; r <= v.row_count(); ++r) {
            std::string s;
            for (const char* c : cols) s += (s.empty() ? "" : " ") + v.get_item(r, c).display();
            out.push_back(s);
        }
        return out;
    }

    std::vector<QPointer<window>> opened;
};

TEST_F(partner_report, opened_from_the_report_list_it_shows_the_default_account_and_waits) {
    scripted_user user;
    auto* w = open_report();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->title(), "Promet robe po komitentu");
    EXPECT_EQ(w->otkup_kon_kom, "4354");
    EXPECT_EQ(w->uo_konto->em_konto->get_text(), "4354");
    EXPECT_EQ(w->dw_1->dv().row_count(), 0);
    EXPECT_EQ(w->dw_2->data_object(), "d_kom_kr1");

    // typed into the pickers and run by hand: the partner as typed, the period of the fields
    w->uo_komitent->em_komitent->set_text("K00003");
    w->uo_1->set_date(date::from_ymd(2024, 7, 12));
    w->cb_obradi->press();
    EXPECT_EQ(dat1, date::from_ymd(2024, 7, 12));
    EXPECT_EQ(rows(w->dw_1->dv(), {"dokument", "roba", "neto"}), (std::vector<std::string>{"B5 100001 2.000"}));
    user.verify();
}

TEST_F(partner_report, f_obradi_fills_the_pickers_and_period_and_lists_the_posted_lines) {
    scripted_user user;
    auto* w = open_report();
    ASSERT_TRUE(w);
    w->uo_1->set_date(date::from_ymd(2023, 1, 1));  // replaced by the report period
    EXPECT_EQ(w->f_obradi("4350", "K00003"), 1);
    EXPECT_EQ(w->uo_konto->em_konto->get_text(), "4350");
    EXPECT_EQ(w->uo_komitent->em_komitent->get_text(), "K00003");
    EXPECT_EQ(w->uo_komitent->st_naziv->get_text(), "Živorad Đorđević");
    EXPECT_EQ(w->uo_1->get_text(), "01.07.2024");
    EXPECT_EQ(w->uo_2->get_text(), "31.07.2024");

    // B1's three lines by goods, then B5; not the document in preparation, not the one outside
    // the period, not the line of an unknown unit
    const data_view& v = w->dw_1->dv();
    EXPECT_EQ(rows(v, {"datum", "dokument", "roba", "neto", "rj", "tip_rj"}),
              (std::vector<std::string>{"2024-07-10 B1 100001 40.000 OM03 20", "2024-07-10 B1 100001 5.000 OM03 20",
                                        "2024-07-10 B1 100003 10.000 OM03 20", "2024-07-13 B5 100001 2.000 MG01 10"}));

    // the summaries: per unit type and goods (known units only), per goods (every unit)
    data_view per_unit_type("d_otkup_roba_po_komitentu_spec_tip_rj"), per_goods("d_otkup_roba_po_komitentu_spec_roba");
    const std::vector<value> args{value(dat1), value(dat2), value("K00003")};
    ASSERT_EQ(per_unit_type.retrieve(args), 3);
    ASSERT_EQ(per_goods.retrieve(args), 2);
    EXPECT_EQ(rows(per_unit_type, {"tip_rj", "roba", "neto"}),
              (std::vector<std::string>{"10 100001 2.000000", "20 100001 45.000000", "20 100003 10.000000"}));
    EXPECT_EQ(rows(per_goods, {"roba", "neto"}), (std::vector<std::string>{"100001 47.000000", "100003 17.000000"}));

    // another account and "Obradi": the same rows
    w->uo_konto->em_konto->set_text("4360");
    w->cb_obradi->press();
    EXPECT_EQ(v.row_count(), 4);

    user.expect_print("d_otkup_promet_robe_po_komitentu_detail", 1);
    w->cb_stampaj->press();
    user.verify();
}

TEST_F(partner_report, the_page_shows_the_heading_the_partner_the_total_and_both_summaries) {
    scripted_user user;
    auto* w = open_report();
    ASSERT_TRUE(w);
    w->f_obradi("4354", "K00003");
    std::vector<rep::page> pages = rep::lay_out(w->dw_1->dv());
    ASSERT_EQ(pages.size(), 1u);
    const rep::page& p = pages[0];
    std::string all;
    for (const auto& t : p.texts()) all += t + "\n";
    SCOPED_TRACE(all);

    EXPECT_TRUE(p.contains_text("Zlatna malina d.o.o. za otkup i preradu voća"));
    const rep::primitive* naslov = p.find_text("Neto količine po komitentu");
    ASSERT_TRUE(naslov);
    EXPECT_GT(naslov->x, 1500);  // right of the company heading
    EXPECT_EQ(p.find("c_od")->text, "01.07.2024");
    EXPECT_EQ(p.find("c_do")->text, "31.07.2024");
    const rep::primitive* komitent = p.find_text("Komitent:");
    ASSERT_TRUE(komitent);
    EXPECT_EQ(p.find("komitent")->text, "K00003");
    EXPECT_EQ(p.find("komitent")->y, komitent->y);
    EXPECT_EQ(p.find("naziv")->text, "Živorad Đorđević");
    for (const char* h : {"Datum", "Dokument", "Neto količina", "Rj", "Tip rj"}) EXPECT_TRUE(p.contains_text(h)) << h;

    // totals: the report's, then the unit-type summary's, then the goods summary's
    std::vector<std::string> totals;
    for (const auto* t : p.find_all("c_neto")) totals.push_back(t->text);
    EXPECT_EQ(totals, (std::vector<std::string>{"57,00", "57,00", "64,00"}));
    const rep::primitive* unit_type_heading = p.find_text("Tip Rj");
    const rep::primitive* roba_naziv_text = p.find_all("roba_naziv").back();
    ASSERT_TRUE(unit_type_heading && roba_naziv_text);
    EXPECT_GT(unit_type_heading->y, p.find_all("c_neto")[0]->y);
    EXPECT_EQ(roba_naziv_text->text, "Kupina Čačanska bestrna");
    EXPECT_GT(roba_naziv_text->y, p.find_all("c_neto")[1]->y);
    user.verify();
}

TEST_F(partner_report, a_partner_without_posted_lines_gives_headings_and_no_rows) {
    scripted_user user;
    auto* w = open_report();
    ASSERT_TRUE(w);
    w->f_obradi("4354", "K00002");
    EXPECT_EQ(w->dw_1->dv().row_count(), 0);
    std::vector<rep::page> pages = rep::lay_out(w->dw_1->dv());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].contains_text("Komitent:"));
    EXPECT_EQ(pages[0].find("komitent")->text, "");
    EXPECT_EQ(pages[0].find_all("c_neto").at(0)->text, "0,00");

    // an unknown code: no name, no rows, nothing reported
    w->f_obradi("4354", "ZZ'; --");
    EXPECT_EQ(w->uo_komitent->st_naziv->get_text(), "");
    EXPECT_EQ(w->dw_1->dv().row_count(), 0);

    // before any report period was set the fields keep their own dates
    dat1.reset();
    dat2.reset();
    auto* fresh = open_report();
    ASSERT_TRUE(fresh);
    fresh->f_obradi("4354", "K00003");
    EXPECT_EQ(dat1, date::from_ymd(date::today().year(), 1, 1));
    EXPECT_EQ(dat2, date::today());
    user.verify();
}

}  // namespace
