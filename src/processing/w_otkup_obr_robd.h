#pragma once
// The goods-processing document: the header dw_1 (d_otkup_obr_robd) above the page "Roba" with
// the consumed pallets (dw_grid1, d_otkup_obr_rob_palete) and the obtained goods (dw_2,
// d_otkup_obr_rob2). Opened by the document list for a new document (izbor 1) or for the
// list's current row (izbor 2). "&Stampa" prints one pallet list per obtained-goods line,
// "&Knjiži" posts the document.
#include <optional>
#include <string>

#include "host/db/date.h"
#include "host/ui/dw_control/d_grid.h"
#include "host/ui/frame/structures.h"
#include "host/ancestors/w_azur_doc1.h"

namespace otkup {

struct processing_key;

class w_otkup_obr_robd : public host::w_azur_doc1 {
    Q_OBJECT
public:
    w_otkup_obr_robd();

    // The background of the grid the line buttons work on, and of the other one.
    static constexpr long highlight = host::rgb(244, 243, 215);
    static constexpr long white = host::rgb(255, 255, 255);

    host::static_text* st_1 = nullptr;  // "Iz paleta"
    host::static_text* st_4 = nullptr;  // "Dobijena roba"
    host::d_grid* dw_2 = nullptr;       // the obtained goods

    // The document's date as last opened or saved (the other key copies are the ancestor's).
    std::optional<host::date> m_datum;

    host::stru_azur b_stru;
    std::string o_sql1b;    // the obtained-goods grid's select as defined
    int br_tab1b = 0;

    void create() override;
    void open() override;
    void activate() override;
    int of_valid(host::dw_control& dw, const std::string& data, const std::string& dwo, long row) override;

    void cb_snimi_clicked() override;
    void cb_dodaj_clicked() override;
    void cb_izmena_clicked() override;
    void cb_brisi_clicked() override;
    void cb_stampa_clicked() override;
    std::optional<int> cb_knjizi_clicked() override;
    void tab_1_selectionchanged(int oldindex, int newindex) override;
    void dw_grid_getfocus(host::d_grid& g) override;
    void dw_2_getfocus();

    // Window functions: the document's rows of the VAT input book and of its working copy
    // rebuilt (pending, not committed). Always 0; a failure is reported.
    int f_kpdvu();
    int f_kpdvu_temp();

    // A posted document: nothing of it can be changed or added to.
    void lock_posted();

protected:
    // The fields marked "*" are there.
    bool header_complete(long r) override;
    std::optional<host::value> stored_status(host::transaction& t, const host::value& auto_id) override;
    void copy_key(long r) override;
    void set_filters() override;
    void after_save(long r, bool key_moved) override;

private:
    processing_key document_key() const;
    // Narrows both grids to the document (without reading them).
    void narrow_grids();
};

}  // namespace otkup
