#pragma once
// The document window: the header dw_1, the tab control tab_1 with nine pages tp_1..tp_9 of
// grids dw_grid1..dw_grid9 (class d_grid), and the buttons "Snimi", "&Dodaj", "I&zmeni",
// "&Briši", "&Stampa", "&Knjiži" and "Izlaz". Opened with a stru_azur from the document list:
// mode 1 inserts an empty header, mode 2 retrieves the header whose `kljuc` is the list's
// current row's.
//
// The ancestor's steps of the buttons neither save, nor open, nor delete: descendants do that
// after them, a header's save through save_header(). Its posting step refuses a header with
// unsaved changes.
#include <optional>
#include <string>

#include "host/db/transaction.h"
#include "host/db/value.h"
#include "host/ui/controls/controls.h"
#include "host/ui/dw_control/d_grid.h"
#include "host/ui/dw_control/dw_control.h"
#include "host/ui/frame/form_events.h"
#include "host/ui/frame/structures.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

class w_azur_doc1 : public window, public form_events {
    Q_OBJECT
public:
    explicit w_azur_doc1(std::string class_name = "w_azur_doc1");
    ~w_azur_doc1() override;

    dw_control* dw_1 = nullptr;
    group_box* gb_1 = nullptr;
    tab_control* tab_1 = nullptr;
    tab_page* tp_1 = nullptr;
    tab_page* tp_2 = nullptr;
    tab_page* tp_3 = nullptr;
    tab_page* tp_4 = nullptr;
    tab_page* tp_5 = nullptr;
    tab_page* tp_6 = nullptr;
    tab_page* tp_7 = nullptr;
    tab_page* tp_8 = nullptr;
    tab_page* tp_9 = nullptr;
    d_grid* dw_grid1 = nullptr;
    d_grid* dw_grid2 = nullptr;
    d_grid* dw_grid3 = nullptr;
    d_grid* dw_grid4 = nullptr;
    d_grid* dw_grid5 = nullptr;
    d_grid* dw_grid6 = nullptr;
    d_grid* dw_grid7 = nullptr;
    d_grid* dw_grid8 = nullptr;
    d_grid* dw_grid9 = nullptr;
    button* cb_ok = nullptr;      // hidden, disabled
    button* cb_snimi = nullptr;
    button* cb_dodaj = nullptr;
    button* cb_izmena = nullptr;
    button* cb_brisi = nullptr;
    button* cb_stampa = nullptr;
    button* cb_knjizi = nullptr;
    button* cb_cancel = nullptr;  // "Izlaz"
    dw_control* dw_print = nullptr;

    int izbor = 0;
    long red1 = 0;                // the header row
    std::string kljuc;            // the list's key column ("auto_id")
    std::string* form_key() override { return &kljuc; }
    std::string kljuc1;
    std::string s_azuriraj;
    std::string vrste_vrsta;
    int status = 1;               // a new document is in preparation
    // The document's key and journal copies as last opened or saved: its lines, prints and
    // posting work on these, not on unsaved edits.
    std::string m_dokument;
    std::string m_vrsta;
    int m_godina = 0;
    std::string m_nal1;
    bool header_stored = false;   // the header is stored (opened for change, or saved once)
    std::string filter;           // narrowing conditions of the grids of pages 1 and 2
    std::string filter1;
    d_grid* dw_current = nullptr; // the grid the line buttons work on: dw_grid1 from the open on
    stru_azur a_stru;
    std::string o_sql1, o_sql2;   // the selects of the grids of pages 1 and 2, as defined
    int br_tab1 = 0, br_tab2 = 0;
    std::string new_sql;
    int curr_tab = 1, old_tab = 0;
    bool datum_ispravan = false;

    d_grid* grid(int page) const;  // dw_grid1..dw_grid9
    tab_page* page(int index) const;

    void create() override;
    // Takes the record, binds dw_1, inserts or retrieves the header, queues ue_postopen.
    void open() override;
    // Reports page 1 as selected once a condition is set, so that its grid shows the document;
    // on a posted document (status 0) it disables "&Dodaj" and "&Briši".
    void ue_postopen() override;

    virtual void cb_snimi_clicked();    // takes the text being typed; the save is the descendant's
    // The document was posted meanwhile (the database refused a write): the window shows it as
    // a posted document from now on.
    virtual void set_view_only();
    virtual void cb_dodaj_clicked() {}
    virtual void cb_izmena_clicked() {}
    virtual void cb_brisi_clicked() {}
    virtual void cb_stampa_clicked();
    // The posting step: 1 refuses (no header, or a header with unsaved changes: the user is
    // told), 0 lets the descendant post.
    virtual std::optional<int> cb_knjizi_clicked();
    virtual void cb_cancel_clicked();
    // Narrows the grid of page 1 by `filter` (page 2 by `filter1`) and reads it.
    virtual void tab_1_selectionchanged(int oldindex, int newindex);
    virtual void tab_1_destructor() {}
    virtual void dw_1_destructor() {}
    // The focused grid becomes dw_current.
    virtual void dw_grid_getfocus(d_grid& g);

protected:
    // Saves the header row: on its first save the year comes from its date (the year is part
    // of the key, so it stays afterwards); a header posted meanwhile is not written and the
    // window turns read-only. Only a save that went through copies the key, enables the pages
    // and the line buttons and sets the grids' conditions.
    void save_header();
    // What the document needs before a save (a missing field is told): false stops the save.
    virtual bool header_complete(long /*r*/) { return true; }
    // The header's stored status read afresh: null when the row is not there, nullopt when the
    // read failed (the error is in `t`).
    virtual std::optional<value> stored_status(transaction& /*t*/, const value& /*auto_id*/) { return value(); }
    // Reads the header again by its key (a header deleted meanwhile leaves the window
    // read-only) and, `with_lines`, the document's grids (reread_lines): after another
    // workstation changed, deleted or posted the document. The copies of the key stay as last
    // opened or saved.
    void reread_document(bool with_lines);
    // The grids of pages 1 and 2 that were narrowed to the document, read again.
    virtual void reread_lines();
    // The descendant's own copies of the saved header row.
    virtual void copy_key(long /*r*/) {}
    // Rebuilds filter and filter1 from the copies.
    virtual void set_filters() {}
    // After a save went through and the conditions are set; `key_moved` when the document
    // number or year changed, so its lines followed the key in the database.
    virtual void after_save(long /*r*/, bool /*key_moved*/) {}

private:
    // The list shows the document as saved: after each save, and once more when the window
    // goes (posting changes the stored row too).
    void show_in_list();
    dw_control* list_control_ = nullptr;  // the list the window was opened from
    QPointer<dw_control> list_;
    value saved_key_;
    int saved_listener_ = 0;
};

}  // namespace otkup::host
