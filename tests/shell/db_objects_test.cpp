// What the module needs of the database: the one settings row, dummy, the sequences, functions
// and views, with the columns and types the module reads.
#include <gtest/gtest.h>

#include <string>

#include "host/db/transaction.h"
#include "support/test_db.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// These tests question the database directly and call no function of the module, so a missing or
// changed object shows up under its own name. One tries writes that must be refused, one compares
// the catalog with a list of columns, and one calls the sequences and functions through dummy.
class db_objects_test : public db_test {};

TEST_F(db_objects_test, sistem_holds_exactly_one_row) {
    auto& t = sqlca();
    // Two ways to add a row and two ways to lose it. TRUNCATE is tried apart from DELETE because
    // PostgreSQL fires no delete trigger for it, so a guard on one does not cover the other.
    const char* refused[] = {
        "INSERT INTO sistem DEFAULT VALUES",
        "INSERT INTO sistem (auto_id) VALUES (2)",
        "DELETE FROM sistem",
        "TRUNCATE sistem",
    };
    for (const char* sql : refused) {
        // A refused statement is told through sqlcode and does not throw, so the code has to be
        // read before the next statement replaces it.
        t.exec(sql);
        EXPECT_EQ(t.sqlcode, sql_error) << sql;
        // The count has to stay at 1 after each attempt, which rules out both a second row and an
        // empty table. It also needs the connection to be usable again straight after the error.
        EXPECT_EQ(t.select_value("SELECT count(*) FROM sistem").whole(), 1) << sql;
    }
    // every reader, with or without a limit, and a join without a condition, sees the one row
    EXPECT_EQ(t.select_value("SELECT count(*) FROM dummy CROSS JOIN sistem").whole(), 1);
}

TEST_F(db_objects_test, columns_have_the_types_the_module_reads) {
    struct column_case {
        const char* relation;
        const char* column;
        const char* type;  // information_schema data_type, with the length where it matters
    };
    const column_case cases[] = {
        {"sistem", "auto_id", "bigint"},
        {"sistem", "otkupm_konto_rob", "character varying(8)"},
        {"sistem", "otkupm_kon_kom", "character varying(8)"},
        {"sistem", "t", "character varying(4)"},
        {"sistem", "tip_rj_za_otkupna_mesta", "character varying(4)"},
        {"sistem", "tip_robe_za_nizu_cenu", "character varying(4)"},
        {"sistem", "poslepodnevna_smena", "integer"},
        {"sistem", "otkup_datum_isplate_print", "date"},
        {"sistem", "saldo_ambalaze_u_otkupnom_listu", "integer"},
        {"sistem", "max_broj_ambalaze_po_paleti", "integer"},
        {"sistem", "rj_ulaz_otkup", "character varying(4)"},
        {"sistem", "otkup_sledljivost", "integer"},
        {"sistem", "otkup_da_pdv", "integer"},
        {"rob_sif_prepodne", "roba", "character varying(6)"},
        {"rob_sif_prepodne", "roba_naziv", "character varying(45)"},
        {"rob_sif_poslepodne", "roba", "character varying(6)"},
        {"rob_sif_poslepodne", "roba_naziv", "character varying(45)"},
        {"otvorene_palete", "sif_pal", "character varying(14)"},
        {"amb_kol_po_komitentu", "komitent", "character varying(6)"},
        {"amb_kol_po_komitentu", "sif_amb", "character varying(10)"},
        {"amb_kol_po_komitentu", "saldo", "numeric"},
        {"palete_sum_amb", "sif_pal", "character varying(14)"},
        {"palete_sum_amb", "sum_kol_amb", "numeric"},
        {"paleta_sif", "sif_pal", "character varying(14)"},
        {"paleta_sif", "zatvorena", "integer"},
        {"paleta_sif", "mix", "integer"},
        {"amb_promet", "otkupm1_auto_id", "bigint"},
        {"otkup_obr_rob_palete", "sif_pal", "character varying(14)"},
    };
    auto& t = sqlca();
    for (const auto& c : cases) {
        // Builds the type as text. A varchar column of length 8 gives character varying(8). An
        // integer column has no length, so the joined part is null, coalesce turns it into
        // nothing, and integer remains. The catalog view lists views as well as tables, but only
        // the columns that the connected role may use.
        value type = t.select_value(
            "SELECT data_type || coalesce('(' || character_maximum_length || ')', '') FROM information_schema.columns"
            " WHERE table_schema = 'public' AND table_name = $1 AND column_name = $2",
            {value(c.relation), value(c.column)});
        EXPECT_EQ(type.display(), c.type) << c.relation << "." << c.column;
    }
}

TEST_F(db_objects_test, sequences_and_functions_answer_from_dummy) {
    auto& t = sqlca();
    EXPECT_EQ(t.select_value("SELECT count(*) FROM dummy").whole(), 1);
    // The name is passed as text and turned into a sequence by the cast, so a missing sequence
    // makes the statement fail.
    for (const char* seq : {"public.otkupm_auto_id_seq", "public.otkupm1_auto_id_seq"}) {
        auto r = t.exec("SELECT nextval($1::text::regclass) FROM dummy", {value(seq)});
        ASSERT_EQ(r.rows(), 1) << seq;
        auto r2 = t.exec("SELECT nextval($1::text::regclass) FROM dummy", {value(seq)});
        // Asks for a larger number, not for the next one, because others may draw from the same
        // sequence and a number once drawn is not given back by a rollback.
        EXPECT_GT(r2.get(0, 0).whole(), r.get(0, 0).whole()) << seq;
    }
    value n = t.select_value("SELECT f_sledeci('otkupm', 'dokument') FROM dummy");
    EXPECT_EQ(t.sqlcode, sql_ok) << t.sqlerrtext;
    EXPECT_GT(n.whole(), 0);
    // iif takes decimals and whole numbers alike
    EXPECT_EQ(t.select_value("SELECT iif(2 > 1, 1.25, 0.5) FROM dummy").num(), decimal::of("1.25"));
    // A null condition is not true, so the third argument is the answer.
    EXPECT_EQ(t.select_value("SELECT iif(null, 1, 0) FROM dummy").whole(), 0);
    // to_regprocedure gives null for an unknown function where a call would fail, so this checks
    // the name and the argument types without posting anything.
    value posting_exists = t.select_value("SELECT to_regprocedure('public.f_otkupm_knjiz(varchar, varchar, integer)') IS NOT NULL");
    EXPECT_EQ(posting_exists.boolean(), true);
    EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace otkup::testing
