/*
 * Runs the pallet statements on the caller's transaction and turns its state into an outcome or an
 * optional value. No message is shown here: the error stays in the transaction for the caller to
 * report.
 */
#include "pallets/pallet_actions.h"

#include <vector>

namespace otkup {

using namespace otkup::host;

std::optional<value> proposed_pallet_code(transaction& t) {
    value code = t.select_value("select public.create_sif_pal() from public.dummy");
    if (t.sqlcode == sql_error) return std::nullopt;
    return code;
}

std::optional<value> proposed_pallet_code(transaction& t, const std::string& rj) {
    value code = t.select_value("select public.create_sif_pal($1) from public.dummy", {value(rj)});
    if (t.sqlcode == sql_error) return std::nullopt;
    return code;
}

action_outcome open_pallet(transaction& t, const std::string& sif_pal, std::vector<statement> then) {
    // the insert, its commit and the reads after it in one round trip
    batch_options with;
    with.commit = true;
    with.then = std::move(then);
    // 23505 is PostgreSQL's code for a unique violation, so a code already registered gives exists
    // and any other error failed.
    if (!t.exec_batch({{"insert into public.paleta_sif (sif_pal, naz_pal, zatvorena) select $1, '', 0",
                        {value(sif_pal)}}},
                      nullptr, nullptr, with))
        return t.sqlstate == "23505" ? action_outcome::exists : action_outcome::failed;
    return action_outcome::done;
}

action_outcome close_pallet(transaction& t, const std::string& sif_pal) {
    t.exec("update public.paleta_sif set zatvorena = 1 where sif_pal = $1", {value(sif_pal)});
    if (t.sqlcode == sql_error) return action_outcome::failed;
    // No row matched, so there is nothing to commit. A pallet that is already closed still matches
    // and gives done.
    if (t.sqlnrows == 0) return action_outcome::missing;
    if (t.f_commit() != 0) return action_outcome::failed;
    return action_outcome::done;
}

std::optional<decimal> crates_on_pallet(transaction& t, const std::string& sif_pal) {
    std::vector<value> out;
    int rc = t.select_into("select sum_kol_amb from public.palete_sum_amb where sif_pal = $1", {value(sif_pal)}, out);
    if (rc == sql_error) return std::nullopt;
    // Finding no row is not an error: it falls through to 0, while nullopt is kept for a failed
    // read.
    if (rc == sql_ok && !out.empty()) return out[0].num();
    return decimal();
}

}  // namespace otkup
