// The database side of pallets: codes handed out once to concurrent sessions and never cut
// short, the register's goods of a pallet following its allocations, and the open-pallet view's
// kept sums staying equal to a sum over the allocations whatever writes them.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

#include "fixture.h"
#include "support/crate_invariants.h"

namespace otkup::testing::pallets {
namespace {

// A session of another workstation.
class session {
public:
    explicit session(const std::string& info) : c_(PQconnectdb(info.c_str())) {
        if (PQstatus(c_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c_));
    }
    ~session() { PQfinish(c_); }
    session(const session&) = delete;
    session& operator=(const session&) = delete;
    // The first value of the statement's first row; throws on an error.
    std::string run(const std::string& sql, const std::vector<std::string>& params = {}) {
        std::vector<const char*> p;
        for (const auto& s : params) p.push_back(s.c_str());
        PGresult* r = PQexecParams(c_, sql.c_str(), int(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
        auto st = PQresultStatus(r);
        std::string out = st == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        std::string err = st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK ? "" : PQresultErrorMessage(r);
        PQclear(r);
        if (!err.empty()) throw std::runtime_error(err);
        return out;
    }

private:
    PGconn* c_;
};

class pallet_db : public pallet_test {};

TEST_F(pallet_db, concurrent_sessions_never_draw_the_same_code_and_can_store_all_they_drew) {
    constexpr int per_session = 150;
    std::vector<std::string> drawn[2];
    auto work = [&](int k) {
        session s(db_conninfo());
        s.run("BEGIN");
        for (int i = 0; i < per_session; ++i) {
            // with a unit and without, as the open-pallet list and the register draw them
            std::string code = s.run(i % 2 ? "SELECT create_sif_pal($1) FROM dummy" : "SELECT create_sif_pal() FROM dummy",
                                     i % 2 ? std::vector<std::string>{"PR01"} : std::vector<std::string>{});
            drawn[k].push_back(code);
            s.run("INSERT INTO paleta_sif (sif_pal, naz_pal, zatvorena) SELECT $1, '', 0", {code});
        }
        s.run("COMMIT");
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    std::set<std::string> all(drawn[0].begin(), drawn[0].end());
    all.insert(drawn[1].begin(), drawn[1].end());
    EXPECT_EQ(all.size(), size_t(2 * per_session));
    EXPECT_EQ(seen("SELECT count(*) FROM paleta_sif"), std::to_string(2 * per_session));
}

TEST_F(pallet_db, codes_keep_every_digit_skip_typed_ones_and_never_grow_past_fourteen_characters) {
    session s(db_conninfo());
    s.run("INSERT INTO paleta_sif (sif_pal, zatvorena) VALUES ('PR01-1000000', 0)");  // typed by hand
    // a clerk draws codes but never moves the counter: the superuser sets it for the test
    admin_exec(db_name(), "SELECT setval('paleta_sif_broj_seq', 999998)");
    EXPECT_EQ(s.run("SELECT create_sif_pal('PR01') FROM dummy"), "PR01-999999");
    EXPECT_EQ(s.run("SELECT create_sif_pal('PR01') FROM dummy"), "PR01-1000001") << "the typed code is skipped";
    EXPECT_EQ(s.run("SELECT create_sif_pal(' ') FROM dummy"), "P1000002") << "a blank unit counts as none";
    admin_exec(db_name(), "SELECT setval('paleta_sif_broj_seq', 999999998)");
    EXPECT_EQ(s.run("SELECT create_sif_pal('PR01') FROM dummy"), "PR01-999999999");
    EXPECT_THROW(s.run("SELECT create_sif_pal('PR01') FROM dummy"), std::runtime_error)
        << "a code that does not fit is refused, never cut";
    admin_exec(db_name(), "SELECT setval('paleta_sif_broj_seq', 100)");
}

TEST_F(pallet_db, a_pallets_goods_follow_its_allocations) {
    pallet("O1");
    pallet("O2");
    pallet("Z1", 1, "100003");
    commit();
    auto goods = [&](const char* p) { return seen(std::string("SELECT coalesce(roba, '-') FROM paleta_sif WHERE sif_pal = '") + p + "'"); };
    allocation(1, "O1", "5");
    allocation(2, "O1", "5", "0", "K00004", "2024-07-09", "100003");
    commit();
    EXPECT_EQ(goods("O1"), "100001") << "the first allocation's goods";
    EXPECT_EQ(seen("SELECT roba FROM otvorene_palete WHERE sif_pal = 'O1'"), "100001");
    // moving the allocations to another pallet empties the open one they left
    exec("UPDATE otkupm1_palete SET sif_pal = 'O2' WHERE sif_pal = 'O1'");
    commit();
    EXPECT_EQ(goods("O1"), "-");
    EXPECT_EQ(goods("O2"), "100001");
    // a closed pallet keeps its goods when its allocations go
    allocation(3, "Z1", "5");
    exec("DELETE FROM otkupm1_palete WHERE sif_pal = 'Z1'");
    commit();
    EXPECT_EQ(goods("Z1"), "100003");
    exec("DELETE FROM otkupm1_palete");
    commit();
    EXPECT_EQ(goods("O2"), "-");
}


TEST_F(pallet_db, the_open_pallet_sums_stay_those_of_the_allocations_under_two_workstations) {
    pallet("A1");
    pallet("A2", 0, "100003");
    pallet("Z1", 1);
    commit();
    // two workstations allocating to the same two pallets at once, as the allocation form and the
    // line's recomputation write (a statement's rows come in either order)
    constexpr int per_session = 60;
    auto work = [&](int k) {
        session s(db_conninfo());
        const std::string roba = k ? "100003" : "100001";
        for (int i = 0; i < per_session; ++i) {
            const std::string line = std::to_string(k * 1000 + i), crates = std::to_string(i % 7) + ".25",
                              weight = std::to_string(i) + ".10";
            const bool a_first = (k + i) % 2 == 0;
            s.run("BEGIN");
            s.run("INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, roba, sif_pal, sif_amb,"
                  " kol_amb, kolicina) VALUES ($1, 'T/600', '600', '2024-07-09', $2, $3, 'GPL', $4, $5),"
                  " ($1, 'T/600', '600', '2024-07-09', $2, $6, 'GPL', $5, $4)",
                  {line, roba, a_first ? "A1" : "A2", crates, weight, a_first ? "A2" : "A1"});
            s.run("UPDATE otkupm1_palete SET kolicina = kolicina + 1 WHERE otkupm1_auto_id = $1", {line});
            s.run("SELECT pg_sleep(0.001)");  // the other waits on this one's pallets meanwhile
            s.run("COMMIT");
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(seen(open_pallet_sums_off), "0") << "after concurrent allocations";
    EXPECT_EQ(seen("SELECT count(*) FROM otkupm1_palete WHERE sif_pal = 'A1'"), std::to_string(2 * per_session));
    // a write that waited for another workstation's commit sums what that one committed
    allocation(7000, "A1", "3");
    std::thread waiting([&] {
        session s(db_conninfo());
        s.run("INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, roba, sif_pal, sif_amb, kol_amb,"
              " kolicina) VALUES (7001, 'T/600', '600', '2024-07-09', '100001', 'A1', 'GPL', 4, 1)");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    commit();
    waiting.join();
    EXPECT_EQ(seen(open_pallet_sums_off), "0") << "after a write that waited for another's commit";
    // a write that is rolled back leaves the sums as they were
    const std::string before = seen("SELECT kol_amb FROM otvorene_palete WHERE sif_pal = 'A1'");
    exec("DELETE FROM otkupm1_palete");
    sqlca().rollback();
    EXPECT_EQ(seen("SELECT kol_amb FROM otvorene_palete WHERE sif_pal = 'A1'"), before);

    // each write of an allocation or of the register, committed, then the view against a fresh sum
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"crates changed", "UPDATE otkupm1_palete SET kol_amb = kol_amb + 1 WHERE otkupm1_auto_id % 3 = 0"},
        {"weights rewritten", "UPDATE otkupm1_palete SET kolicina = kol_amb * 2.5 WHERE sif_pal = 'A2'"},
        {"no crates", "UPDATE otkupm1_palete SET kol_amb = 0 WHERE otkupm1_auto_id = 1"},
        {"the first allocation's goods changed", "UPDATE otkupm1_palete SET roba = '100003'"
                                                 " WHERE auto_id = (SELECT min(auto_id) FROM otkupm1_palete WHERE sif_pal = 'A1')"},
        {"the first allocation deleted", "DELETE FROM otkupm1_palete"
                                         " WHERE auto_id = (SELECT min(auto_id) FROM otkupm1_palete WHERE sif_pal = 'A1')"},
        {"allocations moved to another pallet", "UPDATE otkupm1_palete SET sif_pal = 'A2' WHERE sif_pal = 'A1' AND otkupm1_auto_id < 1000"},
        {"allocations moved to a closed pallet", "UPDATE otkupm1_palete SET sif_pal = 'Z1' WHERE otkupm1_auto_id % 5 = 0"},
        {"nothing of the sums changed", "UPDATE otkupm1_palete SET dug = NOT dug"},
        {"every allocation of a pallet deleted", "DELETE FROM otkupm1_palete WHERE sif_pal = 'A1'"},
        {"the document posted", "UPDATE otkupm SET status = 0 WHERE dokument = 'T' AND vrsta = 'TP'"},
        {"a pallet closed", "UPDATE paleta_sif SET zatvorena = 1 WHERE sif_pal = 'A2'"},
        {"a closed pallet opened again", "UPDATE paleta_sif SET zatvorena = 0 WHERE sif_pal IN ('A2', 'Z1')"},
        {"the register's goods changed", "UPDATE paleta_sif SET roba = '100001' WHERE sif_pal = 'A1'"},
        {"a pallet renamed", "UPDATE paleta_sif SET sif_pal = 'A3' WHERE sif_pal = 'A2'"},
        {"a pallet deleted whatever names it", "DELETE FROM paleta_sif WHERE sif_pal = 'Z1'"},
        {"the deleted pallet made again", "INSERT INTO paleta_sif (sif_pal, zatvorena) VALUES ('Z1', 0)"},
    };
    for (const auto& [what, sql] : steps) {
        exec(sql);
        commit();
        EXPECT_EQ(seen(open_pallet_sums_off), "0") << what;
    }
}

}  // namespace
}  // namespace otkup::testing::pallets
