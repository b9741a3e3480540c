#pragma once
// A small purchase world computed by hand, June 2024: units of type "20" (TA with its purchaser
// TK9, TB without one), the intake unit TU and TC of type "10"; producers TK1, TK2, TK3; goods
// TR1, TR2 and a code TRX missing from the register; posted documents and documents in
// preparation, one document of another kind sharing a number with one of kind 600; crate
// movements; invoices, ledger rows and credit notes of TK1.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/db/transaction.h"
#include "host/report/engine.h"
#include "host/report/page_model.h"
#include "support/builders.h"
#include "support/qt_db_test.h"

namespace otkup::testing::book {

using namespace otkup::host;

// Dereferences the result of from_ymd without a test, so pass only dates that exist in the
// calendar.
inline date day(int y, int m, int d) { return *date::from_ymd(y, m, d); }
// The period the data is built around. D6 and ledger row N-4, both dated 1 July, lie one day past
// its end and show whether a report respects the upper limit.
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
        });
        transaction& t = setup_tx();
        for (const purchase_header& h : std::vector<purchase_header>{
                 {.dokument = "D1", .datum = "2024-06-03", .rj = "TA", .komitent = "TK1",
                  .status = 0, .otkupljivac = 0},
                 {.dokument = "D2", .datum = "2024-06-03", .rj = "TA", .komitent = "TK9",
                  .status = 0, .otkupljivac = 1},
                 {.dokument = "D3", .datum = "2024-06-05", .rj = "TA", .komitent = "TK1",
                  .status = 1, .otkupljivac = 0},  // in preparation
                 {.dokument = "D4", .datum = "2024-06-04", .rj = "TU", .komitent = "TK2",
                  .status = 0, .otkupljivac = 0},  // the intake unit
                 {.dokument = "D5", .datum = "2024-06-06", .rj = "TB", .komitent = "TK3",
                  .status = 0, .otkupljivac = 0},
                 {.dokument = "D6", .datum = "2024-07-01", .rj = "TA", .komitent = "TK1",
                  .status = 0, .otkupljivac = 0},  // after the period
                 {.dokument = "D1", .vrsta = "X", .datum = "2024-06-03", .rj = "TA", .komitent = "TK1",
                  .status = 0, .otkupljivac = 0},  // another kind, same number and year
                 {.dokument = "D8", .datum = "2024-06-10", .rj = "TA", .komitent = "TK1",
                  .status = 0, .otkupljivac = 0},
                 {.dokument = "D9", .datum = "2024-06-07", .rj = "TA", .komitent = "TK2",
                  .status = 1, .otkupljivac = 0},
             })
            ASSERT_NE(insert_header(t, h), 0) << h.dokument << ": " << t.sqlerrtext;
        for (const purchase_line& l : std::vector<purchase_line>{
                 {.dokument = "D1", .roba = "TR1", .kolicina = "100",
                  .s_pdv = "800", .s_fakt = "10000", .fakt_cena_sa_pdv = "108", .fakturna = "100"},
                 {.dokument = "D1", .roba = "TR2", .kolicina = "50",
                  .s_pdv = "600", .s_fakt = "7500", .fakt_cena_sa_pdv = "162", .fakturna = "150"},
                 {.dokument = "D2", .roba = "TR1", .kolicina = "200",
                  .s_pdv = "1600", .s_fakt = "20000", .fakt_cena_sa_pdv = "108", .fakturna = "100"},
                 {.dokument = "D3", .roba = "TR1", .kolicina = "30",
                  .s_pdv = "240", .s_fakt = "3000", .fakt_cena_sa_pdv = "108", .fakturna = "100"},
                 {.dokument = "D4", .roba = "TR2", .kolicina = "40",
                  .s_pdv = "480", .s_fakt = "6000", .fakt_cena_sa_pdv = "162", .fakturna = "150"},
                 {.dokument = "D5", .roba = "TRX", .kolicina = "5",
                  .s_pdv = "40", .s_fakt = "500", .fakt_cena_sa_pdv = "108", .fakturna = "100"},
                 {.dokument = "D5", .roba = "TR1", .kolicina = "10",
                  .s_pdv = "88", .s_fakt = "1100", .fakt_cena_sa_pdv = "118.80", .fakturna = "110"},
                 {.dokument = "D6", .roba = "TR1", .kolicina = "999",
                  .s_pdv = "7992", .s_fakt = "99900", .fakt_cena_sa_pdv = "108", .fakturna = "100"},
                 {.dokument = "D1", .vrsta = "X", .roba = "TR2", .kolicina = "1",
                  .s_pdv = "12", .s_fakt = "150", .fakt_cena_sa_pdv = "162", .fakturna = "150"},
                 {.dokument = "D8", .roba = "TR1", .kolicina = "20",
                  .s_pdv = "168", .s_fakt = "2100", .fakt_cena_sa_pdv = "113.40", .fakturna = "105"},
                 {.dokument = "D9", .roba = "TR1", .kolicina = "5",
                  .s_pdv = "40", .s_fakt = "500", .fakt_cena_sa_pdv = "108", .fakturna = "100"},
             })
            ASSERT_NE(insert_line(t, l), 0) << l.dokument << ": " << t.sqlerrtext;
        exec_all({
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
        commit_setup();
    }
    // The world is written on setup_tx(), as the superuser: the registers, invoices and ledgers are
    // the rest of the application's, and the demo's posted document goes only with the triggers
    // skipped.
    // Runs and commits the statements on the set-up connection, with what it holds pending.
    void exec_all(const std::vector<std::string>& sql) {
        for (const std::string& s : sql) {
            setup_tx().exec(s);
            ASSERT_NE(setup_tx().sqlcode, sql_error) << s << ": " << setup_tx().sqlerrtext;
        }
        ASSERT_EQ(setup_tx().f_commit(), 0) << setup_tx().sqlerrtext;
    }
    // Posts the documents the builders were asked for posted and commits.
    void commit_setup() {
        ASSERT_TRUE(post_documents(setup_tx())) << setup_tx().sqlerrtext;
        ASSERT_EQ(setup_tx().f_commit(), 0) << setup_tx().sqlerrtext;
    }

    // Texts of one item over all pages, in order.
    static std::vector<std::string> texts(const std::vector<report::page>& pages, std::string_view name) {
        // Takes only text primitives whose name matches exactly, page by page in item order. An
        // item printed once for each row gives one entry a row, and a name that does not occur
        // gives an empty vector.
        std::vector<std::string> out;
        for (const auto& p : pages)
            for (const auto& it : p.items)
                if (it.kind == report::prim_kind::text && it.name == name) out.push_back(it.text);
        return out;
    }
    // Wraps the page in a one-element vector, so both overloads follow the same rules.
    static std::vector<std::string> texts(const report::page& p, std::string_view name) {
        return texts(std::vector<report::page>{p}, name);
    }
    // One row of a data view as "col|col|..." of the named columns, as they display.
    static std::string row_of(const data_view& dv, long r, const std::vector<std::string>& cols) {
        std::string s;
        // Uses the displayed text and not the raw value, so the column's definition can affect the
        // expected string, for example in its decimals.
        for (const auto& c : cols) s += (s.empty() ? "" : "|") + dv.get_item(r, c).display();
        return s;
    }
    static std::vector<std::string> rows_of(const data_view& dv, const std::vector<std::string>& cols) {
        std::vector<std::string> out;
        // Data view rows count from 1, so the loop includes row_count() itself. A view without
        // rows gives an empty vector.
        for (long r = 1; r <= dv.row_count(); ++r) out.push_back(row_of(dv, r, cols));
        return out;
    }
};

}  // namespace otkup::testing::book
