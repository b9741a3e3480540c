/*
 * Builds two data view definitions in code, fills a header control and a grid from one document,
 * and opens the line form over them. The constructor loads both controls. open_new and open_line
 * then share open, which passes pointers to those controls to the host function for adding or for
 * editing and takes the form back through into_. The controls must therefore outlive the form, and
 * into_ refers to the form opened last. Lines stored after construction need another retrieve
 * before open_line can find them.
 */
#include "line_fixture.h"

#include <QComboBox>

namespace otkup::testing {

namespace {

column_def column(std::string name, col_type t, int scale = 0) {
    column_def c;
    c.name = std::move(name);
    c.type = t;
    c.scale = scale;
    return c;
}

std::shared_ptr<data_view_def> header_view() {
    auto d = std::make_shared<data_view_def>();
    d->name = "test_line_header_view";
    d->select =
        "SELECT auto_id, dokument, vrsta, godina, datum, nalog, rj, komitent, u_pdv, status, radi_se_raspored"
        " FROM otkupm WHERE auto_id = :auto_id";
    d->arguments = {{"auto_id", col_type::number}};
    d->columns = {column("auto_id", col_type::integer), column("dokument", col_type::text),
                  column("vrsta", col_type::text),      column("godina", col_type::integer),
                  column("datum", col_type::date),      column("nalog", col_type::text),
                  column("rj", col_type::text),         column("komitent", col_type::text),
                  column("u_pdv", col_type::text),      column("status", col_type::integer),
                  column("radi_se_raspored", col_type::integer)};
    return d;
}

std::shared_ptr<data_view_def> lines_view() {
    auto d = std::make_shared<data_view_def>();
    d->name = "test_line_grid_view";
    // Callers know only the header's auto_id, so the lines are reached through the three columns
    // they share with the header.
    d->select =
        "SELECT otkupm1.auto_id, otkupm1.roba, otkupm1.kolicina FROM otkupm1 JOIN otkupm USING (dokument, vrsta, godina)"
        " WHERE otkupm.auto_id = :doc ORDER BY otkupm1.auto_id";
    d->arguments = {{"doc", col_type::number}};
    d->columns = {column("auto_id", col_type::integer), column("roba", col_type::text),
                  column("kolicina", col_type::number, 3)};
    d->columns[0].key = true;
    d->update_table = "otkupm1";
    return d;
}

}  // namespace

document_controls::document_controls(long doc) {
    header.set_data_object(header_view());
    header.set_transaction(sqlca());
    // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor does
    // not allow.
    EXPECT_EQ(header.retrieve({value(static_cast<long long>(doc))}), 1);
    lines.set_data_object(lines_view());
    lines.set_transaction(sqlca());
    lines.retrieve({value(static_cast<long long>(doc))});
}

w_otkupm1_d* document_controls::open(int izbor) {
    stru_azur s;
    s.dw = &lines;
    s.dw1 = &header;
    s.m_t = "5";
    // 1 adds a line; any other value edits the grid's current row, so open_line has to set that
    // row first.
    int r = izbor == 1 ? f_dodaj(s, "auto_id", "w_otkupm1_d", into_) : f_izmeni(s, "auto_id", "w_otkupm1_d", into_);
    EXPECT_EQ(r, 1);
    settle();
    auto* w = dynamic_cast<w_otkupm1_d*>(into_.data());
    // The result is null if into_ holds no line form, and callers have to test it. Otherwise the
    // window is shown and activated, because typing into its fields needs keyboard focus.
    if (w) {
        w->widget()->show();
        w->widget()->activateWindow();
        QApplication::processEvents();
    }
    return w;
}

w_otkupm1_d* document_controls::open_new() { return open(1); }

w_otkupm1_d* document_controls::open_line(long line) {
    long r = lines.dv().find([&](const row_ctx& c) { return c.integer("auto_id") == line; }, 1, lines.dv().row_count());
    EXPECT_GT(r, 0) << "line " << line << " is not in the grid";
    lines.set_row(r);
    return open(2);
}

void type(w_otkupm1_d& w, const char* column, const std::string& text) { type(*w.dw_1, column, text); }

}  // namespace otkup::testing
