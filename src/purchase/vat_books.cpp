#include "purchase/vat_books.h"

#include <string_view>
#include <vector>

namespace otkup {

using namespace otkup::host;

namespace {

// What the writers read first, in one round trip: the settings flag, the calculation header,
// its account's sub-kind and the sums of its service lines. A VAT flag that is not set counts
// as not deductible.
constexpr const char* k_read =
    "SELECT h.ima, h.datum, h.nalog, h.vrsta_ulaza, kp.podvrsta, s.otkup_da_pdv, "
    "u.vred_da, u.pdv_da, u.vred_ne, u.pdv_ne, u.vred_pdv_0, u.vred_da_pdv_ne0 "
    "FROM (SELECT 1) x "
    "LEFT JOIN (SELECT true AS ima, datum, nalog, vrsta_ulaza, konto FROM public.vp_kal "
    "WHERE dokument = $1::varchar AND vrsta = $2::varchar AND godina = $3::integer) h ON true "
    "LEFT JOIN public.kon_plan kp ON kp.konto = h.konto "
    "LEFT JOIN (SELECT otkup_da_pdv FROM public.sistem ORDER BY auto_id LIMIT 1) s ON true "
    "CROSS JOIN (SELECT "
    "coalesce(sum(CASE WHEN coalesce(pdv_moze, false) THEN coalesce(vrednost, 0) ELSE 0 END), 0) AS vred_da, "
    "coalesce(sum(CASE WHEN coalesce(pdv_moze, false) THEN coalesce(pdv, 0) ELSE 0 END), 0) AS pdv_da, "
    "coalesce(sum(CASE WHEN coalesce(pdv_moze, false) THEN 0 ELSE coalesce(vrednost, 0) END), 0) AS vred_ne, "
    "coalesce(sum(CASE WHEN coalesce(pdv_moze, false) THEN 0 ELSE coalesce(pdv, 0) END), 0) AS pdv_ne, "
    "coalesce(sum(CASE WHEN coalesce(pdv, 0) = 0 THEN coalesce(vrednost, 0) ELSE 0 END), 0) AS vred_pdv_0, "
    "coalesce(sum(CASE WHEN coalesce(pdv, 0) <> 0 AND coalesce(pdv_moze, false) THEN coalesce(vrednost, 0) "
    "ELSE 0 END), 0) AS vred_da_pdv_ne0 "
    "FROM public.vp_kalu WHERE dokument = $1::varchar AND vrsta = $2::varchar AND godina = $3::integer) u";

const char* table_of(vat_book k) { return k == vat_book::k_pdvu ? "public.k_pdvu" : "public.k_pdvu_temp"; }

// The earlier rows of the calculation; a null date or journal number is still the same one.
std::string delete_rows(const char* table) {
    return std::string("DELETE FROM ") + table +
           " WHERE dokument = $1::varchar AND vrsta = $2::varchar AND datum IS NOT DISTINCT FROM $3::date "
           "AND nalog IS NOT DISTINCT FROM $4::varchar";
}

// The lines row. $4 the calculation's date; $5..$8 the service sums with and without deductible
// VAT; $9 services without VAT; $10 services added to the taxable value; $11 import, $12 purchase
// from producers; $13 whether otkup_pdv is filled; $14 whether the import columns are filled.
// `pdv` is the expression of column 16 for the case that is neither import nor purchase.
std::string insert_lines(const char* table, std::string_view pdv) {
    return std::string("INSERT INTO ") + table +
           " SELECT h.dokument, h.vrsta, $4::date, h.konto, h.komitent, h.rn, h.nalog, NULL::date, h.dat_rn, "
           "left(k.naziv, 20), k.pib, "
           "sum(coalesce(l.s_nab, 0) + coalesce(l.s_pdv, 0)) + $5::numeric + $6::numeric + $7::numeric + $8::numeric, "
           "CASE WHEN $11::boolean THEN 0 "
           "ELSE sum(CASE WHEN coalesce(l.s_pdv, 0) = 0 THEN coalesce(l.s_nab, 0) ELSE 0 END) + $9::numeric END, "
           "0, "
           "CASE WHEN $11::boolean OR $12::boolean THEN 0 ELSE sum(coalesce(l.s_nab, 0)) + $10::numeric END, "
           "CASE WHEN $11::boolean OR $12::boolean THEN 0 ELSE " + std::string(pdv) + " END, " +
           "CASE WHEN $12::boolean THEN 0 "
           "ELSE sum(CASE WHEN coalesce(l.pdv_moze, false) THEN coalesce(l.s_pdv, 0) ELSE 0 END) + $6::numeric END, "
           "sum(CASE WHEN coalesce(l.pdv_moze, false) THEN 0 ELSE coalesce(l.s_pdv, 0) END) + $8::numeric, "
           "CASE WHEN $14::boolean THEN sum(coalesce(l.s_nab, 0)) + $5::numeric ELSE 0 END, "
           "CASE WHEN $14::boolean THEN sum(coalesce(l.s_pdv, 0)) + $6::numeric ELSE 0 END, "
           "CASE WHEN $12::boolean THEN sum(coalesce(l.s_nab, 0)) + $5::numeric ELSE 0 END, "
           "CASE WHEN $13::boolean THEN sum(coalesce(l.s_pdv, 0)) + $6::numeric ELSE 0 END "
           "FROM public.vp_kal h "
           "JOIN public.vp_kal1 l ON l.dokument = h.dokument AND l.vrsta = h.vrsta AND l.godina = h.godina "
           "JOIN public.kom_sif k ON k.komitent = h.komitent "
           "WHERE h.dokument = $1::varchar AND h.vrsta = $2::varchar AND h.godina = $3::integer "
           "GROUP BY h.dokument, h.vrsta, h.godina, h.konto, h.komitent, h.rn, h.nalog, h.dat_rn, k.naziv, k.pib";
}
constexpr std::string_view k_pdv_lines = "sum(coalesce(l.s_pdv, 0)) + $6::numeric + $8::numeric";
constexpr std::string_view k_pdv_by_rate = "sum(round(coalesce(l.s_nab, 0) * coalesce(l.stopa, 0) / 100, 2))";

// Columns 1 to 11 of a cost, advance or customs row ($4 date, $5 journal number of the header).
constexpr const char* k_source_head =
    "c.dokument, c.vrsta, $4::date, c.konto, c.komitent, c.rn, $5::varchar, NULL::date, c.dpo, "
    "left(k.naziv, 20), k.pib, ";
constexpr const char* k_source_key = "c.dokument = $1::varchar AND c.vrsta = $2::varchar AND c.godina = $3::integer";
constexpr const char* k_source_group = " GROUP BY c.dokument, c.vrsta, c.godina, c.konto, c.komitent, c.rn, c.dpo, "
                                       "k.naziv, k.pib, p.podvrsta";
#define V "coalesce(c.vrednost, 0)"
#define P "coalesce(c.pdv, 0)"
#define MOZE "coalesce(c.pdv_moze, false)"

std::string insert_costs(const char* table) {
    return std::string("INSERT INTO ") + table + " SELECT " + k_source_head +
           "sum(" V " + " P "), "
           "sum(CASE WHEN " P " = 0 THEN " V " ELSE 0 END), "
           "0, "
           "CASE WHEN p.podvrsta IN (3, 4, 5) THEN 0 ELSE sum(" V ") END, "
           "CASE WHEN p.podvrsta = 5 THEN 0 ELSE sum(" P ") END, "
           "CASE WHEN p.podvrsta = 5 THEN 0 ELSE sum(CASE WHEN " MOZE " THEN " P " ELSE 0 END) END, "
           "sum(CASE WHEN " MOZE " THEN 0 ELSE " P " END), "
           "CASE WHEN p.podvrsta IN (3, 4) THEN sum(" V ") ELSE 0 END, "
           "CASE WHEN p.podvrsta IN (3, 4) THEN sum(" P ") ELSE 0 END, "
           "CASE WHEN p.podvrsta = 5 THEN sum(" V " + " P ") ELSE 0 END, "
           // the VAT of a cost of purchase once, not twice
           "CASE WHEN p.podvrsta = 5 THEN sum(" P ") ELSE 0 END "
           "FROM public.vp_kalk c "
           "JOIN public.kom_sif k ON k.komitent = c.komitent "
           "JOIN public.kon_plan p ON p.konto = c.konto "
           "WHERE " + k_source_key + k_source_group;
}

// Each advance once: an advance of the calculation's own partner with the sub-kind of the
// calculation's account; another advance with that of its partner's cost account in
// vp_kalk_group (the first by account when the partner holds several). An advance whose partner
// is both takes the first, so one invoice's VAT is never counted twice.
std::string insert_advances(const char* table) {
    const std::string amounts =
        "-sum(" V " + " P "), "
        "-sum(CASE WHEN " MOZE " THEN 0 ELSE " V " + " P " END), "
        "0, 0, "
        "-sum(" P "), "
        "-sum(CASE WHEN " MOZE " THEN " P " ELSE 0 END), "
        "-sum(CASE WHEN " MOZE " THEN 0 ELSE " P " END), "
        "0, "
        "CASE WHEN p.podvrsta IN (3, 4) THEN -sum(" P ") ELSE 0 END, "
        "0, "
        "CASE WHEN p.podvrsta = 5 THEN -sum(" P ") ELSE 0 END ";
    return std::string("INSERT INTO ") + table + " SELECT " + k_source_head + amounts +
           "FROM (SELECT a.*, CASE WHEN ph.konto IS NOT NULL THEN ph.podvrsta ELSE gp.podvrsta END AS podvrsta "
           "FROM public.vp_kal h "
           "JOIN public.vp_kalav a ON a.dokument = h.dokument AND a.vrsta = h.vrsta AND a.godina = h.godina "
           "LEFT JOIN public.kon_plan ph ON a.komitent = h.komitent AND ph.konto = h.konto "
           "LEFT JOIN LATERAL (SELECT pg.podvrsta, true AS ima FROM public.vp_kalk_group g "
           "JOIN public.kon_plan pg ON pg.konto = g.konto "
           "WHERE g.dokument = a.dokument AND g.vrsta = a.vrsta AND g.godina = a.godina AND g.komitent = a.komitent "
           "ORDER BY g.konto LIMIT 1) gp ON true "
           "WHERE h.dokument = $1::varchar AND h.vrsta = $2::varchar AND h.godina = $3::integer "
           "AND (ph.konto IS NOT NULL OR gp.ima)) c "
           "JOIN public.kom_sif k ON k.komitent = c.komitent "
           "CROSS JOIN LATERAL (SELECT c.podvrsta) p "
           "WHERE " + k_source_key + k_source_group;
}

// For customs only sub-kind 4 is an import.
std::string insert_customs(const char* table) {
    return std::string("INSERT INTO ") + table + " SELECT " + k_source_head +
           "sum(" V " + " P "), "
           "sum(CASE WHEN " P " = 0 THEN " V " ELSE 0 END), "
           "0, "
           "CASE WHEN p.podvrsta = 4 THEN 0 ELSE sum(CASE WHEN " P " <> 0 AND " MOZE " THEN " V " ELSE 0 END) END, "
           "0, 0, "
           "sum(CASE WHEN " MOZE " THEN 0 ELSE " P " END), "
           "CASE WHEN p.podvrsta = 4 THEN sum(" V ") ELSE 0 END, "
           "CASE WHEN p.podvrsta = 4 THEN sum(" P ") ELSE 0 END, "
           "CASE WHEN p.podvrsta = 5 THEN sum(" V ") ELSE 0 END, "
           "CASE WHEN p.podvrsta = 5 THEN sum(" P ") ELSE 0 END "
           "FROM public.vp_kal_car c "
           "JOIN public.kom_sif k ON k.komitent = c.komitent "
           "JOIN public.kon_plan p ON p.konto = c.konto "
           "WHERE " + k_source_key + k_source_group;
}
#undef V
#undef P
#undef MOZE

// One k_pdvi row per tariff of the lines: the VAT of tariffs "1" and "2" in rb13, of "0" and
// "3" in rb15.
constexpr const char* k_insert_pdvi =
    "INSERT INTO public.k_pdvi "
    "SELECT h.dokument, h.vrsta, h.datum, h.konto, h.komitent, h.dokument, h.nalog, h.datum, "
    "0, 0, 0, 0, 0, 0, "
    "CASE WHEN trim(l.t) IN ('1', '2') THEN sum(round(coalesce(l.s_nab, 0) * t.t_koef, 2)) ELSE 0 END, "
    "0, "
    "CASE WHEN trim(l.t) IN ('0', '3') THEN sum(round(coalesce(l.s_nab, 0) * t.t_koef, 2)) ELSE 0 END, "
    "0, 0 "
    "FROM public.vp_kal h "
    "JOIN public.vp_kal1 l ON l.dokument = h.dokument AND l.vrsta = h.vrsta AND l.godina = h.godina "
    "JOIN public.kom_sif k ON k.komitent = h.komitent "
    "JOIN public.tarife t ON t.t = l.t "
    "WHERE h.dokument = $1::varchar AND h.vrsta = $2::varchar AND h.godina = $3::integer "
    "GROUP BY h.dokument, h.vrsta, h.godina, h.datum, h.konto, h.komitent, h.nalog, k.naziv, k.pib, l.t";

constexpr const char* k_delete_pdvi =
    "DELETE FROM public.k_pdvi WHERE dokument = $1::varchar AND vrsta = $2::varchar "
    "AND datum IS NOT DISTINCT FROM $3::date AND nalog IS NOT DISTINCT FROM $4::varchar";

}  // namespace

k_pdvu_result write_k_pdvu(transaction& t, vat_book k, const std::string& dokument, const std::string& vrsta,
                           int godina) {
    k_pdvu_result out;
    const value d(dokument), v(vrsta), g(godina);
    result r = t.exec(k_read, {d, v, g});
    if (t.sqlcode != sql_ok || r.rows() < 1) {
        t.of_check();
        out.rc = -1;
        return out;
    }
    out.otkup_da_pdv = r.get(0, 5).integer();
    // no calculation: nothing of it can be in the books, nothing to write
    if (r.get(0, 0).is_null()) return out;

    const value dat = r.get(0, 1), nal1 = r.get(0, 2);
    const int64_t vrsta_ulaza = r.get(0, 3).whole(0);
    const int64_t podvrsta = r.get(0, 4).whole(-1);
    const bool b_uvoz = podvrsta == 3 || podvrsta == 4, b_otkup = podvrsta == 5;
    const bool da_pdv = out.otkup_da_pdv.value_or(0) == 1;
    const value vred_da = r.get(0, 6), pdv_da = r.get(0, 7), vred_ne = r.get(0, 8), pdv_ne = r.get(0, 9),
                vred_pdv_0 = r.get(0, 10), vred_da_pdv_ne0 = r.get(0, 11);

    const char* table = table_of(k);
    std::vector<statement> batch;
    batch.push_back({delete_rows(table), {d, v, dat, nal1}});
    if (k == vat_book::k_pdvu) batch.push_back({k_delete_pdvi, {d, v, dat, nal1}});

    // Which lines row: the book writes one for intake kinds 1 and 2, the working copy always,
    // in the way of kind 1 but with the import columns of kind 2.
    const bool kind2 = k == vat_book::k_pdvu && vrsta_ulaza == 2;
    const bool lines = k == vat_book::k_pdvu_temp || vrsta_ulaza == 1 || vrsta_ulaza == 2;
    const bool otkup_pdv = b_otkup && (kind2 || da_pdv);
    const bool import_columns = b_uvoz && (kind2 || k == vat_book::k_pdvu_temp);
    auto lines_row = [&] {
        batch.push_back({insert_lines(table, kind2 ? k_pdv_by_rate : k_pdv_lines),
                         {d, v, g, dat, vred_da, pdv_da, vred_ne, pdv_ne, vred_pdv_0,
                          kind2 ? value(decimal()) : vred_da_pdv_ne0, value(b_uvoz), value(b_otkup), value(otkup_pdv),
                          value(import_columns)}});
    };
    if (lines && !kind2) lines_row();
    const std::vector<value> src{d, v, g, dat, nal1};
    batch.push_back({insert_costs(table), src});
    batch.push_back({insert_advances(table), src});
    batch.push_back({insert_customs(table), src});
    if (kind2) {
        lines_row();
        batch.push_back({k_insert_pdvi, {d, v, g}});
    }
    // all of it or nothing: a failed statement leaves the books as they were
    if (!t.exec_batch(batch)) {
        t.of_check();
        out.rc = -1;
    }
    return out;
}

}  // namespace otkup
