#pragma once
// w_otkupm1_d: the edit form of one purchase line, with the crates brought back on it (dw_amb)
// and their distribution over pallets (dw_pal). Opened by the purchase document through
// f_dodaj / f_izmeni with a stru_azur: dw = the document's lines grid, dw1 = its header,
// m_t = the document's default tariff.
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "host/ui/dw_control/d_grid.h"
#include "host/ancestors/w_azur1.h"
#include "lines/otkupm1_recompute.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup {

class w_otkupm1_d : public host::w_azur1 {
    Q_OBJECT
public:
    w_otkupm1_d();

    // ---- controls ----
    host::button* cb_amb_plus = nullptr;
    host::button* cb_amb_minus = nullptr;
    host::d_grid* dw_amb = nullptr;
    host::d_grid* dw_pal = nullptr;
    host::button* cb_pal_plus = nullptr;
    host::button* cb_pal_minus = nullptr;
    host::static_text* st_1 = nullptr;
    host::edit_mask* em_nerasporedjeno = nullptr;
    host::static_text* st_2 = nullptr;
    host::edit_mask* em_prosek_neto_po_amb = nullptr;
    host::static_text* st_max_ambalaza = nullptr;
    host::group_box* gb_2 = nullptr;
    host::group_box* gb_3 = nullptr;

    // ---- form state ----
    std::string m_rj, m_komitent, m_dokument, m_vrsta, m_nal, m_t, m_roba;
    int m_godina = 0;
    std::optional<host::date> m_datum;
    long otkupm1_auto_id = 0;
    int popodnevna_smena = 0;
    std::optional<int64_t> radi_se_raspored;
    int stanje2 = 0;
    int snimljeno = 0;
    stru_azur_otkup_amb amb_stru;
    host::decimal m_pre_koef;
    host::decimal max_kol_amb;
    std::optional<int64_t> max_broj_ambalaze_po_paleti;
    // What em_nerasporedjeno shows, kept as the number it is.
    host::decimal nerasporedjeno_value;
    // A line of a posted document (or one that got no key): shown, never written.
    bool read_only = false;
    void set_view_only() override;

    // ---- events ----
    void create() override;
    void open() override;
    void ue_postopen() override;
    int closequery() override;
    void close() override;

    void cb_ok_clicked() override;
    void cb_cancel_clicked() override;
    void dw_1_getfocus() override;
    int of_valid(host::dw_control& dw, const std::string& data, const std::string& dwo, long row) override;

    void cb_amb_plus_clicked();
    void cb_pal_plus_clicked();
    void cb_amb_minus_clicked() { panel_minus(*dw_amb); }
    void cb_pal_minus_clicked() { panel_minus(*dw_pal); }
    void dw_pal_rowfocuschanged(long row);

    // ---- window functions ----
    int azur_nerasporedjeno();
    int azur_slog();
    bool rasporedjeno() const;

    // The child forms opened from this line that are still open.
    std::vector<QPointer<host::window>> open_children() const;

private:
    line_keys keys() const;
    host::value header_item(std::string_view column) const;
    void panel_minus(host::d_grid& panel);
    void goods_changed(const std::string& data, long row);
    void to_crate_button();
    void remember_child();
    // Re-reads both panels and recomputes; false (reported) when a panel could not be read.
    bool refresh_from_store();
    // The panels' selects and what the recomputation reads after them, for one round trip.
    std::vector<host::statement> panel_reads() const;
    // "Izlaz" from `refreshed` on: "Snimi" has re-read the panels and recomputed already.
    void leave(bool refreshed);
    std::function<std::vector<host::statement>()> reads_after_child();
    // The end of a form closed without "Izlaz": a new line's crates and allocations go, an
    // existing line's allocation weights follow the stored line; committed. False (reported)
    // when that failed, and the form stays open.
    bool leave_unsaved();
    bool left_posted();

    // Saves the line (sending `then` behind its commit); false, and remembered, when refused.
    bool save_line(std::vector<host::statement> then = {});

    bool leaving_ = false;  // "Izlaz" has done its work and is closing the form
    bool save_refused_ = false;  // the last save was refused: "Izlaz" does not try it again

    std::vector<QPointer<host::window>> children_;
};

}  // namespace otkup
