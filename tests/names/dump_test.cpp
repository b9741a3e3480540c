// With OTKUP_DV_DUMP=dir, writes every registered data view to dir/<name>.txt: its definition
// (what can be printed of it; the rules and expressions only as present or not) and, for those
// without arguments, what it retrieves from the demo company, cell by cell as shown. Two builds
// whose dumps are equal define and show their data views alike. Skipped without the variable.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/dataview/data_view.h"
#include "support/qt_db_test.h"

namespace otkup::testing {
namespace {

using namespace otkup::host;

// There is no default branch, so a compiler that checks enum switches can point out a type added
// later. Until it gets a case here, such a type prints as a question mark.
const char* type_name(col_type t) {
    switch (t) {
    case col_type::text: return "text";
    case col_type::integer: return "integer";
    case col_type::number: return "number";
    case col_type::date: return "date";
    case col_type::datetime: return "datetime";
    case col_type::time: return "time";
    case col_type::boolean: return "boolean";
    }
    return "?";
}

// Writes one item on one line, so that a comparison of two dumps points at the item that changed.
// The arguments must follow the format string in order and type, since fprintf does not convert
// them: enums are cast to int and expressions reduced to bool. The background text is a temporary
// string, which lives until the whole fprintf call has finished, so its c_str() stays valid. An
// item without a background prints a dash.
void dump_item(FILE* f, const report::item& it) {
    std::fprintf(f, "    item %d %s %d,%d %dx%d text[%s] tip[%s] col[%s] expr %d fmt[%s] fmt_expr %d font %s %d %d%d%d "
                    "align %d color %d,%d,%d bg %s border %d pen %d to %d,%d corner %d wrap %d slide %d full %d vis %d "
                    "exprs %d%d%d nested[%s] args %zu tab %d protect %d\n",
                 int(it.kind), it.name.c_str(), it.x, it.y, it.width, it.height, it.text.c_str(), it.tooltip.c_str(),
                 it.column.c_str(), bool(it.expr), it.format.c_str(), bool(it.format_expr), it.font.face.c_str(),
                 it.font.points, it.font.bold, it.font.italic, it.font.underline, int(it.alignment), it.color.r,
                 it.color.g, it.color.b,
                 it.background ? (std::to_string(it.background->r) + "," + std::to_string(it.background->g) + "," +
                                  std::to_string(it.background->b)).c_str()
                               : "-",
                 it.border, it.pen_width, it.x2, it.y2, it.corner, it.wrap, it.slide_up, it.full_height,
                 bool(it.visible), bool(it.color_expr), bool(it.background_expr), bool(it.font_expr),
                 it.nested.c_str(), it.nested_args.size(), it.tab_order, it.protect);
}

// Keeps the definition's own order throughout, so reordered columns, bands or items show up as a
// difference even when their content is the same.
void dump_definition(FILE* f, const data_view_def& d) {
    std::fprintf(f, "name %s\npresentation %d\nupdate table %s\nselect %s\n", d.name.c_str(),
                 int(d.presentation), d.update_table.c_str(), d.select.c_str());
    for (const auto& a : d.arguments) std::fprintf(f, "argument %s %s\n", a.name.c_str(), type_name(a.type));
    for (const auto& c : d.columns) {
        // Text that may be empty or contain spaces stands in brackets, which keeps an empty format
        // distinguishable from a missing field.
        std::fprintf(f, "column %s %s w%d s%d db[%s] key %d upd %d init[%s] fmt[%s] mask[%s] head[%s] dw %d cb %d "
                        "dddw[%s %s %s %d] req %d rule %d msg[%s] vis %d\n",
                     c.name.c_str(), type_name(c.type), c.width, c.scale, c.db_column.c_str(), c.key, c.updatable,
                     c.initial.c_str(), c.format.c_str(), c.edit_mask.c_str(), c.header.c_str(), c.display_width,
                     c.check_box, c.dddw.data_view.c_str(), c.dddw.display_column.c_str(), c.dddw.data_column.c_str(),
                     c.dddw.width_percent, c.required, bool(c.rule), c.rule_message.c_str(), c.visible);
        for (const auto& k : c.codes) std::fprintf(f, "  code [%s] = %s\n", k.display.c_str(), k.data.str().c_str());
        // A lookup is printed only when it has a select, so columns without one add no empty line.
        if (!c.lookup.select.empty())
            std::fprintf(f, "  looked up by %s: %s\n", c.lookup.key.c_str(), c.lookup.select.c_str());
    }
    for (const auto& c : d.computed)
        std::fprintf(f, "computed %s %s s%d expr %d fmt[%s]\n", c.name.c_str(), type_name(c.type), c.scale,
                     bool(c.expr), c.format.c_str());
    for (const auto& s : d.sort) std::fprintf(f, "sort %s %d\n", s.first.c_str(), s.second);
    std::fprintf(f, "row colors %d %d grid lines %d lock first %d\n", bool(d.row_color), bool(d.row_background),
                 d.grid_lines, bool(d.lock_first));
    // A view without a layout ends here; bands and items exist only inside one.
    if (!d.layout) return;
    const report::layout& l = *d.layout;
    std::fprintf(f, "layout landscape %d margins %d %d %d %d nup %d/%d grid %d printpage %d title[%s]\n", l.landscape,
                 l.margin_left, l.margin_right, l.margin_top, l.margin_bottom, l.nup, l.nup_width, l.grid_lines,
                 bool(l.printpage), l.title.c_str());
    for (const auto& b : l.bands) {
        std::fprintf(f, "  band %d h%d level %d new page %d reset %d vis %d by", int(b.kind), b.height, b.level,
                     b.new_page, b.reset_page_count, bool(b.visible));
        for (const auto& g : b.group_by) std::fprintf(f, " %s", g.c_str());
        std::fprintf(f, "\n");
        // Items follow directly under their band, since an item's line does not name the band it
        // belongs to.
        for (const auto& it : b.items) dump_item(f, it);
    }
}

// Calls retrieve without arguments, so it suits only views that declare none; the caller checks
// that.
void dump_rows(FILE* f, data_view& dv) {
    const long n = dv.retrieve();
    std::fprintf(f, "rows %ld\n", n);
    const data_view_def& d = dv.def();
    // Rows count from 1. If retrieve answers zero or less, the number is still written and the
    // loop does not run, so an empty or failed retrieval remains visible in the dump.
    for (long r = 1; r <= n; ++r) {
        std::fprintf(f, "row %ld", r);
        // Columns are written as their display text, computed fields as the text of their value. A
        // changed format on a computed field therefore shows in the definition part and not in
        // these cells.
        for (const auto& c : d.columns) std::fprintf(f, " | %s", dv.display_text(r, c.name).c_str());
        for (const auto& c : d.computed) std::fprintf(f, " | %s", dv.get_item(r, c.name).str().c_str());
        std::fprintf(f, "\n");
    }
}

class dumps : public qt_db_test {};

TEST_F(dumps, every_data_view_to_a_folder) {
    // An unset variable gives a null pointer, which must be tested before a string is built from
    // it.
    const char* dir = std::getenv("OTKUP_DV_DUMP");
    if (!dir) GTEST_SKIP() << "OTKUP_DV_DUMP is not set";
    for (const std::string& n : registered_data_views()) {
        const std::string path = std::string(dir) + "/" + n + ".txt";
        // The folder has to exist already, because fopen creates the file but not its folder. An
        // earlier dump of the same name is replaced, while files of views no longer registered
        // stay behind, so a comparison should start from an empty folder.
        FILE* f = std::fopen(path.c_str(), "w");
        // Stops the whole test at the first file that cannot be opened, so an incomplete set of
        // dumps does not pass.
        ASSERT_NE(f, nullptr) << path;
        auto def = find_data_view(n);
        dump_definition(f, *def);
        // Views with arguments get their definition dumped but no rows, since there are no values
        // to retrieve them with.
        if (def->arguments.empty()) {
            data_view dv(def);
            dump_rows(f, dv);
            // Ends the transaction after each view, so that a failed select does not leave it
            // aborted for the views that follow.
            sqlca().rollback();
        }
        std::fclose(f);
    }
}

}  // namespace
}  // namespace otkup::testing
