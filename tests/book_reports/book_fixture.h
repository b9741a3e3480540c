#pragma once
// A small purchase world computed by hand, June 2024: units of type "20" (TA with its purchaser
// TK9, TB without one), the intake unit TU and TC of type "10"; producers TK1, TK2, TK3; goods
// TR1, TR2 and a code TRX missing from the register; posted documents and documents in
// preparation, one document of another kind sharing a number with one of kind 600; crate
// movements; invoices, ledger rows and credit notes of TK1.
#include <string>
#include <string_view>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/db/transaction.h"
#include "host/report/engine.h"
#include "host/report/page_model.h"
#include "support/qt_db_test.h"

namespace otkup::testing::book {

using namespace otkup::host;

inline date day(int y, int m, int d) { return *date::from_ymd(y, m, d); }
inline const date june1 = day(2024, 6, 1), june30 = day(2024, 6, 30);

class book_world : public qt_db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        exec_all({
            "SET session_replication_role = replica",  // the demo's posted document refuses deletes
            "DELETE FROM public.otkupm1_palete", "DELETE FROM public.amb_promet", "DELETE FROM public.otkupm1",
            "DELETE FROM public.otkupm", "SET session_replication_role = DEFAULT", "DELETE FROM public.kepu", "DELETE FROM public.fak_rob",
            "DELETE FROM public.fak_usl", "DELETE FROM public.komit", "DELETE FROM public.kn_pis",
            "INSERT INTO public.rj (rj, naziv_rj, tip_rj, komitent) VALUES ('TU', 'Ulaz', '30', NULL),"
            " ('TA', 'Teren A', '20', 'TK9'), ('TB', 'Teren B', '20', NULL), ('TC', 'Centar', '10', '')"
            " ON CONFLICT (rj) DO UPDATE SET naziv_rj = excluded.naziv_rj, tip_rj = excluded.tip_rj,"
            " komitent = excluded.komitent",
            "INSERT INTO public.kom_sif (komitent, naziv, naziv1, adresa, mesto, pib, bpg, tip_kom) VALUES"
            " ('TK1', 'Petar Petrović', 'Gazdinstvo', 'Selo 1', 'Arilje', '1203980780011', 'BPG-11', 'TA'),"
            " ('TK2', 'Milica Ilić', NULL, NULL, NULL, NULL, NULL, 'TA'),"
            " ('TK3', 'Jovan Jović', NULL, NULL, NULL, NULL, NULL, 'TB'),"
            " ('TK4', 'Samo Akontacija', NULL, NULL, NULL, NULL, NULL, 'TB'),"
            " ('TK9', 'Otkup Devet', NULL, NULL, NULL, NULL, NULL, 'TA')"
            " ON CONFLICT (komitent) DO UPDATE SET naziv = excluded.naziv, naziv1 = excluded.naziv1,"
            " adresa = excluded.adresa, mesto = excluded.mesto, pib = excluded.pib, bpg = excluded.bpg,"
            " tip_kom = excluded.tip_kom",
            "INSERT INTO public.rob_sif (roba, roba_naziv, jm) VALUES ('TR1', 'Malina', 'kg'), ('TR2', 'Kupina', 'kg')"
            " ON CONFLICT (roba) DO NOTHING",
            "DELETE FROM public.rob_sif WHERE roba = 'TRX'",
            "UPDATE public.sistem SET rj_ulaz_otkup = 'TU'",
            // dokument, vrsta, godina, datum, rj, komitent, status, otkupljivac
            "INSERT INTO public.otkupm (dokument, vrsta, godina, datum, rj, komitent, status, otkupljivac) VALUES"
            " ('D1', '600', 2024, '2024-06-03', 'TA', 'TK1', 0, 0),"
            " ('D2', '600', 2024, '2024-06-03', 'TA', 'TK9', 0, 1),"
            " ('D3', '600', 2024, '2024-06-05', 'TA', 'TK1', 1, 0),"  // in preparation
            " ('D4', '600', 2024, '2024-06-04', 'TU', 'TK2', 0, 0),"  // the intake unit
            " ('D5', '600', 2024, '2024-06-06', 'TB', 'TK3', 0, 0),"
            " ('D6', '600', 2024, '2024-07-01', 'TA', 'TK1', 0, 0),"  // after the period
            " ('D1', 'X', 2024, '2024-06-03', 'TA', 'TK1', 0, 0),"    // another kind, same number and year
            " ('D8', '600', 2024, '2024-06-10', 'TA', 'TK1', 0, 0),"
            " ('D9', '600', 2024, '2024-06-07', 'TA', 'TK2', 1, 0)",
            // dokument, vrsta, roba, kolicina, s_fakt, s_pdv, fakturna, fakt_cena_sa_pdv
            "INSERT INTO public.otkupm1 (dokument, vrsta, godina, roba, kolicina, s_fakt, s_pdv, fakturna,"
            " fakt_cena_sa_pdv) VALUES"
            " ('D1', '600', 2024, 'TR1', 100, 10000, 800, 100, 108),"
            " ('D1', '600', 2024, 'TR2', 50, 7500, 600, 150, 162),"
            " ('D2', '600', 2024, 'TR1', 200, 20000, 1600, 100, 108),"
            " ('D3', '600', 2024, 'TR1', 30, 3000, 240, 100, 108),"
            " ('D4', '600', 2024, 'TR2', 40, 6000, 480, 150, 162),"
            " ('D5', '600', 2024, 'TRX', 5, 500, 40, 100, 108),"
            " ('D5', '600', 2024, 'TR1', 10, 1100, 88, 110, 118.80),"
            " ('D6', '600', 2024, 'TR1', 999, 99900, 7992, 100, 108),"
            " ('D1', 'X', 2024, 'TR2', 1, 150, 12, 150, 162),"
            " ('D8', '600', 2024, 'TR1', 20, 2100, 168, 105, 113.40),"
            " ('D9', '600', 2024, 'TR1', 5, 500, 40, 100, 108)",
            // crates brought back: the purchaser TK9 7, the producer TK1 3 + 2; the rest does not count
            "INSERT INTO public.amb_promet (datum, komitent, sif_amb, zaduzenje, razduzenje, vrsta) VALUES"
            " ('2024-06-03', 'TK9', 'A1', 0, 7, '600'), ('2024-06-03', 'TK1', 'A1', 0, 3, '600'),"
            " ('2024-06-10', 'TK1', 'A1', 0, 2, '600'), ('2024-06-10', 'TK1', 'A1', 10, 0, '600'),"
            " ('2024-06-07', 'TK2', 'A1', 0, 4, ''), ('2024-06-08', 'TK2', 'A1', 0, 4, 'OT'),"
            " ('2024-06-06', 'TK3', 'A1', 0, 6, '600'), ('2024-07-02', 'TK1', 'A1', 0, 1, '600')",
            // TK1: service invoices (one with status 0), a goods invoice, cash and credit notes
            "INSERT INTO public.fak_usl (dokument, vrsta, godina, komitent, datum, status) VALUES"
            " ('U1', 'FU', 2024, 'TK1', '2024-06-08', 0), ('U2', 'FU', 2024, 'TK1', '2024-06-09', 1)",
            "INSERT INTO public.fak_usl1 (dokument, vrsta, godina, naz_usl, jm, kolicina, cena, vrednost, pdv) VALUES"
            " ('U1', 'FU', 2024, 'Zaštita', 'h', 2, 500, 1000, 200),"
            " ('U2', 'FU', 2024, 'Prevoz', 'km', 0, 0, 300, 60)",
            "INSERT INTO public.fak_rob (dokument, vrsta, godina, komitent, datum, status) VALUES"
            " ('R1', 'FR', 2024, 'TK1', '2024-06-04', 1)",
            "INSERT INTO public.fak_rob1 (dokument, vrsta, godina, roba, kolicina, cena, vrednost, pdv) VALUES"
            " ('R1', 'FR', 2024, 'TR2', 10, 50, 500, 40), ('R1', 'FR', 2024, 'TR1', 0, 0, 100, 8)",
            "INSERT INTO public.komit (komitent, konto, datum, nalog, dug, vrednost) VALUES"
            " ('TK1', '4354', '2024-06-15', 'N-1', true, 3000), ('TK1', '4354', '2024-06-16', 'N-2', false, 500),"
            " ('TK1', '2020', '2024-06-17', 'N-3', true, 700), ('TK1', '4354', '2024-07-01', 'N-4', true, 900),"
            " ('TK4', '4354', '2024-06-15', 'N-5', true, 1000)",
            "INSERT INTO public.kn_pis (dokument, vrsta, godina, komitent, datum, odo_zad) VALUES"
            " ('K1', 'KN', 2024, 'TK1', '2024-06-20', 3), ('K2', 'KN', 2024, 'TK1', '2024-06-21', 2)",
            "INSERT INTO public.kn_pisusl (dokument, vrsta, godina, vrednost, pdv) VALUES"
            " ('K1', 'KN', 2024, 400, 32), ('K1', 'KN', 2024, 100, 8), ('K2', 'KN', 2024, 999, 99)",
        });
        ASSERT_EQ(sqlca().f_commit(), 0) << sqlca().sqlerrtext;
    }

    void exec_all(const std::vector<std::string>& sql) {
        for (const std::string& s : sql) {
            sqlca().exec(s);
            ASSERT_NE(sqlca().sqlcode, sql_error) << s << ": " << sqlca().sqlerrtext;
        }
    }

    // Texts of one item over all pages, in order.
    static std::vector<std::string> texts(const std::vector<report::page>& pages, std::string_view name) {
        std::vector<std::string> out;
        for (const auto& p : pages)
            for (const auto& it : p.items)
                if (it.kind == report::prim_kind::text && it.name == name) out.push_back(it.text);
        return out;
    }
    static std::vector<std::string> texts(const report::page& p, std::string_view name) {
        return texts(std::vector<report::page>{p}, name);
    }
    // One row of a data view as "col|col|..." of the named columns, as they display.
    static std::string row_of(const data_view& dv, long r, const std::vector<std::string>& cols) {
        std::string s;
        for (const auto& c : cols) s += (s.empty() ? "" : "|") + dv.get_item(r, c).display();
        return s;
    }
    static std::vector<std::string> rows_of(const data_view& dv, const std::vector<std::string>& cols) {
        std::vector<std::string> out;
        for (long r = 1; r <= dv.row_count(); ++r) out.push_back(row_of(dv, r, cols));
        return out;
    }
};

}  // namespace otkup::testing::book
