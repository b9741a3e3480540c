// Data views shared by several pallet windows: the pallet register's list (also the list of the
// shell's pallet pick list) and the pallet list of one pallet with its producers, printed when a
// pallet is closed and from the pallet lists.
#include "host/db/parse.h"
#include "host/dataview/def_builder.h"

namespace otkup {
namespace {

using namespace otkup::host::build;

// The code, the two switches and the weight can be changed through this list; roba and the goods
// name are built without the updatable flag. Thanks to the left join, a pallet whose goods are
// unknown still appears, with a null name.
data_view_def make_d_paleta_sif() {
    data_view_def d;
    d.name = "d_paleta_sif";
    // every pallet, also one whose goods are missing from rob_sif
    d.select =
        "SELECT paleta_sif.sif_pal, paleta_sif.zatvorena, paleta_sif.roba, paleta_sif.mix,"
        " rob_sif.roba_naziv AS rob_sif_roba_naziv, paleta_sif.tezina AS paleta_sif_tezina"
        " FROM public.paleta_sif LEFT JOIN public.rob_sif ON rob_sif.roba = paleta_sif.roba"
        " ORDER BY paleta_sif.sif_pal ASC";
    d.update_table = "public.paleta_sif";
    column_def sif_pal = with_header(text_col("sif_pal", 14, true), "Šifra palete");
    sif_pal.key = true;
    // The select renames tezina to paleta_sif_tezina, a name the table does not have, so
    // from_column ties the view's column to the real one for the update.
    d.columns = {sif_pal,
                 switch_col("zatvorena", "Zatvorena", true),
                 with_header(text_col("roba", 6), "Roba"),
                 switch_col("mix", "Mix", true),
                 with_header(text_col("rob_sif_roba_naziv", 45), "Naziv robe"),
                 from_column(with_format(with_header(num_col("paleta_sif_tezina", 2, true), "Težina (kg)"), "#,##0.00"),
                             "tezina")};
    d.row_background = striped;
    return d;
}

// Gives one row per producer on the pallet, however many palete_kolicina rows that producer has:
// two rows with 12.5 and 7.5 in pal_kolicina print as a single neto of 20.00. The partner's other
// columns stand in the GROUP BY only because they are selected; they do not split a partner
// further as long as kom_sif has one row per komitent.
data_view_def make_d_paletna_lista_detail_print() {
    data_view_def d;
    d.name = "d_paletna_lista_detail_print";
    d.presentation = presentation_kind::report;
    d.arguments = {{"m_sif_pal", col_type::text}};
    // a producer missing from kom_sif is left out, as the inner join says
    d.select =
        "SELECT palete_kolicina.komitent, kom_sif.naziv AS kom_sif_naziv, kom_sif.pib AS kom_sif_pib,"
        " kom_sif.adresa AS kom_sif_adresa, kom_sif.mesto AS kom_sif_mesto, kom_sif.bpg AS kom_sif_bpg,"
        " sum(palete_kolicina.pal_kolicina) AS neto, sum(palete_kolicina.kol_amb) AS u_amb"
        " FROM public.palete_kolicina JOIN public.kom_sif ON kom_sif.komitent = palete_kolicina.komitent"
        " WHERE palete_kolicina.sif_pal = :m_sif_pal"
        " GROUP BY palete_kolicina.komitent, kom_sif.naziv, kom_sif.pib, kom_sif.adresa, kom_sif.mesto, kom_sif.bpg"
        " ORDER BY palete_kolicina.komitent";
    d.columns = {text_col("komitent", 6),      text_col("kom_sif_naziv", 35), text_col("kom_sif_pib", 13),
                 text_col("kom_sif_adresa", 40), text_col("kom_sif_mesto", 30), text_col("kom_sif_bpg", 14),
                 num_col("neto", 6),            num_col("u_amb", 6)};
    const auto c = rep::align::center;
    const auto r = rep::align::right;
    auto small = [](rep::item i) { return with_font(std::move(i), font(8)); };
    // Both parts are trimmed before joining, so padded texts such as "Glavna 1  " and "Novi Sad "
    // print as "Glavna 1, Novi Sad". The item takes the place of two columns, which is why neither
    // is put in the detail band by itself.
    rep::item adresa = computed(
        "adresa",
        [](const row_ctx& x) { return value(trim(x.text("kom_sif_adresa")) + ", " + trim(x.text("kom_sif_mesto"))); },
        1720, 0, 800, 56);
    // The totals run over all rows of the report and reuse the x and width of their columns, 2840
    // and 3150, so that each stands under its own figures. Move a column and its total has to move
    // with it.
    rep::item total_neto = computed("sum_neto", sum_all("neto"), 2840, 24, 300, 56, rep::align::right, "#,##0.00");
    rep::item total_amb = computed("sum_u_amb", sum_all("u_amb"), 3150, 24, 230, 56, rep::align::right, "#,##0");
    // Header and detail share one grid with gaps of 10 units. The "Komitent" heading spans two
    // fields: code 0 to 200 and name 210 to 1300, then pib starts at 1310. The last column ends at
    // 3150 + 230 = 3380, which is also the length of the summary rule and the width the enclosing
    // pallet list gives this report.
    d.layout = bands({
        band(rep::band_kind::header, 180,
             {with_font(text("Paleta:", 0, 0, 300, 80), font("Tahoma", 12, false)),
              with_font(computed("paleta", argument_of("m_sif_pal"), 310, 0, 900, 80), font("Tahoma", 12, false)),
              small(text("Komitent", 0, 110, 1300, 56, c)), small(text("JMBG/Pib", 1310, 110, 400, 56, c)),
              small(text("Adresa i mesto", 1720, 110, 800, 56, c)), small(text("Bpg", 2530, 110, 300, 56, c)),
              small(text("Neto kol.", 2840, 110, 300, 56, c)), small(text("Uku.Amb", 3150, 110, 230, 56, c))}),
        band(rep::band_kind::detail, 60,
             {small(field("komitent", 0, 0, 200, 56)), small(field("kom_sif_naziv", 210, 0, 1090, 56)),
              small(field("kom_sif_pib", 1310, 0, 400, 56)), small(adresa),
              small(field("kom_sif_bpg", 2530, 0, 300, 56)), small(field("neto", 2840, 0, 300, 56, 0, r, "#,##0.00")),
              small(field("u_amb", 3150, 0, 230, 56, 0, r, "#,##0"))}),
        band(rep::band_kind::summary, 100,
             {rule(0, 12, 3380), small(text("Ukupno:", 1720, 24, 800, 56)), with_font(total_neto, font(8, true)),
              with_font(total_amb, font(8, true))}),
    });
    return d;
}

// The printed pallet list: the pallet's data in a framed page header, its producers in a nested
// report, and the goods name and pallet code in large type at the foot of the page. Both selects
// take the same m_sif_pal.
data_view_def make_d_paletna_lista_print() {
    data_view_def d;
    d.name = "d_paletna_lista_print";
    d.presentation = presentation_kind::report;
    d.arguments = {{"m_sif_pal", col_type::text}};
    // Grouping folds the pallet's palete_kolicina rows into one: rows with 10 and 15 crates give
    // sum_kol_amb 25. Both joins are inner, so a pallet with no quantities, or with goods missing
    // from rob_sif, yields no row. kom_sif is not joined here, so these sums also count a producer
    // that the nested report leaves out.
    d.select =
        "SELECT paleta_sif.sif_pal, paleta_sif.zatvorena AS paleta_sif_zatvorena, paleta_sif.roba AS paleta_sif_roba,"
        " paleta_sif.mix AS paleta_sif_mix, rob_sif.roba_naziv AS rob_sif_roba_naziv,"
        " sum(palete_kolicina.kol_amb) AS sum_kol_amb, sum(palete_kolicina.pal_kolicina) AS sum_pal_kol,"
        " paleta_sif.tezina AS paleta_sif_tezina"
        " FROM public.paleta_sif"
        " JOIN public.rob_sif ON rob_sif.roba = paleta_sif.roba"
        " JOIN public.palete_kolicina ON palete_kolicina.sif_pal = paleta_sif.sif_pal"
        " WHERE paleta_sif.sif_pal = :m_sif_pal"
        " GROUP BY paleta_sif.sif_pal, paleta_sif.zatvorena, paleta_sif.roba, paleta_sif.mix, paleta_sif.tezina,"
        " rob_sif.roba_naziv";
    d.columns = {text_col("sif_pal", 14),
                 int_col("paleta_sif_zatvorena"),
                 text_col("paleta_sif_roba", 6),
                 int_col("paleta_sif_mix"),
                 text_col("rob_sif_roba_naziv", 45),
                 num_col("sum_kol_amb", 6),
                 num_col("sum_pal_kol", 6),
                 num_col("paleta_sif_tezina", 2)};
    const auto c = rep::align::center;
    // Full width of the page content, shared by the frame, the centred texts and the nested
    // report.
    const int w = 3380;
    auto f14 = [](rep::item i, bool bold = false) { return with_font(std::move(i), font(14, bold)); };
    rep::item naziv = with_font(field("rob_sif_roba_naziv", 0, 410, w, 100, 0, c), font(15));
    rep::item footer_name = with_font(field("rob_sif_roba_naziv", 0, 20, w, 190, 0, c), font(32, true));
    // The goods name and the pallet code are each placed twice, in the page header and in the
    // footer; the footer items get names of their own so the two can be told apart.
    footer_name.name = "naziv_dole";
    rep::item footer_code = with_font(field("sif_pal", 0, 230, w, 210, 0, c), font(36, true));
    footer_code.name = "sif_pal_dole";
    // The frame begins at 320, below the company block that ends at 300, and closes at 320 + 560 =
    // 880, inside the 900 high page header. In the footer the code ends at 230 + 210 = 440 of 460.
    // Larger fonts or heights need the band heights raised too. The detail band holds nothing but
    // the nested producers, which receive the pallet code through argument_of and run their own
    // select.
    d.layout = bands({
        band(rep::band_kind::page_header, 900,
             {nested("company", "d_firma_zg_otkup", 0, 0, 1700, 300), rectangle(0, 320, w, 560),
              with_font(text("Proizvod", 0, 340, w, 64, c), font(10)), naziv,
              f14(text("Paleta:", 100, 540, 420, 90), true), f14(field("sif_pal", 530, 540, 1300, 90), true),
              f14(text("Ambalaža", 100, 700, 420, 90)),
              f14(field("sum_kol_amb", 530, 700, 420, 90, 0, rep::align::left, "#,##0")),
              f14(text("Neto:", 1000, 700, 300, 90)),
              f14(field("sum_pal_kol", 1310, 700, 550, 90, 0, rep::align::left, "[general]")),
              f14(text("Težina palete:", 1900, 700, 650, 90)),
              f14(field("paleta_sif_tezina", 2560, 700, 400, 90, 0, rep::align::right, "#,##0.00")),
              with_font(text("kg", 2980, 706, 150, 80), font(12, true))}),
        band(rep::band_kind::detail, 220,
             {nested("producers", "d_paletna_lista_detail_print", 0, 10, w, 200, {argument_of("m_sif_pal")})}),
        band(rep::band_kind::summary, 0, {}),
        band(rep::band_kind::footer, 460, {footer_name, footer_code}),
    });
    return d;
}

// Registration happens while static objects are initialised. The nested report is referred to by
// its name as text, so renaming d_paletna_lista_detail_print means changing that text too; the
// compiler will not notice a mismatch.
data_view_registrar reg_paleta_sif{make_d_paleta_sif};
data_view_registrar reg_detail{make_d_paletna_lista_detail_print};
data_view_registrar reg_lista{make_d_paletna_lista_print};

}  // namespace
}  // namespace otkup
