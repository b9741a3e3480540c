// The processed-goods report: every obtained-goods line of every document, whatever the period
// entered, in order of date and pallet, with the quantities summed by hand.
#include "fixture.h"
#include "processing/w_otkup_obr_rob_izv.h"

namespace otkup::testing::processing {
namespace {

class processed_goods_report : public processing_test {};

TEST_F(processed_goods_report, lists_every_line_of_every_document_and_sums_the_quantities) {
    // in preparation and posted, of two days; a document without lines; a line of goods that
    // left the register
    document("80", 1, "2024-07-15");
    line("80", "M-2", "100001", "10.5", "1", "1");
    line("80", "M-1", "200001", "4.25", "1", "1");
    document("81", 1, "2024-07-14");
    line("81", "M-1", "100004", "3", "1", "1");
    admin("UPDATE otkup_obr_rob SET status = 0 WHERE dokument = '81'");
    document("82", 1, "2024-07-13");
    admin("INSERT INTO otkup_obr_rob2 (dokument, vrsta, godina, sif_pal, roba, kolicina) VALUES"
          " ('80', '605', 2024, 'M-1', 'GONE', 100)");
    scripted_user user;
    auto* w = keep<w_otkup_obr_rob_izv>(open_sheet("w_otkup_obr_rob_izv"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->title(), "Izveštaj o obranoj robi");
    // a period that holds none of the documents changes nothing
    w->uo_1->set_date(*date::from_ymd(2020, 1, 1));
    w->uo_2->set_date(*date::from_ymd(2020, 1, 31));
    w->cb_obradi->press();
    w->cb_obradi->press();
    data_view& v = w->dw_1->dv();
    ASSERT_EQ(v.row_count(), 3);
    std::vector<std::string> rows;
    for (long r = 1; r <= v.row_count(); ++r)
        rows.push_back(v.get_item(r, "datum").as_date()->iso() + " " + v.get_item_string(r, "dokument") + " " +
                       v.get_item_string(r, "paleta") + " " + v.get_item_string(r, "roba") + " " +
                       v.get_item(r, "kolicina").num().to_string());
    EXPECT_EQ(rows, (std::vector<std::string>{"2024-07-14 81 M-1 100004 3.000", "2024-07-15 80 M-1 200001 4.250",
                                              "2024-07-15 80 M-2 100001 10.500"}));
    EXPECT_EQ(dat1, date::from_ymd(2020, 1, 1));
    EXPECT_FALSE(w->dw_2->isVisible());
    EXPECT_EQ(w->dw_2->dv().row_count(), 0);

    std::vector<report::page> pages = report::lay_out(v);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].contains_text("Izveštaj o obradjenoj robi"));
    const report::primitive* sum = pages[0].find("sum_kolicina");
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->text, "17,75");  // 10.5 + 4.25 + 3, all units together
    EXPECT_TRUE(sum->font.bold);

    user.expect_print("d_otkup_obr_rob_izv", 1);
    w->cb_stampaj->press();
    user.verify();
}

}  // namespace
}  // namespace otkup::testing::processing
