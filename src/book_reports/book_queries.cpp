/*
 * Runs two lookups on the caller's transaction: one statement that gathers five sums for a partner
 * and a period, and a test whether a unit code has a row. The five sums come back as one row of
 * unnamed columns, and their place in the select list is all that ties them to the fields they
 * fill. Whoever reorders the statement must therefore reorder the reader as well.
 */
#include "book_reports/book_queries.h"

#include <vector>

namespace otkup {

using namespace otkup::host;

namespace {

// Purchases: the partner's posted lines with VAT (an empty part counting as none; no line, 0).
// Service advances: invoices with status 0. Cash: charges on 4354. Credit notes: odo_zad 3.
constexpr const char* k_amounts_sql =
    "SELECT"
    " (SELECT coalesce(sum(coalesce(l.s_fakt, 0) + coalesce(l.s_pdv, 0)), 0)"
    "    FROM public.otkupm h JOIN public.otkupm1 l"
    "      ON l.dokument = h.dokument AND l.godina = h.godina AND l.vrsta = h.vrsta"
    "   WHERE h.komitent = $1 AND h.datum BETWEEN $2 AND $3 AND h.status = 0),"
    " (SELECT coalesce(sum(coalesce(s.vrednost, 0) + coalesce(s.pdv, 0)), 0)"
    "    FROM public.fak_usl u JOIN public.fak_usl1 s"
    "      ON s.dokument = u.dokument AND s.godina = u.godina AND s.vrsta = u.vrsta"
    "   WHERE u.komitent = $1 AND u.datum BETWEEN $2 AND $3 AND u.status = 0),"
    " (SELECT coalesce(sum(vrednost), 0) FROM public.komit"
    "   WHERE komitent = $1 AND datum BETWEEN $2 AND $3 AND dug AND konto = '4354'),"
    " (SELECT coalesce(sum(s.vrednost), 0) FROM public.kn_pis k JOIN public.kn_pisusl s"
    "      ON s.dokument = k.dokument AND s.vrsta = k.vrsta AND s.godina = k.godina"
    "   WHERE k.komitent = $1 AND k.datum BETWEEN $2 AND $3 AND k.odo_zad = 3),"
    " (SELECT coalesce(sum(s.pdv), 0) FROM public.kn_pis k JOIN public.kn_pisusl s"
    "      ON s.dokument = k.dokument AND s.vrsta = k.vrsta AND s.godina = k.godina"
    "   WHERE k.komitent = $1 AND k.datum BETWEEN $2 AND $3 AND k.odo_zad = 3)";

}  // namespace

std::optional<summary_list_amounts> read_summary_list_amounts(transaction& t, std::string_view komitent,
                                                  const std::optional<date>& d1, const std::optional<date>& d2) {
    std::vector<value> out;
    // The size test guards the fixed indexes 0 to 4 below; a short row is reported like a failed
    // statement.
    if (t.select_into(k_amounts_sql, {value(komitent), value(d1), value(d2)}, out) != sql_ok || out.size() < 5)
        return std::nullopt;
    summary_list_amounts a;
    // Same order as the subselects. With 1000, 100, 300, 50 and 10 in out[0] to out[4],
    // za_uplatu() gives 1000 - 300 + 50 + 10 - 100 = 660.
    a.m_ot = out[0].num();
    a.m_usl = out[1].num();
    a.m_pla = out[2].num();
    a.u_knjizna = out[3].num();
    a.u_pisma_pdv = out[4].num();
    return a;
}

bool rj_exists(transaction& t, std::string_view rj) {
    // An empty code is answered without asking the database.
    if (rj.empty()) return false;
    // The constant 1 is never null in a found row, so a null here cannot come from the row's
    // contents.
    return !t.select_value("SELECT 1 FROM public.rj WHERE rj = $1", {value(rj)}).is_null();
}

}  // namespace otkup
