/*
 * Fills in the crate form and saves a picture of its container, then retrieves three crate reports
 * and writes them as PDFs under fixed names in /tmp. Nothing here compares those files with
 * anything; the fixture supplies the data.
 */
#include <gtest/gtest.h>
#include <QPixmap>
#include "form_support.h"
#include "host/report/print.h"
#include "packaging/w_otkup_amb_d.h"
namespace otkup::testing::packaging {
namespace {
class shots : public form_world {};
TEST_F(shots, grab) {
    scripted_user user;
    panel->retrieve({value(line_key)});
    auto* w = open_child<w_otkup_amb_d>("w_otkup_amb_d", record(1));
    type(*w->dw_1, "sif_amb", "A1");
    // Pending show and layout events have to run before the grab, or the picture could miss them.
    w->container()->show(); QApplication::processEvents();
    w->container()->grab().save("/tmp/pack_amb_d.png");
    data_view dv(std::string_view("d_amb_po_komitentu"));
    dv.retrieve({value(day(2024,6,1)), value(day(2024,6,30))});
    host::report::write_pdf(dv, "/tmp/pack_rep.pdf");
    value id = sqlca().select_value("select min(auto_id) from public.amb_promet where komitent='P1'");
    data_view r(std::string_view("d_amb_promet_print")); r.retrieve({id});
    host::report::write_pdf(r, "/tmp/pack_rec.pdf");
    data_view c(std::string_view("d_amb_po_komitentu_detail")); c.retrieve({value("P1"), value(day(2024,6,1)), value(day(2024,6,30))});
    host::report::write_pdf(c, "/tmp/pack_card.pdf");
}
}}
