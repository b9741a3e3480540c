// The processed-goods report window and its data view d_otkup_obr_rob_izv.
#include "processing/w_otkup_obr_rob_izv.h"

#include "host/services/checks.h"
#include "host/dataview/def_builder.h"

namespace otkup {

using namespace otkup::host;
using namespace otkup::host;
using namespace otkup::host::build;

namespace {

// Lists goods lines joined to their document and goods name, ordered by date and pallet, with one
// total at the end. A small column table produces the headings and the detail fields together, and
// the finished view is registered by name for create to attach to dw_1. The process button runs
// the inherited handler and then fills dw_1, and the print button hands that same control to the
// print dialog.
data_view_def make_d_otkup_obr_rob_izv() {
    data_view_def d;
    d.name = "d_otkup_obr_rob_izv";
    d.presentation = presentation_kind::report;
    // every document, in preparation or posted, of any date; the kind takes no part in the join
    d.select =
        "SELECT otkup_obr_rob.datum, otkup_obr_rob2.dokument, otkup_obr_rob2.roba, rob_sif.roba_naziv,"
        " otkup_obr_rob2.kolicina, otkup_obr_rob2.sif_pal AS paleta"
        " FROM public.otkup_obr_rob2"
        " JOIN public.otkup_obr_rob ON otkup_obr_rob.dokument = otkup_obr_rob2.dokument"
        " AND otkup_obr_rob.godina = otkup_obr_rob2.godina"
        " JOIN public.rob_sif ON rob_sif.roba = otkup_obr_rob2.roba"
        " ORDER BY otkup_obr_rob.datum ASC, otkup_obr_rob2.sif_pal ASC, otkup_obr_rob2.auto_id ASC";
    d.columns = {date_col("datum"), text_col("dokument", 15),
                 text_col("roba", 6),                text_col("roba_naziv", 45),
                 num_col("kolicina", 3),             text_col("paleta", 14)};

    const rep::font_def t10 = font("Tahoma", 10);
    rep::font_def naslov = font("Tahoma", 10, true);
    rep::font_def heading_font = t10;
    heading_font.underline = true;
    const auto R = rep::align::right;
    const auto L = rep::align::left;
    // One entry places both a heading and its values, so the two share x and width and cannot
    // drift apart. Alignment is kept separately because it may differ: "Datum" is set right over
    // dates set left.
    struct column_spec {
        const char* column;
        const char* heading;
        int x, w;
        rep::align heading_align, value_align;
    };
    const column_spec k[] = {{"datum", "Datum", 20, 300, R, L},          {"dokument", "Dokument", 350, 420, L, L},
                        {"roba", "Roba", 800, 220, L, L},           {"roba_naziv", "Naziv robe", 1050, 1150, L, L},
                        {"kolicina", "Kolicina", 2230, 380, R, R}, {"paleta", "Paleta", 2650, 480, L, L}};
    rep::band header =
        band(rep::band_kind::header, 316, {text("Izveštaj o obradjenoj robi", 20, 20, 2000, 76, L, naslov)});
    rep::band detail = band(rep::band_kind::detail, 84);
    for (const column_spec& c : k) {
        header.items.push_back(text(c.heading, c.x, 232, c.w, 64, c.heading_align, heading_font));
        detail.items.push_back(field(c.column, c.x, 8, c.w, 64, 0, c.value_align, {}, t10));
    }
    // Takes x 2230 and width 380 from the kolicina column, so the sum stands directly under the
    // quantities. If that column is moved in the table, these numbers must follow.
    rep::item ukupno = computed(
        "sum_kolicina", [](const row_ctx& c) { return value(c.sum("kolicina")); }, 2230, 36, 380, 64, R, {}, naslov);
    rep::band summary = band(rep::band_kind::summary, 124, {rule(20, 16, 3130), ukupno});
    // The bands are copied at this point, so headings and fields have to be appended before it.
    d.layout = bands({header, detail, summary});
    return d;
}

data_view_registrar reg_d{make_d_otkup_obr_rob_izv};
window_registrar reg{"w_otkup_obr_rob_izv", [] { return new w_otkup_obr_rob_izv; }};

}  // namespace

w_otkup_obr_rob_izv::w_otkup_obr_rob_izv() : w_pregled("w_otkup_obr_rob_izv") {}

void w_otkup_obr_rob_izv::create() {
    w_pregled::create();
    set_title("Izveštaj o obranoj robi");
    dw_1->set_data_object("d_otkup_obr_rob_izv");
    dw_2->set_data_object("d_amb_po_komitentu");
}

void w_otkup_obr_rob_izv::cb_obradi_clicked() {
    w_pregled::cb_obradi_clicked();
    // no period: every click lists all processing documents again
    dw_1->retrieve();
}

// Nothing is retrieved here: the dialog receives dw_1 with the rows it holds from the last
// processing click.
void w_otkup_obr_rob_izv::cb_stampaj_clicked() {
    check_connection();
    open_modal("w_print_dialog", dw_1);
}

}  // namespace otkup
