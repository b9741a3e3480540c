/*
 * Runs two one-value reads on the caller's transaction, leaving it to the caller to report errors.
 */
#include "shell/shell_queries.h"

namespace otkup {

using namespace otkup::host;

value current_db_user(transaction& t) {
    // The quotes make this a call to a function named current_user; unquoted it is a keyword that
    // takes no parentheses.
    return t.select_value("select \"current_user\"() from public.dummy");
}

std::optional<bool> line_locked(transaction& t, int64_t otkupm1_auto_id, const std::string& nalog,
                                const std::string& vrsta, const std::optional<date>& datum) {
    value posted = t.select_value("SELECT public.otkupm_red_zakljucan($1::bigint, $2::text, $3::text, $4::date)",
                                  {value(static_cast<long long>(otkupm1_auto_id)), value(nalog), value(vrsta),
                                   datum ? value(*datum) : value()});
    // Tested before the value, so a failed read is not taken for "not locked".
    if (t.sqlcode == sql_error) return std::nullopt;
    return posted.boolean().value_or(false);
}

}  // namespace otkup
