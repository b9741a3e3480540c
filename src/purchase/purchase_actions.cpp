#include "purchase/purchase_actions.h"

namespace otkup {

using namespace otkup::host;

bool proknjizi_dokument(transaction& t, const std::string& dokument, const std::string& vrsta, int godina) {
    t.select_value("SELECT public.f_otkupm_knjiz($1::varchar, $2::varchar, $3::integer) FROM public.dummy",
                   {value(dokument), value(vrsta), value(godina)});
    // one statement: when it fails nothing of it stays; when the commit fails the server has
    // dropped it as well
    return t.sqlcode == sql_ok && t.f_commit() == 0;
}

std::optional<zaglavlje_podrazumevano> podrazumevano_zaglavlje(transaction& t) {
    result s = t.exec(
        "SELECT (SELECT vrsta FROM public.vrste WHERE sifra = '600'), s.otkupm_konto_rob, s.otkupm_kon_kom, s.t "
        "FROM (SELECT 1) x LEFT JOIN (SELECT otkupm_konto_rob, otkupm_kon_kom, t FROM public.sistem "
        "ORDER BY auto_id LIMIT 1) s ON true");
    if (t.sqlcode != sql_ok || s.rows() < 1) return std::nullopt;
    return zaglavlje_podrazumevano{s.get(0, 0).str(), s.get(0, 1).text(), s.get(0, 2).text(), s.get(0, 3).str()};
}

value sledeci_dokument(transaction& t) {
    return t.select_value("SELECT public.f_sledeci('otkupm', 'dokument') FROM public.dummy");
}

value podvrsta_konta(transaction& t, const std::optional<std::string>& konto) {
    return t.select_value("SELECT podvrsta FROM public.kon_plan WHERE konto = $1", {value(konto)});
}

std::optional<komitent_zaglavlja> komitent_za_zaglavlje(transaction& t, std::string_view komitent) {
    std::vector<value> kom;
    if (t.select_into("SELECT naziv, u_pdv, tip_kom FROM public.kom_sif WHERE komitent = $1",
                      {value(std::string(komitent))}, kom) != sql_ok)
        return std::nullopt;
    return komitent_zaglavlja{kom[0], kom[1], kom[2]};
}

std::optional<value> procitaj_status_otkupa(transaction& t, const value& auto_id) {
    value st = t.select_value("SELECT status FROM public.otkupm WHERE auto_id = $1", {auto_id});
    if (t.sqlcode == sql_error) return std::nullopt;
    return t.sqlcode == sql_ok ? st : value();
}

std::optional<bool> kljuc_otkupa_vazi(transaction& t, const value& auto_id, const std::string& nalog,
                                      const std::optional<date>& datum, const std::string& vrsta) {
    value n = t.select_value(
        "SELECT count(*) FROM public.otkupm WHERE auto_id = $1 AND nalog = $2 AND datum = $3 AND vrsta = $4",
        {auto_id, value(nalog), value(datum), value(vrsta)});
    if (t.sqlcode == sql_error) return std::nullopt;
    return n.whole(0) > 0;
}

bool ocisti_kpdvu_temp(transaction& t, const std::string& nalog, const std::string& vrsta,
                       const std::optional<date>& datum) {
    t.exec("DELETE FROM public.k_pdvu_temp WHERE nalog = $1 AND vrsta = $2 AND datum = $3",
           {value(nalog), value(vrsta), value(datum)});
    return t.sqlcode != sql_error;
}

}  // namespace otkup
