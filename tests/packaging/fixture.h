#pragma once
// A small crate world computed by hand: two crate kinds, partners (one with an empty name, one
// missing from the register, two purchasers), purchase documents of the intake unit and of
// another unit, and movements in and around June 2024.
#include <string>
#include <vector>

#include "host/dataview/data_view.h"
#include "host/db/transaction.h"
#include "host/report/engine.h"
#include "host/report/page_model.h"
#include "support/builders.h"
#include "support/test_db.h"

namespace otkup::testing::packaging {

using namespace otkup::host;

inline date day(int y, int m, int d) { return *date::from_ymd(y, m, d); }

class crate_world : public db_test {
protected:
    void SetUp() override {
        db_test::SetUp();
        transaction& t = setup_tx();  // the registers and the demo's posted document: the superuser's
        for (const char* sql : {
                 // the demo's posted document refuses deletes: triggers are off for the wipe
                 "SET session_replication_role = replica",
                 "DELETE FROM public.otkupm1_palete", "DELETE FROM public.amb_promet",
                 "DELETE FROM public.ambalaza", "DELETE FROM public.otkupm", "SET session_replication_role = DEFAULT", "UPDATE public.rj SET komitent = NULL",
                 "INSERT INTO public.ambalaza VALUES ('A1', 'Gajba plava', 1.250), ('A2', 'Gajba zelena', 0.800)",
                 "DELETE FROM public.kom_sif WHERE komitent IN ('P1', 'P2', 'P3', 'P4')",
                 "INSERT INTO public.kom_sif (komitent, naziv, pib, bpg) VALUES"
                 " ('P1', 'Petar Petrović', '100200300', 'BPG-1'), ('P2', '', NULL, NULL), ('P4', 'Otkupna Mesta', NULL, NULL)",
                 "INSERT INTO public.rj (rj, naziv_rj, komitent) VALUES ('U1', 'Ulaz', NULL), ('X1', 'Druga', ''),"
                 " ('O1', 'Otkupno 1', 'P4'), ('O2', 'Otkupno 2', 'P4'), ('O3', 'Otkupno 3', 'P3')"
                 " ON CONFLICT (rj) DO UPDATE SET komitent = excluded.komitent",
                 "UPDATE public.sistem SET rj_ulaz_otkup = 'U1'",
             }) {
            t.exec(sql);
            ASSERT_NE(t.sqlcode, sql_error) << sql << ": " << t.sqlerrtext;
        }
        // N3 is the journal number of two documents of the intake unit on one day
        for (const purchase_header& h : std::vector<purchase_header>{
                 {.dokument = "1", .vrsta = "OT", .datum = "2024-06-01", .nalog = "N1", .rj = "U1"},
                 {.dokument = "2", .vrsta = "OT", .datum = "2024-06-10", .nalog = "N2", .rj = "X1"},
                 {.dokument = "3", .vrsta = "OT", .datum = "2024-06-03", .nalog = "N3", .rj = "U1"},
                 {.dokument = "4", .vrsta = "OT", .datum = "2024-06-03", .nalog = "N3", .rj = "U1"},
                 {.dokument = "5", .vrsta = "OT", .datum = "2024-06-02", .nalog = "N1", .rj = "U1"},
             })
            ASSERT_NE(insert_header(t, h), 0) << h.dokument << ": " << t.sqlerrtext;
        struct mv {
            const char* datum;
            const char* komitent;
            const char* sif_amb;
            const char* zaduzenje;
            const char* razduzenje;
            const char* nalog;
        };
        for (const mv& m : std::vector<mv>{
                 {"2024-06-01", "P1", "A1", "10", "4", "N1"},
                 {"2024-06-05", "P2", "A1", "0", "3", "H"},    // by hand, no document
                 {"2024-06-01", "P1", "A2", "5", "0", "N1"},
                 {"2024-06-10", "P2", "A1", "7", "2", "N2"},
                 {"2024-06-02", "P3", "A1", "1", "0", "N1"},   // partner not in the register
                 {"2024-06-03", "P4", "A2", "2", "1.5", "N3"},
                 {"2024-06-04", "P1", "A9", "100", "0", "N1"}, // crate kind not in the register
                 {"2024-05-31", "P1", "A1", "50", "0", "N1"},  // before the period
                 {"2024-06-30", "P2", "A2", "6", nullptr, "N2"},
             }) {
            t.exec("INSERT INTO public.amb_promet (datum, komitent, sif_amb, zaduzenje, razduzenje, nalog)"
                   " VALUES ($1::date, $2, $3, $4::numeric, $5::numeric, $6)",
                   {value(m.datum), value(m.komitent), value(m.sif_amb), value(m.zaduzenje),
                    m.razduzenje ? value(m.razduzenje) : value(), value(m.nalog)});
            ASSERT_NE(t.sqlcode, sql_error) << t.sqlerrtext;
        }
        ASSERT_EQ(t.f_commit(), 0);
    }

    static std::vector<report::page> report_pages(data_view& dv) { return report::lay_out(dv); }

    // Texts of one item over all pages, in order.
    static std::vector<std::string> texts(const std::vector<report::page>& pages, std::string_view name) {
        std::vector<std::string> out;
        for (const auto& p : pages)
            for (const auto& it : p.items)
                if (it.kind == report::prim_kind::text && it.name == name) out.push_back(it.text);
        return out;
    }
};

}  // namespace otkup::testing::packaging
