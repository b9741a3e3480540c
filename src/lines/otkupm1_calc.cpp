/*
 * Works out the line's figures from the arguments alone, without database or stored state. The
 * results build on each other: neto gives the net weight, neto_prosek spreads it over the crates,
 * and split_vat multiplies it by the price. An empty weight stays empty through the first two,
 * while the two yes/no checks answer an empty input so that it neither blocks nor warns.
 */
#include "lines/otkupm1_calc.h"

namespace otkup {

opt_decimal neto(const opt_decimal& bruto, const opt_decimal& ostalo_tara, const opt_decimal& tara_amb) {
    if (!bruto || !ostalo_tara || !tara_amb) return std::nullopt;
    return *bruto - *ostalo_tara - *tara_amb;
}

decimal nerasporedjeno(const decimal& sum_razduzenje, const decimal& sum_kol_amb) {
    return sum_razduzenje - sum_kol_amb;
}

opt_decimal neto_prosek(const opt_decimal& neto, const decimal& sum_razduzenje) {
    if (!neto || sum_razduzenje.is_zero()) return std::nullopt;
    // 1000 over 48 crates gives 20.833333.
    return neto->div(sum_razduzenje, 6);
}

// 24 crates at 20.833333 make 499.999992, stored as 500.00.
decimal pallet_share(const decimal& kol_amb, const decimal& neto_prosek) { return (kol_amb * neto_prosek).round(2); }

bool rasporedjeno(const opt_decimal& nerasporedjeno, const std::optional<int64_t>& radi_se_raspored) {
    if (!nerasporedjeno || !radi_se_raspored) return true;
    // Any difference holds the line, so -3 (too many on pallets) does so just like 3.
    return !(*radi_se_raspored == 1 && !nerasporedjeno->is_zero());
}

bool crate_limit_exceeded(const opt_decimal& max_sum_kol_amb, const std::optional<int64_t>& limit) {
    if (!max_sum_kol_amb || !limit) return false;
    // Reaching the limit is still allowed: 240 against 240 gives false, 241 true.
    return *max_sum_kol_amb > decimal(static_cast<long long>(*limit));
}

// A price of 120.00, weight 10 and coefficient 0.1667 give an amount of 1200.00, s_pdv 200.04, pdv
// 20.00, fakturna 100.00 and s_fakt 999.96.
vat_split split_vat(const opt_decimal& cena_sa_pdv, const opt_decimal& kolicina, const decimal& pre_koef) {
    vat_split s;
    opt_decimal with_vat;
    if (cena_sa_pdv && kolicina) with_vat = (*cena_sa_pdv * *kolicina).round(2);
    if (with_vat) s.s_pdv = (*with_vat * pre_koef).round(2);
    if (kolicina && !kolicina->is_zero()) {
        if (s.s_pdv) s.pdv = s.s_pdv->div(*kolicina, 2);
    } else {
        // Nothing to divide by: pdv 0 leaves fakturna equal to the price with VAT.
        s.pdv = decimal(0);
    }
    if (cena_sa_pdv && s.pdv) s.fakturna = *cena_sa_pdv - *s.pdv;
    // Subtracted rather than computed from the coefficient, so s_fakt and s_pdv add up exactly to
    // the rounded amount.
    if (with_vat && s.s_pdv) s.s_fakt = *with_vat - *s.s_pdv;
    return s;
}

opt_decimal line_price(const opt_decimal& mp_cena, const opt_decimal& cena, const std::optional<std::string>& rj,
                       const std::optional<std::string>& rj_ulaz_otkup) {
    if (rj && rj_ulaz_otkup && *rj != *rj_ulaz_otkup) return cena;
    return mp_cena;
}

std::optional<std::string> line_tariff(const std::optional<std::string>& goods_tariff,
                                       const std::optional<std::string>& u_pdv) {
    if (u_pdv && *u_pdv == "0") return std::string("5");
    return goods_tariff;
}

}  // namespace otkup
