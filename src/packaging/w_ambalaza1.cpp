// The register of crate kinds: the edit form of one kind.
#include "host/services/records.h"
#include "host/services/sql_text.h"
#include "host/ancestors/w_azur1.h"
#include "host/dataview/def_builder.h"

namespace otkup {
namespace {

using namespace otkup::host::build;

// The form for one crate kind, retrieved by its code. The code is both the key and an updatable
// column, since it is typed by hand for a new kind.
data_view_def make_d_ambalaza1() {
    data_view_def d;
    d.name = "d_ambalaza1";
    d.presentation = presentation_kind::freeform;
    d.select = "SELECT ambalaza.sif_amb, ambalaza.naz_amb, ambalaza.tezina FROM public.ambalaza"
               " WHERE ambalaza.sif_amb = :m_sif_amb";
    d.arguments = {{"m_sif_amb", col_type::text}};
    d.update_table = "public.ambalaza";
    column_def sif_amb = text_col("sif_amb", 10, true);
    sif_amb.key = true;
    // a code that is already in the register is refused while it is typed
    sif_amb.rule = [](const row_ctx& x) { return !f_seek(value(x.gettext()), "sif_amb", "ambalaza"); };
    d.columns = {sif_amb, text_col("naz_amb", 35, true), with_format(num_col("tezina", 3, true), "#,##0.00", "###,##0.00")};
    auto right = rep::align::right;
    d.layout = bands({band(rep::band_kind::detail, 400,
                           {text("Šifra ambalaže:", 40, 60, 500, 64, right), star(550, 60),
                            field("sif_amb", 590, 56, 350, 76, 10),
                            text("Opis:", 40, 170, 500, 64, right), star(550, 170),
                            field("naz_amb", 590, 166, 1100, 76, 20),
                            text("Težina (kg):", 40, 280, 500, 64, right), star(550, 280),
                            field("tezina", 590, 276, 350, 76, 30, right, "#,##0.00")})});
    return d;
}

// The crate's code serves as the key here, where the movement form uses a generated number.
class w_ambalaza1 : public host::w_azur1 {
public:
    w_ambalaza1() : w_azur1("w_ambalaza1") { kljuc = "sif_amb"; }
    void create() override {
        w_azur1::create();
        auto* gb_1 = add<group_box>("gb_1");
        gb_1->place(18, 8, 2360, 1080);
        // Keeps the frame behind the fields it surrounds.
        gb_1->lower();
        dw_1->set_data_object("d_ambalaza1");
    }
    void open() override {
        w_azur1::open();
        // With izbor at 2 the code is closed to typing. An existing kind's own code is already in
        // the register, so typing it again would break the column's rule; movements also refer to
        // the kind by this code.
        if (izbor == 2) f_disable(*dw_1, "sif_amb");
    }
};

data_view_registrar reg_dv{make_d_ambalaza1};
window_registrar reg{"w_ambalaza1", [] { return new w_ambalaza1; }};

}  // namespace
}  // namespace otkup
