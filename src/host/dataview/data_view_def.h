#pragma once
// A data view definition: its select with named arguments, typed columns, rules, computed fields,
// update table and key, and presentation. Definitions are built once in C++ and registered by name.
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/db/value.h"
#include "host/dataview/layout.h"

namespace otkup::host {

class row_ctx;
class data_view;

enum class col_type { text, integer, number, date, datetime, time, boolean };

struct code_item {
    std::string display;  // what the user sees ("U pripremi")
    value data;           // what is stored (1)
};

struct drop_down {
    std::string data_view;       // the child data view's name (retrieved without arguments)
    std::string display_column;  // shown
    std::string data_column;     // stored
    int width_percent = 100;
};

// A column a report's select may leave out: many rows share few values (a name per code), and
// sending one per row costs more than the rest of the row. The data view then reads `select`
// (the key first, the value second) in the same round trip and gives each row the value of its
// `key` column's code, null when the code has none. A select that does send the column wins.
struct lookup_def {
    std::string select;
    std::string key;             // the data view's column holding the code
};

struct column_def {
    std::string name;            // the data view's column name
    col_type type = col_type::text;
    int width = 0;               // text: most characters (0 = unlimited)
    int scale = 0;               // number: decimal places kept
    std::string db_column;       // column of the update table; empty: the same as name
    bool key = false;            // part of the update key
    bool updatable = false;
    std::string initial;         // "today()", "now()", "0", "1", a literal text; empty: null
    std::string format;          // display format
    std::string edit_mask;       // edit mask while editing
    std::string header;          // grid header / label text
    int display_width = 0;       // layout units in a grid (0: from width)
    std::vector<code_item> codes;  // code list: display texts for stored values
    bool check_box = false;      // codes[0] = on, codes[1] = off
    drop_down dddw;              // drop-down over another data view (empty name: none)
    bool required = false;       // null refused
    // Validation rule over the row with the typed text (ctx.gettext()); empty: none.
    std::function<bool(const row_ctx&)> rule;
    std::string rule_message;    // empty: the general message
    bool visible = true;
    // Grid heading's text colour (none: the system's). Last, so that the designated
    // initialisers of the definitions never skip over it.
    std::optional<report::rgb> header_color;
    lookup_def lookup;           // empty select: none
};

struct computed_def {
    std::string name;
    col_type type = col_type::number;
    int scale = 2;
    std::function<value(const row_ctx&)> expr;
    std::string format;
};

struct argument_def {
    std::string name;            // referred to as :name in the select
    col_type type = col_type::text;
};

enum class presentation_kind { grid, freeform, report };

struct data_view_def {
    std::string name;            // d_...
    std::string select;          // SQL; arguments as :name, bound as parameters
    std::vector<argument_def> arguments;
    std::vector<column_def> columns;
    std::vector<computed_def> computed;
    std::string update_table;    // empty: read only
    presentation_kind presentation = presentation_kind::grid;
    std::shared_ptr<report::layout> layout;  // bands (report) or placed items (free form)
    // Row colours in grids: striping and status colours.
    std::function<std::optional<report::rgb>(const row_ctx&)> row_color;
    std::function<std::optional<report::rgb>(const row_ctx&)> row_background;
    bool grid_lines = false;     // grids: lines between rows and columns on paper
    std::vector<std::pair<std::string, bool>> sort;  // client-side sort after retrieve (asc = true)
    // Statements update() sends ahead of its writes, in the same batch: locks the writes must
    // take first (the header of a line's document before the line), so that writers of one
    // document wait for each other in one order.
    std::function<std::vector<statement>(const data_view&)> lock_first;

    int column_index(std::string_view column) const;  // -1 when missing
    const column_def* column(std::string_view column) const;
    int computed_index(std::string_view name) const;
};

// The registry of definitions, filled at start-up by each subsystem. A name registered twice
// throws std::logic_error (at start-up, so the clash is seen at once).
// The source file that registered it is kept: a data view belongs to the subsystem whose folder
// registers it.
void register_data_view(std::shared_ptr<const data_view_def> def,
                        std::source_location where = std::source_location::current());
std::shared_ptr<const data_view_def> find_data_view(std::string_view name);
// Every registered name, in order.
std::vector<std::string> registered_data_views();
// The source file that registered `name` ("" when none did).
std::string registered_in(std::string_view name);

// Registers a definition from a static initialiser: `static data_view_registrar r{make_d_x};`
struct data_view_registrar {
    explicit data_view_registrar(std::function<data_view_def()> make,
                                 std::source_location where = std::source_location::current());
};

}  // namespace otkup::host
