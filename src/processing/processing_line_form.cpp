/*
 * Gives the line forms a common frame and decides whether a line may be edited. `take_header` must
 * run before `start_new_line`: it supplies the key that is written to the new row and sets
 * `read_only`, which keeps a row id from being drawn for a posted document.
 */
#include "processing/processing_line_form.h"

#include "host/db/transaction.h"
#include "host/ui/controls/layout_units.h"
#include "shell/lookups.h"

namespace otkup {

using namespace otkup::host;

processing_line_form::processing_line_form(std::string class_name) : w_azur1(std::move(class_name)) {
    kljuc = "auto_id";
}

void processing_line_form::lay_out(const char* data_object, int height) {
    resize_to(2400, height);
    dw_1->set_data_object(data_object);
    // For a height of 1000 the view ends at 720, the group box at 770 and the buttons start at
    // 800.
    dw_1->setGeometry(units::rect_px(60, 60, 2260, height - 340));
    cb_ok->move_to(60, height - 200);
    cb_cancel->move_to(500, height - 200);
    build_controls(*this, {{.kind = control_kind::group_box, .name = "gb_1", .x = 30, .y = 10, .width = 2320,
                            .height = height - 240}});
    gb_1 = get<group_box>("gb_1");
    // The box is built last and overlaps `dw_1`, so it is sent behind it.
    gb_1->lower();
}

// Without a valid header row the key and `read_only` stay as they were.
void processing_line_form::take_header() {
    const long h = dw1 ? dw1->get_row() : 0;
    if (dw1 && h >= 1 && h <= dw1->dv().row_count()) {
        const data_view& z = dw1->dv();
        m_dokument = z.get_item_string(h, "dokument");
        m_vrsta = z.get_item_string(h, "vrsta");
        m_godina = int(z.get_item(h, "godina").whole(0));
        // the lines of a posted document stay as they were posted
        if (z.get_item(h, "status").whole(-1) == 0) read_only = true;
    }
}

void processing_line_form::start_new_line(std::string_view table) {
    if (izbor == 1 && red1 >= 1 && !read_only) {
        transaction& t = sqlca();
        data_view& v = dw_1->dv();
        v.set_item(red1, "dokument", value(m_dokument));
        v.set_item(red1, "vrsta", value(m_vrsta));
        v.set_item(red1, "godina", value(m_godina));
        value id = next_auto_id(t, table);
        if (id.integer()) {
            v.set_item(red1, "auto_id", id);
        } else {
            // without a row id the line could not be told from another: it is not saved
            t.of_check();
            read_only = true;
        }
    }
    // Applies to existing lines too, not just new ones.
    if (read_only) {
        dw_1->setEnabled(false);
        cb_ok->set_enabled(false);
    }
}

}  // namespace otkup
