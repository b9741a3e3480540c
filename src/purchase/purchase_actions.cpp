#include "purchase/purchase_actions.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "book_reports/w_otkup_promet_robe_po_komitentu_detail.h"
#include "host/dataview/format.h"
#include "host/db/transaction.h"
#include "host/services/checks.h"
#include "host/services/messages.h"
#include "host/services/records.h"
#include "purchase/vat_books.h"
#include "purchase/w_otkupm_d.h"
#include "shell/lookups.h"

namespace otkup {

using namespace otkup::host;

void stampa(w_otkupm_d& w) {
    transaction& t = sqlca();
    value saldo = sistem_vrednost(t, "saldo_ambalaze_u_otkupnom_listu");
    // a settings row without the value keeps what the window held
    if (t.sqlcode == sql_ok && !saldo.is_null()) w.saldo_ambalaze_u_otkupnom_listu = int(saldo.whole());
    w.dw_print->set_transaction(t);
    // a form that could not be read is reported, not printed empty
    if (retrieve_reported(*w.dw_print, {value(w.m_nal1), value(w.m_datum1), value(w.m_vrsta),
                                        value(w.saldo_ambalaze_u_otkupnom_listu)}) < 0)
        return;
    w.dw_print->print_copies = 2;
    w.s_param.dw = w.dw_print;
    w.s_param.broj_kopija = 2;
    open_modal("w_print_dialog", w.s_param);
}

void knjizi(w_otkupm_d& w, std::optional<int> r) {
    const long row = w.dw_1->get_row();
    data_view& h = w.dw_1->dv();
    std::optional<date> datum = row >= 1 && row <= h.row_count() ? h.get_item_date(row, "datum") : std::nullopt;
    // the date as the workstation writes it (no date: no text, which is no date to post on)
    const std::string tekst = datum ? format_value(value(*datum), col_type::date, "[SHORTDATE]") : std::string();
    w.datum_ispravan = check_datum(tekst);
    if (!w.datum_ispravan || !r || *r == 1) return;
    // posted already (the database would refuse it as well)
    if (w.status == 0) {
        f_poruka("Dokument je već ranije proknjižen!!!");
        return;
    }

    transaction& t = sqlca();
    const value id = h.get_item(row, "auto_id");
    t.select_value("SELECT public.f_otkupm_knjiz($1::varchar, $2::varchar, $3::integer) FROM public.dummy",
                   {value(w.m_dokument), value(w.m_vrsta), value(w.m_godina)});
    // the posting is one statement: when it fails nothing of it stays; when the commit fails the
    // server has dropped it as well. Either way the user is told and the window stays as it was.
    if (t.sqlcode != sql_ok || t.f_commit() != 0) {
        t.of_check();
        return;
    }
    if (retrieve_reported(*w.dw_1, {id}) < 1) return;
    w.dw_1->set_row(1);
    w.red1 = 1;
    w.status = int(h.get_item(1, "status").whole(-1));
    if (w.status == 0) w.zakljucaj_proknjizen();
}

void kartica_komitenta(w_otkupm_d& w) {
    const long row = w.dw_1->get_row();
    const data_view& h = w.dw_1->dv();
    const bool ima = row >= 1 && row <= h.row_count();
    // as the header holds them now, saved or not
    const std::string komitent = ima ? h.get_item_string(row, "komitent") : std::string();
    const std::string konto = ima ? h.get_item_string(row, "konto") : std::string();

    constexpr const char* klasa = "w_otkup_promet_robe_po_komitentu_detail";
    auto* rep = dynamic_cast<w_otkup_promet_robe_po_komitentu_detail*>(window_variable(klasa).data());
    if (rep && rep->is_closed()) rep = nullptr;
    if (!rep) {
        rep = dynamic_cast<w_otkup_promet_robe_po_komitentu_detail*>(open_sheet(klasa, {}, 2));
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(rep->container())) {
        // the open report comes forward, so the user sees it run
        if (QMdiArea* mdi = sub->mdiArea()) mdi->setActiveSubWindow(sub);
    }
    if (rep) rep->f_obradi(konto, komitent);
}

namespace {
int upisi(w_otkupm_d& w, knjiga_pdv k) {
    kpdvu_ishod o = upisi_kpdvu(sqlca(), k, w.m_dokument, w.m_vrsta, w.m_godina);
    if (o.otkup_da_pdv) w.m_otkup_da_pdv = int(*o.otkup_da_pdv);
    return o.rc;
}
}  // namespace

int kpdvu(w_otkupm_d& w) { return upisi(w, knjiga_pdv::k_pdvu); }
int kpdvu_temp(w_otkupm_d& w) { return upisi(w, knjiga_pdv::k_pdvu_temp); }

void ocisti_kpdvu_temp(w_otkupm_d& w) {
    // left pending: the next commit on sqlca makes it durable
    sqlca().exec("DELETE FROM public.k_pdvu_temp WHERE nalog = $1 AND vrsta = $2 AND datum = $3",
                 {value(w.m_nal1), value(w.m_vrsta), value(w.m_datum1)});
}

}  // namespace otkup
