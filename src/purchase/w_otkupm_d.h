#pragma once
// The purchase document: the header dw_1 (d_otkupm_d) above the tab control whose first page
// lists the document's lines (d_otkupm1). Opened by the document list for a new document
// (izbor 1) or for the list's current row (izbor 2).
#include <optional>
#include <string>

#include "host/db/date.h"
#include "host/ui/frame/structures.h"
#include "host/ancestors/w_azur_doc1.h"
#include "purchase/purchase_rules.h"
#include "shell/vat_book.h"

namespace otkup {

class w_otkupm_d : public host::w_azur_doc1 {
    Q_OBJECT
public:
    w_otkupm_d();

    // The document's date as last opened or saved (the other key copies are the ancestor's).
    std::optional<host::date> m_datum1;
    std::string m_t;                 // default tariff of the lines (sistem.t)

    host::dw_control* dw_print_niv = nullptr;
    host::button* cb_kom_kr = nullptr;  // "Kartica komitenta"

    // Kept for the print.
    int saldo_ambalaze_u_otkupnom_listu = 0;
    host::stru_param s_param;
    // sistem.otkup_da_pdv as the VAT-book writer last read it
    int m_otkup_da_pdv = 0;

    void create() override;
    void open() override;
    int of_valid(host::dw_control& dw, const std::string& data, const std::string& dwo, long row) override;
    // Sets otkupljivac and radi_se_raspored of the header row: 0, or -1 when what the rule
    // reads could not be read (reported; the switches stay).
    int f_otkupljivac();
    // The VAT-book writers of the document's calculation (f_kpdvu into the book, f_kpdvu_temp
    // into its working copy): 0, or -1 when a statement failed (reported); not committed.
    int f_kpdvu();
    int f_kpdvu_temp();

    void cb_snimi_clicked() override;
    // as a posted document opens: the change button shows the line as "Pregled"
    void set_view_only() override;
    void cb_dodaj_clicked() override;
    void cb_izmena_clicked() override;
    void cb_brisi_clicked() override;
    void cb_stampa_clicked() override;
    std::optional<int> cb_knjizi_clicked() override;
    void cb_kom_kr_clicked();
    void tab_1_selectionchanged(int oldindex, int newindex) override;
    void tab_1_destructor() override;
    void dw_grid_getfocus(host::d_grid& g) override;

    // A posted document (status 0) cannot be edited: the header, "Snimi", "&Knjiži" and the
    // line buttons that add or delete are disabled, the change button reads "Pregled".
    void lock_posted();
    // The copies as a key.
    document_key stored_key() const;
    void set_filters() override;
    // Shows "Carina" for an import account (sub-kind 3 or 4), hides it otherwise.
    void show_customs_for_account(const std::optional<std::string>& konto);

protected:
    // The number, account, unit and partner are there, and the buyer switches could be read.
    bool header_complete(long r) override;
    std::optional<host::value> stored_status(host::transaction& t, const host::value& auto_id) override;
    void copy_key(long r) override;
    void after_save(long r, bool key_moved) override;

private:
    int write_vat_book(vat_book k);
};

}  // namespace otkup
