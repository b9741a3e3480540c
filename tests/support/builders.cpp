#include "support/builders.h"

namespace otkup::testing {

using host::value;

namespace {
long long id_or_zero(host::transaction& t, const value& id) {
    return t.sqlcode == host::sql_error || id.is_null() ? 0 : id.whole();
}
}  // namespace

long long insert_header(host::transaction& t, const purchase_header& h) {
    const std::string nalog = h.nalog.empty() ? h.dokument + "/" + h.vrsta : h.nalog;
    value id = t.select_value(
        "INSERT INTO otkupm (dokument, vrsta, godina, datum, nalog, rj, konto, konto_rob, komitent, u_pdv, status,"
        " radi_se_raspored) VALUES ($1, $2, $3, $4::date, $5, $6, $7, $8, $9, $10, $11, $12) RETURNING auto_id",
        {value(h.dokument), value(h.vrsta), value(h.godina), value(h.datum), value(nalog), value(h.rj), value(h.konto),
         value(h.konto_rob), value(h.komitent), value(h.u_pdv), value(h.status), value(h.radi_se_raspored)});
    return id_or_zero(t, id);
}

long long insert_line(host::transaction& t, const purchase_line& l) {
    value id = t.select_value(
        "INSERT INTO otkupm1 (dokument, vrsta, godina, roba, jm, t, stopa, bruto, ostalo_tara, kolicina,"
        " fakt_cena_sa_pdv, pdv_moze) VALUES ($1, $2, $3, $4, $5, $6, $7::numeric, $8::numeric, $9::numeric,"
        " $10::numeric, $11::numeric, '1') RETURNING auto_id",
        {value(l.dokument), value(l.vrsta), value(l.godina), value(l.roba), value(l.jm), value(l.t), value(l.stopa),
         value(l.bruto), l.ostalo_tara ? value(l.ostalo_tara) : value(), value(l.kolicina), value(l.cena)});
    return id_or_zero(t, id);
}

bool insert_crate(host::transaction& t, const crate_movement& c, const std::string& dokument, const std::string& vrsta,
                  int godina) {
    t.exec("INSERT INTO amb_promet (datum, komitent, sif_amb, zaduzenje, razduzenje, nalog, vrsta, otkupm1_auto_id)"
           " SELECT datum, komitent, $1::text, 0, $2::numeric, CASE WHEN $3::boolean THEN 'drugi' ELSE nalog END,"
           " vrsta, $4::bigint FROM otkupm WHERE dokument = $5 AND vrsta = $6 AND godina = $7",
           {value(c.sif_amb), value(c.razduzenje), value(c.foreign), value(c.line), value(dokument), value(vrsta),
            value(godina)});
    return t.sqlcode != host::sql_error;
}

bool insert_allocation(host::transaction& t, const pallet_allocation& a, const std::string& dokument,
                       const std::string& vrsta, int godina) {
    t.exec("INSERT INTO paleta_sif (sif_pal, naz_pal, zatvorena) VALUES ($1, '', 0) ON CONFLICT DO NOTHING",
           {value(a.sif_pal)});
    if (t.sqlcode == host::sql_error) return false;
    t.exec("INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, komitent, roba, sif_pal, sif_amb,"
           " kol_amb, kolicina) SELECT $1::bigint, nalog, vrsta, datum, komitent, $2::text, $3::text, $4::text,"
           " $5::numeric, $6::numeric FROM otkupm WHERE dokument = $7 AND vrsta = $8 AND godina = $9",
           {value(a.line), value(a.roba), value(a.sif_pal), value(a.sif_amb), value(a.kol_amb), value(a.kolicina),
            value(dokument), value(vrsta), value(godina)});
    return t.sqlcode != host::sql_error;
}

}  // namespace otkup::testing
