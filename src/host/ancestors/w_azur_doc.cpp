#include "host/ancestors/w_azur_doc.h"

#include <stdexcept>

#include "host/dataview/sql_text.h"
#include "host/services/messages.h"
#include "host/ui/dw_control/dw_control.h"

namespace otkup::host {

w_azur_doc::w_azur_doc(std::string class_name) : w_azur(std::move(class_name)) {}

long w_azur_doc::row_to_delete() {
    const long row = dw_browse->get_row();
    const data_view& v = dw_browse->dv();
    if (row < 1 || row > v.row_count()) return 0;  // an empty list deletes nothing
    if (f_pitanje("Brisati podatak?") != 1) return 0;
    value status = v.get_item(row, "status");
    if (!status.is_null() && status.whole() == 0) {
        f_poruka("Ne možete brisati proknjižen dokument, možete ga stornirati!!!");
        return 0;
    }
    return row;
}

bool w_azur_doc::show_saved_row(const value& key) {
    if (!reread_saved_rows || is_closed() || key.is_null() || !dw_browse) return false;
    data_view& list = dw_browse->dv();
    const data_view_def& d = list.def();
    const int kc = d.column_index(kljuc);
    if (kc < 0 || d.select.empty() || list.modified_count() > 0) return false;
    // the key column as the update table names it
    std::string table = d.update_table;
    if (auto dot = table.rfind('.'); dot != std::string::npos) table = table.substr(dot + 1);
    const column_def& kcd = d.columns[size_t(kc)];
    std::string column = kcd.db_column.empty() ? kcd.name : kcd.db_column;
    if (!table.empty() && column.find('.') == std::string::npos) column = table + "." + column;
    data_view one(list.def_ptr());
    one.set_transaction(list.tx());
    try {
        one.set_select(add_condition(list.select_text(), equals_condition(list.tx(), {{column, key}})));
    } catch (const std::invalid_argument&) {
        return false;
    }
    if (one.retrieve(list.last_arguments()) != 1) return false;
    // from the last row back (a row just saved is mostly among the last; the key is unique), in
    // the key's storage: a new row is looked for through every row of a season's list
    long row = list.find_equal(kc, key, list.row_count(), 1);
    const long current = list.current_row();
    if (row == 0) row = list.insert_row(0);
    for (size_t c = 0; c < d.columns.size(); ++c) list.set_item(row, d.columns[c].name, one.get_item(1, int(c)));
    list.set_status(row, row_status::not_modified);
    if (current > 0) list.set_current_row(current);
    return true;
}

}  // namespace otkup::host
