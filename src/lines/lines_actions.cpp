/*
 * Runs the small statements of the purchase-line form on the transaction it is handed, and commits
 * none of them. Reads answer with values; the two clearings answer with an outcome that tells a
 * document posted meanwhile from other failures. The caller commits after a clearing and reports a
 * failure from the same transaction.
 */
#include "lines/lines_actions.h"

#include <string>
#include <vector>

#include "shell/lookups.h"

namespace otkup {

using namespace otkup::host;

namespace {

// The allocation weights of a line from its stored net weight, over the crates brought back as
// the crate panel counts them; a line without crates or net weight keeps its weights.
constexpr const char* k_stored_weights_sql =
    "UPDATE public.otkupm1_palete p SET dug = true, kolicina = round(p.kol_amb * round(l.kolicina / s.razduz, 6), 2)"
    " FROM public.otkupm1 l,"
    " (SELECT sum(a.razduzenje) AS razduz FROM public.amb_promet a"
    " JOIN public.ambalaza ON ambalaza.sif_amb = a.sif_amb WHERE a.otkupm1_auto_id = $1) s"
    " WHERE p.otkupm1_auto_id = $1 AND l.auto_id = $1 AND l.kolicina IS NOT NULL AND s.razduz <> 0";

// Meant for after a failure: whatever is not a posting comes out as failed, a success included.
action_outcome refused(const transaction& t) {
    return t.posted_meanwhile() ? action_outcome::posted : action_outcome::failed;
}

}  // namespace

statement cena_sa_pdv_typed_query() { return {"SELECT stanje FROM public.opcije WHERE id = 44", {}}; }

value cena_sa_pdv_typed(transaction& t) { return t.select_value(cena_sa_pdv_typed_query().sql); }

// r is read by position, so the select list and the fields of line_goods keep one order.
std::optional<line_goods> read_line_goods(transaction& t, std::string_view roba) {
    std::vector<value> r;
    if (t.select_into("SELECT roba_naziv, mp_cena, jm, t, cena FROM public.rob_sif WHERE roba = $1",
                      {value(std::string(roba))}, r) != sql_ok)
        return std::nullopt;
    return line_goods{r[0], r[1], r[2], r[3], r[4]};
}

value tariff_rate(transaction& t, std::string_view tariff) {
    return t.select_value("SELECT stopa FROM public.tarife WHERE t = $1", {value(std::string(tariff))});
}

// Deletes by line key alone, without looking whether the line is stored; the caller decides that.
action_outcome delete_unsaved_line_rows(transaction& t, int64_t otkupm1_auto_id) {
    const value key(static_cast<long long>(otkupm1_auto_id));
    if (!t.exec_batch({{"DELETE FROM public.amb_promet WHERE otkupm1_auto_id = $1", {key}},
                       {"DELETE FROM public.otkupm1_palete WHERE otkupm1_auto_id = $1", {key}}}))
        return refused(t);
    return action_outcome::done;
}

// With 100 net over 3 crates the average is 33.333333, and an allocation of 2 crates gets 66.67.
action_outcome restore_raspored_weights(transaction& t, int64_t otkupm1_auto_id) {
    const value line_id(static_cast<long long>(otkupm1_auto_id));
    std::vector<statement> w = lock_line_header(line_id);
    w.push_back({k_stored_weights_sql, {line_id}});
    t.exec_batch(w);
    // A line without allocations has nothing to update, so only sql_error counts as failure.
    if (t.sqlcode == sql_error) return refused(t);
    return action_outcome::done;
}

}  // namespace otkup
