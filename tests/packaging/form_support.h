#pragma once
// What the form tests share: a caller standing in for the purchase-line form's crate panel and
// line record, typing into a free form, and the record a line hands its child forms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>
#include <string>

#include "fixture.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/window.h"
#include "shell/stru_azur_otkup_amb.h"
#include "support/qt_app.h"
#include "support/scripted_user.h"

namespace otkup::testing::packaging {

// The line's crate movements as the line's panel lists them, and the line itself.
inline std::shared_ptr<data_view_def> panel_def() {
    auto d = std::make_shared<data_view_def>();
    d->name = "test_panel_view";
    d->select = "SELECT auto_id, sif_amb, razduzenje FROM public.amb_promet WHERE otkupm1_auto_id = :line ORDER BY auto_id";
    d->arguments = {{"line", col_type::number}};
    d->columns = {{.name = "auto_id", .type = col_type::integer, .key = true},
                  {.name = "sif_amb", .type = col_type::text},
                  {.name = "razduzenje", .type = col_type::number, .scale = 2}};
    return d;
}
inline std::shared_ptr<data_view_def> line_def() {
    auto d = std::make_shared<data_view_def>();
    d->name = "test_line_view";
    d->columns = {{.name = "auto_id", .type = col_type::integer}, {.name = "vrsta", .type = col_type::text}};
    return d;
}

// A line (key 7001, document kind "LIN") with its panel; the record names the document as it
// stands in the fixture: N1 of 1 June 2024, partner P1.
class form_world : public crate_world {
protected:
    static constexpr long line_key = 7001;

    static void SetUpTestSuite() {
        qt_app();
        crate_world::SetUpTestSuite();
    }
    void SetUp() override {
        crate_world::SetUp();
        dw_control::message_sink = [](const std::string& m) { ui().message(m, false); };
        panel = std::make_unique<dw_control>(nullptr, "dw_amb");
        panel->set_data_object(panel_def());
        panel->set_transaction(sqlca());
        line = std::make_unique<dw_control>(nullptr, "dw_1");
        line->set_data_object(line_def());
        long r = line->dv().insert_row();
        line->dv().set_item(r, "auto_id", value(line_key));
        line->dv().set_item(r, "vrsta", value("LIN"));
        line->set_row(r);
    }
    void TearDown() override {
        settle();
        for (auto& w : opened)
            if (w && !w->is_closed()) w->close_window();
        settle();
        crate_world::TearDown();
    }

    stru_azur_otkup_amb record(int izbor = 1) const {
        stru_azur_otkup_amb s;
        s.dw = panel.get();
        s.dw1 = line.get();
        s.izbor = izbor;
        s.otkupm1_auto_id = line_key;
        s.m_nalog = "N1";
        s.m_datum = day(2024, 6, 1);
        s.m_komitent = "P1";
        s.m_vrsta = "REC";  // the crate form takes the line's kind, not this
        return s;
    }

    // Opens a child form as the line form does: a sheet with the record in the message object.
    template <class W>
    W* open_child(const std::string& cls, const stru_azur_otkup_amb& s) {
        window* w = open_sheet(cls, s, 2);
        opened.push_back(w);
        settle();
        return dynamic_cast<W*>(w);
    }

    // A movement of the line, stored.
    void store_movement(const char* sif_amb, const char* razduzenje) {
        sqlca().exec("INSERT INTO public.amb_promet (datum, komitent, sif_amb, zaduzenje, razduzenje, nalog, vrsta,"
                     " otkupm1_auto_id) VALUES ('2024-06-01', 'P1', $1, 0, $2::numeric, 'N1', 'LIN', $3)",
                     {value(sif_amb), value(razduzenje), value(line_key)});
        ASSERT_EQ(sqlca().f_commit(), 0) << sqlca().sqlerrtext;
    }

    std::unique_ptr<dw_control> panel;
    std::unique_ptr<dw_control> line;
    std::vector<window_ref> opened;
};

}  // namespace otkup::testing::packaging
