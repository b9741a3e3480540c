// Crate movements: the list of every movement and the receipt of one movement.
#include "host/db/transaction.h"
#include "host/ancestors/w_azur.h"
#include "host/dataview/def_builder.h"
#include "shell/company_heading.h"

namespace otkup {
namespace {

using namespace otkup::host::build;

// The receipt is read by the movement's number. Every selected column that is not summed is
// repeated in the GROUP BY, so a column added to the select must be added there too. With one row
// for a number, the sums are simply that movement's own counts.
data_view_def make_d_amb_promet_print() {
    data_view_def d;
    d.name = "d_amb_promet_print";
    d.presentation = presentation_kind::report;
    d.arguments = {{"m_auto_id", col_type::number}};
    d.select =
        "SELECT amb_promet.nalog, amb_promet.datum, amb_promet.vrsta, amb_promet.komitent, amb_promet.sif_amb,"
        " ambalaza.naz_amb AS ambalaza_naz_amb, sum(amb_promet.zaduzenje) AS zaduzeno,"
        " sum(amb_promet.razduzenje) AS razduzeno, kom_sif.naziv, kom_sif.pib, kom_sif.bpg"
        " FROM public.amb_promet"
        " JOIN public.ambalaza ON ambalaza.sif_amb = amb_promet.sif_amb"
        " JOIN public.kom_sif ON kom_sif.komitent = amb_promet.komitent"
        " WHERE amb_promet.auto_id = :m_auto_id"
        " GROUP BY amb_promet.sif_amb, amb_promet.datum, amb_promet.komitent, amb_promet.nalog, amb_promet.vrsta,"
        " ambalaza.naz_amb, kom_sif.naziv, kom_sif.pib, kom_sif.bpg";
    // The two counts go by their aliases, zaduzeno and razduzeno, and the layout uses those names,
    // not the table's zaduzenje and razduzenje.
    d.columns = {text_col("nalog", 20),
                 date_col("datum"),
                 text_col("vrsta", 4),
                 text_col("komitent", 6),
                 text_col("sif_amb", 10),
                 text_col("ambalaza_naz_amb", 35),
                 with_format(num_col("zaduzeno", 2), "#,##0"),
                 with_format(num_col("razduzeno", 2), "#,##0"),
                 text_col("naziv", 35),
                 text_col("pib", 13),
                 text_col("bpg", 14)};
    auto right = rep::align::right;
    // Column headings differ only in text, position, width and alignment. The height of 560 is
    // fixed here, so all of them stand on one line near the bottom of the header band, which is
    // 660 high.
    auto heading = [](std::string t, int x, int w, rep::align a) {
        rep::item i = text(std::move(t), x, 560, w, 64, a, font(10, true));
        i.font.underline = true;
        return i;
    };
    rep::item title = text("Zaduženje - razduženje ambalaže", 1900, 20, 1480, 80, right, font(10, true));
    title.font.points = 12;
    // The crate's code and name share one heading: it starts at 420 and is 1700 wide, ending at
    // 2120, just where the name field ends (820 + 1300). The right edge of the receipt is 2780 +
    // 560 = 3340.
    constexpr int x_date = 0, x_crate = 420, x_name = 820, x_razduzenje = 2160, x_zaduzenje = 2780, num_width = 560;
    // The summary band holds two signature lines of 1000 units each. The left one runs from 0 to
    // 1000, the right one from 3340 - 1000 = 2340 to 3340, so it follows the right edge if the
    // columns are moved.
    d.layout = bands({
        band(rep::band_kind::header, 660,
             {company_heading(), title, text("Komitent:", 1900, 140, 280, 64, rep::align::left, font(10, true)),
              field("komitent", 2240, 140, 250), field("naziv", 2500, 140, 880),
              text("Pib:", 1900, 230, 280), field("pib", 2240, 230, 450),
              text("BPG:", 2700, 230, 160), field("bpg", 2870, 230, 510),
              heading("Datum", x_date, 380, rep::align::left), heading("Ambalaža", x_crate, 1700, rep::align::center),
              heading("Razduženo", x_razduzenje, num_width, right), heading("Zaduženo", x_zaduzenje, num_width, right)}),
        band(rep::band_kind::detail, 80,
             {field("datum", x_date, 8, 380), field("sif_amb", x_crate, 8, 380), field("ambalaza_naz_amb", x_name, 8, 1300),
              field("razduzeno", x_razduzenje, 8, num_width, 64, 0, right, "#,##0"),
              field("zaduzeno", x_zaduzenje, 8, num_width, 64, 0, right, "#,##0")}),
        band(rep::band_kind::summary, 420,
             {rule(0, 4, x_zaduzenje + num_width), rule(0, 300, 1000), text("Predao", 0, 320, 1000, 64, rep::align::center),
              rule(x_zaduzenje + num_width - 1000, 300, x_zaduzenje + num_width),
              text("Primio", x_zaduzenje + num_width - 1000, 320, 1000, 64, rep::align::center)}),
    });
    return d;
}

// Ties the movement list to its entry form and its receipt: the list supplies the current line,
// and that line's auto_id selects what is printed.
class w_amb_promet : public host::w_azur {
public:
    w_amb_promet() : w_azur("w_amb_promet") {
        // Names the entry form by the text under which that window is registered, and the column
        // that identifies a movement in the list.
        s_azuriraj = "w_amb_promet1";
        kljuc = "auto_id";
    }
    // The base goes first; the two controls inherited from it are given their views afterwards.
    void create() override {
        w_azur::create();
        set_title("Promet ambalaže");
        dw_browse->set_data_object("d_amb_promet");
        dw_print->set_data_object("d_amb_promet_print");
    }
    // Both settings are made again after the base has opened, so they hold whatever its open did
    // to them.
    void open() override {
        w_azur::open();
        s_azuriraj = "w_amb_promet1";
        kljuc = "auto_id";
    }
    // The receipt of the current movement; without a current line there is nothing to print.
    void cb_stampa_clicked() override {
        long row = dw_browse->get_row();
        if (row < 1) return;
        // The number is read by column name from the list's current row and becomes the only
        // argument of the receipt, filling :m_auto_id.
        value id = dw_browse->dv().get_item(row, "auto_id");
        // The transaction is set before the retrieval that reads through it, and the dialog opens
        // last, so it receives a control on which the retrieval has already run.
        dw_print->set_transaction(sqlca());
        dw_print->retrieve({value(id.whole(0))});
        open_modal("w_print_dialog", dw_print);
    }
};

// Only the receipt is registered here; the list's view, d_amb_promet, is registered with the
// shared packaging views.
data_view_registrar reg_dv{make_d_amb_promet_print};
window_registrar reg{"w_amb_promet", [] { return new w_amb_promet; }};

}  // namespace
}  // namespace otkup
