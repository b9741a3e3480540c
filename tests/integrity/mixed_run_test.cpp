// Ten workstations post, edit, renumber, delete and reverse the same few documents and put
// their crates on the same few pallets, several in one statement in either order, for a bounded
// time, each step as the windows send it; no step meets a deadlock, and afterwards the data must
// keep its promises: a posted document is as it was when it was posted, nothing hangs without
// its document, a processing document is booked into the ledger once, no two documents share a
// number, and the open-pallet sums are those of the allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "host/db/transaction.h"
#include "shell/lookups.h"
#include "processing/processing_actions.h"
#include "purchase/purchase_actions.h"
#include "support/builders.h"
#include "support/crate_invariants.h"
#include "support/test_db.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;
using namespace std::chrono_literals;

// Everything of a purchase document, as text: header, lines, crates, allocations. The processing
// posting commits itself, so its document is read just before it, all but its status.
const char* const k_purchase_snapshot =
    "SELECT concat_ws(' / ', (SELECT row(h.*)::text FROM otkupm h WHERE h.auto_id = $1),"
    " (SELECT string_agg(row(l.*)::text, ';' ORDER BY l.auto_id) FROM otkupm1 l JOIN otkupm h"
    "   ON h.dokument = l.dokument AND h.vrsta = l.vrsta AND h.godina = l.godina WHERE h.auto_id = $1),"
    " (SELECT string_agg(row(a.*)::text, ';' ORDER BY a.auto_id) FROM amb_promet a JOIN otkupm h"
    "   ON h.nalog = a.nalog AND h.vrsta = a.vrsta AND h.datum = a.datum WHERE h.auto_id = $1),"
    " (SELECT string_agg(row(p.*)::text, ';' ORDER BY p.auto_id) FROM otkupm1_palete p JOIN otkupm h"
    "   ON h.nalog = p.nalog AND h.vrsta = p.vrsta AND h.datum = p.datum WHERE h.auto_id = $1))";
const char* const k_processing_snapshot =
    "SELECT concat_ws(' / ', (SELECT row(h.auto_id, h.dokument, h.vrsta, h.godina, h.datum, h.nalog, h.rj, h.rj_izl,"
    "   h.vrsta_obrade, h.korisnik)::text FROM otkup_obr_rob h WHERE h.auto_id = $1),"
    " (SELECT string_agg(row(l.*)::text, ';' ORDER BY l.auto_id) FROM otkup_obr_rob2 l JOIN otkup_obr_rob h"
    "   ON h.dokument = l.dokument AND h.vrsta = l.vrsta AND h.godina = l.godina WHERE h.auto_id = $1),"
    " (SELECT string_agg(row(p.*)::text, ';' ORDER BY p.auto_id) FROM otkup_obr_rob_palete p JOIN otkup_obr_rob h"
    "   ON h.dokument = p.dokument AND h.vrsta = p.vrsta AND h.godina = p.godina WHERE h.auto_id = $1))";

class mixed_run : public db_test {
protected:
    struct snapshots {
        std::mutex m;
        std::map<std::string, std::string> posted;  // "m<auto_id>" / "o<auto_id>" -> rows at posting
        std::atomic<long> deadlocks{0};             // steps the server gave up on (40P01, 40001)
        std::map<std::string, long> refused;        // other refusals by state, to read when a check fails
    };

    // One step of one workstation; failures (refusals, conflicts, deadlocks) roll back.
    static void step(transaction& t, std::mt19937& rnd, snapshots& s) {
        auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
        const int doc = 1 + pick(4);
        const std::string doc_number = "M" + std::to_string(doc);
        // the purchase document now holding that slot, if any (it may have been renumbered)
        auto header = [&](const char* table, const std::string& like) {
            return t.exec(std::string("SELECT auto_id, dokument, nalog, datum, status FROM public.") + table +
                              " WHERE dokument LIKE $1 ORDER BY auto_id LIMIT 1",
                          {value(like + "%")});
        };
        auto done = [&] {
            if (t.sqlcode != sql_error) t.f_commit();
            if (t.sqlcode == sql_error) {
                if (t.sqlstate == "40P01" || t.sqlstate == "40001") ++s.deadlocks;
                std::lock_guard<std::mutex> g(s.m);
                ++s.refused[t.sqlstate];
            }
            t.rollback();
        };
        // a line of the slot's document
        auto some_line = [&] {
            return t.select_value(pick(2) ? "SELECT max(l.auto_id) FROM otkupm1 l JOIN otkupm h USING (dokument, vrsta, godina)"
                                            " WHERE h.dokument LIKE $1"
                                          : "SELECT min(l.auto_id) FROM otkupm1 l JOIN otkupm h USING (dokument, vrsta, godina)"
                                            " WHERE h.dokument LIKE $1",
                                  {value(doc_number + "%")});
        };
        switch (pick(15)) {
        case 0: {  // a new purchase document under a free slot number
            insert_header(t, {.dokument = doc_number, .datum = "2024-07-15", .nalog = doc_number + "/600", .rj = "PR01",
                              .konto = "4354", .komitent = "K00004", .status = 1});
            return done();
        }
        case 1: case 2: {  // a line with its crates and allocation, as the line form stores them
            result h = header("otkupm", doc_number);
            if (t.sqlcode != sql_ok || h.rows() < 1) { t.rollback(); return; }
            value id = t.select_value("SELECT nextval('otkupm1_auto_id_seq')");
            const value nalog = h.get(0, 2), datum = h.get(0, 3);
            std::vector<statement> w = {
                {"INSERT INTO amb_promet (datum, komitent, sif_amb, razduzenje, nalog, vrsta, otkupm1_auto_id)"
                 " VALUES ($1::date, 'K00004', 'GPL', 4, $2, '600', $3)", {datum, nalog, id}},
                {"INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, sif_amb, kol_amb, sif_pal)"
                 " VALUES ($1, $2, '600', $3::date, 'GPL', 4, 'PR01-000001')", {id, nalog, datum}},
                {"INSERT INTO otkupm1 (auto_id, dokument, vrsta, godina, roba, kolicina)"
                 " VALUES ($1, $2, '600', 2024, '100001', 10)", {id, h.get(0, 1)}}};
            t.exec_batch(w);
            return done();
        }
        case 3: {  // a line changed, and its allocations' weights
            value id = some_line();
            if (id.is_null()) { t.rollback(); return; }
            std::vector<statement> w = lock_line_header(id);
            w.push_back({"UPDATE otkupm1 SET kolicina = kolicina + 1 WHERE auto_id = $1", {id}});
            w.push_back({"UPDATE otkupm1_palete SET kolicina = kol_amb * 2, dug = true WHERE otkupm1_auto_id = $1", {id}});
            t.exec_batch(w);
            return done();
        }
        case 12: case 13: {  // a line's crates put on several of the shared pallets in one statement, in any order
            value id = some_line();
            if (id.is_null()) { t.rollback(); return; }
            std::vector<std::string> pallets = {"MR-1", "MR-2", "MR-3", "MR-4"};
            std::shuffle(pallets.begin(), pallets.end(), rnd);
            std::string rows;
            for (int i = 0; i < 3; ++i)
                rows += std::string(i ? ", " : "") + "($1, h.nalog, '600', h.datum, 'K00004', '10000" +
                        std::to_string(1 + pick(2)) + "', '" + pallets[size_t(i)] + "', 'GPL', " + std::to_string(pick(3)) + ")";
            std::vector<statement> w = lock_line_header(id);
            w.push_back({"INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, komitent, roba, sif_pal, sif_amb,"
                         " kol_amb) SELECT v.* FROM otkupm1 l JOIN otkupm h USING (dokument, vrsta, godina),"
                         " LATERAL (VALUES " + rows + ") v WHERE l.auto_id = $1", {id}});
            t.exec_batch(w);
            return done();
        }
        case 14: {  // a pallet panel's rows removed: the shared pallets go blank again
            value id = some_line();
            if (id.is_null()) { t.rollback(); return; }
            std::vector<statement> w = lock_line_header(id);
            w.push_back({"DELETE FROM otkupm1_palete WHERE otkupm1_auto_id = $1 AND sif_pal LIKE 'MR-%'", {id}});
            t.exec_batch(w);
            return done();
        }
        case 4: {  // a line deleted from the document window
            value id = t.select_value("SELECT max(l.auto_id) FROM otkupm1 l JOIN otkupm h USING (dokument, vrsta, godina)"
                                      " WHERE h.dokument LIKE $1", {value(doc_number + "%")});
            if (id.is_null()) { t.rollback(); return; }
            delete_line(t, id.whole());
            { t.rollback(); return; }  // committed by the step itself when it worked
        }
        case 5: {  // renumbered and re-dated
            result h = header("otkupm", doc_number);
            if (t.sqlcode != sql_ok || h.rows() < 1) { t.rollback(); return; }
            const std::string novi = doc_number + (h.get(0, 1).str().size() > 4 ? "" : "X");
            t.exec("UPDATE otkupm SET dokument = $2::varchar, nalog = $2::varchar || '/600', datum = datum + 1 WHERE auto_id = $1",
                   {h.get(0, 0), value(novi)});
            return done();
        }
        case 6: {  // posted, and what it holds is recorded at once
            result h = header("otkupm", doc_number);
            if (t.sqlcode != sql_ok || h.rows() < 1) { t.rollback(); return; }
            t.select_value("SELECT f_otkupm_knjiz($1::varchar, '600', 2024)", {h.get(0, 1)});
            if (t.sqlcode == sql_error) { t.rollback(); return; }
            std::string snap = t.select_value(k_purchase_snapshot, {h.get(0, 0)}).str();
            if (t.sqlcode == sql_error || t.f_commit() != 0) { t.rollback(); return; }
            std::lock_guard<std::mutex> g(s.m);
            s.posted["m" + std::to_string(h.get(0, 0).whole())] = snap;
            return;
        }
        case 7: {  // deleted from the list
            result h = header("otkupm", doc_number);
            if (t.sqlcode != sql_ok || h.rows() < 1) { t.rollback(); return; }
            delete_document(t, h.get(0, 1).str(), "600", 2024);
            { t.rollback(); return; }
        }
        case 8: {  // a processing document with its lines and the stock module's rows
            const std::string o = "7" + std::to_string(doc);
            std::vector<statement> w = {
                {"INSERT INTO otkup_obr_rob (dokument, vrsta, godina, datum, nalog, rj, rj_izl, status)"
                 " VALUES ($1::varchar, '605', 2024, '2024-07-15', $1::varchar || '/605', 'PR01', 'MG01', 1)", {value(o)}},
                {"INSERT INTO otkup_obr_rob2 (dokument, vrsta, godina, roba, konto, kolicina, cena, vrednost)"
                 " VALUES ($1, '605', 2024, '200001', '1320', 2, 1, 2)", {value(o)}},
                {"INSERT INTO obr_rob (dokument, vrsta, godina, datum, nalog) VALUES ($1::varchar, '605', 2024, '2024-07-15', $1::varchar)",
                 {value(o)}},
                {"INSERT INTO obr_robk (dokument, vrsta, godina, konto, komitent, rn, dpo, pdv, vrednost, pdv_moze)"
                 " VALUES ($1, '605', 2024, '4354', 'K00001', 'R', '2024-07-14', 1, 10, true)", {value(o)}}};
            t.exec_batch(w);
            return done();
        }
        case 9: {  // an obtained-goods line added, or the document renumbered
            const std::string o = "7" + std::to_string(doc);
            if (pick(2) == 0)
                t.exec("INSERT INTO otkup_obr_rob2 (dokument, vrsta, godina, roba, konto, kolicina, cena, vrednost)"
                       " SELECT dokument, vrsta, godina, '200001', '1320', 1, 1, 1 FROM otkup_obr_rob"
                       " WHERE dokument = $1", {value(o)});
            else
                t.exec("UPDATE otkup_obr_rob SET dokument = dokument || 'X' WHERE dokument = $1", {value(o)});
            return done();
        }
        case 10: {  // posted (the module's own statement), recorded at once
            const std::string o = "7" + std::to_string(doc);
            value id = t.select_value("SELECT auto_id FROM otkup_obr_rob WHERE dokument = $1 AND status <> 0",
                                      {value(o)});
            if (id.is_null()) { t.rollback(); return; }
            // the posting commits itself: the rows are read first and kept only when it worked
            // locked first: no line can slip in between the reading and the posting
            t.exec("SELECT 1 FROM otkup_obr_rob WHERE auto_id = $1 FOR UPDATE", {id});
            const std::string before = t.select_value(k_processing_snapshot, {id}).str();
            if (t.sqlcode == sql_error) { t.rollback(); return; }
            if (post_processing(t, {o, "605", 2024}) != action_outcome::done) { t.rollback(); return; }
            std::lock_guard<std::mutex> g(s.m);
            s.posted["o" + std::to_string(id.whole())] = before;
            return;
        }
        default: {  // deleted, or reversed when posted
            const std::string o = "7" + std::to_string(doc);
            if (pick(2) == 0) delete_processing(t, {o, "605", 2024});
            else write_storno(t, {o, "605", 2024}, *date::from_ymd(2030, 1, 1));
            { t.rollback(); return; }
        }
        }
    }
};

TEST_F(mixed_run, ten_workstations_keep_every_promise_and_meet_no_deadlock) {
    admin_exec(db_name(), "INSERT INTO paleta_sif (sif_pal, naz_pal, zatvorena) VALUES"
                          " ('MR-1', '', 0), ('MR-2', '', 0), ('MR-3', '', 0), ('MR-4', '', 0)");
    snapshots s;
    std::atomic<bool> stop{false};
    std::atomic<long> steps{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 10; ++w)
        workers.emplace_back([&, w] {
            transaction t;
            t.set_reporter([](const std::string&) {});
            if (!t.connect(db_conninfo())) return;
            t.exec("SET lock_timeout = '2s'");
            t.f_commit();
            std::mt19937 rnd(unsigned(1000 + w));
            while (!stop) {
                step(t, rnd, s);
                ++steps;
            }
            t.rollback();
            t.disconnect();
        });
    std::this_thread::sleep_for(4s);
    stop = true;
    for (auto& w : workers) w.join();
    EXPECT_GT(steps.load(), 100);
    EXPECT_FALSE(s.posted.empty());
    EXPECT_EQ(s.deadlocks.load(), 0);
    for (auto& [state, n] : s.refused) std::cout << "refused " << state << ": " << n << "\n";

    transaction& t = sqlca();
    long violations = 0;
    // a posted document is as it was when it was posted
    for (auto& [k, snap] : s.posted) {
        const value id(static_cast<long long>(std::stoll(k.substr(1))));
        std::string now = t.select_value(k[0] == 'm' ? k_purchase_snapshot : k_processing_snapshot, {id}).str();
        if (now != snap) {
            ++violations;
            ADD_FAILURE() << k << " changed after posting:\n" << snap << "\n" << now;
        }
    }
    const struct {
        const char* what;
        const char* sql;
    } checks[] = {
        {"a purchase line without its document",
         "SELECT count(*) FROM otkupm1 l WHERE NOT EXISTS (SELECT 1 FROM otkupm h"
         " WHERE h.dokument = l.dokument AND h.vrsta = l.vrsta AND h.godina = l.godina)"},
        {"a crate movement without its line",
         "SELECT count(*) FROM amb_promet a WHERE a.otkupm1_auto_id IS NOT NULL"
         " AND NOT EXISTS (SELECT 1 FROM otkupm1 l WHERE l.auto_id = a.otkupm1_auto_id)"},
        {"an allocation without its line",
         "SELECT count(*) FROM otkupm1_palete p WHERE p.otkupm1_auto_id IS NOT NULL"
         " AND NOT EXISTS (SELECT 1 FROM otkupm1 l WHERE l.auto_id = p.otkupm1_auto_id)"},
        {"a crate movement or allocation away from its line's document",
         "SELECT count(*) FROM (SELECT otkupm1_auto_id, nalog, vrsta, datum FROM amb_promet"
         " UNION ALL SELECT otkupm1_auto_id, nalog, vrsta, datum FROM otkupm1_palete) x"
         " JOIN otkupm1 l ON l.auto_id = x.otkupm1_auto_id"
         " JOIN otkupm h ON h.dokument = l.dokument AND h.vrsta = l.vrsta AND h.godina = l.godina"
         " WHERE (h.nalog, h.vrsta, h.datum) IS DISTINCT FROM (x.nalog, x.vrsta, x.datum)"},
        {"an obtained-goods line without its document",
         "SELECT count(*) FROM otkup_obr_rob2 l WHERE NOT EXISTS (SELECT 1 FROM otkup_obr_rob h"
         " WHERE h.dokument = l.dokument AND h.vrsta = l.vrsta AND h.godina = l.godina)"},
        {"a processing document booked other than once per line",
         "SELECT count(*) FROM otkup_obr_rob h WHERE (SELECT count(*) FROM roba r WHERE r.rn = h.dokument"
         " AND r.vrsta = h.vrsta) <> CASE WHEN h.status = 0 THEN (SELECT count(*) FROM otkup_obr_rob2 l"
         " WHERE l.dokument = h.dokument AND l.vrsta = h.vrsta AND l.godina = h.godina) ELSE 0 END"},
        {"a reversal under a processing document's number",
         "SELECT count(*) FROM obr_rob r JOIN otkup_obr_rob h ON h.dokument = r.dokument AND h.vrsta = r.vrsta"
         " WHERE r.datum = '2030-01-01'"},
        {"an open pallet whose kept sums are not those of its allocations", open_pallet_sums_off},
        {"a pallet holding goods whose register shows none, or an empty one that shows some",
         "SELECT count(*) FROM paleta_sif p WHERE p.sif_pal LIKE 'MR-%' AND (p.roba IS NULL) ="
         " EXISTS (SELECT 1 FROM otkupm1_palete o WHERE o.sif_pal = p.sif_pal)"},
        {"two purchase documents sharing a journal number and date",
         "SELECT count(*) FROM otkupm a JOIN otkupm b ON a.auto_id < b.auto_id AND a.nalog = b.nalog"
         " AND a.vrsta = b.vrsta AND a.datum = b.datum"},
    };
    for (const auto& c : checks) {
        const long n = long(t.select_value(c.sql).whole(-1));
        if (n != 0) {
            violations += n;
            ADD_FAILURE() << c.what << ": " << n;
        }
    }
    t.rollback();
    EXPECT_EQ(violations, 0);
}

}  // namespace
}  // namespace otkup::testing
