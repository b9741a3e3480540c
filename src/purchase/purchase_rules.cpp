#include "purchase/purchase_rules.h"

#include "host/db/parse.h"
#include "host/services/sql_text.h"
#include "shell/lookups.h"

namespace otkup {

using namespace otkup::host;

namespace {
// Both there and the same without surrounding blanks; a blank text names nothing.
bool isti(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a || !b) return false;
    std::string x = trim(*a), y = trim(*b);
    return !x.empty() && x == y;
}
}  // namespace

otkupljivac_prekidaci otkupljivac_pravilo(const otkupljivac_ulaz& u) {
    otkupljivac_prekidaci p;
    p.radi_se_raspored = isti(u.tip_rj, u.tip_otkupna_mesta) ? 0 : 1;
    if (isti(u.komitent, u.rj_komitent)) {
        p.otkupljivac = 1;
        p.radi_se_raspored = 1;
    }
    if (u.sledljivost && *u.sledljivost == 0) p.radi_se_raspored = 0;
    return p;
}

std::optional<otkupljivac_ulaz> otkupljivac_procitaj(transaction& t, const std::optional<std::string>& rj,
                                      const std::optional<std::string>& komitent) {
    otkupljivac_ulaz u;
    u.komitent = komitent;
    // a unit without a row has an empty type and purchaser; without settings traceability is off
    u.tip_rj = u.rj_komitent = u.tip_otkupna_mesta = std::string();
    u.sledljivost = 0;
    result r = t.exec(
        "SELECT r.ima, r.tip_rj, r.komitent, s.ima, s.tip_rj_za_otkupna_mesta, s.otkup_sledljivost "
        "FROM (SELECT 1) x "
        "LEFT JOIN (SELECT true AS ima, tip_rj, komitent FROM public.rj WHERE rj = $1) r ON true "
        "LEFT JOIN (SELECT true AS ima, tip_rj_za_otkupna_mesta, otkup_sledljivost FROM public.sistem "
        "ORDER BY auto_id LIMIT 1) s ON true",
        {value(rj)});
    if (t.sqlcode != sql_ok || r.rows() < 1) return std::nullopt;
    if (!r.get(0, 0).is_null()) {
        u.tip_rj = r.get(0, 1).text();
        u.rj_komitent = r.get(0, 2).text();
    }
    if (!r.get(0, 3).is_null()) {
        u.tip_otkupna_mesta = r.get(0, 4).text();
        u.sledljivost = r.get(0, 5).integer();
    }
    return u;
}

std::string filter_stavke(const dokument_kljuc& k) {
    return filter_equal({{"dokument", value(k.dokument)}, {"vrsta", value(k.vrsta)}, {"godina", value(k.godina)}});
}

std::string filter_ambalaza(const dokument_kljuc& k) {
    return filter_equal({{"datum", value(k.datum)}, {"vrsta", value(k.vrsta)}, {"nalog", value(k.nalog)}});
}

brisanje obrisi_dokument(transaction& t, const std::string& dokument, const std::string& vrsta, int64_t godina) {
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
    if (t.sqlcode == sql_error || r.rows() < 1) return brisanje::greska;
    if (r.get(0, 0).whole() == 0) return r.get(0, 3).whole() > 0 ? brisanje::proknjizen : brisanje::nema;
    if (t.f_commit() != 0) return brisanje::greska;
    return brisanje::obrisano;
}

brisanje obrisi_stavku(transaction& t, int64_t auto_id) {
    std::vector<statement> w = zakljucaj_stavku(value(static_cast<long long>(auto_id)));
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
    if (!t.exec_batch(w, &rs) || rs.size() != w.size()) return brisanje::greska;
    const result& r = rs.back();
    if (t.sqlcode == sql_error || r.rows() < 1) return brisanje::greska;
    if (r.get(0, 0).whole() == 0) return r.get(0, 3).whole() > 0 ? brisanje::proknjizen : brisanje::nema;
    if (t.f_commit() != 0) return brisanje::greska;
    return brisanje::obrisano;
}

}  // namespace otkup
