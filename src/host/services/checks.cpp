/*
 * Checks typed codes against the database and offers a pick list when a code is not found. The
 * code checks share run(), which differs per check only by a lookup and a list name, and the
 * labels share name_of(), which never opens a list. Both trim the text first and skip the database
 * when nothing is left. The connection, sound and date tests stand on their own.
 */
#include "host/services/checks.h"

#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/ui/frame/settings.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

namespace {

struct code_check {
    const char* lookup;     // one bound parameter: the code
    const char* pick_list;
};

constexpr code_check kom{"select 1 from public.kom_sif where komitent = $1 limit 1", "partner_pick_list"};
constexpr code_check rj{"select 1 from public.rj where rj = $1 limit 1", "rj_pick_list"};
constexpr code_check roba{"select 1 from public.rob_sif where roba = $1 limit 1", "w_rob_sifh"};
// The flag is part of the lookup, so an account that exists without kom_konto counts as not found
// and opens the pick list.
constexpr code_check konto_kom{"select 1 from public.kon_plan where konto = $1 and kom_konto limit 1", "partner_account_pick_list"};
constexpr code_check konto_rob{"select 1 from public.kon_plan where konto = $1 and rob_konto limit 1", "goods_account_pick_list"};
constexpr code_check tip_rj{"select 1 from public.tip_rj where tip_rj = $1 limit 1", "rj_type_pick_list"};
constexpr code_check tip_rob{"select 1 from public.tip_rob where tip_rob = $1 limit 1", "goods_type_pick_list"};

std::string run(const code_check& c, std::string_view typed) {
    std::string code = trim(typed);
    if (code.empty()) return code;
    transaction& t = sqlca();
    result r = t.exec(c.lookup, {value(code)});
    if (t.sqlcode == sql_error) {
        t.of_check();  // a lookup that failed does not pass: the user picks
    } else if (r.rows() > 0) {
        return code;
    }
    // Reached both when no row matched and when the lookup failed; the answer then comes from the
    // shared message object, so read it before anything else can overwrite it.
    open_modal(c.pick_list);
    return message.string_parm;
}

std::string name_of(const char* sql, std::string_view code) {
    std::string c = trim(code);
    if (c.empty()) return {};
    transaction& t = sqlca();
    value v = t.select_value(sql, {value(c)});
    if (t.sqlcode == sql_error) t.of_check();
    return v.str();
}

}  // namespace

int check_connection() {
    transaction& t = sqlca();
    // Read before the probe, because the select may itself open a transaction. Rolling back when
    // one was already pending would throw away the caller's uncommitted work.
    const bool pending = t.in_transaction();
    t.exec("select 1");
    if (t.sqlcode == sql_error) {
        t.of_check();
        return -1;
    }
    // a probe that opened a transaction of its own does not leave it open
    if (!pending) t.rollback();
    return 1;
}

// A setting that is absent reads as "0", so sounds are off by default.
int check_zvuci() { return trim(program_setting(setting_sounds, "0")) == "1" ? 1 : 0; }

bool check_datum(std::string_view text) {
    std::string s = trim(text);
    // The workstation's format goes first, so it decides text that several formats could read; a
    // full ISO date and time is the last resort and only its day counts.
    std::optional<date> d = date_format(workstation_short_date()).parse(s);
    if (!d) d = date::parse_iso(s);
    if (!d) {
        if (auto dt = datetime::parse_iso(s)) d = dt->day();
    }
    // Both ends are included: 1900-01-01 and 2099-12-31 pass, 1899-12-31 does not.
    return d && d->year() >= 1900 && d->year() <= 2099;
}

std::string check_kom(std::string_view code) { return run(kom, code); }
std::string check_rj(std::string_view code) { return run(rj, code); }
std::string check_roba(std::string_view code) { return run(roba, code); }
std::string check_konto_dob(std::string_view code) { return run(konto_kom, code); }
std::string check_konto_kom(std::string_view code) { return run(konto_kom, code); }
std::string check_kon_rob_vp(std::string_view code) { return run(konto_rob, code); }
std::string check_tip_rj(std::string_view code) { return run(tip_rj, code); }
std::string check_tip_rob(std::string_view code) { return run(tip_rob, code); }

std::string partner_label(std::string_view code) {
    return name_of("select naziv from public.kom_sif where komitent = $1", code);
}
std::string rj_label(std::string_view code) { return name_of("select naziv_rj from public.rj where rj = $1", code); }
std::string account_label(std::string_view code) {
    return name_of("select naziv from public.kon_plan where konto = $1", code);
}

}  // namespace otkup::host
