// The printed purchase form with its crate and pallet blocks, and the company heading that the
// purchase form and the crate and goods reports nest at their top left.
#include <string>
#include <tuple>
#include <vector>

#include "host/dataview/format.h"
#include "host/db/parse.h"
#include "host/report/engine.h"
#include "host/dataview/def_builder.h"

namespace otkup {

using namespace otkup::host;
using namespace otkup::host::build;
namespace rep = otkup::host::report;

namespace {

// Texts joined from columns that may be null: the parts that are there, nothing for the rest.
std::string trimmed(const value& v) { return trim(v.str()); }
// Empty parts are skipped before the separator is considered, so it never leads, trails or
// doubles: {"A", "", "B"} with ", " gives "A, B", and all parts empty give an empty string. A part
// made only of blanks would still count, which is why the callers pass their columns through
// trimmed first.
std::string joined(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}
// The company as the paragraphs name it: the trimmed name and continuation, `sep` between.
std::string firma_naziv(const row_ctx& c, const std::string& sep) {
    // Reads naziv and naziv1 from the row being printed, so a view that uses this must select both
    // itself; d_otkupm_print takes them from its one-row firma subquery, not from the nested
    // heading. With both missing the result is empty, a case that with_company handles.
    return joined({trimmed(c.get("naziv")), trimmed(c.get("naziv1"))}, sep);
}
// Puts the company after a sentence that ends in a blank. Without a company the trailing blanks
// are cut, however many there are, so that a full stop added afterwards sits right behind the last
// word: "uslove " becomes "uslove", while "uslove " with "Agro" becomes "uslove Agro". The prefix
// is taken by value because it is shortened in place.
std::string with_company(std::string prefix, const std::string& company) {
    if (company.empty()) {
        while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
        return prefix;
    }
    return prefix + company;
}

// otkupljivac 1: the purchaser's intake; anything else (0, null) is a purchase from a producer.
bool otkupljivac(const row_ctx& c) { return c.get("otkupljivac").whole(-1) == 1; }

// ---- d_firma_zg_otkup_2: the company heading ------------------------------------------------

data_view_def make_d_firma_zg_otkup_2() {
    // The heading takes no arguments and is laid out 1700 wide and 280 high, which fits the 1700
    // by 300 box that print_page_header gives it. A taller detail band has to be matched there,
    // where a rule follows at 320.
    data_view_def d;
    d.name = "d_firma_zg_otkup_2";
    d.presentation = presentation_kind::report;
    // The sort by pib agrees with the firma subquery of d_otkupm_print, so the first row here is
    // the company that the printed paragraphs name. Changing one order without the other could put
    // two different companies on one form.
    d.select =
        "SELECT firma.naziv, firma.adresa, firma.mesto, firma.sif_delat, firma.ziro, firma.pib, firma.reg_br, "
        "firma.ziro1, firma.naziv1, firma.mat_br FROM public.firma ORDER BY firma.pib";
    d.update_table = "public.firma";
    d.columns = {text_col("naziv", 35, true),  text_col("adresa", 30, true), text_col("mesto", 30, true),
                 text_col("sif_delat", 20, true), text_col("ziro", 20, true), text_col("pib", 13, true),
                 text_col("reg_br", 22, true), text_col("ziro1", 20, true), text_col("naziv1", 100, true),
                 text_col("mat_br", 13, true)};
    // Of the views built here this is the one with an update table and a key; the others only name
    // a select.
    column_named(d, "pib").key = true;

    // Heights for the 9 point and the 8 point lines. The rows of the detail band are spaced by
    // them: the last one starts at 226 and ends at 278, just inside the band's 280.
    const int h9 = 52, h8 = 46;
    // Differs from firma_naziv on purpose of layout: only the name is trimmed, and the
    // continuation keeps its leading blank, so "Agro" and " doo" print as "Agro doo". Trimming the
    // continuation here as well would run the two together.
    rep::item company_name_item = computed(
        "compute_3",
        [](const row_ctx& c) {
            // the continuation follows the name as stored (it brings its own blank)
            return value(trimmed(c.get("naziv")) + c.get("naziv1").str());
        },
        0, 0, 1700, h9, rep::align::left, {}, font(9, true));
    // Going through joined keeps the comma out when one half is missing: a street without a town
    // prints as the street alone.
    rep::item adresa = computed(
        "compute_1",
        [](const row_ctx& c) {
            return value(joined({trimmed(c.get("adresa")), trimmed(c.get("mesto"))}, ", "));
        },
        0, 58, 1700, h8, rep::align::left, {}, font(8));
    // Both accounts share one line, parted by "; " only when both are filled. The item starts at
    // 420, behind the 410 wide caption, and two units lower because its font is smaller than the
    // caption's.
    rep::item account_item = computed(
        "compute_2",
        [](const row_ctx& c) {
            return value(joined({trimmed(c.get("ziro")), trimmed(c.get("ziro1"))}, "; "));
        },
        420, 228, 1280, h8, rep::align::left, {}, font(8));
    d.layout = std::make_shared<rep::layout>();
    d.layout->bands = {
        band(rep::band_kind::header, 0, {}),
        band(rep::band_kind::detail, 280,
             {company_name_item, adresa, text("PIB:", 0, 110, 130, h9, rep::align::left, font(9, true)),
              field("pib", 140, 110, 420, h9, 0, rep::align::left, {}, font(9)),
              text("Mat.br.:", 600, 110, 230, h9, rep::align::left, font(9, true)),
              field("mat_br", 840, 110, 420, h9, 0, rep::align::left, {}, font(9)),
              text("Reg.br.OB:", 0, 168, 330, h9, rep::align::left, font(9, true)),
              field("reg_br", 340, 168, 900, h9, 0, rep::align::left, {}, font(9)),
              text("Tekući račun:", 0, 226, 410, h9, rep::align::left, font(9, true)), account_item}),
        band(rep::band_kind::footer, 0, {}),
    };
    return d;
}

// ---- d_palete_otkupljivac_print: the pallets that hold the goods, five to a line --------------

data_view_def make_d_palete_otkupljivac_print() {
    data_view_def d;
    d.name = "d_palete_otkupljivac_print";
    d.presentation = presentation_kind::report;
    // The date comes first here, while print_arguments starts with the nalog. The nested item in
    // print_page_header passes its two values in this view's order, so a change to this list must
    // be repeated there.
    d.arguments = {{"datum", col_type::date}, {"nalog", col_type::text}};
    // in the order the allocations were entered
    d.select =
        "SELECT otkupm1_palete.sif_pal FROM public.otkupm1_palete "
        "WHERE otkupm1_palete.datum = :datum AND otkupm1_palete.nalog = :nalog ORDER BY otkupm1_palete.auto_id";
    d.columns = {text_col("sif_pal", 14)};
    d.layout = std::make_shared<rep::layout>();
    // Five columns of 326 make 1630, exactly the width of the box the purchase form reserves for
    // the pallets. The field is 320 wide, which leaves a gap of 6 between neighbouring codes.
    d.layout->nup = 5;
    d.layout->nup_width = 326;
    d.layout->bands = {
        band(rep::band_kind::header, 56,
             {text("Roba je smeštena na sledeće palete:", 0, 0, 1600, 46, rep::align::left, font(8))}),
        band(rep::band_kind::detail, 48, {field("sif_pal", 0, 0, 320, 44, 0, rep::align::left, {}, font(8))}),
    };
    return d;
}

// The purchase form's arguments, which its nested crate print shares.
std::vector<argument_def> print_arguments() {
    // The nested crate print in print_summary is handed the same four arguments in this same
    // order. An argument added here therefore also needs an argument_of entry there.
    return {{"m_nalog", col_type::text},
            {"m_datum", col_type::date},
            {"m_vrsta", col_type::text},
            {"saldo_ambalaze_u_otkupnom_listu", col_type::number}};
}

// ---- d_otkupm_amb_print: the crates of the document per partner and kind ---------------------

data_view_def make_d_otkupm_amb_print() {
    data_view_def d;
    d.name = "d_otkupm_amb_print";
    d.presentation = presentation_kind::report;
    d.arguments = print_arguments();
    // Movements are summed per partner and crate kind within one document. The left lateral join
    // keeps a pair that has no balance row, with a null balance, whereas the inner join on
    // ambalaza drops a movement whose kind is not listed there. The balance is not aggregated, so
    // it has to stand in GROUP BY; two different balances for one pair would split it into two
    // rows. OFFSET 0 keeps the planner from merging the subquery into the outer query.
    d.select =
        "SELECT amb_promet.nalog, amb_promet.datum, amb_promet.vrsta, amb_promet.komitent, amb_promet.sif_amb, "
        "ambalaza.naz_amb AS ambalaza_naz_amb, sum(amb_promet.zaduzenje) AS zaduzeno, "
        "sum(amb_promet.razduzenje) AS razduzeno, amb_kol_po_komitentu.saldo AS amb_kol_po_komitentu_saldo "
        "FROM public.amb_promet "
        "JOIN public.ambalaza ON ambalaza.sif_amb = amb_promet.sif_amb "
        // the balance of this partner and kind only, not of every partner
        "LEFT JOIN LATERAL (SELECT v.saldo FROM public.amb_kol_po_komitentu v "
        "WHERE v.sif_amb = amb_promet.sif_amb AND v.komitent = amb_promet.komitent OFFSET 0) "
        "amb_kol_po_komitentu ON true "
        "WHERE amb_promet.vrsta = :m_vrsta AND amb_promet.datum = :m_datum AND amb_promet.nalog = :m_nalog "
        "GROUP BY amb_promet.sif_amb, amb_promet.datum, amb_promet.komitent, amb_promet.nalog, amb_promet.vrsta, "
        "ambalaza.naz_amb, amb_kol_po_komitentu.saldo "
        "ORDER BY amb_promet.komitent, amb_promet.sif_amb";
    d.columns = {text_col("nalog", 20),
                 date_col("datum"),
                 text_col("vrsta", 4),
                 text_col("komitent", 6),
                 text_col("sif_amb", 10),
                 text_col("ambalaza_naz_amb", 35),
                 num_col("zaduzeno", 2),
                 num_col("razduzeno", 2),
                 num_col("amb_kol_po_komitentu_saldo", 2)};
    // The balance of this document alone: 40 charged and 25 returned give 15, and more returned
    // than charged gives a negative figure. It is distinct from amb_kol_po_komitentu_saldo, which
    // comes from the per-partner view and prints in the last column.
    computed_def saldo;
    saldo.name = "compute_1";
    saldo.format = "#,##0";
    saldo.expr = [](const row_ctx& c) { return value(c.number("zaduzeno") - c.number("razduzeno")); };
    d.computed.push_back(saldo);

    // Only an argument of exactly 0 hides the overall balance; null counts as shown. The heading
    // and the field both use this test, so that neither is printed without the other.
    auto show_total_balance = [](const row_ctx& c) {
        value s = rep::argument(c, "saldo_ambalaze_u_otkupnom_listu");
        return s.is_null() || s.num() != decimal();
    };
    const rep::align R = rep::align::right;
    // Left edges of the four number columns, 280 apart. A width of 270 leaves 10 between the first
    // three, and the last column takes the full 280, which is why the closing rule runs to xu +
    // 280.
    const int xz = 920, xr = 1200, xs = 1480, xu = 1760, wn = 270;
    rep::item total_header = text("Uku.Saldo", xu, 0, 280, 46, R, font(8, true, true));
    total_header.visible = show_total_balance;
    rep::item total_field = field("amb_kol_po_komitentu_saldo", xu, 0, 280, 44, 0, R, "#,##0", font(8, true));
    total_field.visible = show_total_balance;
    rep::item s = computed(
        "compute_1", [](const row_ctx& c) { return c.get("compute_1"); }, xs, 0, wn, 44, R, "#,##0", font(8, true));
    d.layout = std::make_shared<rep::layout>();
    d.layout->bands = {
        band(rep::band_kind::header, 56,
             {text("Ambalaža", 0, 0, 900, 46, rep::align::left, font(8, false, true)),
              text("Zaduženo", xz, 0, wn, 46, R, font(8, false, true)),
              text("Razduženo", xr, 0, wn, 46, R, font(8, false, true)),
              text("Saldo", xs, 0, wn, 46, R, font(8, true, true)), total_header}),
        band(rep::band_kind::detail, 48,
             {field("sif_amb", 0, 0, 200, 44, 0, rep::align::left, {}, font(8)),
              field("ambalaza_naz_amb", 210, 0, 700, 44, 0, rep::align::left, {}, font(8)),
              field("zaduzeno", xz, 0, wn, 44, 0, R, "#,##0", font(8)),
              field("razduzeno", xr, 0, wn, 44, 0, R, "#,##0", font(8)), s, total_field}),
        band(rep::band_kind::summary, 12, {rule(0, 4, xu + 280)}),
    };
    return d;
}

// ---- d_otkupm_print: the purchase form -------------------------------------------------------

constexpr const char* k_note =
    "Ukoliko zakonski propisi nalože obračun poreza i doprinosa po ovom otkupnom listu, obračunati iznos pada na "
    "teret proizvodjača, odnosno za obračunati iznos poreza i doprinosa biće umanjen vrednost za isplatu po ovom "
    "otkupnom listu. ";
// This text, k_harvest and k_conditions end in blanks because the company name is appended to them
// by with_company. The paragraphs without a company are printed through fixed as they stand.
constexpr const char* k_payment =
    "Ako otkupna cena nije upisana u ovaj otkupni list ili je upisana pogrešna cena, proizvodjaču će biti isplaćena "
    "otkupna cena čija je visina utvrdjena važećom odlukom ";
constexpr const char* k_vat_fee =
    "Ako proizvodjač ne dostavi Zakonom propisanu dokumentaciju na osnovu koje otkupljivač može izvršiti povraćaj "
    "PDV naknade, vrednost PDV naknade mu neće biti isplaćena, pa i u slučaju da je iskazana u otkupnom listu. ";
constexpr const char* k_consent = "Svojim potpisom proizvodjač daje saglasnnost na sve odredbe ovog otkupnog lista.";
constexpr const char* k_harvest =
    "Poptisivanjem ovog lista izjavljujem da sam upoznat sa načinom berbe i higijenom prilikom transporta i berbe od "
    "strane  ";
constexpr const char* k_conditions = "Roba ispunjava uslove ";

// The payment paragraph; a missing deadline leaves its sentence out.
std::string payment_text(const row_ctx& c) {
    // The opening text brings no full stop; each following sentence starts with its own ". ". With
    // neither a company nor a deadline the result therefore reads "važećom odlukom. Uslovi
    // plaćanja", with no gap where the missing parts would be. The name and its continuation are
    // parted by two blanks here, against one in the other paragraphs.
    std::string t = with_company(k_payment, firma_naziv(c, "  "));
    if (auto d = c.day("otkup_datum_isplate_print"))
        t += ". Rok isplate " + format_value(value(*d), col_type::date, "[SHORTDATE]");
    return t + ". Uslovi plaćanja bezgotovinski (preko tekućeg računa).";
}

// The purchase form's columns, left to right.
constexpr int x_sif = 0, x_naz = 210, x_jm = 980, x_bru = 1100, x_neto = 1380, x_cena = 1670, x_st = 1950,
              x_osn = 2170, x_pdv = 2480, x_csp = 2730, x_vr = 3030, width_vr = 350, x_end = 3380;
// Alignments shared by the functions that build the form, so headings and figures of a number
// column keep the same right edge.
constexpr rep::align R = rep::align::right, C = rep::align::center;

// The company, the producer's box, the document's title and the column headings.
std::vector<rep::item> print_page_header() {
    // The items are placed by absolute coordinates. The left half holds the company and the
    // producer, the right half starts at 1750, and the column headings end at 852, inside the 860
    // that make_d_otkupm_print gives this band. Anything moved lower needs a taller band.
    std::vector<rep::item> ph;
    ph.push_back(nested("dw_firma", "d_firma_zg_otkup_2", 0, 0, 1700, 300, {}));
    // The box starts at 1750 and ends at 3380, the right edge of the form. It is shown only when
    // otkupljivac is 1, the same value that hides the paragraphs of terms in print_summary.
    rep::item pallets_item = nested("dw_palete", "d_palete_otkupljivac_print", 1750, 0, 1630, 120,
                              {argument_of("m_datum"), argument_of("m_nalog")});
    pallets_item.visible = otkupljivac;
    ph.push_back(pallets_item);
    ph.push_back(rule(0, 320, x_end));
    // The frame covers 345 to 725 and has to enclose the producer's fields below, the last of
    // which ends at 690. The title and date block beside it starts at 1750, clear of the frame's
    // right edge at 1560.
    rep::item producer_frame;
    producer_frame.kind = rep::item_kind::round_rectangle;
    producer_frame.name = "r_proizvodjac";
    producer_frame.x = 0, producer_frame.y = 345, producer_frame.width = 1560, producer_frame.height = 380;
    producer_frame.corner = 40;
    ph.push_back(producer_frame);
    ph.push_back(text("Proizvođač:", 30, 360, 500, 58, rep::align::left, font(10, true)));
    ph.push_back(field("komitent", 30, 428, 220, 52, 0, rep::align::left, {}, font(9)));
    ph.push_back(field("kom_sif_naziv", 260, 428, 1280, 52, 0, rep::align::left, {}, font(9)));
    ph.push_back(field("adresa", 30, 488, 1500, 46, 0, rep::align::left, {}, font(8)));
    ph.push_back(field("mesto", 30, 540, 1500, 46, 0, rep::align::left, {}, font(8)));
    ph.push_back(text("PIB/JMBG:", 30, 592, 290, 46, rep::align::left, font(8, true)));
    ph.push_back(field("pib", 330, 592, 700, 46, 0, rep::align::left, {}, font(8)));
    ph.push_back(text("BPG:", 30, 644, 290, 46, rep::align::left, font(8, true)));
    ph.push_back(field("bpg", 330, 644, 700, 46, 0, rep::align::left, {}, font(8)));
    // The title follows the same test as the pallets and the paragraphs, so the caption and the
    // contents of the form change together. The document number stands in its own field at 2920,
    // behind the 1160 wide title.
    ph.push_back(computed(
        "c_naslov",
        [](const row_ctx& c) { return value(otkupljivac(c) ? "Ulaz u magacin:" : "Prijemnica - otkupni list:"); }, 1750,
        360, 1160, 72, rep::align::left, {}, font(12, true)));
    ph.push_back(field("dokument", 2920, 360, 460, 72, 0, rep::align::left, {}, font(12, true)));
    ph.push_back(text("Datum:", 1750, 460, 450, 58, rep::align::left, font(10, true)));
    // This field and the one under "Datum prometa:" both print the header's datum column.
    ph.push_back(field("datum", 2290, 460, 500, 58, 0, rep::align::left, "[SHORTDATE]", font(10, true)));
    ph.push_back(text("Datum prometa:", 1750, 526, 450, 58, rep::align::left, font(10, true)));
    ph.push_back(field("datum", 2290, 526, 500, 58, 0, rep::align::left, "[SHORTDATE]", font(10, true)));
    ph.push_back(text("Otkupno mesto:", 1750, 592, 450, 58, rep::align::left, font(10, true)));
    ph.push_back(field("rj", 2290, 592, 170, 58, 0, rep::align::left, {}, font(10)));
    ph.push_back(field("rj_naziv_rj", 2500, 592, 880, 58, 0, rep::align::left, {}, font(10)));
    const rep::font_def hf = font(8, true, true);
    // The 92 is two lines of 46: captions with a line break fill it on their own, and the last
    // column builds the same height from two separate texts.
    const int yh = 760, hh = 92;
    ph.push_back(text("Šifra", x_sif, yh, 200, hh, rep::align::left, hf));
    ph.push_back(text("Naziv robe", x_naz, yh, 760, hh, rep::align::left, hf));
    ph.push_back(text("Jm", x_jm, yh, 110, hh, rep::align::left, hf));
    ph.push_back(text("Bruto", x_bru, yh, 270, hh, R, hf));
    ph.push_back(text("Neto", x_neto, yh, 280, hh, R, hf));
    ph.push_back(text("Cena\nbez PDV", x_cena, yh, 270, hh, R, hf));
    ph.push_back(text("Stopa\n PDV-a", x_st, yh, 210, hh, R, hf));
    ph.push_back(text("Osnovica", x_osn, yh, 300, hh, R, hf));
    ph.push_back(text("PDV", x_pdv, yh, 270, hh, R, hf));
    ph.push_back(text("Cena\n sa PDV ", x_csp, yh, 260, hh, R, hf));
    ph.push_back(text("Vrednost sa ", x_vr, yh, width_vr, 46, R, hf));
    ph.push_back(text("PDV naknadom", x_vr, yh + 46, width_vr, 46, R, hf));

    return ph;
}

// One line of goods.
std::vector<rep::item> print_detail() {
    // Rows start 2 down and are 46 high, so they end at 48 in a band of 50. The x constants are
    // shared with print_page_header, which keeps figures under their headings. Net weight has an
    // optional third decimal: 12.5 prints as 12.50 and 12.345 in full. The rate is narrowed to 170
    // so that its "%" fits behind it and ends at 2160, where the heading ends.
    const rep::font_def df = font(8);
    const int hd = 46;
    return {
        field("roba", x_sif, 2, 200, hd, 0, rep::align::left, {}, df),
        field("roba_naziv", x_naz, 2, 760, hd, 0, rep::align::left, {}, df),
        field("jm", x_jm, 2, 110, hd, 0, rep::align::left, {}, df),
        field("bruto", x_bru, 2, 270, hd, 0, R, "#,##0.00", df),
        field("kolicina", x_neto, 2, 280, hd, 0, R, "#,##0.00#", df),
        field("fakturna", x_cena, 2, 270, hd, 0, R, "#,##0.00", df),
        field("stopa", x_st, 2, 170, hd, 0, R, {}, df),
        text("%", x_st + 172, 2, 38, hd, rep::align::left, df),
        field("s_fakt", x_osn, 2, 300, hd, 0, R, "#,##0.00", df),
        field("s_pdv", x_pdv, 2, 270, hd, 0, R, "#,##0.00", df),
        field("fakt_cena_sa_pdv", x_csp, 2, 260, hd, 0, R, "#,##0.00", df),
        computed(
            "compute_2", [](const row_ctx& c) { return c.get("compute_2"); }, x_vr, 2, width_vr, hd, R, "#,##0.00", df),
    };
}

// The total, the crates, the paragraphs of terms and the signatures.
std::vector<rep::item> print_summary() {
    // The small font is for the paragraphs of terms only; the total, the captions and the
    // signatures set their own.
    const rep::font_def pf = font(7);
    // Builds one paragraph of terms that wraps, slides up and is left out for the purchaser's own
    // intake. The helper holds pf by reference, so it must not be kept beyond this function,
    // whereas the inner visibility test captures nothing and can outlive it.
    auto paragraph = [&](std::string name, int x, int y, int w, rep::expression e) {
        rep::item i = computed(std::move(name), std::move(e), x, y, w, 40, rep::align::left, {}, pf);
        i.wrap = true;
        i.slide_up = true;
        i.visible = [](const row_ctx& c) { return !otkupljivac(c); };
        return i;
    };
    // The inner lambda copies the pointer instead of referring to the parameter, because the
    // expression is evaluated after this call has returned. That works for string literals such as
    // the k_ constants, which live as long as the program; a temporary string's c_str() would
    // dangle.
    auto fixed = [](const char* t) { return [t](const row_ctx&) { return value(t); }; };
    // True for null and 0, and it decides when the box and its tick are drawn. This is narrower
    // than the paragraphs' test: 1 prints neither paragraphs nor tick, null and 0 print both, and
    // another value such as 2 prints the paragraphs without the tick.
    auto without_tick = [](const row_ctx& c) {
        value o = c.get("otkupljivac");
        return o.is_null() || o.whole(-1) == 0;
    };
    // The total sums compute_2, the same figure each line prints, and stands under that column.
    // The paragraphs begin 48 apart, from 112 to 352. The last one is only 1900 wide, against 3380
    // for those above it, because the box with the tick stands at 1920 on the same line.
    std::vector<rep::item> sum = {
        rule(0, 4, x_end),
        text("Ukupno:", x_csp, 20, 260, 50, R, font(8, true)),
        computed(
            "compute_3", [](const row_ctx& c) { return value(c.sum("compute_2")); }, x_vr, 20, width_vr, 50, R, "#,##0.00",
            font(8, true)),
        nested("dw_ambalaza", "d_otkupm_amb_print", 0, 20, 2000, 60,
               {argument_of("m_nalog"), argument_of("m_datum"), argument_of("m_vrsta"),
                argument_of("saldo_ambalaze_u_otkupnom_listu")}),
        text("Napomena: ", 0, 110, 310, 44, rep::align::left, font(8, true)),
        paragraph("t_napomena", 320, 112, 3060, fixed(k_note)),
        paragraph("t_isplata", 0, 160, 3380, [](const row_ctx& c) { return value(payment_text(c)); }),
        paragraph("t_pdv_naknada", 0, 208, 3380, fixed(k_vat_fee)),
        paragraph("t_saglasnost", 0, 256, 3380, fixed(k_consent)),
        paragraph("t_berba", 0, 304, 3380,
                  [](const row_ctx& c) { return value(with_company(k_harvest, firma_naziv(c, " "))); }),
        paragraph("t_uslovi", 0, 352, 1900,
                  [](const row_ctx& c) { return value(with_company(k_conditions, firma_naziv(c, " "))); }),
    };
    // The box takes the visibility and the sliding of the strokes inside it, so the three pieces
    // appear and move as one with the paragraph beside them.
    rep::item box;
    box.kind = rep::item_kind::rectangle;
    box.name = "r_kvacica";
    box.x = 1920, box.y = 352, box.width = 40, box.height = 36;
    box.visible = without_tick;
    box.slide_up = true;
    sum.push_back(box);
    // The rule helper takes one y for both ends; setting y2 afterwards turns the line into a
    // slope. The first stroke falls from (1926, 370) to (1938, 382), and the second starts at that
    // point and rises to (1956, 358), all within the box of 1920 to 1960 by 352 to 388.
    rep::item k1 = rule(1926, 370, 1938);
    k1.y2 = 382;
    k1.name = "l_kvacica1";
    k1.visible = without_tick;
    k1.slide_up = true;
    rep::item k2 = rule(1938, 382, 1956);
    k2.y2 = 358;
    k2.name = "l_kvacica2";
    k2.visible = without_tick;
    k2.slide_up = true;
    sum.push_back(k1);
    sum.push_back(k2);
    rep::font_def tf;
    tf.face = "Tahoma";
    tf.points = 8;
    // The signature rules keep their place when the paragraphs are hidden (the purchaser's
    // face), so there is room to sign under "Napomena:".
    for (auto [x, caption] : {std::tuple{150, "Robu predao"}, std::tuple{2330, "Robu primio"}}) {
        // Each rule is 900 long with its caption centred beneath it: 150 to 1050 and 2330 to 3230,
        // which leaves 150 free at both edges of the form. The captions end at 620, inside the
        // summary band of 640.
        sum.push_back(rule(x, 560, x + 900));
        sum.push_back(text(caption, x, 572, 900, 48, C, tf));
    }

    return sum;
}

// Builds the form for the one document picked by vrsta, nalog and datum. The select yields a row
// per line of goods, with header, producer, company and settings repeated on each, so the page
// header and the summary can read them from the current row. The inner joins mean that a line
// whose goods or producer is not on file is not printed, while a missing rj only leaves its name
// empty.
data_view_def make_d_otkupm_print() {
    data_view_def d;
    d.name = "d_otkupm_print";
    d.presentation = presentation_kind::report;
    d.arguments = print_arguments();
    // One company row and the settings row: a second company row must not print every line
    // twice, and a missing one must not hide the document.
    d.select =
        "SELECT otkupm1.auto_id, otkupm1.roba, rob_sif.roba_naziv, otkupm1.dokument, otkupm1.kolicina, "
        "otkupm1.rabat, otkupm1.s_pdv, otkupm1.vrsta, otkupm.komitent, otkupm.konto, otkupm.datum, otkupm.nalog, "
        "otkupm.rn, otkupm.dat_rn, otkupm.u_pdv, kom_sif.naziv AS kom_sif_naziv, otkupm1.godina, otkupm1.jm, "
        "otkupm1.t, otkupm1.stopa, otkupm.rj, rj.naziv_rj AS rj_naziv_rj, otkupm.konto_rob, kom_sif.adresa, "
        "kom_sif.mesto, kom_sif.pib, kom_sif.bpg, otkupm1.bruto, otkupm1.fakt_cena_sa_pdv, otkupm1.s_fakt, "
        "otkupm1.fakturna, otkupm.otkupljivac, f.naziv, s.otkup_datum_isplate_print, f.mesto, f.naziv1 "
        "FROM public.otkupm1 "
        "JOIN public.otkupm ON otkupm.dokument = otkupm1.dokument AND otkupm.vrsta = otkupm1.vrsta "
        "AND otkupm.godina = otkupm1.godina "
        "LEFT JOIN public.rj ON rj.rj = otkupm.rj "
        "JOIN public.kom_sif ON otkupm.komitent = kom_sif.komitent "
        "JOIN public.rob_sif ON rob_sif.roba = otkupm1.roba "
        "LEFT JOIN (SELECT naziv, mesto, naziv1 FROM public.firma ORDER BY pib LIMIT 1) f ON true "
        "LEFT JOIN (SELECT otkup_datum_isplate_print FROM public.sistem ORDER BY auto_id LIMIT 1) s ON true "
        "WHERE otkupm.vrsta = :m_vrsta AND otkupm.nalog = :m_nalog AND otkupm.datum = :m_datum "
        "ORDER BY otkupm1.auto_id";
    // The columns run in the order of the select list, and a column added to one has to go to the
    // same place in the other. The name mesto occurs twice: the producer's stands next to adresa,
    // the company's near the end.
    d.columns = {
        int_col("auto_id"),
        text_col("roba", 6),
        text_col("roba_naziv", 45),
        text_col("dokument", 10),
        num_col("kolicina", 3),
        num_col("rabat", 4),
        num_col("s_pdv", 3),
        text_col("vrsta", 4),
        text_col("komitent", 6),
        text_col("konto", 8),
        date_col("datum"),
        text_col("nalog", 20),
        text_col("rn", 10),
        date_col("dat_rn"),
        text_col("u_pdv", 5),
        text_col("kom_sif_naziv", 35),
        num_col("godina", 0),
        text_col("jm", 3),
        text_col("t", 4),
        num_col("stopa", 2),
        text_col("rj", 4),
        text_col("rj_naziv_rj", 35),
        text_col("konto_rob", 8),
        text_col("adresa", 40),
        text_col("mesto", 30),
        text_col("pib", 13),
        text_col("bpg", 14),
        num_col("bruto", 3),
        num_col("fakt_cena_sa_pdv", 2),
        num_col("s_fakt", 3),
        num_col("fakturna", 6),
        int_col("otkupljivac"),
        text_col("naziv", 35),
        date_col("otkup_datum_isplate_print"),
        text_col("mesto", 30),  // the company's place: read, not printed
        text_col("naziv1", 100),
    };
    // The value of a line is its base plus its VAT: 100 and 8 give 108. Only when both are null
    // does it stay null, so the line prints blank instead of 0.00. It keeps three decimals like
    // its two sources and is rounded to two by the format. The detail line prints it and the
    // summary adds it up by this name.
    computed_def vrednost;
    vrednost.name = "compute_2";
    vrednost.scale = 3;
    vrednost.format = "#,##0.00";
    // a line without VAT still has its value
    vrednost.expr = [](const row_ctx& c) -> value {
        value a = c.get("s_fakt"), b = c.get("s_pdv");
        if (a.is_null() && b.is_null()) return {};
        return value(a.num() + b.num());
    };
    d.computed.push_back(vrednost);

    d.layout = std::make_shared<rep::layout>();
    d.layout->title = "Otkupni list";
    d.layout->bands = {
        band(rep::band_kind::page_header, 860, print_page_header()),
        band(rep::band_kind::detail, 50, print_detail()),
        band(rep::band_kind::summary, 640, print_summary()),
        band(rep::band_kind::footer, 0, {}),
    };
    return d;
}

// These objects are constructed during static initialization, and each hands over one make
// function. The form refers to its nested views by their name strings, so renaming a view in its
// make function also means changing the nested items that mention it; the compiler does not notice
// a mismatch.
data_view_registrar reg_firma{make_d_firma_zg_otkup_2};
data_view_registrar reg_pallets{make_d_palete_otkupljivac_print};
data_view_registrar reg_amb{make_d_otkupm_amb_print};
data_view_registrar reg_print{make_d_otkupm_print};

}  // namespace

}  // namespace otkup
