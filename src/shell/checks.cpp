#include "shell/checks.h"

#include <any>

#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/services/sql_text.h"
#include "host/ui/frame/window.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup {

using namespace otkup::host;

namespace {

// Opens the pick list and answers its choice. A list that is left without a choice, answers an
// empty text or cannot be opened keeps what the field held.
std::string pick(std::string_view pick_list, std::any parm = {}) {
    message.string_parm.clear();  // never read an answer of an earlier list
    if (!open_modal(pick_list, std::move(parm))) return pick_fallback();
    if (message.string_parm.empty()) return pick_fallback();
    return message.string_parm;
}

// The count of one of the fixed statements below; a failed statement is reported and counts 0.
int64_t count(std::string_view sql, const std::vector<value>& params) {
    transaction& t = sqlca();
    value n = t.select_value(sql, params);
    if (t.sqlcode == sql_error) {
        t.of_check();
        return 0;
    }
    return n.whole(0);
}

// The tables the code checks look a code up in.
const seekable_table pallet_register("sif_pal", "paleta_sif");
const seekable_table open_pallets_view("sif_pal", "otvorene_palete");
const seekable_table morning_goods_view("roba", "rob_sif_prepodne");
const seekable_table afternoon_goods_view("roba", "rob_sif_poslepodne");
const seekable_table crate_register("sif_amb", "ambalaza");

// The code as typed when f_seek finds it trimmed, else the pick list's answer. A failed
// lookup is reported by f_seek and does not pass.
std::string found_or_picked(std::string_view code, std::string_view column, std::string_view table,
                            std::string_view pick_list, std::any parm = {}) {
    if (f_seek(value(trim(code)), column, table)) return std::string(code);
    return pick(pick_list, std::move(parm));
}

}  // namespace

std::string check_zatvorene_palete(std::string_view a_sifra) {
    stru_azur_otkup_amb pal_stru;
    if (count("select count(*) from public.paleta_sif where sif_pal = $1 and zatvorena = 1 and mix = 0",
              {value(a_sifra)}) != 0)
        return std::string(a_sifra);
    return pick("w_zatvorene_paleteh", pal_stru);
}

std::string check_miks_palete(std::string_view a_sifra) {
    stru_azur_otkup_amb pal_stru;
    if (count("select count(*) from public.paleta_sif where sif_pal = $1 and mix = 1", {value(a_sifra)}) != 0)
        return std::string(a_sifra);
    return pick("w_miks_paleteh", pal_stru);
}

std::string check_sif_pal(std::string_view a_sifra) {
    return found_or_picked(a_sifra, "sif_pal", "paleta_sif", "w_paleta_sifh");
}

std::string check_otvorene_palete(std::string_view a_sifra, std::string_view a_roba, std::string_view a_rj) {
    stru_azur_otkup_amb pal_stru;
    pal_stru.m_rj = std::string(a_rj);
    pal_stru.m_roba = std::string(a_roba);
    return found_or_picked(a_sifra, "sif_pal", "otvorene_palete", "w_otvorene_paleteh", pal_stru);
}

std::string check_roba_otkup(std::string_view a_roba, std::optional<int> popodnevna_smena) {
    if (popodnevna_smena == 1)
        return found_or_picked(a_roba, "roba", "rob_sif_poslepodne", "w_rob_sifh_poslepodne");
    return found_or_picked(a_roba, "roba", "rob_sif_prepodne", "w_rob_sifh_prepodne");
}

std::string check_ambalaza(std::string_view a_sif_amb) {
    return found_or_picked(a_sif_amb, "sif_amb", "ambalaza", "w_ambalazah");
}

bool seek_otkupm1_amb(long m_otkupm1_auto_id, std::string_view m_sif_amb) {
    transaction& t = sqlca();
    value n = t.select_value("select count(*) from public.amb_promet where sif_amb = $1 and otkupm1_auto_id = $2",
                             {value(m_sif_amb), value(m_otkupm1_auto_id)});
    if (t.sqlcode == sql_error) {
        t.of_check();
        return true;  // unknown: do not let the code through as new
    }
    return n.whole(0) >= 1;
}

}  // namespace otkup
