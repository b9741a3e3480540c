/*
 * Turns posting and deletion of a processing document into one statement each, so that the test of
 * the header's status and the rows that depend on it cannot come apart. Both start from a CTE `h`
 * that takes the header only while its status is not 0; the other steps follow `h`, directly or
 * through `o`, and its count decides the outcome. A count of 0 leads to a second read that tells a
 * posted document from a missing one. The reversal tests no status, so its caller has to. Success
 * is read from `t.sqlcode`, so no other call on `t` may come between a query and its test.
 */
#include "processing/processing_actions.h"

#include "host/db/parse.h"

namespace otkup {

using namespace otkup::host;

namespace {

// The order is fixed: the statements here read $1 as the number, $2 as the kind and $3 as the
// year.
std::vector<value> params(const processing_key& k) { return {value(k.dokument), value(k.vrsta), value(k.godina)}; }

// After a guarded write touched nothing: why. `failed` when even that could not be read.
action_outcome why_nothing_written(transaction& t, const processing_key& k) {
    value st = t.select_value("SELECT status FROM public.otkup_obr_rob WHERE dokument = $1 AND vrsta = $2 AND godina = $3",
                              params(k));
    if (t.sqlcode == sql_error) return action_outcome::failed;
    if (t.sqlcode == sql_not_found) return action_outcome::missing;
    // A null status becomes -1 here, so it is not mistaken for 0, the posted state.
    return st.whole(-1) == 0 ? action_outcome::posted : action_outcome::missing;
}

// The result is pasted into SQL text, which a bound parameter cannot do for a table name; it can
// only be one of these two literals.
const char* book_table(vat_book book) { return book == vat_book::k_pdvu ? "public.k_pdvu" : "public.k_pdvu_temp"; }

// The rebuild of a VAT input book as two common table expressions `d` (the rows of an earlier
// run, found by the stock document's date and journal number) and `v` (the new rows, grouped
// per account, partner, invoice and its date), both over `o`: the stock document's date and
// journal number. $1..$3 are the document's key.
std::string kpdvu_rebuild_ctes(vat_book book) {
    // The caller must define `o` earlier in the same WITH list. An empty `o` turns both steps into
    // no-ops, which is how posting holds them back. Both see the table as it was before the
    // statement, so `d` cannot remove what `v` inserts.
    const std::string table = book_table(book);
    // Example for one group with `podvrsta` 1: a line of 100 with deductible VAT 20 and a line of
    // 50 without VAT give ukupno 170, oslobodjeno 50, naknada_bez_pdv 100, pdv 20 and pdv_odbiti
    // 20. With `podvrsta` 5 naknada_bez_pdv is 0 instead, and otkup_vred is 150 and otkup_pdv 20;
    // with 3 or 4 those two sums go to the uvoz columns.
    return "d AS (DELETE FROM " + table +
           " x USING o"
           " WHERE x.dokument = $1 AND x.vrsta = $2 AND x.datum = o.datum AND x.nalog = o.nalog RETURNING 1),"
           " v AS (INSERT INTO " + table +
           " (dokument, vrsta, datum, konto, komitent, rn, nalog, datum2, dpo, naziv, pib, ukupno, oslobodjeno,"
           " uvoz_bez_pdv, naknada_bez_pdv, pdv, pdv_odbiti, pdv_ne_odbiti, uvoz_vred, uvoz_pdv, otkup_vred, otkup_pdv)"
           " SELECT k.dokument, k.vrsta, o.datum, k.konto, k.komitent, k.rn, o.nalog, NULL::date, k.dpo,"
           " left(s.naziv, 20), s.pib,"
           " sum(k.vrednost + k.pdv),"
           " sum(public.iif(k.pdv = 0, k.vrednost, 0::numeric)),"
           " 0,"
           " CASE WHEN p.podvrsta IN (3, 4, 5) THEN 0.00"
           " ELSE sum(public.iif(k.pdv <> 0 AND k.pdv_moze, k.vrednost, 0::numeric)) END,"
           " sum(k.pdv),"
           " sum(public.iif(k.pdv_moze, k.pdv, 0::numeric)),"
           " sum(public.iif(NOT k.pdv_moze, k.pdv, 0::numeric)),"
           " CASE WHEN p.podvrsta IN (3, 4) THEN sum(k.vrednost) ELSE 0.00 END,"
           " CASE WHEN p.podvrsta IN (3, 4) THEN sum(k.pdv) ELSE 0.00 END,"
           " CASE WHEN p.podvrsta = 5 THEN sum(k.vrednost) ELSE 0.00 END,"
           " CASE WHEN p.podvrsta = 5 THEN sum(k.pdv) ELSE 0.00 END"
           " FROM public.obr_robk k CROSS JOIN o"
           " JOIN public.kom_sif s ON s.komitent = k.komitent"
           " JOIN public.kon_plan p ON p.konto = k.konto"
           " WHERE k.dokument = $1 AND k.vrsta = $2 AND k.godina = $3"
           " GROUP BY k.dokument, k.vrsta, k.godina, k.konto, k.komitent, k.rn, k.dpo, s.naziv, s.pib, p.podvrsta,"
           " o.datum, o.nalog"
           " RETURNING 1)";
}

}  // namespace

value processing_kind(transaction& t) { return t.select_value("SELECT vrsta FROM public.vrste WHERE sifra = '605'"); }

std::string next_processing_number(transaction& t, const std::string& vrsta) {
    // The limit ends the search with an empty string when number after number is taken, instead of
    // looping without end.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        value number = t.select_value("SELECT public.f_sledeci('otkup_obr_rob', 'dokument') FROM public.dummy");
        // A null number gives up just as a failed read does; without this test the dereference
        // below would have no value to take.
        if (t.sqlcode != sql_ok || !number.integer()) return {};
        const std::string candidate = std::to_string(*number.integer());
        value is_free =
            t.select_value("SELECT public.otkup_broj_obrade_slobodan($1, $2)", {value(candidate), value(vrsta)});
        if (t.sqlcode != sql_ok) return {};
        // A null answer counts as taken, so only an explicit true lets a number out.
        if (is_free.boolean().value_or(false)) return candidate;
    }
    return {};
}

namespace {

// Must run straight after the select, since it reads the `sqlcode` that select left. An error
// gives was_read false; no row gives was_read true and found false; a row whose status is null
// gives found true with a null status, so callers can tell the last two apart.
processing_status status_from(transaction& t, const value& st) {
    if (t.sqlcode == sql_error) return {};
    return {true, t.sqlcode == sql_ok, t.sqlcode == sql_ok ? st : value()};
}

}  // namespace

processing_status read_processing_status(transaction& t, const processing_key& k) {
    value st = t.select_value("SELECT status FROM public.otkup_obr_rob WHERE dokument = $1 AND vrsta = $2 AND godina = $3",
                              params(k));
    return status_from(t, st);
}

processing_status read_processing_status(transaction& t, const value& auto_id) {
    value st = t.select_value("SELECT status FROM public.otkup_obr_rob WHERE auto_id = $1", {auto_id});
    return status_from(t, st);
}

goods_info read_goods(transaction& t, const std::string& roba) {
    std::vector<value> r;
    int rc = t.select_into("SELECT roba_naziv, konverzija_jm FROM public.rob_sif WHERE roba = $1", {value(roba)}, r);
    // The size is tested before r[0] and r[1] are indexed; a missing code and a failed read both
    // come back as the empty default.
    if (rc != sql_ok || r.size() != 2) return {};
    return {r[0].str(), r[1].num()};
}

pallet_goods read_pallet_goods(transaction& t, const std::string& sif_pal) {
    std::vector<value> r;
    int rc = t.select_into(
        "SELECT paleta_sif.roba, rob_sif.roba_naziv FROM public.paleta_sif"
        " JOIN public.rob_sif ON paleta_sif.roba = rob_sif.roba WHERE paleta_sif.sif_pal = $1",
        {value(sif_pal)}, r);
    if (rc != sql_ok || r.size() != 2) return {};
    return {r[0].str(), r[1].str()};
}

// Data path: `h` sets the status and hands on the header's fields, `o` fetches the stock
// document's date and journal number only if `h` has a row, `d` and `v` rebuild the VAT book from
// `o`, and `r` joins the obtained-goods lines to `h`. The ledger rows take their date and journal
// number from `h`, the VAT rows from `o`.
action_outcome post_processing(transaction& t, const processing_key& k) {
    // One statement: the status is set only on a document not posted yet (a second posting,
    // also from another workstation, finds nothing to set), and the ledger and VAT-book rows
    // follow only that row.
    const std::string sql =
        "WITH h AS (UPDATE public.otkup_obr_rob SET status = 0"
        " WHERE dokument = $1 AND vrsta = $2 AND godina = $3 AND status IS DISTINCT FROM 0"
        " RETURNING dokument, vrsta, godina, datum, nalog, rj_izl),"
        " o AS (SELECT b.datum, b.nalog FROM public.obr_rob b"
        " WHERE b.dokument = $1 AND b.vrsta = $2 AND b.godina = $3 AND EXISTS (SELECT 1 FROM h)), " +
        kpdvu_rebuild_ctes(vat_book::k_pdvu) +
        ", r AS (INSERT INTO public.roba (kolicina, datum, nalog, cena, dug, vrednost, roba, konto, rj, vrsta, dpo, rn)"
        " SELECT l.kolicina, h.datum, h.nalog, l.cena, true, l.vrednost, l.roba, l.konto, h.rj_izl, h.vrsta, h.datum,"
        " h.dokument"
        " FROM public.otkup_obr_rob2 l"
        " JOIN h ON l.dokument = h.dokument AND l.vrsta = h.vrsta AND l.godina = h.godina"
        " ORDER BY l.auto_id RETURNING 1)"
        " SELECT (SELECT count(*) FROM h), (SELECT count(*) FROM r), (SELECT count(*) FROM v), (SELECT count(*) FROM d)";
    // Only the first column, the count of `h`, is used. A document without goods lines or VAT
    // lines therefore still counts as posted.
    value n = t.select_value(sql, params(k));
    if (t.sqlcode == sql_error) return action_outcome::failed;
    // Nothing was changed on this path, so there is nothing to commit.
    if (n.whole(0) == 0) return why_nothing_written(t, k);
    if (t.f_commit() != 0) return action_outcome::failed;
    return action_outcome::done;
}

// Here `o` has no guard on the status, so the rows are rebuilt whether or not the document is
// posted. The count is ignored: a document without VAT lines succeeds with no rows. The caller has
// to commit.
bool rebuild_processing_vat_rows(transaction& t, vat_book book, const processing_key& k) {
    const std::string sql =
        "WITH o AS (SELECT b.datum, b.nalog FROM public.obr_rob b"
        " WHERE b.dokument = $1 AND b.vrsta = $2 AND b.godina = $3), " +
        kpdvu_rebuild_ctes(book) + " SELECT (SELECT count(*) FROM v)";
    t.select_value(sql, params(k));
    return t.sqlcode != sql_error;
}

// IS DISTINCT FROM also matches a null status, which a plain <> 0 would pass over, so a header
// that never got a status can be deleted too.
action_outcome delete_processing(transaction& t, const processing_key& k) {
    // The header goes only while it is not posted, and the stock module's rows only with it.
    static const std::string sql = [] {
        std::string s =
            "WITH h AS (DELETE FROM public.otkup_obr_rob"
            " WHERE dokument = $1 AND vrsta = $2 AND godina = $3 AND status IS DISTINCT FROM 0 RETURNING 1)";
        // Adds one CTE per table, named after it (obr_rob1_d and so on), each tied to `h`. A
        // further table with the same three key columns needs only its name in this list.
        for (const char* table : {"obr_rob1", "obr_rob2", "obr_robi", "obr_robk"})
            s += std::string(", ") + table + "_d AS (DELETE FROM public." + table +
                 " WHERE dokument = $1 AND vrsta = $2 AND godina = $3 AND EXISTS (SELECT 1 FROM h) RETURNING 1)";
        // PostgreSQL runs data-modifying CTEs to the end even when the final SELECT does not read
        // them, so counting `h` alone is enough.
        s += " SELECT (SELECT count(*) FROM h)";
        return s;
    }();
    value n = t.select_value(sql, params(k));
    if (t.sqlcode == sql_error) return action_outcome::failed;
    if (n.whole(0) == 0) return why_nothing_written(t, k);
    if (t.f_commit() != 0) return action_outcome::failed;
    return action_outcome::done;
}

// The outcome starts as failed and changes only after the commit, so each early return reports a
// failure. Once a number is drawn, `dokument` is filled even if the writing then fails.
storno_result write_storno(transaction& t, const processing_key& k, const date& datum) {
    storno_result out;
    // A reversal shares the kind of processing documents: it draws from their counter, so that no
    // number proposed to a processing document (saved or not yet) is drawn again, and skips a
    // number that a document or a leftover row of either uses.
    out.dokument = next_processing_number(t, k.vrsta);
    if (out.dokument.empty()) {
        if (t.sqlcode == sql_not_found) t.set_error("", "");
        return out;
    }
    const std::string nalog = nalog_od(out.dokument, k.vrsta);
    // The year comes from the reversal's date, not from the document: one of 2023 reversed on 10
    // January 2024 is stored under 2024.
    const value new_number(out.dokument), day(datum), year(static_cast<long long>(datum.year()));
    const std::string key_where = " WHERE dokument = $1 AND vrsta = $2 AND godina = $3";
    std::vector<statement> s;
    // $1 to $3 pick the source document; the values of the copy start at $4, and their order
    // differs between the statements. INSERT ... SELECT from no rows is not an error, so a
    // document without rows here still ends as done.
    s.push_back({"INSERT INTO public.obr_rob (dokument, datum, nalog, vrsta, godina, status, rj, rj_izl)"
                 " SELECT $4, $5::date, $6, vrsta, $7, 1, rj, rj_izl FROM public.obr_rob" + key_where,
                 {value(k.dokument), value(k.vrsta), value(k.godina), new_number, day, value(nalog), year}});
    // Quantity and value change sign while the price stays: 10 at 5 worth 50 becomes -10 at 5
    // worth -50, so the copy and its source add up to zero.
    for (const char* table : {"obr_rob1", "obr_rob2"})
        s.push_back({std::string("INSERT INTO public.") + table +
                         " (dokument, roba, konto, kolicina, cena, vrednost, vrsta, godina, zalihe, pros_cena)"
                         " SELECT $4, roba, konto, kolicina * -1, cena, vrednost * -1, vrsta, $5, zalihe, pros_cena"
                         " FROM public." + table + key_where,
                     {value(k.dokument), value(k.vrsta), value(k.godina), new_number, year}});
    s.push_back({"INSERT INTO public.obr_robi (dokument, kolicina, cena, vrednost, vrsta, godina, opis)"
                 " SELECT $4, kolicina * -1, cena, vrednost * -1, vrsta, $5, opis FROM public.obr_robi" + key_where,
                 {value(k.dokument), value(k.vrsta), value(k.godina), new_number, year}});
    // `dpo` and `valuta` both take the reversal's date instead of the source's; the rate `stopa`
    // keeps its sign, as only the amounts are negated.
    s.push_back({"INSERT INTO public.obr_robk (dokument, konto, t, komitent, rn, dpo, valuta, pdv, vrednost, vrsta,"
                 " godina, stopa, pdv_moze, u_pdv)"
                 " SELECT $4, konto, t, komitent, rn, $5::date, $5::date, pdv * -1, vrednost * -1, vrsta, $6, stopa,"
                 " pdv_moze, u_pdv FROM public.obr_robk" + key_where,
                 {value(k.dokument), value(k.vrsta), value(k.godina), new_number, day, year}});
    if (!t.exec_batch(s)) return out;
    if (t.f_commit() != 0) return out;
    out.outcome = action_outcome::done;
    return out;
}

// Receipts of 100 worth 5000 and issues of 40 worth 2000 leave 3000 over 60, a price of 50. With
// no matching ledger row both sums are null, the test against 0 is not true and the division gives
// null. Choosing goods with IN rather than a join keeps two pallets of the same goods from
// counting the ledger twice.
std::optional<value> proposed_price(transaction& t, const value& konto, const std::string& dokument, int64_t godina,
                                  const value& datum) {
    // receipts count positive, issues negative; a pool that cancels out is priced 0
    value c = t.select_value(
        "SELECT CASE WHEN sum(public.iif(r.dug, r.kolicina, r.kolicina * -1)) = 0 THEN 0"
        " ELSE sum(public.iif(r.dug, r.vrednost, r.vrednost * -1)) / sum(public.iif(r.dug, r.kolicina, r.kolicina * -1))"
        " END"
        " FROM public.roba r"
        " WHERE r.konto = $1"
        " AND r.roba IN (SELECT p.roba FROM public.paleta_sif p"
        " JOIN public.otkup_obr_rob_palete o ON o.sif_pal = p.sif_pal"
        " WHERE o.dokument = $2 AND o.godina = $3)"
        " AND r.datum <= $4::date",
        {konto, value(dokument), value(static_cast<long long>(godina)), datum});
    if (t.sqlcode == sql_error) return std::nullopt;
    return c;
}

// Without pallet rows min and max are null, and joining text to null gives null, so no stray dash
// is returned. A single date appears on both sides.
value harvest_dates(transaction& t, const std::string& dokument, int64_t godina) {
    return t.select_value(
        "SELECT min(k.datum)::text || ' -' || max(k.datum)::text FROM public.palete_kolicina k"
        " WHERE k.sif_pal IN (SELECT o.sif_pal FROM public.otkup_obr_rob_palete o"
        " WHERE o.dokument = $1 AND o.godina = $2)",
        {value(dokument), value(static_cast<long long>(godina))});
}

}  // namespace otkup
