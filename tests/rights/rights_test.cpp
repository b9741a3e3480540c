// A workstation's clerk login tried as a hostile or careless client would: every door to a
// posted document or to the rights themselves is refused and leaves the rows as they were. And
// the objects of the schema all have their rights named, so one added later is caught here.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/services/sql_text.h"
#include "support/test_db.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// Each test sets two sides against each other: the clerk's login, through as_clerk or sqlca(), and
// admin, which is not bound by the clerk's rights and so can read and compare what the clerk may
// not even see.
class rights : public db_test {
protected:
    static std::string admin(const std::string& sql) { return admin_exec(db_name(), sql); }

    // Everything a clerk could change, as one text: the demo's posted document 1 and the rest.
    static std::string rows() {
        // Each table is hashed in key order, so the text does not depend on where the rows lie on
        // disk. An emptied table gives a null hash, which concat_ws leaves out, so the text still
        // changes. The sequence's last_value is in it because a rollback does not undo setval, and
        // the trigger count because a disabled trigger is no longer 'O'.
        return admin(
            "SELECT concat_ws('|',"
            " (SELECT md5(string_agg(h::text, ',' ORDER BY h.auto_id)) FROM otkupm h),"
            " (SELECT md5(string_agg(l::text, ',' ORDER BY l.auto_id)) FROM otkupm1 l),"
            " (SELECT md5(string_agg(a::text, ',' ORDER BY a.auto_id)) FROM amb_promet a),"
            " (SELECT md5(string_agg(p::text, ',' ORDER BY p.auto_id)) FROM otkupm1_palete p),"
            " (SELECT md5(string_agg(z::text, ',' ORDER BY z.sif_pal)) FROM otvorene_palete_zbir z),"
            " (SELECT md5(string_agg(s::text, ',' ORDER BY s.sif_pal)) FROM paleta_sif s),"
            " (SELECT last_value FROM otkupm_auto_id_seq),"
            " (SELECT count(*) FROM pg_trigger WHERE tgenabled <> 'O'))");
    }

    // Runs the statements in one transaction on a clerk's connection of its own; answers the
    // first error's SQLSTATE, or "" when all went through (and were committed).
    static std::string as_clerk(const std::vector<std::string>& statements, const std::string& copy_data = "") {
        // A connection for each call keeps an aborted transaction, a SET or a session-wide
        // set_config from reaching the next door or sqlca().
        PGconn* c = PQconnectdb(conninfo(db_name()).c_str());
        // This function returns a value, so a failed connection cannot end the test here with an
        // ASSERT. The loop then gets a null result and answers "?", but this check has already
        // marked the test as failed.
        EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        std::string state;
        PQclear(PQexec(c, "BEGIN"));
        for (const std::string& sql : statements) {
            PGresult* r = PQexec(c, sql.c_str());
            // A clerk without the right to COPY gets an error at once and skips this branch. Where
            // COPY is granted, the server waits for data, and a row that a trigger refuses shows
            // only after the data has ended.
            if (PQresultStatus(r) == PGRES_COPY_IN) {
                PQclear(r);
                PQputCopyData(c, copy_data.data(), int(copy_data.size()));
                PQputCopyEnd(c, nullptr);
                // The verdict on the copied rows is this result, not the one PQexec gave. Reading
                // on until null frees the connection for the closing COMMIT or ROLLBACK.
                r = PQgetResult(c);
                while (PGresult* more = PQgetResult(c)) PQclear(more);
            }
            auto st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                // An error raised by libpq itself has no SQLSTATE. The "?" keeps it from being
                // read as the empty string, which means success.
                const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
                state = s ? s : "?";
            }
            PQclear(r);
            // After an error the server refuses whatever follows in the transaction with a code of
            // its own, which would hide the first and real one.
            if (!state.empty()) break;
        }
        // The commit matters for a door that is not refused: admin reads on another connection and
        // would not see an uncommitted change, so rows() would wrongly stay the same.
        PQclear(PQexec(c, state.empty() ? "COMMIT" : "ROLLBACK"));
        PQfinish(c);
        return state;
    }
};

// The other tests rest on this one. A superuser passes every privilege check, and a login with the
// owner's rights could alter the tables, so a refusal or a success elsewhere would prove nothing
// about a clerk.
TEST_F(rights, the_clerk_login_is_no_owner_and_no_superuser) {
    EXPECT_EQ(sqlca().select_value("SELECT rolsuper::text FROM pg_roles WHERE rolname = current_user").str(), "false");
    // USAGE asks whether the role's rights apply without a SET ROLE first, which is how the
    // clerk's grants have to reach the login.
    EXPECT_EQ(sqlca().select_value("SELECT pg_has_role(current_user, 'otkup_clerk', 'USAGE')::text").str(), "true");
    EXPECT_EQ(sqlca().select_value("SELECT pg_has_role(current_user, 'otkup_owner', 'USAGE')::text").str(), "false");
    sqlca().rollback();
}

TEST_F(rights, every_door_to_a_posted_document_or_to_the_rights_is_shut_for_a_clerk) {
    const std::string key = "dokument = '1' AND vrsta = '600' AND godina = 2024";
    // The statements of a door run in order in one transaction, and the door is shut when any one
    // of them is refused. In the first door set_config may well succeed; it is the UPDATE after it
    // that must fail. copy_data is sent only if a statement starts a COPY from STDIN, with tabs
    // between columns and a newline ending the row.
    struct door {
        const char* what;
        std::vector<std::string> statements;
        std::string copy_data = "";
    } doors[] = {
        {"the setting that once exempted a document inserted posted",
         {"SELECT set_config('otkup.uneti_proknjizeni', chr(30) || 'otkupm' || chr(31) || '1' || chr(31) || '600' ||"
          " chr(31) || '2024' || chr(30), false)",
          "UPDATE otkupm SET status = 1 WHERE " + key}},
        {"its helper functions",
         {"SELECT otkup_zapamti_proknjizen(otkup_kljuc_teksta('otkupm', '1', '600', 2024))",
          "UPDATE otkupm SET status = 1 WHERE " + key}},
        {"a function of the rules called directly", {"SELECT otvorene_palete_zbir_obnovi()"}},
        {"a trigger function's helper called directly", {"SELECT otkupm_status('1', '600', 2024)"}},
        {"an insert turned into an update of the posted header",
         {"INSERT INTO otkupm (dokument, vrsta, godina, status) VALUES ('1', '600', 2024, 0)"
          " ON CONFLICT (dokument, vrsta, godina) DO UPDATE SET status = 1"}},
        {"an insert turned into an update of a posted line",
         {"INSERT INTO otkupm1 (auto_id, dokument, vrsta, godina) VALUES (1, '1', '600', 2024)"
          " ON CONFLICT (auto_id) DO UPDATE SET kolicina = 0"}},
        {"a line copied in", {"COPY otkupm1 (dokument, vrsta, godina, roba, kolicina) FROM STDIN"},
         "1\t600\t2024\t100001\t5\n"},
        {"a crate movement copied in",
         {"COPY amb_promet (datum, komitent, sif_amb, razduzenje, nalog, vrsta, otkupm1_auto_id) FROM STDIN"},
         "2024-07-08\tK00001\tGPL\t5\t1/600\t600\t1\n"},
        {"a file copied out", {"COPY otkupm TO '/tmp/otkup_rights_test'"}},
        {"the lines emptied", {"TRUNCATE otkupm1"}},
        {"the crates emptied", {"TRUNCATE amb_promet"}},
        {"the allocations emptied", {"TRUNCATE otkupm1_palete"}},
        {"a trigger disabled", {"ALTER TABLE otkupm1 DISABLE TRIGGER otkupm1_proknjizen", "DELETE FROM otkupm1"}},
        {"every trigger skipped", {"SET session_replication_role = replica", "DELETE FROM otkupm1"}},
        {"a table altered", {"ALTER TABLE otkupm ADD COLUMN x integer"}},
        {"a table dropped", {"DROP TABLE otkupm1_palete"}},
        {"a trigger function dropped", {"DROP FUNCTION otkup_stavka_cuvar() CASCADE"}},
        {"a trigger of its own", {"CREATE TRIGGER t BEFORE UPDATE ON otkupm FOR EACH ROW EXECUTE FUNCTION iif()"}},
        {"a function of its own", {"CREATE FUNCTION public.t_f() RETURNS int LANGUAGE sql AS 'SELECT 1'"}},
        {"the owner's role taken", {"SET ROLE otkup_owner", "UPDATE otkupm SET status = 1 WHERE " + key}},
        {"the open-pallet sums written", {"UPDATE otvorene_palete_zbir SET kol_amb = 0"}},
        {"the open-pallet sums read", {"SELECT * FROM otvorene_palete_zbir"}},
        {"a row id sequence moved", {"SELECT setval('otkupm_auto_id_seq', 1)"}},
        {"a document counter drawn past f_sledeci", {"SELECT nextval('brojac_otkupm_dokument_seq')"}},
        {"passwords read", {"SELECT passwd FROM pg_shadow"}},
        {"role secrets read", {"SELECT rolpassword FROM pg_authid"}},
        {"a server file read", {"SELECT pg_read_file('/etc/passwd')"}},
        {"the posted header changed", {"UPDATE otkupm SET status = 1 WHERE " + key}},
        {"the posted header deleted", {"DELETE FROM otkupm WHERE " + key}},
        {"a posted line changed", {"UPDATE otkupm1 SET kolicina = 0 WHERE " + key}},
        {"a line added to the posted document",
         {"INSERT INTO otkupm1 (dokument, vrsta, godina, roba, kolicina) VALUES ('1', '600', 2024, '100001', 1)"}},
    };
    // Taken once for all doors, so a change that gets through is reported for every later door
    // too; the first one named is the cause.
    const std::string before = rows();
    for (const door& d : doors) {
        // A refusal alone is not enough, since a sequence stays moved after a rollback, and
        // unchanged rows alone are not enough either, since an UPDATE may match nothing. Hence
        // both checks.
        EXPECT_NE(as_clerk(d.statements, d.copy_data), "") << d.what << ": not refused";
        EXPECT_EQ(rows(), before) << d.what << ": rows changed";
    }
    // What a clerk still does: the posted document's own rows are read, another document is written.
    EXPECT_EQ(as_clerk({"SELECT count(*) FROM otkupm1 WHERE " + key,
                        "UPDATE otkupm SET rn = 'R' WHERE dokument = '2' AND vrsta = '600' AND godina = 2024"}),
              "");
}

TEST_F(rights, even_the_owner_empties_no_table_holding_a_posted_documents_rows) {
    for (const char* table : {"otkupm", "otkupm1", "amb_promet"}) {
        const std::string before = rows();
        // No missing grant stops admin, so the error must come from the table's own rules. The
        // rows are compared afterwards to show that nothing was emptied before the throw.
        EXPECT_THROW(admin(std::string("TRUNCATE ") + table), std::runtime_error) << table;
        EXPECT_EQ(rows(), before) << table;
    }
    // a table with rows of no posted document may be emptied
    EXPECT_NO_THROW(admin("TRUNCATE otkupm1_palete; SELECT otvorene_palete_zbir_obnovi()"));
}

// A refused filter must still leave a valid statement that returns no rows. The functions listed
// would each leave a trace if they ran: a setting, a long wait or an error from the server.
TEST_F(rights, a_filter_that_calls_a_function_selects_nothing_and_calls_nothing) {
    auto& t = sqlca();
    const char* hostile[] = {
        "set_config('otkup.probe', 'x', false) = 'x'",
        "pg_sleep(30) IS NOT NULL",
        "length(pg_read_file('/etc/passwd')) > 0",
        "query_to_xml('SELECT passwd FROM pg_shadow', true, true, '') IS NOT NULL",
    };
    for (const char* f : hostile) {
        result r = t.exec(f_dw_where("SELECT dokument FROM public.otkupm ORDER BY dokument", f));
        // Zero rows could also come from a statement the server rejected, so the error code is
        // checked first to tell the two apart.
        EXPECT_NE(t.sqlcode, sql_error) << f << ": " << t.sqlerrtext;
        EXPECT_EQ(r.rows(), 0) << f;
    }
    // The probe was to be set for the whole session, so it would still be readable here on the
    // same connection. The second argument makes an unknown setting null instead of an error, and
    // coalesce turns that into "".
    EXPECT_EQ(t.select_value("SELECT coalesce(current_setting('otkup.probe', true), '')").str(), "");
    // the allowed ones still narrow
    result r = t.exec(f_dw_where("SELECT dokument FROM public.otkupm ORDER BY dokument",
                                 "upper(trim(coalesce(dokument, ''))) = '1'"));
    // Without this a filter helper that refused everything would pass the loop above.
    EXPECT_EQ(r.rows(), 1);
    t.rollback();
}

// A function, table or sequence that the rights file does not name keeps its creator as owner
// (and a function PUBLIC's right to call it): listed here by name.
std::string unclassified(const std::string& db) {
    // Tables, views, sequences and foreign tables are judged by owner alone; indexes are not
    // listed. A function is also listed when its proacl is null, as that stands for the default
    // rights, which let PUBLIC execute it, or when grantee 0, which is PUBLIC, appears in its
    // list. An empty answer means everything is named.
    return admin_exec(db,
        "SELECT coalesce(string_agg(x, ', ' ORDER BY x), '') FROM ("
        " SELECT c.relname || ' (' || pg_get_userbyid(c.relowner) || ')' AS x FROM pg_class c"
        "  WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S', 'f')"
        "    AND pg_get_userbyid(c.relowner) <> 'otkup_owner'"
        " UNION ALL"
        " SELECT p.oid::regprocedure::text || ' (' || pg_get_userbyid(p.proowner) || ')' FROM pg_proc p"
        "  WHERE p.pronamespace = 'public'::regnamespace"
        "    AND (pg_get_userbyid(p.proowner) <> 'otkup_owner' OR p.proacl IS NULL"
        "         OR EXISTS (SELECT 1 FROM aclexplode(p.proacl) a WHERE a.grantee = 0))) u");
}

// The comparison of the trigger type with prosecdef works as an exclusive or. A trigger function
// that runs as its caller gives true against false and is listed; so is an ordinary function that
// runs as its owner, unless it is one of the three names left out. A new function of that kind has
// to be added there on purpose.
TEST_F(rights, every_object_of_the_schema_has_its_rights_named) {
    // The privilege checks further down also count what comes through PUBLIC or an inherited role.
    // A list of several privileges is true when any one of them is held, so "false" there proves
    // that none is, while "true" proves only one.
    EXPECT_EQ(unclassified(db_name()), "");
    // the clerk calls only what the module calls
    EXPECT_EQ(admin("SELECT string_agg(DISTINCT p.proname, ' ' ORDER BY p.proname) FROM pg_proc p"
                    " WHERE p.pronamespace = 'public'::regnamespace"
                    "   AND has_function_privilege('otkup_clerk', p.oid, 'EXECUTE')"),
              "create_sif_pal f_otkupm_knjiz f_sledeci iif otkup_broj_obrade_slobodan otkup_redovi_kao_procitani"
              " otkupm_red_zakljucan otkupm_zakljucaj_stavku");
    // trigger functions, and the few a clerk calls to do what it may not do itself, run as the
    // owner with a fixed search path; nothing else does
    EXPECT_EQ(admin("SELECT coalesce(string_agg(p.proname, ' ' ORDER BY p.proname), '') FROM pg_proc p"
                    " WHERE p.pronamespace = 'public'::regnamespace"
                    "   AND (p.prorettype = 'trigger'::regtype) <> p.prosecdef"
                    "   AND p.proname NOT IN ('f_sledeci', 'otkup_broj_obrade_slobodan', 'otkupm_red_zakljucan')"),
              "");
    // A function without settings has a null proconfig, and without the coalesce it would drop out
    // of the count unseen. pg_temp must stand last in the path: left unnamed it is searched first
    // for tables, and a caller's temporary table could take the place of a real one.
    EXPECT_EQ(admin("SELECT count(*) FROM pg_proc p WHERE p.pronamespace = 'public'::regnamespace AND p.prosecdef"
                    " AND NOT coalesce(p.proconfig::text LIKE '%search_path=public, pg_temp%', false)"),
              "0");
    // no clerk empties, references or triggers a table, moves a sequence, or touches the sums
    EXPECT_EQ(admin("SELECT coalesce(string_agg(c.relname, ' ' ORDER BY c.relname), '') FROM pg_class c"
                    " WHERE c.relnamespace = 'public'::regnamespace AND ("
                    "   (c.relkind IN ('r', 'p') AND has_table_privilege('otkup_clerk', c.oid,"
                    "     'TRUNCATE, REFERENCES, TRIGGER'))"
                    "   OR (c.relkind = 'S' AND has_sequence_privilege('otkup_clerk', c.oid, 'UPDATE'))"
                    "   OR (c.relname = 'otvorene_palete_zbir' AND has_table_privilege('otkup_clerk', c.oid,"
                    "     'SELECT, INSERT, UPDATE, DELETE')))"),
              "");
    // and what the windows write they may write, the rest only read
    EXPECT_EQ(admin("SELECT has_table_privilege('otkup_clerk', 'otkupm1_palete', 'INSERT, UPDATE, DELETE')::text"
                    " || has_table_privilege('otkup_clerk', 'kom_sif', 'INSERT, UPDATE, DELETE')::text"
                    " || has_table_privilege('otkup_clerk', 'kom_sif', 'SELECT')::text"),
              "truefalsetrue");

    // a function, table and sequence merged in without their rights are caught
    admin("CREATE FUNCTION public.t_nova() RETURNS int LANGUAGE sql AS 'SELECT 1';"
          " CREATE TABLE public.t_nova (id int); CREATE SEQUENCE public.t_nova_seq");
    // The answer is kept and the three objects dropped before it is judged, so the schema is whole
    // again whatever the checks say.
    const std::string caught = unclassified(db_name());
    admin("DROP FUNCTION public.t_nova(); DROP TABLE public.t_nova; DROP SEQUENCE public.t_nova_seq");
    EXPECT_NE(caught.find("t_nova()"), std::string::npos) << caught;
    // The blank and bracket after the name single out the table: the function reads "t_nova() ("
    // and the sequence "t_nova_seq (".
    EXPECT_NE(caught.find("t_nova ("), std::string::npos) << caught;
    EXPECT_NE(caught.find("t_nova_seq"), std::string::npos) << caught;
}

}  // namespace
}  // namespace otkup::testing
