// The database side of pallets: codes handed out once to concurrent sessions and never cut
// short, and the register's goods of a pallet following its allocations.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <set>
#include <stdexcept>
#include <thread>

#include "fixture.h"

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
    s.run("SELECT setval('paleta_sif_broj_seq', 999998)");
    EXPECT_EQ(s.run("SELECT create_sif_pal('PR01') FROM dummy"), "PR01-999999");
    EXPECT_EQ(s.run("SELECT create_sif_pal('PR01') FROM dummy"), "PR01-1000001") << "the typed code is skipped";
    EXPECT_EQ(s.run("SELECT create_sif_pal(' ') FROM dummy"), "P1000002") << "a blank unit counts as none";
    s.run("SELECT setval('paleta_sif_broj_seq', 999999998)");
    EXPECT_EQ(s.run("SELECT create_sif_pal('PR01') FROM dummy"), "PR01-999999999");
    EXPECT_THROW(s.run("SELECT create_sif_pal('PR01') FROM dummy"), std::runtime_error)
        << "a code that does not fit is refused, never cut";
    s.run("SELECT setval('paleta_sif_broj_seq', 100)");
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

}  // namespace
}  // namespace otkup::testing::pallets
