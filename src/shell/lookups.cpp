#include "shell/lookups.h"

#include <stdexcept>
#include <string>

#include "host/dataview/sql_text.h"

namespace otkup {

using namespace otkup::host;

value sistem_vrednost(transaction& t, std::string_view kolona) {
    if (!is_plain_identifier(kolona)) throw std::invalid_argument("sistem: not a column name");
    return t.select_value("SELECT " + sql_identifier(kolona) + " FROM public.sistem ORDER BY auto_id LIMIT 1");
}

value komitent_naziv(transaction& t, std::string_view komitent) {
    return t.select_value("SELECT naziv FROM public.kom_sif WHERE komitent = $1", {value(std::string(komitent))});
}

value rj_naziv(transaction& t, std::string_view rj) {
    return t.select_value("SELECT naziv_rj FROM public.rj WHERE rj = $1", {value(std::string(rj))});
}

value novi_auto_id(transaction& t, std::string_view tabela) {
    if (!is_plain_identifier(tabela)) throw std::invalid_argument("novi_auto_id: not a table name");
    return t.select_value("SELECT nextval('public." + std::string(tabela) + "_auto_id_seq') FROM public.dummy");
}

std::vector<host::statement> zakljucaj_stavku(const host::value& otkupm1_auto_id) {
    if (otkupm1_auto_id.is_null()) return {};
    return {{"SELECT public.otkupm_zakljucaj_stavku($1::bigint)", {otkupm1_auto_id}}};
}

}  // namespace otkup
