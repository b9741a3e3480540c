/*
 * Turns one static table of pick lists into registered data views and window factories.
 * register_host_windows walks the table once, building a view definition from each row's query and
 * columns and a factory that keeps a pointer to the row. A window made by that factory reads its
 * title, key column and view name from the same row, so the table must outlive every window. The
 * initializer at the end hands the registering function to the frame, and the once flag lets that
 * route and a direct call at start-up coexist.
 */
#include "host/ancestors/pick_lists.h"

#include <memory>
#include <mutex>

#include "host/dataview/data_view_def.h"
#include "host/dataview/def_builder.h"
#include "host/services/host_data_views.h"
#include "host/ui/controls/layout_units.h"
#include "host/ancestors/w_help.h"
#include "host/ancestors/w_mat_uldat.h"

namespace otkup::host {

namespace {

// One row describes both a window and its data view. The pointers are not owned; the table fills
// them with string literals, which last as long as the program.
struct list_def {
    const char* window;
    const char* title;
    // Has to name a column of the select, as "komitent" does in the first row.
    const char* kljuc;
    // Used twice, to register the view and to bind dw_browse to it, so it must be unique among the
    // data views.
    const char* data_view;
    const char* select;
    std::vector<column_def> columns;
};

using namespace otkup::host::build;

// The two numbers differ in kind: width belongs to the text column itself, shown to its display.
// The partner code has width 6 and is shown 300 wide.
column_def listed(const char* name, int width, const char* header, int shown) {
    return with_header(text_col(name, width), header, shown);
}

const std::vector<list_def>& lists() {
    // Built on the first call and never changed afterwards. Factories and open windows refer to
    // its elements, so adding rows at run time could move them and leave those references
    // dangling.
    static const std::vector<list_def> l = {
        {"partner_pick_list", "Šifarnik komitenata", "komitent", "partner_pick_list_view",
         "select komitent, naziv, mesto from public.kom_sif order by komitent",
         {listed("komitent", 6, "Komitent", 300), listed("naziv", 35, "Naziv", 1100), listed("mesto", 30, "Mesto", 700)}},
        {"rj_pick_list", "Šifarnik radnih jedinica", "rj", "rj_pick_list_view", "select rj, naziv_rj from public.rj order by rj",
         {listed("rj", 4, "Rj", 250), listed("naziv_rj", 35, "Naziv", 1100)}},
        {"w_rob_sifh", "Šifarnik robe", "roba", "d_rob_sifh",
         "select roba, roba_naziv, jm from public.rob_sif order by roba",
         {listed("roba", 6, "Roba", 300), listed("roba_naziv", 45, "Naziv robe", 1300), listed("jm", 3, "Jm", 200)}},
        {"partner_account_pick_list", "Konta komitenata", "konto", "partner_account_pick_list_view",
         "select konto, naziv from public.kon_plan where kom_konto order by konto",
         {listed("konto", 8, "Konto", 350), listed("naziv", 60, "Naziv", 1500)}},
        {"goods_account_pick_list", "Konta robe", "konto", "goods_account_pick_list_view",
         "select konto, naziv from public.kon_plan where rob_konto order by konto",
         {listed("konto", 8, "Konto", 350), listed("naziv", 60, "Naziv", 1500)}},
        {"rj_type_pick_list", "Tipovi radnih jedinica", "tip_rj", "rj_type_pick_list_view",
         "select tip_rj, naziv from public.tip_rj order by tip_rj",
         {listed("tip_rj", 30, "Tip Rj", 500), listed("naziv", 35, "Naziv", 1100)}},
        {"goods_type_pick_list", "Tipovi robe", "tip_rob", "goods_type_pick_list_view",
         "select tip_rob, naziv from public.tip_rob order by tip_rob",
         {listed("tip_rob", 4, "Tip robe", 300), listed("naziv", 35, "Naziv", 1100)}},
    };
    return l;
}

class host_pick_list : public w_help {
public:
    explicit host_pick_list(const list_def& d) : w_help(d.window), d_(d) {}
    void create() override {
        w_help::create();
        set_title(d_.title);
        kljuc = d_.kljuc;
        resize_to(2100, 1800);
        // Qt's resize takes pixels, hence the conversion; resize_to and move_to are given layout
        // units directly.
        dw_browse->resize(units::x_px(2050), units::y_px(1440));
        cb_izlaz->move_to(1720, 16);
        dw_browse->set_data_object(d_.data_view);
    }

private:
    // A reference into the static table, not a copy; a temporary list_def must not be passed to
    // the constructor.
    const list_def& d_;
};

}  // namespace

void register_host_windows() {
    static std::once_flag once;
    // Later callers return at once, and concurrent ones wait for the first to finish. If the body
    // throws, the flag stays unset and the next call starts again from the first list.
    std::call_once(once, [] {
        for (const list_def& l : lists()) {
            auto def = std::make_shared<data_view_def>();
            def->name = l.data_view;
            def->select = l.select;
            def->columns = l.columns;
            def->presentation = presentation_kind::grid;
            register_data_view(def);
            // The factory runs long after the loop has ended, so it captures a pointer to the
            // table's element, which stays valid.
            const list_def* p = &l;
            register_window(l.window, [p] { return new host_pick_list(*p); });
        }
        register_window("w_mat_uldat", [] { return new w_mat_uldat; });
        register_host_data_views();
    });
}

namespace {
// The frame asks for them the first time a class it is to open is not registered.
[[maybe_unused]] const bool registrar_set = (set_host_windows_registrar(&register_host_windows), true);
}  // namespace

}  // namespace otkup::host
