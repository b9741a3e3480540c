// Two workstations writing the same rows in opposite orders wait for each other instead of
// deadlocking: allocations naming the same blank pallets, and a line edit against a renumbering
// or delete of its document. Every wait is bounded (lock_timeout), so a fault fails, not hangs.
// Should the server still give up (a deadlock, a serialization failure), the clerk is told in
// Serbian and nothing of the transaction is kept.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "shell/lookups.h"
#include "support/builders.h"
#include "support/test_db.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;
using namespace std::chrono_literals;

const char* const k_concurrent = "Drugi korisnik je istovremeno menjao iste podatke. Ništa nije snimljeno; pokušajte ponovo.";

class lock_order : public db_test {
protected:
    // A workstation of its own: a connection whose every wait for a lock is bounded.
    struct station {
        transaction t;
        std::vector<std::string> told;
        station() {
            t.set_reporter([this](const std::string& m) { told.push_back(m); });
            EXPECT_TRUE(t.connect(db_conninfo()));
            t.exec("SET lock_timeout = '5s'");
            t.f_commit();
        }
        ~station() {
            t.rollback();
            t.disconnect();
        }
    };
    static std::string seen(const std::string& sql) { return admin_exec(db_name(), sql); }
    // Waits (bounded) until `n` sessions of the database wait for a lock.
    static bool waiting_for_locks(int n) {
        for (int i = 0; i < 500; ++i) {
            if (seen("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                     " AND wait_event_type = 'Lock'") == std::to_string(n))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    static std::string allocation(const std::string& sif_pal) {
        return "(NULL, 'X/600', '600', '2024-07-15', 'K00004', '100001', '" + sif_pal + "', 'GPL', 2)";
    }
    static std::string allocate(const std::string& first, const std::string& second) {
        return "INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, komitent, roba, sif_pal, sif_amb,"
               " kol_amb) VALUES " + allocation(first) + (second.empty() ? "" : ", " + allocation(second));
    }
    static void blank_pallets(const std::vector<std::string>& codes) {
        for (const auto& c : codes) seen("INSERT INTO paleta_sif (sif_pal, naz_pal, zatvorena) VALUES ('" + c + "', '', 0)");
    }
};

TEST_F(lock_order, allocations_naming_blank_pallets_in_opposite_orders_wait_for_each_other) {
    // the first holds one pallet from an earlier statement, the second names both the other way
    blank_pallets({"LA", "LB"});
    station a, b;
    a.t.exec(allocate("LA", ""));
    ASSERT_NE(a.t.sqlcode, sql_error) << a.t.sqlerrtext;
    auto second = std::async(std::launch::async, [&] {
        b.t.exec(allocate("LB", "LA"));
        return b.t.sqlcode == sql_error ? b.t.sqlstate : std::string("ok");
    });
    ASSERT_TRUE(waiting_for_locks(1));
    a.t.exec(allocate("LB", ""));
    const std::string first = a.t.sqlcode == sql_error ? a.t.sqlstate : "ok";
    EXPECT_EQ(a.t.f_commit(), 0) << a.t.sqlerrtext;
    EXPECT_EQ(first, "ok");
    EXPECT_EQ(second.get(), "ok");
    EXPECT_EQ(b.t.f_commit(), 0) << b.t.sqlerrtext;
    EXPECT_EQ(seen("SELECT string_agg(concat_ws(':', sif_pal, roba), ' ' ORDER BY sif_pal) FROM paleta_sif"
                   " WHERE sif_pal IN ('LA', 'LB')"),
              "LA:100001 LB:100001");
    EXPECT_EQ(seen("SELECT string_agg(concat_ws(':', sif_pal, kol_amb), ' ' ORDER BY sif_pal) FROM otvorene_palete"
                   " WHERE sif_pal IN ('LA', 'LB')"),
              "LA:4.00 LB:4.00");

    // and single statements in opposite orders, started together
    int deadlocks = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string p = "P" + std::to_string(i) + "A", q = "P" + std::to_string(i) + "B";
        blank_pallets({p, q});
        std::promise<void> go;
        std::shared_future<void> start = go.get_future().share();
        auto run = [&](station& s, const std::string& x, const std::string& y) {
            return std::async(std::launch::async, [&s, x, y, start] {
                start.wait();
                s.t.exec(allocate(x, y));
                const std::string state = s.t.sqlcode == sql_error ? s.t.sqlstate : "ok";
                if (state == "ok") s.t.f_commit();
                else s.t.rollback();
                return state;
            });
        };
        auto fa = run(a, p, q);
        auto fb = run(b, q, p);
        go.set_value();
        for (const std::string& state : {fa.get(), fb.get()}) {
            if (state == "40P01") ++deadlocks;
            else EXPECT_EQ(state, "ok");
        }
    }
    EXPECT_EQ(deadlocks, 0);
}

class line_against_document : public lock_order {
protected:
    // A document in preparation with one line, its crates and its allocation.
    void make_document() {
        transaction& t = sqlca();
        ASSERT_NE(insert_header(t, {.dokument = "D1", .datum = "2024-07-15", .nalog = "D1/600", .rj = "PR01",
                                    .konto = "4354", .komitent = "K00004", .status = 1}),
                  0)
            << t.sqlerrtext;
        line = insert_line(t, {.dokument = "D1", .roba = "100001", .kolicina = "10"});
        ASSERT_TRUE(insert_crate(t, {.line = line, .sif_amb = "GPL", .razduzenje = "4"}, "D1")) << t.sqlerrtext;
        ASSERT_TRUE(insert_allocation(t, {.line = line, .sif_pal = "INT-1", .sif_amb = "GPL", .kol_amb = "4"}, "D1"))
            << t.sqlerrtext;
        ASSERT_EQ(t.f_commit(), 0) << t.sqlerrtext;
    }
    static void remove_documents() {
        seen("SET session_replication_role = replica; DELETE FROM otkupm WHERE dokument LIKE 'D1%';"
             " DELETE FROM otkupm1 WHERE dokument LIKE 'D1%'; DELETE FROM amb_promet WHERE nalog LIKE 'D1%';"
             " DELETE FROM otkupm1_palete WHERE nalog LIKE 'D1%'");
    }
    // A line edit and the allocation weights, as the line form sends them.
    std::vector<statement> line_edit() const {
        const value id(line);
        std::vector<statement> w = lock_line_header(id);
        w.push_back({"UPDATE otkupm1 SET kolicina = kolicina + 1 WHERE auto_id = $1", {id}});
        std::vector<statement> weights = lock_line_header(id);
        w.insert(w.end(), weights.begin(), weights.end());
        w.push_back({"UPDATE otkupm1_palete SET kolicina = kol_amb * 2, dug = true WHERE otkupm1_auto_id = $1", {id}});
        return w;
    }
    long long line = 0;
};

TEST_F(line_against_document, a_line_edit_and_a_renumbering_or_delete_wait_for_each_other_in_either_order) {
    const char* const renumber =
        "UPDATE otkupm SET dokument = 'D1X', nalog = 'D1X/600', datum = '2024-07-16' WHERE dokument = 'D1'";
    const char* const remove = "DELETE FROM otkupm WHERE dokument = 'D1'";
    const struct {
        const char* what;
        const char* document;  // what the other workstation does to the document
        bool edit_first;       // the line edit holds its locks before the document's write
        const char* after;     // the line as stored at the end: document, net weight, allocation weight
    } cases[] = {
        {"renumbered while the line is edited", renumber, false, "D1X|11.000|8.00"},
        {"deleted while the line is edited", remove, false, ""},
        {"renumbered after the edit took its locks", renumber, true, "D1X|11.000|8.00"},
        {"deleted after the edit took its locks", remove, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_document();
        station editor, other;
        std::string edit_state, document_state;
        if (c.edit_first) {
            ASSERT_TRUE(editor.t.exec_batch(line_edit())) << editor.t.sqlerrtext;
            auto doc = std::async(std::launch::async, [&] {
                other.t.exec(c.document);
                if (other.t.sqlcode != sql_error) other.t.f_commit();
                return other.t.sqlcode == sql_error ? other.t.sqlstate : std::string("ok");
            });
            ASSERT_TRUE(waiting_for_locks(1));
            edit_state = editor.t.f_commit() == 0 ? "ok" : editor.t.sqlstate;
            document_state = doc.get();
        } else {
            other.t.exec(c.document);
            ASSERT_NE(other.t.sqlcode, sql_error) << other.t.sqlerrtext;
            auto edit = std::async(std::launch::async, [&] {
                if (!editor.t.exec_batch(line_edit())) return editor.t.sqlstate;
                return editor.t.f_commit() == 0 ? std::string("ok") : editor.t.sqlstate;
            });
            ASSERT_TRUE(waiting_for_locks(1));
            document_state = other.t.f_commit() == 0 ? "ok" : other.t.sqlstate;
            edit_state = edit.get();
        }
        EXPECT_EQ(edit_state, "ok");
        EXPECT_EQ(document_state, "ok");
        EXPECT_EQ(seen("SELECT concat_ws('|', l.dokument, l.kolicina, (SELECT string_agg(p.kolicina::text, ',')"
                       " FROM otkupm1_palete p WHERE p.otkupm1_auto_id = l.auto_id)) FROM otkupm1 l WHERE l.auto_id = " +
                       std::to_string(line)),
                  c.after);
        // nothing of the line stayed under the old number
        EXPECT_EQ(seen("SELECT (SELECT count(*) FROM amb_promet WHERE nalog = 'D1/600')"
                       " + (SELECT count(*) FROM otkupm1_palete WHERE nalog = 'D1/600')"),
                  "0");
        remove_documents();
    }
}

TEST_F(lock_order, a_deadlock_is_told_in_serbian_and_keeps_nothing_of_the_transaction) {
    test_tables(db_name(), "CREATE TABLE public.t_red (id integer PRIMARY KEY, n integer);"
                           " INSERT INTO public.t_red VALUES (1, 0), (2, 0)");
    station a, b;
    // the first holds row 1 after work of its own; the second holds row 2 and waits for row 1
    a.t.exec("INSERT INTO public.t_red VALUES (3, 0)");
    a.t.exec("UPDATE public.t_red SET n = 1 WHERE id = 1");
    b.t.exec("UPDATE public.t_red SET n = 2 WHERE id = 2");
    auto waits = std::async(std::launch::async, [&] {
        b.t.exec("UPDATE public.t_red SET n = 2 WHERE id = 1");
        return b.t.sqlcode == sql_error ? b.t.sqlstate : std::string("ok");
    });
    ASSERT_TRUE(waiting_for_locks(1));
    a.t.exec("UPDATE public.t_red SET n = 1 WHERE id = 2");  // the circle: one of the two gives up
    const std::string first = a.t.sqlcode == sql_error ? a.t.sqlstate : "ok";
    if (first == "ok") a.t.f_commit();
    const std::string second = waits.get();
    station& loser = first == "40P01" ? a : b;
    ASSERT_EQ((first == "40P01") + (second == "40P01"), 1) << first << " " << second;
    loser.t.of_check();
    EXPECT_EQ(loser.told, std::vector<std::string>{k_concurrent});
    EXPECT_FALSE(loser.t.in_transaction());  // rolled back whole, not to the failed statement
    if (second == "ok") b.t.f_commit();
    // the loser's earlier work is gone with it; the winner's is stored
    EXPECT_EQ(seen("SELECT string_agg(id || ':' || n, ' ' ORDER BY id) FROM public.t_red"),
              first == "40P01" ? "1:2 2:2" : "1:1 2:1 3:0");
}

}  // namespace
}  // namespace otkup::testing
