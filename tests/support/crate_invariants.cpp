/*
 * Compares committed crate and pallet rows in SQL and reports where they disagree.
 * crate_pallet_breaches puts the line keys into one query, lets the database find and word the
 * breaches, and splits the answer into strings. open_pallet_sums_off is query text for a caller to
 * run.
 */
#include "support/crate_invariants.h"

#include <sstream>

#include "support/test_db.h"

namespace otkup::testing {

// The query sums crates and pallets in separate subselects, since joining both tables to the line
// would multiply rows. The rate is rounded to 6 places before the product is rounded to 2: 100 net
// over 3 crates gives 33.333333, so 2 crates must weigh 66.67. A sum of zero or null crates skips
// the weight check, which also avoids a division by zero.
std::vector<std::string> crate_pallet_breaches(const std::string& dbname, const std::vector<long>& lines,
                                               bool left_through_form) {
    if (lines.empty()) return {};
    std::string keys = "{";
    for (size_t i = 0; i < lines.size(); ++i) keys += (i ? "," : "") + std::to_string(lines[i]);
    keys += "}";
    // crates brought back as the line's crate panel counts them: movements of a known crate kind
    const std::string sql =
        "WITH l(id) AS (SELECT DISTINCT unnest('" + keys + "'::bigint[])),"
        " s AS (SELECT l.id,"
        "  (SELECT sum(a.razduzenje) FROM public.amb_promet a JOIN public.ambalaza k ON k.sif_amb = a.sif_amb"
        "    WHERE a.otkupm1_auto_id = l.id) AS razduz,"
        "  (SELECT sum(p.kol_amb) FROM public.otkupm1_palete p WHERE p.otkupm1_auto_id = l.id) AS na_paletama"
        "  FROM l),"
        " b(t) AS ("
        "  SELECT 'crate movement ' || a.auto_id || ' of line ' || l.id || ' without its line'"
        "    FROM public.amb_promet a JOIN l ON a.otkupm1_auto_id = l.id"
        "   WHERE NOT EXISTS (SELECT 1 FROM public.otkupm1 o WHERE o.auto_id = l.id)"
        "  UNION ALL"
        "  SELECT 'allocation ' || p.auto_id || ' of line ' || l.id || ' without its line'"
        "    FROM public.otkupm1_palete p JOIN l ON p.otkupm1_auto_id = l.id"
        "   WHERE NOT EXISTS (SELECT 1 FROM public.otkupm1 o WHERE o.auto_id = l.id)"
        "  UNION ALL"
        "  SELECT 'allocation ' || p.auto_id || ' of line ' || s.id || ' weighs ' || coalesce(p.kolicina::text, 'null')"
        "         || ', the stored line gives ' || round(p.kol_amb * round(o.kolicina / s.razduz, 6), 2)"
        "    FROM public.otkupm1_palete p JOIN s ON s.id = p.otkupm1_auto_id"
        "    JOIN public.otkupm1 o ON o.auto_id = s.id"
        "   WHERE s.razduz <> 0 AND o.kolicina IS NOT NULL"
        "     AND p.kolicina IS DISTINCT FROM round(p.kol_amb * round(o.kolicina / s.razduz, 6), 2)"
        "  UNION ALL"
        "  SELECT 'line ' || s.id || ': ' || coalesce(s.na_paletama, 0) || ' crates on pallets of '"
        "         || coalesce(s.razduz, 0) || ' brought back'"
        "    FROM s JOIN public.otkupm1 o ON o.auto_id = s.id"
        "    JOIN public.otkupm d ON d.dokument = o.dokument AND d.vrsta = o.vrsta AND d.godina = o.godina"
        "   WHERE " + std::string(left_through_form ? "true" : "false") +
        "     AND d.radi_se_raspored = 1 AND coalesce(s.na_paletama, 0) <> coalesce(s.razduz, 0))"
        " SELECT string_agg(t, E'\\n' ORDER BY t) FROM b";
    std::vector<std::string> out;
    // The breaches come back sorted in one text, a line for each.
    std::istringstream in(admin_exec(dbname, sql));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// EXCEPT ALL runs both ways, so a pallet whose sums differ counts twice: 12 crates summed now
// against 10 kept gives 2. Sums are compared as text, so 5 and 5.00 differ too. The fresh roba is
// the first non-blank one by auto_id, or the pallet's own when no allocation has one.
const char* const open_pallet_sums_off =
    "WITH fresh AS ("
    " SELECT p.sif_pal, coalesce(s.prva, nullif(btrim(p.roba), '')) AS roba,"
    "        coalesce(s.kol_amb, 0)::text AS kol_amb, coalesce(s.kolicina, 0)::text AS kolicina"
    "   FROM paleta_sif p"
    "   LEFT JOIN LATERAL (SELECT sum(o.kol_amb) AS kol_amb, sum(o.kolicina) AS kolicina,"
    "                             (array_agg(nullif(btrim(o.roba), '') ORDER BY o.auto_id))[1] AS prva"
    "                        FROM otkupm1_palete o WHERE o.sif_pal = p.sif_pal) s ON true"
    "  WHERE p.zatvorena = 0),"
    " kept AS (SELECT sif_pal, roba, kol_amb::text, kolicina::text FROM otvorene_palete)"
    " SELECT count(*) FROM ((SELECT * FROM fresh EXCEPT ALL SELECT * FROM kept)"
    "                       UNION ALL (SELECT * FROM kept EXCEPT ALL SELECT * FROM fresh)) d";

}  // namespace otkup::testing
