/*
 * Carries a purchase line from its crates to its VAT: the tare gives the net weight, the net
 * weight over the crates brought back gives the average, and the average gives the weight of each
 * allocation. The net weight is set in the line's row before the VAT split, which reads it back
 * from there. Allocation weights go straight to the database, are committed, and are then re-read
 * into the pallet view.
 */
#include "lines/otkupm1_recompute.h"
#include "shell/lookups.h"

namespace otkup {

using namespace otkup::host;

namespace {

// A sum over no rows is null; coalesce turns it into 0, so a line without crates still gets a net
// weight.
constexpr const char* k_tara_sql =
    "SELECT coalesce(sum(ambalaza.tezina * amb_promet.razduzenje), 0)"
    " FROM public.amb_promet JOIN public.ambalaza ON ambalaza.sif_amb = amb_promet.sif_amb"
    " WHERE amb_promet.nalog = $1 AND amb_promet.datum = $2 AND amb_promet.komitent = $3"
    " AND amb_promet.otkupm1_auto_id = $4";

// The database rounds the share itself, half away from zero like the rest of the line.
constexpr const char* k_update_pallets_sql =
    "UPDATE public.otkupm1_palete SET dug = true, kolicina = round(kol_amb * $1::numeric, 2)"
    " WHERE otkupm1_auto_id = $2";

opt_decimal number_of(const data_view& dv, long row, std::string_view column) {
    return dv.get_item(row, column).number();
}

}  // namespace

constexpr const char* k_pre_koef_sql = "SELECT pre_koef FROM public.tarife WHERE t = $1";

statement tara_query(const line_keys& k) {
    return {k_tara_sql, {k.m_nal, k.m_datum, k.m_komitent, value(static_cast<long long>(k.otkupm1_auto_id))}};
}

statement pre_koef_query(const std::string& tariff) { return {k_pre_koef_sql, {value(tariff)}}; }

// Writing with no crates brought back asks for tare, limit and tariff; writing with 10 crates asks
// for the tare alone; read-only asks for the limit alone. The conditions have to follow those in
// azur_nerasporedjeno.
std::vector<statement> recompute_reads(const data_view& line, const data_view& crates, const line_keys& k,
                                       bool read_only) {
    std::vector<statement> v;
    const long row = line.current_row();
    const bool writes = !read_only && row >= 1;
    if (writes) v.push_back(tara_query(k));
    // with crates brought back these follow the allocations' commit, and go with it
    if (!writes || crates.sum("razduzenje").is_zero()) {
        v.push_back(sistem_query("max_broj_ambalaze_po_paleti"));
        if (writes) v.push_back(pre_koef_query(line.get_item_string(row, "t")));
    }
    return v;
}

opt_decimal tara_amb(transaction& t, const line_keys& k) {
    statement st = tara_query(k);
    value v = t.select_value(st.sql, st.params);
    // A failed read is not a tare of 0: nullopt makes the callers leave the stored net weight as
    // it is.
    if (t.sqlcode == sql_error) {
        t.of_check();
        return std::nullopt;
    }
    return v.num();
}

bool net_weight_step(transaction& t, data_view& line, long row, const line_keys& k) {
    if (row < 1 || row > line.row_count()) return false;
    opt_decimal tara = tara_amb(t, k);
    if (!tara) return false;
    // Gross 100, other tare 2 and crates of 8 give 90; an empty gross weight writes an empty net
    // weight.
    line.set_item(row, "kolicina", value(neto(number_of(line, row, "bruto"), number_of(line, row, "ostalo_tara"), tara)));
    return true;
}

bool azur_slog(transaction& t, data_view& line, long row, std::string& m_t, decimal& m_pre_koef) {
    if (row < 1 || row > line.row_count()) return false;
    opt_decimal cena = number_of(line, row, "fakt_cena_sa_pdv");
    opt_decimal kolicina = number_of(line, row, "kolicina");
    m_t = line.get_item_string(row, "t");
    value pre_koef = t.select_value(k_pre_koef_sql, {value(m_t)});
    if (t.sqlcode == sql_error) {
        t.of_check();
        return false;
    }
    // A tariff the register does not hold carries no VAT, as its rate shows 0: never the
    // coefficient of the line's previous tariff.
    m_pre_koef = pre_koef.num();
    vat_split s = split_vat(cena, kolicina, m_pre_koef);
    line.set_item(row, "fakturna", value(s.fakturna));
    line.set_item(row, "s_pdv", value(s.s_pdv));
    line.set_item(row, "pdv", value(s.pdv));
    line.set_item(row, "s_fakt", value(s.s_fakt));
    return true;
}

recompute_result azur_nerasporedjeno(transaction& t, data_view& line, data_view& crates, data_view& pallets,
                                     const line_keys& k, std::string& m_t, decimal& m_pre_koef, bool read_only) {
    recompute_result r;
    // the tare, the crate limit and the tariff are read afresh at every call, in one round trip
    t.prefetch(recompute_reads(line, crates, k, read_only));
    // With 10 crates brought back and 7 on pallets, 3 remain.
    const decimal sum_razduz = crates.sum("razduzenje");
    r.nerasporedjeno = nerasporedjeno(sum_razduz, pallets.sum("kol_amb"));

    const long row = line.current_row();
    opt_decimal m_neto;
    bool have_neto = false;
    if (row >= 1) {
        if (read_only) {
            // A posted line shows the average of its stored net weight; the tare is not asked for.
            m_neto = number_of(line, row, "kolicina");
            have_neto = true;
        } else if (opt_decimal tara = tara_amb(t, k)) {
            m_neto = neto(number_of(line, row, "bruto"), number_of(line, row, "ostalo_tara"), tara);
            line.set_item(row, "kolicina", value(m_neto));
            have_neto = true;
        }
    }

    // An empty net weight gives an empty average, and the allocations' weights become empty.
    if (have_neto && !sum_razduz.is_zero()) {
        const opt_decimal average = neto_prosek(m_neto, sum_razduz);
        if (read_only) {
            r.neto_prosek = average;
            r.neto_prosek_shown = true;
        } else {
            // locked, written and committed in one round trip, with the reads that follow the commit
            const value key(static_cast<long long>(k.otkupm1_auto_id));
            // The header lock leads the batch, so the weights are written under it.
            std::vector<statement> w = lock_line_header(key);
            w.push_back({k_update_pallets_sql, {average ? value(*average) : value(), key}});
            batch_options with;
            with.commit = true;
            // These are the reads that the retrieve, the limit and the VAT split below ask for.
            with.then = {pallets.retrieve_statement({key}), sistem_query("max_broj_ambalaze_po_paleti"),
                         pre_koef_query(line.get_item_string(row, "t"))};
            if (!t.exec_batch(w, nullptr, nullptr, with)) {
                // Taken before of_check, while the transaction still describes the refused batch.
                r.posted_meanwhile = t.posted_meanwhile();
                t.of_check();
            } else {
                // The update went past the data view, which would otherwise keep showing the old
                // weights.
                pallets.retrieve({key});
                r.neto_prosek = average;
                r.neto_prosek_shown = true;
            }
        }
    }

    value limit = sistem_value(t, "max_broj_ambalaze_po_paleti");
    r.max_broj_ambalaze_po_paleti = limit.integer();
    // Comes after the retrieve, so the fullest pallet is judged from the rows just read.
    value max_sum = pallets.max("sum_kol_amb");
    r.max_kol_amb = max_sum.num();
    r.limit_exceeded = crate_limit_exceeded(r.max_kol_amb, r.max_broj_ambalaze_po_paleti);

    // Last, because it needs the net weight set above; when the tare could not be read it works
    // from the one the row already holds.
    if (!read_only && row >= 1) azur_slog(t, line, row, m_t, m_pre_koef);
    return r;
}

}  // namespace otkup
