/*
 * Writes the rows of a purchase document for tests through the caller's transaction. Headers and
 * lines collect their columns, placeholders and parameters in insert, which runs them as one
 * statement and reads the new auto_id back. Crates and allocations copy their date and partner
 * from the stored header, so insert_header has to run before them. A header asked for with status
 * 0 goes in as 1 and waits in a static list until post_documents is called on the same
 * transaction.
 */
#include "support/builders.h"

#include <vector>

namespace otkup::testing {

using host::value;

namespace {
// The error is looked at before the id, and a null id also gives 0, so callers test one number.
long long id_or_zero(host::transaction& t, const value& id) {
    return t.sqlcode == host::sql_error || id.is_null() ? 0 : id.whole();
}
}  // namespace

namespace {
// Column names are the builders' own; every value is bound.
struct insert {
    std::string columns, values;
    std::vector<value> params;
    // The value is pushed before its placeholder is written, because the placeholder's number is
    // the new size of params. Two plain columns and a date give "$1, $2, $3::date".
    void add(const char* column, value v, const char* cast = "") {
        columns += (columns.empty() ? "" : ", ") + std::string(column);
        params.push_back(std::move(v));
        values += (values.empty() ? "$" : ", $") + std::to_string(params.size()) + cast;
    }
    // An empty optional adds neither column nor parameter, so the numbering keeps no gap.
    template <class T>
    void add(const char* column, const std::optional<T>& v, const char* cast = "") {
        if (v) add(column, value(*v), cast);
    }
    long long run(host::transaction& t, const char* table) {
        value id = t.select_value("INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + values +
                                      ") RETURNING auto_id",
                                  params);
        return id_or_zero(t, id);
    }
};
}  // namespace

namespace {
// Headers asked for posted, inserted in preparation: a posted document takes no rows, so they are
// posted by post_documents once their rows are in.
struct to_post {
    // Only compared by address, to pick out the entries of one transaction.
    host::transaction* t;
    std::string dokument, vrsta;
    int godina;
};
std::vector<to_post>& posted_later() {
    static std::vector<to_post> v;
    return v;
}
}  // namespace

long long insert_header(host::transaction& t, const purchase_header& h) {
    const bool posted = h.status && *h.status == 0;
    insert i;
    i.add("dokument", value(h.dokument));
    i.add("vrsta", value(h.vrsta));
    i.add("godina", value(h.godina));
    i.add("datum", h.datum, "::date");
    i.add("nalog", h.nalog);
    i.add("rj", h.rj);
    i.add("konto", h.konto);
    i.add("konto_rob", h.konto_rob);
    i.add("komitent", h.komitent);
    i.add("u_pdv", h.u_pdv);
    // Status 0 is written as 1 and any other number as given; an empty status stays empty.
    i.add("status", posted ? std::optional<int>(1) : h.status);
    i.add("radi_se_raspored", h.radi_se_raspored);
    i.add("otkupljivac", h.otkupljivac);
    long long id = i.run(t, "otkupm");
    // A failed insert gave id 0 and is not queued.
    if (posted && id) posted_later().push_back({&t, h.dokument, h.vrsta, h.godina});
    return id;
}

bool post_documents(host::transaction& t) {
    auto& v = posted_later();
    bool ok = true;
    for (auto it = v.begin(); it != v.end();) {
        if (it->t != &t) {
            ++it;
            continue;
        }
        // After the first refusal the remaining headers of t are dropped without an UPDATE, so t
        // keeps the error of the one that failed.
        if (ok) {
            t.exec("UPDATE otkupm SET status = 0 WHERE dokument = $1 AND vrsta = $2 AND godina = $3",
                   {value(it->dokument), value(it->vrsta), value(it->godina)});
            ok = t.sqlcode != host::sql_error;
        }
        it = v.erase(it);
    }
    return ok;
}

long long insert_line(host::transaction& t, const purchase_line& l) {
    insert i;
    i.add("dokument", value(l.dokument));
    i.add("vrsta", value(l.vrsta));
    i.add("godina", value(l.godina));
    i.add("roba", l.roba);
    i.add("jm", l.jm);
    i.add("t", l.t);
    i.add("stopa", l.stopa, "::numeric");
    i.add("bruto", l.bruto, "::numeric");
    i.add("ostalo_tara", l.ostalo_tara, "::numeric");
    i.add("kolicina", l.kolicina, "::numeric");
    i.add("s_pdv", l.s_pdv, "::numeric");
    i.add("s_fakt", l.s_fakt, "::numeric");
    i.add("fakt_cena_sa_pdv", l.fakt_cena_sa_pdv, "::numeric");
    i.add("pdv_moze", l.pdv_moze);
    i.add("fakturna", l.fakturna, "::numeric");
    return i.run(t, "otkupm1");
}

bool insert_crate(host::transaction& t, const crate_movement& c, const std::string& dokument, const std::string& vrsta,
                  int godina) {
    t.exec("INSERT INTO amb_promet (datum, komitent, sif_amb, zaduzenje, razduzenje, nalog, vrsta, otkupm1_auto_id)"
           " SELECT datum, komitent, $1::text, 0, $2::numeric, CASE WHEN $3::boolean THEN 'drugi' ELSE nalog END,"
           " vrsta, $4::bigint FROM otkupm WHERE dokument = $5 AND vrsta = $6 AND godina = $7",
           {value(c.sif_amb), value(c.razduzenje), value(c.foreign), c.line ? value(c.line) : value(), value(dokument),
            value(vrsta), value(godina)});
    return t.sqlcode != host::sql_error;
}

bool insert_allocation(host::transaction& t, const pallet_allocation& a, const std::string& dokument,
                       const std::string& vrsta, int godina) {
    t.exec("INSERT INTO paleta_sif (sif_pal, naz_pal, zatvorena) VALUES ($1, '', 0) ON CONFLICT DO NOTHING",
           {value(a.sif_pal)});
    // Leaves before the second statement, whose outcome would replace this error in sqlcode.
    if (t.sqlcode == host::sql_error) return false;
    t.exec("INSERT INTO otkupm1_palete (otkupm1_auto_id, nalog, vrsta, datum, komitent, roba, sif_pal, sif_amb,"
           " kol_amb, kolicina) SELECT $1::bigint, nalog, vrsta, datum, komitent, $2::text, $3::text, $4::text,"
           " $5::numeric, $6::numeric FROM otkupm WHERE dokument = $7 AND vrsta = $8 AND godina = $9",
           {value(a.line), value(a.roba), value(a.sif_pal), value(a.sif_amb), value(a.kol_amb), value(a.kolicina),
            value(dokument), value(vrsta), value(godina)});
    return t.sqlcode != host::sql_error;
}

}  // namespace otkup::testing
