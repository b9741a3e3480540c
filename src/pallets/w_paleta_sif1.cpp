// The pallet register: the form of one pallet. A new pallet gets the code the database proposes;
// a stored pallet's code cannot be changed.
#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/services/messages.h"
#include "host/services/records.h"
#include "host/services/sql_text.h"
#include "host/ancestors/w_azur1.h"
#include "host/dataview/def_builder.h"
#include "pallets/pallet_actions.h"

namespace otkup {
namespace {

using namespace otkup::host::build;

data_view_def make_d_paleta_sif1() {
    data_view_def d;
    d.name = "d_paleta_sif1";
    d.presentation = presentation_kind::freeform;
    d.arguments = {{"m_sif_pal", col_type::text}};
    d.select = "SELECT paleta_sif.sif_pal, paleta_sif.zatvorena, paleta_sif.mix, paleta_sif.tezina"
               " FROM public.paleta_sif WHERE paleta_sif.sif_pal = :m_sif_pal";
    d.update_table = "public.paleta_sif";
    column_def sif_pal = text_col("sif_pal", 14, true);
    sif_pal.key = true;
    // only a typed code is tested: the proposed one is written by the form
    // the code is stored trimmed, so it is tested trimmed
    sif_pal.rule = [](const row_ctx& x) { return !f_seek(value(trim(x.gettext())), "sif_pal", "paleta_sif"); };
    sif_pal.rule_message = "Šifra već postoji!";
    column_def zatvorena = switch_col("zatvorena", "Zatvorena", true);
    zatvorena.initial = "0";
    column_def mix = switch_col("mix", "Miks paleta", true);
    mix.initial = "0";
    column_def tezina = num_col("tezina", 2, true);
    tezina.format = "#,##0.00";
    tezina.edit_mask = "###,###.00";
    d.columns = {sif_pal, zatvorena, mix, tezina};
    const auto right = rep::align::right;
    rep::item closed_switch = field("zatvorena", 590, 166, 600, 76, 20);
    closed_switch.text = "Zatvorena";
    rep::item mix_switch = field("mix", 590, 266, 600, 76, 30);
    mix_switch.text = "Miks paleta";
    d.layout = bands({band(rep::band_kind::detail, 480,
                           {text("Šifra palete:", 40, 60, 500, 64, right), star(550, 60),
                            field("sif_pal", 590, 56, 500, 76, 10), closed_switch, mix_switch,
                            text("Težina:", 40, 370, 500, 64, right),
                            field("tezina", 590, 366, 350, 76, 40, right, "#,##0.00"),
                            text("kg", 960, 370, 100)})});
    return d;
}

class w_paleta_sif1 : public host::w_azur1 {
public:
    w_paleta_sif1() : w_azur1("w_paleta_sif1") { kljuc = "sif_pal"; }
    void create() override {
        w_azur1::create();
        auto* gb_1 = add<group_box>("gb_1");
        gb_1->place(18, 8, 2360, 1080);
        gb_1->lower();
        dw_1->set_data_object("d_paleta_sif1");
    }
    void open() override {
        w_azur1::open();
        if (izbor == 1 && red1 > 0) {
            transaction& t = sqlca();
            std::optional<value> code = proposed_pallet_code(t);
            // without a proposal the field stays empty and the user types a code
            if (!code) t.of_check();
            else if (!code->is_null()) dw_1->dv().set_item(red1, "sif_pal", value(code->str()));
        } else if (izbor == 2) {
            f_disable(*dw_1, "sif_pal");
        }
    }
    int of_valid(dw_control& dw, const std::string& data, const std::string& dwo, long row) override {
        if (dwo != "sif_pal") return 0;
        // Trimmed once here: a code with blanks would never match the code a clerk types.
        const std::string code = trim(data);
        if (code.empty()) {
            f_poruka("Šifra palete ne može biti prazna!");
            reject_value();
        } else if (code != data) {
            dw.set_text(code);
            dw.dv().set_item(row, "sif_pal", value(code));
        }
        return 0;
    }
};

data_view_registrar reg_dv{make_d_paleta_sif1};
window_registrar reg{"w_paleta_sif1", [] { return new w_paleta_sif1; }};

}  // namespace
}  // namespace otkup
