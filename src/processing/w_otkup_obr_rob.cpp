// The list of processing documents, its deletion and the reversal.
#include "processing/w_otkup_obr_rob.h"

#include "host/db/transaction.h"
#include "host/services/messages.h"
#include "host/services/records.h"
#include "host/dataview/def_builder.h"
#include "processing/processing_actions.h"

namespace otkup {

using namespace otkup::host;
using namespace otkup::host;
using namespace otkup::host::build;

namespace {

// The three key columns are the same ones `row_key` reads for the deletion and the reversal.
// `korisnik` is selected but hidden, and the layout below leaves it out.
data_view_def make_d_otkup_obr_rob() {
    data_view_def d;
    d.name = "d_otkup_obr_rob";
    d.select =
        "SELECT otkup_obr_rob.dokument, otkup_obr_rob.datum, otkup_obr_rob.nalog, otkup_obr_rob.vrsta,"
        " otkup_obr_rob.godina, otkup_obr_rob.korisnik, otkup_obr_rob.status, otkup_obr_rob.rj,"
        " otkup_obr_rob.rj_izl, otkup_obr_rob.auto_id, otkup_obr_rob.vrsta_obrade"
        " FROM public.otkup_obr_rob"
        " ORDER BY otkup_obr_rob.datum ASC, otkup_obr_rob.auto_id ASC";
    d.update_table = "public.otkup_obr_rob";
    column_def dokument = with_header(text_col("dokument", 15, true), "Dokument");
    dokument.key = true;
    column_def vrsta = with_header(text_col("vrsta", 4, true), "Vrsta");
    vrsta.key = true;
    column_def godina = with_header(num_col("godina", 0, true), "Godina");
    godina.key = true;
    d.columns = {dokument,
                 with_header(date_col("datum", true), "Datum"),
                 with_header(text_col("nalog", 20, true), "Nalog"),
                 vrsta,
                 godina,
                 hidden(text_col("korisnik", 20, true)),
                 with_header(int_col("status", true), "Status"),
                 with_header(text_col("rj", 4, true), "Rj"),
                 with_header(text_col("rj_izl", 4, true), "Rj Izl"),
                 with_header(int_col("auto_id", true), "Auto Id"),
                 with_header(int_col("vrsta_obrade", true), "Vrsta Obrade")};
    const auto R = rep::align::right;
    // Must come after `d.columns` is filled: `grid_layout` looks up each heading in `d` and falls
    // back to the bare column name when it finds none.
    d.layout = grid_layout({{"dokument", 420},
                            {"datum", 330},
                            {"nalog", 560},
                            {"vrsta", 180},
                            {"godina", 220, R},
                            {"rj", 180},
                            {"rj_izl", 220},
                            {"vrsta_obrade", 380, R},
                            {"status", 220, R},
                            {"auto_id", 280, R}},
                           d);
    // Posted rows get a light red background, the others a light green one; a row without a status
    // counts as not posted.
    d.row_background = [](const row_ctx& c) -> std::optional<rep::rgb> {
        value s = c.get("status");
        return !s.is_null() && s.whole() == 0 ? rep::rgb{255, 230, 230} : rep::rgb{230, 254, 230};
    };
    return d;
}

data_view_registrar reg_d_otkup_obr_rob{make_d_otkup_obr_rob};
window_registrar reg{"w_otkup_obr_rob", [] { return new w_otkup_obr_rob; }};

// A null year becomes 0. The key is returned as a copy, so it outlives a later re-read of the
// list.
processing_key row_key(const data_view& v, long row) {
    return {v.get_item_string(row, "dokument"), v.get_item_string(row, "vrsta"), v.get_item(row, "godina").whole(0)};
}

// Agrees with the guard in the SQL, where a null status also counts as not posted.
bool is_posted(const data_view& v, long row) {
    value s = v.get_item(row, "status");
    return !s.is_null() && s.whole() == 0;
}

}  // namespace

w_otkup_obr_rob::w_otkup_obr_rob() : w_azur_doc("w_otkup_obr_rob") {
    s_azuriraj = "w_otkup_obr_robd";
    kljuc = "auto_id";
}

void w_otkup_obr_rob::create() {
    w_azur_doc::create();
    set_title("Otkup - obrada robe");
    reread_saved_rows = false;  // the list stays as read; the reversal reads it again
    dw_browse->set_data_object("d_otkup_obr_rob");
    build_controls(*this, {
        {.kind = control_kind::button, .name = "cb_storno", .text = "&Storno", .x = 1239, .y = 16, .width = 302,
         .height = 100, .tab_order = 55},
    });
    cb_storno = get<button>("cb_storno");
    cb_storno->on_clicked = [this] { cb_storno_clicked(); };
}

// The outcome comes from the stored status at the moment of deletion, not from the one listed,
// which may be out of date. That is why `posted` and `missing` re-read the list, while `failed`
// reports the error and leaves the list as it is.
void w_otkup_obr_rob::cb_brisi_clicked() {
    const long row = row_to_delete();
    if (row < 1) return;
    transaction& t = sqlca();
    switch (delete_processing(t, row_key(dw_browse->dv(), row))) {
    case action_outcome::done:
        // written and committed already: the list only forgets the row
        forget_row(*dw_browse, row);
        break;
    case action_outcome::posted:
        // posted meanwhile from another workstation
        f_poruka("Ne možete brisati proknjižen dokument, možete ga stornirati!!!");
        dw_browse->retrieve();
        break;
    case action_outcome::missing:
        dw_browse->retrieve();  // gone already: show the list as it is
        break;
    case action_outcome::failed:
        t.of_check();
        break;
    }
}

// Asks for the date, checks the current row, writes the negated copy, re-reads the list and opens
// the reversal if the list holds it. Nothing is written before the date is confirmed and the row
// has passed its checks.
void w_otkup_obr_rob::cb_storno_clicked() {
    // a dialog that closes without an answer cancels: an earlier date is never taken again
    s_temp = {};
    message.object_parm.reset();
    open_modal("w_mat_uldat");
    // The pointer form of any_cast gives null instead of throwing when the dialog left nothing or
    // something of another type, so `s_temp` then stays blank.
    if (const auto* s = std::any_cast<s_mat_uldat>(&message.object_parm)) s_temp = *s;
    if (s_temp.ret == 0) {
        f_poruka("Akcija je poništena!!!");
        return;
    }
    const long row = dw_browse->get_row();
    data_view& v = dw_browse->dv();
    if (row < 1 || row > v.row_count()) return;
    // `write_storno` copies whatever document it is given, so this test is what keeps an unposted
    // one from being reversed. It has to stay ahead of that call.
    if (!is_posted(v, row)) {
        f_poruka("Dokument nije proknjižen, ne možete ga stornirati!!!");
        return;
    }
    transaction& t = sqlca();
    // Taken before `retrieve` replaces the rows, because the search below still needs the kind.
    const processing_key k = row_key(v, row);
    storno_result s = write_storno(t, k, s_temp.dat);
    if (s.outcome != action_outcome::done) {
        t.of_check();
        return;
    }
    // Painting is off while the list is re-read and searched, and comes back on before the early
    // return below; otherwise the list would stay frozen when nothing is found.
    dw_browse->set_redraw(false);
    dw_browse->retrieve();
    // the reversal's whole key: a document of the list that only shares its number is another one
    const long found = v.find(
        [&](const row_ctx& c) {
            // The year compared is that of the chosen date, as `write_storno` stores it: a 2023
            // document reversed in January 2024 is looked for under 2024. The kind is carried over
            // from the source document.
            return c.text("dokument") == s.dokument && c.text("vrsta") == k.vrsta &&
                   c.get("godina").whole(0) == s_temp.dat.year();
        },
        1, v.row_count());
    dw_browse->set_redraw(true);
    // The reversal lives in the stock module's tables; when the list holds no document with its
    // key there is nothing to open (another document must not open in its place).
    if (found < 1) return;
    // The found row has to be current before `cb_izmena_clicked`, which is given no row or key to
    // open.
    dw_browse->set_row(found);
    dw_browse->scroll_to_row(found);
    dw_browse->select_row(0, false);
    dw_browse->select_row(found, true);
    cb_izmena_clicked();
}

}  // namespace otkup
