#pragma once
// The arithmetic of a purchase line: net weight, undistributed crates, the net weight per crate
// and per pallet allocation, the VAT split, and the price and tariff a goods code brings.
// Exact decimals throughout; halves round away from zero. An empty value is nullopt.
#include <cstdint>
#include <optional>
#include <string>

#include "host/db/decimal.h"

namespace otkup {

using host::decimal;
using opt_decimal = std::optional<decimal>;

// Gross weight less other tare less the crates brought back; empty when a weight is empty.
// Not rounded: the line's column keeps its own decimals.
opt_decimal neto(const opt_decimal& bruto, const opt_decimal& ostalo_tara, const opt_decimal& tara_amb);

// Crates brought back that are not on pallets yet (negative when more are on pallets).
decimal nerasporedjeno(const decimal& sum_razduzenje, const decimal& sum_kol_amb);

// Net weight per crate brought back, 6 decimals; empty when no crates were brought back (the
// allocations keep their weights) or the net weight is empty (their weights become empty).
opt_decimal neto_prosek(const opt_decimal& neto, const decimal& sum_razduzenje);

// Net weight of an allocation of `kol_amb` crates, 2 decimals (the database computes the same).
decimal pallet_share(const decimal& kol_amb, const decimal& neto_prosek);

// Whether the line may be left: not while crates are undistributed on a document that
// distributes them. An empty value never holds the line.
bool rasporedjeno(const opt_decimal& nerasporedjeno, const std::optional<int64_t>& radi_se_raspored);

// The crate-limit warning: the line's fullest pallet holds more crates than the limit.
bool crate_limit_exceeded(const opt_decimal& max_sum_kol_amb, const std::optional<int64_t>& limit);
inline constexpr const char* crate_limit_message = "Prekoračen je limit ambalaže po paleti!";

// The VAT split of a line from its price with VAT, its net weight and the tariff's share of VAT
// in an amount that includes VAT.
struct vat_split {
    opt_decimal fakturna;  // price without VAT
    opt_decimal s_pdv;     // VAT amount
    opt_decimal pdv;       // VAT per unit
    opt_decimal s_fakt;    // amount without VAT
};
vat_split split_vat(const opt_decimal& cena_sa_pdv, const opt_decimal& kolicina, const decimal& pre_koef);

// The goods' price for a document of `rj`: the retail price, or the wholesale price `cena` on a
// document of a unit other than the intake unit (both set).
opt_decimal line_price(const opt_decimal& mp_cena, const opt_decimal& cena, const std::optional<std::string>& rj,
                       const std::optional<std::string>& rj_ulaz_otkup);

// The tariff of a line: "5" for a partner outside the VAT system (u_pdv "0"), else the goods'.
std::optional<std::string> line_tariff(const std::optional<std::string>& goods_tariff,
                                       const std::optional<std::string>& u_pdv);

}  // namespace otkup
