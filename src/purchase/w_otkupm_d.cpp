/*
 * Defines the window for one purchase document, from the data views for its header and lines to
 * the handlers that save, post, print and delete. open() either fills a new header (izbor 1) or
 * copies the key of the stored one (izbor 2). Those copies, not the fields on screen, build the
 * page filters and address the document when it is posted, printed or written to the VAT book.
 * Selecting a page narrows its select with the filter and then retrieves, so the filters must be
 * rebuilt whenever the copies change. Status 1 means in preparation; status 0 means posted and
 * locks the window.
 */
#include "purchase/w_otkupm_d.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "host/dataview/format.h"
#include "host/db/parse.h"
#include "host/db/transaction.h"
#include "host/services/checks.h"
#include "host/services/messages.h"
#include "host/services/records.h"
#include "host/services/sql_text.h"
#include "host/dataview/def_builder.h"
#include "purchase/purchase_actions.h"
#include "purchase/vat_books.h"
#include "shell/lookups.h"
#include "shell/partner_report_window.h"

namespace otkup {

using namespace otkup::host;
using namespace otkup::host::build;

namespace {

// ---- d_otkupm_d: the header, one row by auto_id ----------------------------------------------

// The header form: the document's keys and dates, the partner and the unit, and what its
// status and switches say.
report::band header_form() {
    // The boxed entries carry 10 to 70 as their last number, down the left column and then the
    // middle one. A new entry needs a number that fits this run; cb_kom_kr follows with tab_order
    // 100.
    report::band b;
    b.kind = report::band_kind::detail;
    b.height = 640;
    // The star stands 10 units right of its box: the number's box starts at 420 and is 330 wide,
    // so its star is at 760. Moving or widening a box means moving its star too.
    auto star = [](int x, int y) {
        report::item s = text("*", x, y, 40);
        s.tooltip = "Polja koja imaju zvezdicu su obavezna za unos";
        return s;
    };
    // Rows are 104 units apart (20, 124, 228, 332) and a label sits 4 units below the top of its
    // box, so a new row should keep both distances.
    b.items = {
        // left column
        text("Dokument:", 20, 24, 380, 64, rep::align::right),
        boxed(field("dokument", 420, 20, 330, 76, 10)),
        star(760, 20),
        text("Datum:", 20, 128, 380, 64, rep::align::right),
        boxed(field("datum", 420, 124, 330, 76, 20)),
        star(760, 124),
        text("Konto robe:", 20, 232, 380, 64, rep::align::right),
        boxed(field("konto_rob", 420, 228, 330, 76, 30)),
        star(760, 228),
        text("Nalog:", 20, 336, 380, 64, rep::align::right),
        boxed(field("nalog", 420, 332, 480, 76, 40)),
        // middle column
        text("Konto komitenta:", 930, 24, 440, 64, rep::align::right),
        boxed(field("konto", 1390, 20, 300, 76, 50)),
        star(1700, 20),
        text("Komitent:", 930, 128, 440, 64, rep::align::right),
        boxed(field("komitent", 1390, 124, 260, 76, 60)),
        star(1660, 124),
        // a partner's name runs to the form's edge: the notes below the status leave its row free
        field("kom_naziv", 1720, 124, 1400, 76),
        text("Radna jedinica:", 930, 232, 440, 64, rep::align::right),
        boxed(field("rj", 1390, 228, 260, 76, 70)),
        star(1660, 228),
        field("naziv_rj", 1720, 228, 640, 76),
        // right column: the status and what the hidden switches say
        boxed(field("status", 2420, 20, 500, 76)),
        computed(
            "c_u_pdv",
            [](const row_ctx& c) { return value(c.text("u_pdv") == "1" ? "" : "Komitent nije obveznik PDV-a"); }, 2420,
            232, 720),
        computed(
            "c_raspored",
            [](const row_ctx& c) {
                // whole(-1) gives -1 when there is no value, so an empty switch reads like 0 here
                // and only a 1 announces the allocation.
                return value(c.get("radi_se_raspored").whole(-1) == 1 ? "Radi se raspored paleta"
                                                                      : "Ne radi se raspored paleta");
            },
            2420, 336, 720),
        computed(
            "c_otkupljivac",
            [](const row_ctx& c) { return value(c.get("otkupljivac").whole(-1) == 1 ? "Otkupljivač" : ""); }, 2420, 440,
            720),
    };
    return b;
}

// Both joins are inner joins: a header whose partner is not in kom_sif, or whose unit is not in
// rj, returns no row at all. That is why header_complete() insists on both before a save.
data_view_def make_d_otkupm_d() {
    data_view_def d;
    d.name = "d_otkupm_d";
    d.presentation = presentation_kind::freeform;
    d.select =
        "SELECT otkupm.auto_id, otkupm.godina, otkupm.vrsta, otkupm.otp, otkupm.u_pdv, otkupm.status, "
        "otkupm.korisnik, otkupm.nalog, otkupm.datum, otkupm.rj, otkupm.konto, otkupm.dokument, "
        "otkupm.komitent, otkupm.rn, otkupm.dat_otp, otkupm.dat_rn, otkupm.valuta, kom_sif.naziv AS kom_naziv, "
        "otkupm.konto_rob, otkupm.vrsta_ulaza, otkupm.radi_se_raspored, otkupm.otkupljivac, rj.naziv_rj "
        "FROM public.otkupm "
        "JOIN public.kom_sif ON kom_sif.komitent = otkupm.komitent "
        "JOIN public.rj ON rj.rj = otkupm.rj "
        "WHERE otkupm.auto_id = :auto_id";
    // The one argument is the header's auto_id; cb_knjizi_clicked() passes it again to show the
    // header as stored after posting.
    d.arguments = {{"auto_id", col_type::number}};
    d.update_table = "public.otkupm";
    // The columns stand in the same order as the select list, with kom_naziv and naziv_rj coming
    // from the joined tables. Keep the two lists in step when adding one.
    d.columns = {
        int_col("auto_id", true),
        num_col("godina", 0, true),
        text_col("vrsta", 4, true),
        text_col("otp", 10),
        text_col("u_pdv", 5, true),
        int_col("status", true),
        text_col("korisnik", 20),
        text_col("nalog", 20, true),
        date_col("datum", true),
        text_col("rj", 4, true),
        text_col("konto", 8, true),
        text_col("dokument", 10, true),
        text_col("komitent", 6, true),
        text_col("rn", 10),
        date_col("dat_otp"),
        date_col("dat_rn"),
        date_col("valuta"),
        text_col("kom_naziv", 35),
        text_col("konto_rob", 8, true),
        int_col("vrsta_ulaza"),
        int_col("radi_se_raspored", true),
        int_col("otkupljivac", true),
        text_col("naziv_rj", 35),
    };
    // The row is fetched by auto_id, but its key is year, type and number together. The number is
    // both part of the key and a required entry, so the two tests overlap on purpose and cannot be
    // joined by an else.
    for (auto& c : d.columns) {
        if (c.name == "godina" || c.name == "vrsta" || c.name == "dokument") c.key = true;
        if (c.name == "dokument" || c.name == "konto" || c.name == "rj") {
            c.required = true;
            c.rule_message = "Unesite podatak!";
        }
    }
    // The codes are the numbers the window tests: open() and cb_knjizi_clicked() lock the document
    // on 0, and a new header starts with 1.
    column_def& status = column_named(d, "status");
    status.codes = {{"U pripremi ", value(1)}, {"Završen", value(0)}};
    // The rule checks the text being typed, through the same check_datum() that
    // cb_knjizi_clicked() applies again before posting.
    column_def& datum = column_named(d, "datum");
    datum.rule = [](const row_ctx& ctx) { return check_datum(ctx.gettext()); };
    datum.rule_message = "Datum nije ispravan!";
    // The unit and account lists use one column for both roles, so the user sees the same code
    // that is stored.
    column_named(d, "rj").dddw = {"d_rj_vp", "rj", "rj"};
    column_named(d, "konto").dddw = {"d_kon_dob", "konto", "konto"};
    column_named(d, "vrsta_ulaza").codes = {{"Redovan ulaz", value(1)}, {"Ulaz - otpad", value(2)}};

    d.layout = std::make_shared<report::layout>();
    d.layout->bands = {header_form()};
    return d;
}

// ---- d_otkupm1: the document's lines (narrowed at run time) -----------------------------------

data_view_def make_d_otkupm1() {
    // The select has no WHERE: as it stands it covers the lines of every document.
    // tab_1_selectionchanged() adds the document's condition before it retrieves.
    data_view_def d;
    d.name = "d_otkupm1";
    d.select =
        "SELECT otkupm1.roba, rob_sif.roba_naziv, otkupm1.t, otkupm1.fakturna, otkupm1.pdv, otkupm1.osnovica, "
        "otkupm1.s_prod, otkupm1.s_pdv, otkupm1.auto_id, otkupm1.dokument, otkupm1.vrsta, otkupm1.godina, "
        "otkupm1.pdv_moze, otkupm1.stopa, otkupm1.jm, otkupm1.kolicina, otkupm1.vp_cena, otkupm1.s_osn, "
        "otkupm1.s_fakt AS otkupm1_s_fakt "
        "FROM public.otkupm1 JOIN public.rob_sif ON rob_sif.roba = otkupm1.roba "
        "ORDER BY otkupm1.auto_id";
    d.update_table = "public.otkupm1";
    d.columns = {
        text_col("roba", 6, true),
        text_col("roba_naziv", 45),
        text_col("t", 4, true),
        num_col("fakturna", 6, true),
        num_col("pdv", 3, true),
        num_col("osnovica", 3, true),
        num_col("s_prod", 3, true),
        num_col("s_pdv", 3, true),
        int_col("auto_id", true),
        text_col("dokument", 10, true),
        text_col("vrsta", 4, true),
        num_col("godina", 0, true),
        text_col("pdv_moze", 5, true),
        num_col("stopa", 2, true),
        text_col("jm", 3, true),
        num_col("kolicina", 3, true),
        num_col("vp_cena", 3, true),
        num_col("s_osn", 3, true),
        num_col("otkupm1_s_fakt", 3, true),
    };
    // Lines have a key of their own, unlike the header with its three-part key; cb_brisi_clicked()
    // hands this auto_id to delete_line().
    column_named(d, "auto_id").key = true;
    // The select renames s_fakt to otkupm1_s_fakt, a name the table does not have, so the real
    // column name is given here for writing.
    column_named(d, "otkupm1_s_fakt").db_column = "s_fakt";
    auto header = [&](const char* c, const char* h) { column_named(d, c).header = h; };
    header("roba", "Roba");
    header("roba_naziv", "Naziv robe");
    header("t", "Tarifa");
    header("fakturna", "Fakturna");
    header("pdv", "Pdv");
    header("s_pdv", "Pdv vrednost");
    header("pdv_moze", "Pdv Može");
    header("stopa", "Stopa");
    header("jm", "Jm");
    header("kolicina", "Neto kol.");
    // The format is for showing a value and the mask for typing one. Fakturna, for example, shows
    // two decimals while its mask takes three.
    auto fmt = [&](const char* c, const char* format, const char* mask) {
        column_def& cd = column_named(d, c);
        cd.format = format;
        cd.edit_mask = mask;
    };
    fmt("fakturna", "#,##0.00", "###,##0.000");
    fmt("pdv", "", "###,##0.00");
    fmt("s_pdv", "", "###,##0.00");
    fmt("stopa", "", "###,##0.00");
    // Hidden columns must stay in the select: vrednost adds otkupm1_s_fakt, and deleting a line
    // reads auto_id.
    for (const char* hidden : {"osnovica", "s_prod", "auto_id", "dokument", "vrsta", "godina", "vp_cena", "s_osn",
                               "otkupm1_s_fakt"})
        column_named(d, hidden).visible = false;

    computed_def vrednost;
    vrednost.name = "vrednost";
    vrednost.scale = 3;
    vrednost.format = "#,##0.00";
    // a line without VAT still has its value
    vrednost.expr = [](const row_ctx& c) -> value {
        // Only when both amounts are missing is the result empty; otherwise a missing one counts
        // as 0. With s_fakt 1000 and no s_pdv the value is 1000, with s_pdv 100 it is 1100.
        value a = c.get("s_pdv"), b = c.get("otkupm1_s_fakt");
        if (a.is_null() && b.is_null()) return {};
        return value(a.num() + b.num());
    };
    d.computed.push_back(vrednost);

    auto l = std::make_shared<report::layout>();
    report::band head;
    head.kind = report::band_kind::header;
    head.height = 64;
    report::band detail;
    detail.kind = report::band_kind::detail;
    detail.height = 76;
    const report::align R = report::align::right;
    int x = 10;
    // Places a column at x and moves x past it with a gap of 10: roba starts at 10 and is 260
    // wide, so roba_naziv starts at 280 and kolicina at 1150. The order of the calls is therefore
    // the order on screen.
    auto put = [&](const char* c, int w, report::align a = report::align::left) {
        detail.items.push_back(field(c, x, 4, w, 64, 0, a));
        x += w + 10;
    };
    put("roba", 260);
    put("roba_naziv", 860);
    // The position is kept before put() moves x on, so the total in the summary band lands under
    // its column (1150 here, 1960 for s_pdv). Reordering the columns then moves the totals with
    // them.
    const int x_kolicina = x;
    put("kolicina", 330, R);
    put("jm", 120);
    put("fakturna", 330, R);
    const int x_s_pdv = x;
    put("s_pdv", 360, R);
    put("t", 160);
    put("stopa", 200, R);
    put("pdv", 260, R);
    put("pdv_moze", 200);
    // The item has no expression of its own; it takes the value from the computed column vrednost
    // through v.column, so the formula stays in one place.
    report::item v = computed("vrednost", {}, x, 4, 400, 64, R, "#,##0.00");
    v.column = "vrednost";
    detail.items.push_back(v);
    // The other titles are set on the columns themselves. Vrednost is not a table column, so its
    // title is placed by hand, at the same x and width as its values.
    head.items.push_back(text("Vrednost", x, 0, 400, 64, R));

    report::band summary;
    summary.kind = report::band_kind::summary;
    summary.height = 76;
    // The totals run over the rows the grid holds, so they are the document's totals once the
    // select has been narrowed to it.
    report::item sum_pdv = computed(
        "sum_s_pdv", [](const row_ctx& c) { return value(c.sum("s_pdv")); }, x_s_pdv, 4, 360, 64, R, "#,##0.00");
    sum_pdv.font.bold = true;
    report::item sum_kol = computed(
        "sum_kolicina", [](const row_ctx& c) { return value(c.sum("kolicina")); }, x_kolicina, 4, 330, 64, R,
        "#,##0.000");
    summary.items = {sum_kol, sum_pdv};
    l->bands = {head, detail, summary};
    d.layout = l;
    return d;
}

// An object at namespace scope, constructed at program start: it ties the name to the definition,
// which create() later asks for by that name.
data_view_registrar reg_d_otkupm_d{make_d_otkupm_d};
data_view_registrar reg_d_otkupm1{make_d_otkupm1};

// Lets the window be opened by name. Each call makes a new object, and whoever called the factory
// takes it over.
window_registrar reg{"w_otkupm_d", [] { return new w_otkupm_d; }};

std::optional<std::string> opt_text(const value& v) { return v.text(); }

}  // namespace

w_otkupm_d::w_otkupm_d() : w_azur_doc1("w_otkupm_d") {}

// The ancestor's create() runs first because dw_1, dw_print, tab_1 and the grids used below are
// inherited from it.
void w_otkupm_d::create() {
    w_azur_doc1::create();
    set_title("Otkup proizvoda");
    kljuc = "auto_id";
    dw_1->set_data_object("d_otkupm_d");
    dw_print->set_data_object("d_otkupm_print");

    struct page_def {
        const char* caption;
        const char* data_object;
        bool visible, enabled;
    };
    // Visible and enabled are separate: "Carina" starts hidden but enabled, so
    // show_customs_for_account() only has to make it visible. Entries without a data object leave
    // their grid as it is.
    const page_def pages[9] = {
        {"Artikli", "d_otkupm1", true, true},
        {"Ambalaža", "d_amb_promet", false, false},
        {"Carina", "d_vp_kal_car", false, true},
        {"Eksterni troškovi", "d_vp_kalk", false, true},
        {"Avansni računi", "d_vp_kalav", false, false},
        {"Knjiga ulaznih računa", "d_pdvu", false, true},
        {"none", nullptr, false, false},
        {"none", nullptr, false, true},
        {"none", nullptr, false, true},
    };
    // Pages are counted from 1 and the table from 0, hence the i - 1.
    for (int i = 1; i <= 9; ++i) {
        const page_def& p = pages[i - 1];
        tab_page* tp = page(i);
        tp->set_text(p.caption);
        tp->set_visible(p.visible);
        tp->set_enabled(p.enabled);
        if (p.data_object) grid(i)->set_data_object(p.data_object);
    }

    build_controls(*this, {
        {.kind = control_kind::data_view, .name = "dw_print_niv", .x = 3653, .y = 576, .width = 229, .height = 172,
         .visible = false},
        {.kind = control_kind::button, .name = "cb_kom_kr", .text = "Kartica komitenta", .x = 3282, .y = 36,
         .width = 544, .height = 112, .tab_order = 100},
    });
    // The controls are found by the names given to build_controls() above, so a name must be
    // changed in both places, and the pointers are usable only from here on.
    dw_print_niv = get<dw_control>("dw_print_niv");
    cb_kom_kr = get<button>("cb_kom_kr");
    // Tab: the header's entries, then the buttons; the pages are reached by their buttons
    tab_1->tab_order = 0;
    cb_kom_kr->on_clicked = [this] { cb_kom_kr_clicked(); };
}

// The ancestor's open() comes first: the header row is taken from dw_1 right after it, and for
// izbor 2 that row must already hold the stored document.
void w_otkupm_d::open() {
    w_azur_doc1::open();
    move_to(70, 70);
    transaction& t = sqlca();
    const long r = dw_1->get_row();
    data_view& h = dw_1->dv();

    // If the defaults cannot be read, both accounts stay without a value and a new header opens
    // with them empty.
    std::optional<std::string> konto_rob, kon_kom;
    if (auto p = read_header_defaults(t)) {
        vrste_vrsta = p->vrsta;
        konto_rob = p->konto_rob;
        kon_kom = p->kon_kom;
        m_t = p->t;
    }
    kljuc1 = "auto_id";
    s_azuriraj = "w_otkupm1_d";
    f_disable(*dw_1, "nalog");
    f_disable(*dw_1, "konto_rob");
    f_disable(*dw_1, "konto");
    if (r < 1) return;  // the header was not found: nothing to fill

    // A new document starts in preparation, dated today, with the default accounts. The type goes
    // in first among these because the order number further down is built from it.
    if (izbor == 1) {
        h.set_item(r, "vrsta", value(vrste_vrsta));
        h.set_item(r, "datum", value(date::today()));
        h.set_item(r, "status", value(1));
        h.set_item(r, "konto_rob", value(konto_rob));
        h.set_item(r, "konto", value(kon_kom));
        // Lines and crates belong to a stored document. Until the header is saved there is no key
        // to list them by, so the pages stay closed.
        tab_1->set_enabled(false);
        value id = next_auto_id(t, "otkupm");
        h.set_item(r, "auto_id", id.is_null() ? value(0) : id);
        // The number becomes text and the order number is derived from it: 57 gives the document
        // "57" and nalog_od("57", type). When the user types another number, of_valid() derives
        // the order again. A missing number gives "0".
        value broj = next_document_number(t);
        std::string dokument = std::to_string(broj.whole(0));
        h.set_item(r, "dokument", value(dokument));
        h.set_item(r, "nalog", value(nalog_od(dokument, vrste_vrsta)));
    } else if (izbor == 2) {
        // An empty status reads as -1, which is neither in preparation nor posted, and does not
        // lock the window.
        status = int(h.get_item(r, "status").whole(-1));
        if (status == 0) lock_posted();
        f_disable(*dw_1, "nalog");
        // The copies hold the key as stored. Later typing in the header does not touch them, so
        // lines, posting and printing keep addressing the document in the database. set_filters()
        // comes last since it builds its conditions from them.
        m_dokument = h.get_item_string(r, "dokument");
        m_vrsta = h.get_item_string(r, "vrsta");
        m_godina = int(h.get_item(r, "godina").whole(0));
        m_datum1 = h.get_item_date(r, "datum");
        m_nal1 = h.get_item_string(r, "nalog");
        header_stored = true;
        show_customs_for_account(opt_text(h.get_item(r, "konto")));
        set_filters();
    }
}

// Used when a posted document is opened and again right after posting. Printing and the partner
// card are not touched here.
void w_otkupm_d::lock_posted() {
    dw_1->setEnabled(false);
    cb_snimi->set_enabled(false);
    cb_knjizi->set_enabled(false);
    cb_dodaj->set_enabled(false);
    cb_brisi->set_enabled(false);
    cb_izmena->set_enabled(true);
    cb_izmena->set_text("Pregled");
}

// The values are given by position, so their order must follow that of document_key.
document_key w_otkupm_d::stored_key() const {
    return {m_dokument, m_vrsta, m_godina, m_datum1, m_nal1};
}

// The conditions are text built from the copies at this moment: filter for the lines on page 1,
// filter1 for the crates on page 2. A changed key reaches the grids only after this runs and the
// page is retrieved again.
void w_otkupm_d::set_filters() {
    document_key k = stored_key();
    filter = lines_filter(k);
    filter1 = crates_filter(k);
}

// An account without a sub-kind, or no account, gives -1, which matches neither 3 nor 4, so the
// page is hidden.
void w_otkupm_d::show_customs_for_account(const std::optional<std::string>& konto) {
    int64_t p = account_podvrsta(sqlca(), konto).whole(-1);
    tp_3->set_visible(p == 3 || p == 4);
}

// Entries are not refused here: each branch writes what the check function returned, which may
// differ from what was typed, and the method returns 0 on every path. A row out of range falls
// back to the current one.
int w_otkupm_d::of_valid(dw_control& /*dw*/, const std::string& data, const std::string& dwo, long row) {
    data_view& h = dw_1->dv();
    long r = row >= 1 && row <= h.row_count() ? row : dw_1->get_row();
    if (r < 1) return 0;
    transaction& t = sqlca();
    if (dwo == "dokument") {
        // The order number is built from the new text in data, not from the row's own number,
        // which need not have been replaced yet.
        h.set_item(r, "nalog", value(nalog_od(data, h.get_item_string(r, "vrsta"))));
    } else if (dwo == "konto") {
        std::string a = check_konto_dob(data);
        show_customs_for_account(a);
        h.set_item(r, "konto", value(a));
    } else if (dwo == "konto_rob") {
        std::string a = check_kon_rob_vp(data);
        h.set_item(r, "konto_rob", value(a));
    } else if (dwo == "komitent") {
        // The checked code goes into the row and into the edit field, so both show the same. The
        // buyer switches are not worked out again here; header_complete() does that before a save,
        // with the final partner and unit.
        std::string k = check_kom(data);
        h.set_item(r, "komitent", value(k));
        dw_1->set_text(k);
        if (auto kom = read_header_partner(t, trim(k))) {
            // The unit is taken from the partner only for a new document; changing the partner of
            // a stored one keeps its unit.
            if (izbor == 1) h.set_item(r, "rj", kom->tip_kom);
            // The flag is kept as text, and an unknown one counts as "0"; the header form shows
            // its VAT note for anything but "1".
            h.set_item(r, "u_pdv", value(kom->u_pdv.boolean().value_or(false) ? "1" : "0"));
            h.set_item(r, "kom_naziv", kom->naziv);
        } else {
            // a code without a partner row: no name, not in the VAT system; the unit stays
            h.set_item(r, "u_pdv", value("0"));
            h.set_item(r, "kom_naziv", value());
        }
    } else if (dwo == "rj") {
        std::string u = check_rj(data);
        h.set_item(r, "rj", value(u));
        dw_1->set_text(u);
        h.set_item(r, "naziv_rj", rj_name(t, u));
        // Runs after the unit is in the row, because f_otkupljivac() reads the unit from there and
        // not from data.
        f_otkupljivac();
    }
    return 0;
}

int w_otkupm_d::f_otkupljivac() {
    long r = dw_1->get_row();
    data_view& h = dw_1->dv();
    if (r < 1) return 0;
    auto u = read_otkupljivac_input(sqlca(), opt_text(h.get_item(r, "rj")), opt_text(h.get_item(r, "komitent")));
    if (!u) {
        // switches from a failed read would be wrong: they stay as they are
        sqlca().of_check();
        return -1;
    }
    // Both switches come from one call of the rule and are written together, so they cannot
    // contradict each other.
    otkupljivac_switches p = otkupljivac_rule(*u);
    h.set_item(r, "otkupljivac", value(p.otkupljivac));
    h.set_item(r, "radi_se_raspored", value(p.radi_se_raspored));
    return 0;
}

// Both VAT-book writers end here and differ only in the target. The document is addressed by the
// key copies, so it must have been stored first.
int w_otkupm_d::write_vat_book(vat_book k) {
    k_pdvu_result o = write_k_pdvu(sqlca(), k, m_dokument, m_vrsta, m_godina);
    // The setting is taken over only when the writer got to read it; otherwise the last known
    // value stays.
    if (o.otkup_da_pdv) m_otkup_da_pdv = int(*o.otkup_da_pdv);
    return o.rc;
}

int w_otkupm_d::f_kpdvu() { return write_vat_book(vat_book::k_pdvu); }
int w_otkupm_d::f_kpdvu_temp() { return write_vat_book(vat_book::k_pdvu_temp); }

bool w_otkupm_d::header_complete(long r) {
    // a header without number, account, unit or partner could be stored but never read back
    const data_view& h = dw_1->dv();
    // The first empty field gets the message and the cursor, so the user sees one message per
    // attempt. Because of trim(), a field with only spaces counts as empty.
    for (const char* c : {"dokument", "konto", "rj", "komitent"})
        if (trim(h.get_item_string(r, c)).empty()) {
            f_poruka("Unesite podatak!");
            dw_1->set_column(c);
            return false;
        }
    // Done last, so the switches are worked out from the unit and partner about to be saved. A
    // failed read gives -1, which makes the header count as incomplete.
    return f_otkupljivac() == 0;
}

void w_otkupm_d::cb_snimi_clicked() {
    w_azur_doc1::cb_snimi_clicked();
    save_header();
}

std::optional<value> w_otkupm_d::stored_status(transaction& t, const value& auto_id) {
    return read_otkupm_status(t, auto_id);
}

// Without this copy, a changed date would leave printing and the page filters looking for the
// document under its old date.
void w_otkupm_d::copy_key(long r) { m_datum1 = dw_1->dv().get_item_date(r, "datum"); }

void w_otkupm_d::after_save(long, bool) {
    // the page on show was selected before the condition existed: narrow it now, or its grid
    // (and the line form's re-read of it) would list every document's lines
    const int page = tab_1->selected_index();
    // The same page is passed as old and new: nothing is switched, the handler is only used to
    // narrow the select and retrieve again.
    if (page == 1 || page == 2) tab_1_selectionchanged(page, page);
}

void w_otkupm_d::set_view_only() {
    w_azur_doc1::set_view_only();
    cb_izmena->set_text("Pregled");
}

void w_otkupm_d::cb_dodaj_clicked() {
    w_azur_doc1::cb_dodaj_clicked();
    // The structure is filled on each click because dw_current follows the chosen page.
    // s_azuriraj, set with the page, names the form: w_otkupm1_d for lines, w_otkup_amb_d for
    // crates.
    a_stru.dw = dw_current;
    a_stru.dw1 = dw_1;
    a_stru.m_t = m_t;
    f_dodaj(a_stru, kljuc1, s_azuriraj, win::w_azur1);
}

void w_otkupm_d::cb_izmena_clicked() {
    w_azur_doc1::cb_izmena_clicked();
    a_stru.dw = dw_current;
    a_stru.dw1 = dw_1;
    a_stru.m_t = m_t;
    f_izmeni(a_stru, kljuc1, s_azuriraj, win::w_azur1);
}

void w_otkupm_d::cb_brisi_clicked() {
    w_azur_doc1::cb_brisi_clicked();
    // lines are deleted from the lines grid only: another grid's key is no line key
    d_grid* g = dw_current;
    if (g != dw_grid1) return;
    // The row is checked before the question, so the user is never asked to confirm a deletion
    // when no line is selected.
    const long row = g->get_row();
    data_view& v = g->dv();
    if (row < 1 || row > v.row_count()) return;
    if (f_pitanje("Brisati slog?") != 1) return;
    value key = v.get_item(row, "auto_id");
    if (key.is_null()) return;
    transaction& t = sqlca();
    // The outcome comes from delete_line(), not from the window's own status, so a document posted
    // meanwhile at another workstation is noticed here and the window turns to view only.
    switch (delete_line(t, key.whole())) {
    case action_outcome::done:
        forget_row(*g, row);
        break;
    case action_outcome::posted:
        f_poruka("Ne možete brisati proknjižen dokument, možete ga stornirati!!!");
        set_view_only();
        break;
    case action_outcome::missing:
        g->retrieve();  // someone else deleted it: show what is there
        break;
    case action_outcome::failed:
        t.of_check();
        break;
    }
}

void w_otkupm_d::cb_stampa_clicked() {
    w_azur_doc1::cb_stampa_clicked();
    // the purchase form of the document as last opened or saved
    transaction& t = sqlca();
    if (header_stored) {
        // moved or deleted meanwhile, the form would come out empty as if it were the document
        const long r = dw_1->get_row();
        const data_view& h = dw_1->dv();
        const value id = r >= 1 && r <= h.row_count() ? h.get_item(r, "auto_id") : value();
        // Three answers are possible: true, false, and no value when the check itself could not be
        // made. A row without an auto_id counts as false.
        const std::optional<bool> key_holds =
            id.is_null() ? std::optional<bool>(false) : otkupm_key_holds(t, id, m_nal1, m_datum1, m_vrsta);
        // This tests whether there is an answer at all; the answer itself is *key_holds below.
        // Mixing up the two would report a failed read as a changed document.
        if (!key_holds) {
            t.of_check();
            return;
        }
        if (!*key_holds) {
            f_poruka("Dokument je u međuvremenu promenjen ili obrisan.");
            return;
        }
    }
    value saldo = sistem_value(t, "saldo_ambalaze_u_otkupnom_listu");
    // a settings row without the value keeps what the window held
    if (t.sqlcode == sql_ok && !saldo.is_null()) saldo_ambalaze_u_otkupnom_listu = int(saldo.whole());
    dw_print->set_transaction(t);
    // a form that could not be read is reported, not printed empty
    if (retrieve_reported(*dw_print, {value(m_nal1), value(m_datum1), value(m_vrsta),
                                      value(saldo_ambalaze_u_otkupnom_listu)}) < 0)
        return;
    dw_print->print_copies = 2;
    s_param.dw = dw_print;
    s_param.broj_kopija = 2;
    open_modal("w_print_dialog", s_param);
}

// Each path returns the ancestor's answer unchanged; whether the posting went through shows in
// status, not in the result.
std::optional<int> w_otkupm_d::cb_knjizi_clicked() {
    std::optional<int> r = w_azur_doc1::cb_knjizi_clicked();
    const long row = dw_1->get_row();
    data_view& h = dw_1->dv();
    std::optional<date> datum = row >= 1 && row <= h.row_count() ? h.get_item_date(row, "datum") : std::nullopt;
    // the date as the workstation writes it (no date: no text, which is no date to post on)
    const std::string date_text = datum ? format_value(value(*datum), col_type::date, "[SHORTDATE]") : std::string();
    datum_ispravan = check_datum(date_text);
    // the ancestor's step answered 1 or nothing: refused
    if (!datum_ispravan || !r || *r == 1) return r;
    // posted already (the database would refuse it as well)
    if (status == 0) {
        f_poruka("Dokument je već ranije proknjižen!!!");
        return r;
    }
    // Taken before posting, because the header is retrieved again by it afterwards. The row is
    // valid here: without one there is no date, and the date check has already returned.
    const value id = h.get_item(row, "auto_id");
    // refused or not committed: the user is told and the window stays as it was
    if (!post_document(sqlca(), m_dokument, m_vrsta, m_godina)) {
        sqlca().of_check();
        return r;
    }
    // the window shows what was posted: the header and the lines as stored now
    reread_lines();
    // Less than 1 covers both a failed read and a header that is no longer there; in either case
    // the old status is kept.
    if (retrieve_reported(*dw_1, {id}) < 1) return r;
    dw_1->set_row(1);
    red1 = 1;
    // The status is read from the stored row rather than assumed to be 0, so the window locks only
    // if the database really shows the document as posted.
    status = int(h.get_item(1, "status").whole(-1));
    if (status == 0) lock_posted();
    return r;
}

void w_otkupm_d::cb_kom_kr_clicked() {
    // the partner's purchase report for the header's account and partner, as it holds them
    // now, saved or not
    const long row = dw_1->get_row();
    const data_view& h = dw_1->dv();
    const bool has_row = row >= 1 && row <= h.row_count();
    const std::string komitent = has_row ? h.get_item_string(row, "komitent") : std::string();
    const std::string konto = has_row ? h.get_item_string(row, "konto") : std::string();

    constexpr const char* report_class = "w_otkup_promet_robe_po_komitentu_detail";
    // An open report is used again instead of opening a second one. A window that is closed but
    // whose object still exists counts as not open, and a new one is made.
    auto* rep = dynamic_cast<partner_report_window*>(window_variable(report_class).data());
    if (rep && rep->is_closed()) rep = nullptr;
    if (!rep) {
        rep = dynamic_cast<partner_report_window*>(open_sheet(report_class, {}, 2));
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(rep->container())) {
        // the open report comes forward, so the user sees it run
        if (QMdiArea* mdi = sub->mdiArea()) mdi->setActiveSubWindow(sub);
    }
    // Opening may have failed or given a window of another type, in which case the cast leaves
    // null and nothing is run.
    if (rep) rep->f_obradi(konto, komitent);
}

void w_otkupm_d::tab_1_selectionchanged(int oldindex, int newindex) {
    // Without a filter the header has not been stored: the page numbers are still recorded below,
    // but no grid is read, since its select would cover all documents.
    const bool set = !trim(filter).empty();
    if (set) {
        if (newindex == 1) s_azuriraj = "w_otkupm1_d";
        else if (newindex == 2) s_azuriraj = "w_otkup_amb_d";
    }
    curr_tab = newindex;
    old_tab = oldindex;
    if (!set) return;
    // Pages 1 and 2 take the same steps with different grids, saved selects, counters and filters;
    // the pointers choose the set. Other pages return early and leave dw_current on the grid used
    // before.
    d_grid* g = nullptr;
    std::string* o_sql = nullptr;
    int* br = nullptr;
    const std::string* f = nullptr;
    if (newindex == 1) g = dw_grid1, o_sql = &o_sql1, br = &br_tab1, f = &filter;
    else if (newindex == 2) g = dw_grid2, o_sql = &o_sql2, br = &br_tab2, f = &filter1;
    else return;
    dw_current = g;
    g->set_transaction(sqlca());
    // The select is saved on the first visit only, before any condition is added, and each later
    // one starts from it. Otherwise a document renumbered from 57 to 58 would end up with both
    // conditions and list nothing.
    if (++*br == 1) *o_sql = g->dv().select_text();
    kljuc1 = "auto_id";
    new_sql = f_dw_where(*o_sql, *f);
    g->dv().set_select(new_sql);
    g->retrieve();
}

void w_otkupm_d::dw_grid_getfocus(d_grid& g) {
    // only the pages that take lines point the line buttons at their grid
    if (&g == dw_grid1 || &g == dw_grid2) w_azur_doc1::dw_grid_getfocus(g);
}

void w_otkupm_d::tab_1_destructor() {
    w_azur_doc1::tab_1_destructor();
    // a header never stored has no rows anywhere
    // left pending: the next commit on sqlca makes it durable
    if (status == 1 && header_stored) clear_k_pdvu_temp(sqlca(), m_nal1, m_vrsta, m_datum1);
}

}  // namespace otkup
