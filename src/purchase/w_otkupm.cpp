/*
 * Shows the purchase headers as a browse list and deletes the chosen one. The two static
 * registrars at the end of the unnamed namespace give the host the list definition and the window
 * factory, and create() then binds the list by its name d_otkupm. A delete goes through
 * delete_document, whose outcome decides whether the row is dropped, the list is read again or a
 * message appears.
 */
#include "purchase/w_otkupm.h"

#include "host/db/transaction.h"
#include "host/services/messages.h"
#include "host/services/records.h"
#include "host/ui/controls/layout_units.h"
#include "host/dataview/def_builder.h"
#include "purchase/purchase_actions.h"

namespace otkup {

using namespace otkup::host;
using namespace otkup::host::build;

namespace {

// Every purchase document of every kind and year, newest last.
data_view_def make_d_otkupm() {
    data_view_def d;
    d.name = "d_otkupm";
    // The inner join leaves out a header whose komitent has no row in kom_sif.
    d.select =
        "SELECT otkupm.dokument, otkupm.vrsta, otkupm.godina, otkupm.rj, otkupm.konto, otkupm.komitent, otkupm.rn, "
        "otkupm.auto_id, otkupm.status, otkupm.datum, otkupm.nalog, kom_sif.naziv, otkupm.radi_se_raspored, "
        "otkupm.otkupljivac "
        "FROM public.otkupm JOIN public.kom_sif ON kom_sif.komitent = otkupm.komitent "
        "ORDER BY otkupm.auto_id";
    d.update_table = "public.otkupm";
    // Same order as the select list. Only naziv lacks the trailing true: it comes from kom_sif,
    // not from the update table.
    d.columns = {
        text_col("dokument", 10, true),  text_col("vrsta", 4, true),
        num_col("godina", 0, true), text_col("rj", 4, true),
        text_col("konto", 8, true),      text_col("komitent", 6, true),
        text_col("rn", 10, true),        int_col("auto_id", true),
        int_col("status", true),     date_col("datum", true),
        text_col("nalog", 20, true),     text_col("naziv", 35),
        int_col("radi_se_raspored", true), int_col("otkupljivac", true),
    };
    // These three form the key by which delete_document finds the header.
    for (auto& c : d.columns)
        if (c.name == "dokument" || c.name == "vrsta" || c.name == "godina") c.key = true;
    const std::pair<const char*, const char*> headers[] = {
        {"dokument", "Dokument"}, {"rj", "Rj"},         {"konto", "Konto"}, {"komitent", "Komitent"},
        {"rn", "Račun"},          {"status", "Status"}, {"datum", "Datum"}, {"nalog", "Nalog"},
        {"naziv", "Naziv komitenta"}};
    for (auto& [c, h] : headers) column_named(d, c).header = h;
    // Hidden but still selected, because cb_brisi_clicked reads vrsta and godina from the row.
    for (const char* hidden : {"vrsta", "godina", "auto_id"}) column_named(d, hidden).visible = false;

    auto l = std::make_shared<report::layout>();
    report::band detail;
    detail.kind = report::band_kind::detail;
    detail.height = 76;
    int x = 10;
    // Places the fields from left to right with a gap of 10: dokument starts at 10 and is 300
    // wide, so datum starts at 320 and konto at 750.
    auto put = [&](const char* c, int w) {
        detail.items.push_back(field(c, x, 4, w));
        x += w + 10;
        return &detail.items.back();
    };
    put("dokument", 300);
    put("datum", 420);
    put("konto", 260);
    put("komitent", 260);
    put("naziv", 980);
    put("rn", 320);
    put("rj", 220);
    put("nalog", 500);
    // The pointer refers into detail.items, which the next put extends, so the status field is
    // finished before that call.
    report::item* status = put("status", 200);
    status->alignment = report::align::right;
    status->background_expr = [](const row_ctx& c) -> std::optional<report::rgb> {
        value s = c.get("status");
        // Status 0, a posted document, gets the reddish background. Null is tested first, so a
        // header without a status is coloured like an unposted one.
        return !s.is_null() && s.whole() == 0 ? report::rgb{255, 230, 230} : report::rgb{230, 254, 230};
    };
    put("radi_se_raspored", 120);
    put("otkupljivac", 120);
    l->bands.push_back(std::move(detail));
    d.layout = l;
    return d;
}

data_view_registrar reg_d_otkupm{make_d_otkupm};
window_registrar reg{"w_otkupm", [] { return new w_otkupm; }};

}  // namespace

w_otkupm::w_otkupm() : w_azur_doc("w_otkupm") {
    s_azuriraj = "w_otkupm_d";
    kljuc = "auto_id";
}

void w_otkupm::create() {
    w_azur_doc::create();
    set_title("Otkup");
    resize_to(3863, 1868);
    {
        // Takes over only the new size; the position given by the base class's create() stays.
        QRect g = dw_browse->geometry();
        g.setSize(units::rect_px(0, 0, 3799, 1508).size());
        dw_browse->setGeometry(g);
    }
    dw_browse->set_data_object("d_otkupm");
    cb_izlaz->move_to(3483, 16);
    cb_stampa->set_visible(false);
    cb_stampa->set_enabled(false);
    build_controls(*this, {
        {.kind = control_kind::button, .name = "cb_storno", .text = "S&torno", .x = 1239, .y = 20, .width = 302,
         .height = 100, .tab_order = 55},
    });
    // Has to follow build_controls, which creates the button.
    cb_storno = get<button>("cb_storno");
}

void w_otkupm::open() {
    w_azur_doc::open();
    move_to(20, 20);
}

void w_otkupm::cb_brisi_clicked() {
    const long row = row_to_delete();
    if (row < 1) return;
    const data_view& v = dw_browse->dv();
    transaction& t = sqlca();
    switch (delete_document(t, v.get_item_string(row, "dokument"), v.get_item_string(row, "vrsta"),
                            v.get_item(row, "godina").whole())) {
    case action_outcome::done:
        // Reached only after the commit, so the row leaves the list once the document is really
        // gone.
        forget_row(*dw_browse, row);
        break;
    case action_outcome::posted:
        f_poruka("Ne možete brisati proknjižen dokument, možete ga stornirati!!!");
        break;
    case action_outcome::missing:
        dw_browse->retrieve();  // gone already: show the list as it is
        break;
    case action_outcome::failed:
        t.of_check();
        break;
    }
}

}  // namespace otkup
