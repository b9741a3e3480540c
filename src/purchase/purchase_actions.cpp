/*
 * Runs the purchase windows' SQL on the caller's transaction and turns what comes back into
 * optionals, flags and action outcomes. Nothing is kept between calls; the transaction carries the
 * error state, so a caller that wants the reason for a failure has to look at it before running
 * anything else there. Posting and the two deletes end in a commit, which also makes permanent
 * whatever the caller had pending on the same transaction. The deletes return the row counts of
 * their own statement, and those counts separate a posted document from one that is gone.
 */
#include "purchase/purchase_actions.h"

#include "shell/lookups.h"

namespace otkup {

using namespace otkup::host;

bool post_document(transaction& t, const std::string& dokument, const std::string& vrsta, int godina) {
    // The posting is a side effect of this SELECT and its value is dropped, so only sqlcode tells
    // the outcome. The function is called once per row of public.dummy, which therefore has to
    // hold exactly one row.
    t.select_value("SELECT public.f_otkupm_knjiz($1::varchar, $2::varchar, $3::integer) FROM public.dummy",
                   {value(dokument), value(vrsta), value(godina)});
    // one statement: when it fails nothing of it stays; when the commit fails the server has
    // dropped it as well
    return t.sqlcode == sql_ok && t.f_commit() == 0;
}

std::optional<header_defaults> read_header_defaults(transaction& t) {
    // The one-row (SELECT 1) x with a LEFT JOIN gives a row even when sistem is empty. The
    // settings row is the one with the lowest auto_id, the same choice as in
    // read_otkupljivac_input.
    result s = t.exec(
        "SELECT (SELECT vrsta FROM public.vrste WHERE sifra = '600'), s.otkupm_konto_rob, s.otkupm_kon_kom, s.t "
        "FROM (SELECT 1) x LEFT JOIN (SELECT otkupm_konto_rob, otkupm_kon_kom, t FROM public.sistem "
        "ORDER BY auto_id LIMIT 1) s ON true");
    if (t.sqlcode != sql_ok || s.rows() < 1) return std::nullopt;
    // The accounts go through text() into optionals and can stay null; vrsta and t are plain
    // strings and cannot show a null.
    return header_defaults{s.get(0, 0).str(), s.get(0, 1).text(), s.get(0, 2).text(), s.get(0, 3).str()};
}

value next_document_number(transaction& t) {
    return t.select_value("SELECT public.f_sledeci('otkupm', 'dokument') FROM public.dummy");
}

value account_podvrsta(transaction& t, const std::optional<std::string>& konto) {
    // A missing konto is bound as null, and a comparison with null matches no row, so it ends like
    // an unknown account.
    return t.select_value("SELECT podvrsta FROM public.kon_plan WHERE konto = $1", {value(konto)});
}

std::optional<header_partner> read_header_partner(transaction& t, std::string_view komitent) {
    std::vector<value> kom;
    // Leaves on anything but sql_ok before kom is indexed; the three positions follow the select
    // list.
    if (t.select_into("SELECT naziv, u_pdv, tip_kom FROM public.kom_sif WHERE komitent = $1",
                      {value(std::string(komitent))}, kom) != sql_ok)
        return std::nullopt;
    return header_partner{kom[0], kom[1], kom[2]};
}

std::optional<value> read_otkupm_status(transaction& t, const value& auto_id) {
    value st = t.select_value("SELECT status FROM public.otkupm WHERE auto_id = $1", {auto_id});
    // Only a real error gives nullopt. A missing row and a row whose status is null both come back
    // as a null value, so the caller cannot tell these two apart.
    if (t.sqlcode == sql_error) return std::nullopt;
    return t.sqlcode == sql_ok ? st : value();
}

std::optional<bool> otkupm_key_holds(transaction& t, const value& auto_id, const std::string& nalog,
                                     const std::optional<date>& datum, const std::string& vrsta) {
    // The count gives one row whether or not the key matches, so 0 means that the header is gone
    // or now has another key. A null datum matches nothing and also gives 0.
    value n = t.select_value(
        "SELECT count(*) FROM public.otkupm WHERE auto_id = $1 AND nalog = $2 AND datum = $3 AND vrsta = $4",
        {auto_id, value(nalog), value(datum), value(vrsta)});
    if (t.sqlcode == sql_error) return std::nullopt;
    return n.whole(0) > 0;
}

bool clear_k_pdvu_temp(transaction& t, const std::string& nalog, const std::string& vrsta,
                       const std::optional<date>& datum) {
    t.exec("DELETE FROM public.k_pdvu_temp WHERE nalog = $1 AND vrsta = $2 AND datum = $3",
           {value(nalog), value(vrsta), value(datum)});
    // Deleting no rows is a success too, as only sql_error counts as failure.
    return t.sqlcode != sql_error;
}

std::optional<otkupljivac_input> read_otkupljivac_input(transaction& t, const std::optional<std::string>& rj,
                                                        const std::optional<std::string>& komitent) {
    otkupljivac_input u;
    u.komitent = komitent;
    // a unit without a row has an empty type and purchaser; without settings traceability is off
    u.tip_rj = u.rj_komitent = u.tip_rj_za_otkupna_mesta = std::string();
    u.sledljivost = 0;
    result r = t.exec(
        "SELECT r.ima, r.tip_rj, r.komitent, s.ima, s.tip_rj_za_otkupna_mesta, s.otkup_sledljivost "
        "FROM (SELECT 1) x "
        "LEFT JOIN (SELECT true AS ima, tip_rj, komitent FROM public.rj WHERE rj = $1) r ON true "
        "LEFT JOIN (SELECT true AS ima, tip_rj_za_otkupna_mesta, otkup_sledljivost FROM public.sistem "
        "ORDER BY auto_id LIMIT 1) s ON true",
        {value(rj)});
    if (t.sqlcode != sql_ok || r.rows() < 1) return std::nullopt;
    // The constant ima is null only when the join found no row. A unit stored with a null tip_rj
    // thus yields nullopt, while an unknown unit keeps the empty text set above.
    if (!r.get(0, 0).is_null()) {
        u.tip_rj = r.get(0, 1).text();
        u.rj_komitent = r.get(0, 2).text();
    }
    // A settings row with a null otkup_sledljivost replaces the 0 by nullopt, and otkupljivac_rule
    // then does not switch the allocation off; without a settings row the 0 stays and does.
    if (!r.get(0, 3).is_null()) {
        u.tip_rj_za_otkupna_mesta = r.get(0, 4).text();
        u.sledljivost = r.get(0, 5).integer();
    }
    return u;
}

// IS DISTINCT FROM lets a header with a null status be deleted, which a plain <> 0 would pass
// over.
action_outcome delete_document(transaction& t, const std::string& dokument, const std::string& vrsta, int64_t godina) {
    // One statement: the crates and allocations go only with the header, and a posted header
    // (status 0) is not deleted at all.
    result r = t.exec(
        "WITH h AS (DELETE FROM public.otkupm WHERE dokument = $1 AND vrsta = $2 AND godina = $3 "
        "AND status IS DISTINCT FROM 0 RETURNING nalog, vrsta, datum), "
        "a AS (DELETE FROM public.amb_promet p USING h "
        "WHERE p.nalog = h.nalog AND p.vrsta = h.vrsta AND p.datum = h.datum RETURNING 1), "
        "o AS (DELETE FROM public.otkupm1_palete p USING h "
        "WHERE p.nalog = h.nalog AND p.vrsta = h.vrsta AND p.datum = h.datum RETURNING 1) "
        "SELECT (SELECT count(*) FROM h), (SELECT count(*) FROM a), (SELECT count(*) FROM o), "
        "(SELECT count(*) FROM public.otkupm WHERE dokument = $1 AND vrsta = $2 AND godina = $3 AND status = 0)",
        {value(dokument), value(vrsta), value(godina)});
    if (t.sqlcode == sql_error || r.rows() < 1) return action_outcome::failed;
    // The first count is the headers deleted. When it is 0 the fourth decides: a header with
    // status 0 gives 0 and 1, so posted; an unknown key gives 0 and 0, so missing.
    if (r.get(0, 0).whole() == 0) return r.get(0, 3).whole() > 0 ? action_outcome::posted : action_outcome::missing;
    if (t.f_commit() != 0) return action_outcome::failed;
    return action_outcome::done;
}

action_outcome delete_line(transaction& t, int64_t auto_id) {
    std::vector<statement> w = lock_line_header(value(static_cast<long long>(auto_id)));
    // Appended last, behind the statements of lock_line_header, so its counts are in the last
    // result. Movements and allocations are found through the deleted line's auto_id, so they stay
    // when the line stays.
    w.push_back({
        "WITH l AS (DELETE FROM public.otkupm1 s WHERE s.auto_id = $1 AND NOT EXISTS ("
        "SELECT 1 FROM public.otkupm h WHERE h.dokument = s.dokument AND h.vrsta = s.vrsta "
        "AND h.godina = s.godina AND h.status = 0) RETURNING s.auto_id), "
        "a AS (DELETE FROM public.amb_promet p USING l WHERE p.otkupm1_auto_id = l.auto_id RETURNING 1), "
        "o AS (DELETE FROM public.otkupm1_palete p USING l WHERE p.otkupm1_auto_id = l.auto_id RETURNING 1) "
        "SELECT (SELECT count(*) FROM l), (SELECT count(*) FROM a), (SELECT count(*) FROM o), "
        "(SELECT count(*) FROM public.otkupm1 s JOIN public.otkupm h ON h.dokument = s.dokument "
        "AND h.vrsta = s.vrsta AND h.godina = s.godina WHERE s.auto_id = $1 AND h.status = 0)",
        {value(auto_id)}});
    std::vector<result> rs;
    // The size check ensures that rs.back() belongs to the delete and not to an earlier statement
    // of the batch.
    if (!t.exec_batch(w, &rs) || rs.size() != w.size()) return action_outcome::failed;
    const result& r = rs.back();
    if (t.sqlcode == sql_error || r.rows() < 1) return action_outcome::failed;
    if (r.get(0, 0).whole() == 0) return r.get(0, 3).whole() > 0 ? action_outcome::posted : action_outcome::missing;
    if (t.f_commit() != 0) return action_outcome::failed;
    return action_outcome::done;
}

}  // namespace otkup
