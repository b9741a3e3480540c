/*
 * Builds small one-value selects in which a table or column name is put into the SQL text only
 * after the plain-identifier check, while keys travel as bound parameters. The functions that
 * return a statement send nothing, so a caller can queue it ahead of other work.
 */
#include "shell/lookups.h"

#include <stdexcept>
#include <string>

#include "host/dataview/sql_text.h"

namespace otkup {

using namespace otkup::host;

statement sistem_query(std::string_view column) {
    if (!is_plain_identifier(column)) throw std::invalid_argument("sistem: not a column name");
    return {"SELECT " + sql_identifier(column) + " FROM public.sistem ORDER BY auto_id LIMIT 1", {}};
}

value sistem_value(transaction& t, std::string_view column) {
    statement st = sistem_query(column);
    return t.select_value(st.sql, st.params);
}

value partner_name(transaction& t, std::string_view komitent) {
    return t.select_value("SELECT naziv FROM public.kom_sif WHERE komitent = $1", {value(std::string(komitent))});
}

value rj_name(transaction& t, std::string_view rj) {
    return t.select_value("SELECT naziv_rj FROM public.rj WHERE rj = $1", {value(std::string(rj))});
}

// For table "amb_promet" the text asks for public.amb_promet_auto_id_seq. Each run uses up a
// number, even if the transaction is rolled back later, so gaps are normal.
statement next_auto_id_query(std::string_view table) {
    if (!is_plain_identifier(table)) throw std::invalid_argument("next_auto_id: not a table name");
    return {"SELECT nextval('public." + std::string(table) + "_auto_id_seq') FROM public.dummy", {}};
}

value next_auto_id(transaction& t, std::string_view table) {
    statement st = next_auto_id_query(table);
    return t.select_value(st.sql, st.params);
}

// Only null means no line here; a key of 0 still yields the lock statement.
std::vector<host::statement> lock_line_header(const host::value& otkupm1_auto_id) {
    if (otkupm1_auto_id.is_null()) return {};
    return {{"SELECT public.otkupm_zakljucaj_stavku($1::bigint)", {otkupm1_auto_id}}};
}

}  // namespace otkup
