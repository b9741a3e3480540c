// Every printed form of the module laid out over the demo company and read as a reader reads it:
// the company heading where the form nests one, no two texts overlapping or touching, none off
// the sheet, no double rules, and totals equal to what the database sums over the form's own joins.
//
// With OTKUP_PRINT_DIR set, each form is also written there as a PDF to look at; with
// OTKUP_PAGE_DUMP set, every primitive of its pages and each page's picture hash go there as
// text, so two builds can be compared page for page.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/dataview/format.h"
#include "host/db/transaction.h"
#include "host/report/engine.h"
#include "host/report/paint.h"
#include "host/report/print.h"
#include "host/services/host_data_views.h"
#include "host/ui/frame/settings.h"
#include "support/page_checks.h"
#include "support/page_dump.h"
#include "support/qt_db_test.h"

using namespace otkup;
using namespace otkup::host;
using namespace otkup::testing;
namespace rep = otkup::host::report;

namespace {

// Retrieves each form in a table, lays it out as pages and examines the texts and rules on them.
// SetUp() first adds rows to the demo company and commits them, and both the forms and the
// comparing sums read those rows. A form's arguments come from its table entry or, if that has
// none, from argument_for() by type and name. Where an entry names a total, the text printed in
// the summary of the last page is compared with a sum queried separately. A failed ASSERT leaves
// only the check of that form, and the loop goes on with the next.
date day(int y, int m, int d) { return *date::from_ymd(y, m, d); }

class printed_forms : public qt_db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        register_host_data_views();
        set_program_setting(setting_short_date, "dd.MM.yyyy");
        workstation_locale().short_date = "dd.MM.yyyy";
        // The demo company, with document 2 the purchaser's intake, a processing document on
        // the closed pallet, a crate movement of a long-named crate and two pages of bookings.
        for (const char* sql : {
                 "UPDATE public.otkupm SET otkupljivac = 1, status = 0 WHERE auto_id = 2",
                 "INSERT INTO public.otkup_obr_rob (dokument, vrsta, godina, datum, nalog, rj, rj_izl, status)"
                 " VALUES ('P1', '605', 2024, '2024-07-15', 'P1/605', 'PR01', 'MG01', 1)",
                 "INSERT INTO public.otkup_obr_rob2 (dokument, vrsta, godina, sif_pal, konto, roba, kolicina, cena,"
                 " vrednost, br_kutija) VALUES ('P1', '605', 2024, 'PR01-000004', '1320', '100001', 1234.5, 10,"
                 " 12345, 411)",
                 "INSERT INTO public.otkup_obr_rob_palete (dokument, vrsta, godina, sif_pal)"
                 " VALUES ('P1', '605', 2024, 'PR01-000004')",
                 "UPDATE public.otkup_obr_rob SET status = 0 WHERE dokument = 'P1'",  // posted once whole
                 "INSERT INTO public.kepu (datum, rj, nalog, opis, duguje, potrazuje, duguje_bezpdv, potrazuje_bezpdv,"
                 " uplata) SELECT date '2024-07-01' + i % 30, CASE WHEN i % 2 = 0 THEN 'OM01' ELSE 'OM02' END,"
                 " 'N' || i, CASE WHEN i % 7 = 0 THEN repeat('Otkup maline, prevoz i čuvanje u hladnjači; ', 4)"
                 " ELSE 'Otkupni list ' || i END, 1234567.89 * (i % 3), i + 0.05, 1000000 * (i % 2), i,"
                 " CASE WHEN i % 5 = 0 THEN NULL ELSE 999999.99 END FROM generate_series(1, 70) AS i ORDER BY i",
             }) {
            sqlca().exec(sql);
            ASSERT_NE(sqlca().sqlcode, sql_error) << sql << ": " << sqlca().sqlerrtext;
        }
        ASSERT_EQ(sqlca().f_commit(), 0) << sqlca().sqlerrtext;
    }
    void TearDown() override {
        set_program_setting(setting_short_date, std::nullopt);
        db_test::TearDown();
    }
};

// The arguments a window would pass, by name: July 2024, the producer K00001, the field units'
// type "20", the closed pallet's list and so on.
value argument_for(const argument_def& a, int date_index) {
    const std::string& n = a.name;
    // date_index counts date arguments only. The first date becomes 1 July and a later one 31
    // July, so a pair makes the whole month, while a form with a single date gets 1 July.
    if (a.type == col_type::date || a.type == col_type::datetime)
        return date_index == 0 ? value(day(2024, 7, 1)) : value(day(2024, 7, 31));
    if (a.type == col_type::text) {
        // Part of a name is enough here and for sif_pal, so prefixed or suffixed argument names
        // match too; the other text names must match exactly.
        if (n.find("komitent") != std::string::npos) return value("K00001");
        if (n == "rj" || n == "m_rj" || n == "tip_rj") return value("20");
        if (n.find("sif_pal") != std::string::npos) return value("PR01-000002");
        // P1, kind 605 and year 2024 together are the key of the processing document that SetUp()
        // inserts, so the forms that ask for one document find it.
        if (n == "m_dokument") return value("P1");
        if (n == "m_vrsta") return value("605");
        if (n == "datum_berbe") return value("08.07.2024");
        if (n == "otkupno_mesto") return value("OM01");
        // A text argument with no entry above gets an empty string, and a number at the end gets
        // 0. No argument is left null.
        return value("");
    }
    if (n == "m_godina") return value(2024);
    if (n == "m_auto_id") return value(3);
    if (n.find("saldo") != std::string::npos) return value(1);
    return value(0);
}

// One entry of the table of forms. Name and arguments are enough for the page checks; the total is
// compared only when total_item is set, and then total_sql and total_args must be filled to match.
struct form {
    const char* name;
    std::vector<value> args;  // empty: by argument_for
    const char* total_item = nullptr;  // an item on the last page that must equal `total_sql`
    const char* total_sql = nullptr;   // $1.. are the form's arguments named in total_args
    // Positions in the argument list, counted from 0, in the order of $1, $2 and so on. {0, 1, 4}
    // binds the first two arguments to $1 and $2 and the fifth to $3.
    std::vector<int> total_args = {};
    // Totals are compared as printed text, so this must give the same decimals and grouping as the
    // form's own item; a count of crates, for example, takes "#,##0".
    const char* total_format = "#,##0.00";
    const char* label = nullptr;       // file name when one form prints twice
    // neighbouring columns that must stand clearly apart (two blanks), not read as one text
    std::vector<std::pair<const char*, const char*>> apart = {};
};

bool nests_company_heading(const data_view_def& d) {
    if (!d.layout) return false;
    for (const rep::band& b : d.layout->bands)
        for (const rep::item& it : b.items)
            if (it.kind == rep::item_kind::nested && it.nested.rfind("heading_probe_view", 0) == 0) return true;
    return false;
}

TEST_F(printed_forms, each_form_shows_its_heading_keeps_its_texts_apart_and_sums_as_the_database) {
    const char* out_dir = std::getenv("OTKUP_PRINT_DIR");
    const char* dump_dir = std::getenv("OTKUP_PAGE_DUMP");
    const std::string company = sqlca().select_value("SELECT trim(naziv) FROM public.firma").str();
    ASSERT_FALSE(company.empty());
    const std::vector<form> forms = {
        {"d_otkupm_print", {value("1/600"), value(day(2024, 7, 8)), value("600"), value(1)}, "compute_3",
         "SELECT sum(l.s_fakt + l.s_pdv) FROM public.otkupm1 l JOIN public.otkupm h ON h.dokument = l.dokument"
         " AND h.vrsta = l.vrsta AND h.godina = l.godina JOIN public.kom_sif k ON k.komitent = h.komitent"
         " JOIN public.rob_sif r ON r.roba = l.roba WHERE h.nalog = $1 AND h.datum = $2 AND h.vrsta = $3",
         {0, 1, 2}, "#,##0.00", "d_otkupm_print_proizvodjac"},
        {"d_otkupm_print", {value("2/600"), value(day(2024, 7, 9)), value("600"), value(1)}, "compute_3",
         "SELECT sum(l.s_fakt + l.s_pdv) FROM public.otkupm1 l JOIN public.otkupm h ON h.dokument = l.dokument"
         " AND h.vrsta = l.vrsta AND h.godina = l.godina JOIN public.kom_sif k ON k.komitent = h.komitent"
         " JOIN public.rob_sif r ON r.roba = l.roba WHERE h.nalog = $1 AND h.datum = $2 AND h.vrsta = $3",
         {0, 1, 2}, "#,##0.00", "d_otkupm_print_otkupljivac"},
        {"d_amb_promet_print", {}},
        {"d_paletna_lista_print", {}},
        {"d_paletna_lista_detail_print", {}},
        {"d_paletne_liste_p", {}, "compute_1",
         "SELECT sum(v.kol_amb) FROM public.paleta_sif p JOIN public.rob_sif r ON r.roba = p.roba"
         " JOIN public.palete_kolicina v ON v.sif_pal = p.sif_pal WHERE v.datum BETWEEN $1 AND $2",
         {0, 1}, "#,##0"},
        {"d_otkup_obr_robp1", {}},
        {"d_otkup_obr_robp", {}},
        {"d_otkup_kepu2p", {}, "c_uk_prenos_dug",
         "SELECT coalesce(sum(kepu.duguje), 0) FROM public.rj JOIN public.kepu ON kepu.rj = rj.rj"
         " WHERE kepu.datum BETWEEN $1 AND $2 AND rj.tip_rj = $3", {0, 1, 4}},
        {"d_otkup_kepu2p_bez", {}, "c_uk_prenos_pot",
         "SELECT coalesce(sum(kepu.potrazuje_bezpdv), 0) FROM public.rj JOIN public.kepu ON kepu.rj = rj.rj"
         " WHERE kepu.datum BETWEEN $1 AND $2 AND rj.tip_rj = $3", {0, 1, 4}},
        {"d_otkup_zbirni_list", {}, "c_ukupno",
         "SELECT sum(l.s_fakt + l.s_pdv) FROM public.otkupm h JOIN public.otkupm1 l ON l.dokument = h.dokument"
         " AND l.godina = h.godina AND l.vrsta = h.vrsta JOIN public.rob_sif ON rob_sif.roba = l.roba"
         " WHERE h.status = 0 AND h.komitent = $1 AND h.datum BETWEEN $2 AND $3",
         {0, 1, 2}},
        {"d_otkup_promet_robe_po_komitentima", {}},
        {"d_otkup_promet_robe_po_komitentu_detail", {}, "c_neto",
         "SELECT sum(b.kolicina) FROM public.otkupm a JOIN public.otkupm1 b ON b.dokument = a.dokument"
         " AND b.godina = a.godina JOIN public.kom_sif k ON k.komitent = a.komitent"
         " JOIN public.rob_sif r ON r.roba = b.roba JOIN public.rj ON rj.rj = a.rj"
         " WHERE a.status = 0 AND a.datum BETWEEN $2 AND $3 AND a.komitent = $1", {0, 1, 2}, "#,##0.00",
         nullptr, {{"neto", "rj"}}},
        {"d_otkup_promet_robe_zbirno", {}},
        {"d_otkup_uporedni_opsti", {}},
        {"d_otkup_uporedni_opsti_zb", {}},
        {"d_proizvodjaci_teren_po_komitentu", {}},
        {"d_otkup_uporedni_otkupljivac_proizv", {}},
        {"d_otkup_uporedni_otkpro_roba", {}},
        {"d_otkup_uporedni_otkupljivac_amb", {}},
        {"d_otkup_uporedni_otkupljivac_proizv_amb", {}},
        {"d_amb_po_komitentu", {}},
        {"d_amb_po_komitentu_detail", {}},
        {"d_amb_bez_otkupljivača", {}},
        {"d_uku_amb_bez_otkupljivača", {}},
        {"d_uku_amb_otkupljivači", {}},
        {"d_otkup_kartice_ambalaze", {}},
        {"d_paletne_liste", {}},
        {"d_palete_zatvorene_koriscene", {}},
        // grids printed as lists: generated bands with the grid's striping and check boxes
        {"d_amb_promet", {}},
        {"d_paleta_sif", {}},
    };
    auto check = [&](const form& f) {
        auto def = find_data_view(f.name);
        ASSERT_NE(def, nullptr);
        std::vector<value> args = f.args;
        if (args.empty()) {
            int dates = 0;
            for (const argument_def& a : def->arguments)
                args.push_back(argument_for(a, (a.type == col_type::date || a.type == col_type::datetime) ? dates++ : 0));
        }
        data_view dv(def);
        dv.set_transaction(sqlca());
        ASSERT_GE(dv.retrieve(args), 0) << sqlca().sqlerrtext;
        const std::vector<rep::page> pages = rep::lay_out(dv);
        ASSERT_FALSE(pages.empty());
        {
            // the print preview, laid out from the event loop, ends with the same pages
            rep::w_print_dialog d(dv, 1, nullptr);
            while (!d.layout_done()) QCoreApplication::processEvents();
            EXPECT_EQ(dump_text(d.pages()), dump_text(pages));
        }
        if (out_dir) {
            std::string err;
            EXPECT_TRUE(rep::write_pdf(pages, std::string(out_dir) + "/" + (f.label ? f.label : f.name) + ".pdf",
                                       f.name, &err))
                << err;
        }
        if (dump_dir) {
            const std::string path = std::string(dump_dir) + "/" + (f.label ? f.label : f.name) + ".txt";
            if (FILE* out = std::fopen(path.c_str(), "w")) {
                rep::w_print_dialog d(dv, 1, nullptr);
                d.finish_layout();
                dump_pages(out, d.pages(), 1000);
                std::fclose(out);
            }
        }
        if (nests_company_heading(*def)) {
            bool named = false;
            for (const rep::primitive& p : pages.front().items)
                named = named || (p.kind == rep::prim_kind::text && p.text.rfind(company, 0) == 0);
            EXPECT_TRUE(named) << "the company heading on the first page";
        }
        for (const rep::page& p : pages) {
            for (const std::string& o : overlapping_texts(p)) {
                // the rate and its per cent sign are one text on purpose
                if (o.find("stopa \"") != std::string::npos && o.find("text \"%\"") != std::string::npos) continue;
                ADD_FAILURE() << o;
            }
            for (const std::string& d : double_rules(p)) ADD_FAILURE() << d;
            for (const std::string& o : texts_off_the_page(p)) ADD_FAILURE() << o;
            for (auto [left, right] : f.apart)
                EXPECT_GE(gap_between(p, left, right), 40) << left << " and " << right << " on page " << p.number;
        }
        if (f.total_item) {
            std::vector<value> targs;
            for (int i : f.total_args) targs.push_back(args[size_t(i)]);
            value want = sqlca().select_value(f.total_sql, targs);
            ASSERT_NE(sqlca().sqlcode, sql_error) << sqlca().sqlerrtext;
            // the last item of the name: the form's own total comes after its nested heading
            std::string shown = "(none)";
            for (const rep::primitive& p : pages.back().items)
                if (p.kind == rep::prim_kind::text && p.name == f.total_item && p.band == rep::band_kind::summary)
                    shown = p.text;
            EXPECT_EQ(shown, format_number(want.num(), f.total_format));
        }
        sqlca().rollback();
    };
    for (const form& f : forms) {
        SCOPED_TRACE(f.label ? f.label : f.name);
        check(f);
        sqlca().rollback();
    }
}

}  // namespace
