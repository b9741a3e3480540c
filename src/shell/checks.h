#pragma once
// The module's code checks, each a lookup on the database: each answers the typed code when it passes, else the code picked in
// its pick list (modal). A pick list left without a choice, or answering nothing, keeps what the
// field held (host::pick_fallback()). A lookup that fails with a database error is reported and
// the code does not pass.
#include <optional>
#include <string>
#include <string_view>

namespace otkup {

// Closed single-goods pallets (paleta_sif: zatvorena 1, mix 0), compared as typed.
std::string check_zatvorene_palete(std::string_view a_sifra);
// Mixed pallets (paleta_sif: mix 1, open or closed), compared as typed.
std::string check_miks_palete(std::string_view a_sifra);
// Any pallet of the register (trimmed).
std::string check_sif_pal(std::string_view a_sifra);
// Pallets open for allocation (view otvorene_palete, trimmed); goods and unit only steer the
// open-pallet list w_otvorene_paleteh.
std::string check_otvorene_palete(std::string_view a_sifra, std::string_view a_roba, std::string_view a_rj);
// Goods of the shift (trimmed): switch exactly 1 = afternoon list, anything else or null = morning.
std::string check_roba_otkup(std::string_view a_roba, std::optional<int> popodnevna_smena);
// Crate kinds (ambalaza, trimmed).
std::string check_ambalaza(std::string_view a_sif_amb);

// True when the purchase line already has a crate movement of that kind (code as typed).
// A failed lookup is reported and answers true, so a rule "not seek_otkupm1_amb(...)" refuses.
bool seek_otkupm1_amb(long m_otkupm1_auto_id, std::string_view m_sif_amb);

}  // namespace otkup
