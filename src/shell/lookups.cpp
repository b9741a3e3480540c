#include "shell/lookups.h"

#include <stdexcept>
#include <string>

#include "host/dataview/sql_text.h"

namespace otkup {

using namespace otkup::host;

statement sistem_upit(std::string_view kolona) {
    if (!is_plain_identifier(kolona)) throw std::invalid_argument("sistem: not a column name");
    return {"SELECT " + sql_identifier(kolona) + " FROM public.sistem ORDER BY auto_id LIMIT 1", {}};
}

value sistem_vrednost(transaction& t, std::string_view kolona) {
    statement st = sistem_upit(kolona);
    return t.select_value(st.sql, st.params);
}

value komitent_naziv(transaction& t, std::string_view komitent) {
    return t.select_value("SELECT naziv FROM public.kom_sif WHERE komitent = $1", {value(std::string(komitent))});
}

value rj_naziv(transaction& t, std::string_view rj) {
    return t.select_value("SELECT naziv_rj FROM public.rj WHERE rj = $1", {value(std::string(rj))});
}

statement novi_auto_id_upit(std::string_view tabela) {
    if (!is_plain_identifier(tabela)) throw std::invalid_argument("novi_auto_id: not a table name");
    return {"SELECT nextval('public." + std::string(tabela) + "_auto_id_seq') FROM public.dummy", {}};
}

value novi_auto_id(transaction& t, std::string_view tabela) {
    statement st = novi_auto_id_upit(tabela);
    return t.select_value(st.sql, st.params);
}

std::vector<host::statement> zakljucaj_stavku(const host::value& otkupm1_auto_id) {
    if (otkupm1_auto_id.is_null()) return {};
    return {{"SELECT public.otkupm_zakljucaj_stavku($1::bigint)", {otkupm1_auto_id}}};
}

}  // namespace otkup
