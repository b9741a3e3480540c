// What leaves the engine: a PDF read back with poppler's tools, the print dialog's preview, the
// screen view that shows the first rows before the rest is laid out, and generated grid prints.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <sstream>

#include "host/report/paint.h"
#include "host/report/print.h"
#include "host/report/report_view.h"
#include "report_support.h"
#include "support/page_dump.h"

namespace otkup::testing::report {
namespace {

// Runs the event loop until `done` or 20 s.
template <class F>
bool wait_for(F done) {
    // The dialog and the screen view finish their layout while events are handled, so a test has
    // to keep the loop turning instead of sleeping. Each turn may take up to 50 ms before the
    // condition is asked again.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Asked once more, so a condition met in the last turn still counts and only a real timeout
    // gives false.
    return done();
}

// Runs the command through the shell and collects its standard output. The exit status is not
// looked at: a tool that fails or is not installed shows up as empty or short text, on which the
// callers' expectations then fail.
std::string run(const std::string& cmd) {
    std::string out;
    // pclose as the deleter closes the pipe and waits for the child on every way out. It is not
    // called for a null pointer, so the early return is fine when popen fails.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
    return out;
}

// Reads the number after "Pages:" in what pdfinfo prints, or gives -1 when that line is missing,
// which no expected count can equal. The quotes keep a path with blanks together as one argument.
int pdf_pages(const std::string& path) {
    const std::string info = run("pdfinfo '" + path + "'");
    auto at = info.find("Pages:");
    // 6 is the length of "Pages:"; atoi skips the blanks that pad the number and stops at the end
    // of the line.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// One definition that uses three different fonts, a bold default face, Tahoma and Courier New, so
// the PDF has several to embed. Letters outside Latin-1 stand both in a fixed text and in the
// rows, and the footer needs the total page count.
std::shared_ptr<data_view_def> diacritics_def() {
    item title = text("t_title", "Šifarnik ambalaže – čćđšž ČĆĐŠŽ", 0, 0, 3000, 80);
    title.font.bold = true;
    title.font.points = 12;
    item tahoma = text("t_tahoma", "Robu predao", 0, 100, 1000);
    tahoma.font.face = "Tahoma";
    item mono = column("naziv", 1200, 0, 1500);
    mono.font.face = "Courier New";
    return make_def("pdf_view", {col("naziv"), col("iznos", col_type::number, 2)},
                    {make_band(band_kind::page_header, 200, {title, tahoma}),
                     make_band(band_kind::detail, 100, {column("iznos", 0, 0, 1000, 50, "#,##0.00"), mono}),
                     make_band(band_kind::footer, 100, {computed("strana", [](const row_ctx& x) {
                         return value("Strana " + std::to_string(x.page()) + " od " + std::to_string(x.page_count()));
                     }, 2600, 0)})});
}

TEST(report_output, pdf_reads_back_with_its_diacritics_and_embedded_fonts) {
    auto def = diacritics_def();
    data_view dv(def);
    // With about 40 rows to a page, 60 rows need two pages. The last amount, 60 * 1000, prints as
    // 60.000,00 and so also checks the thousands separator.
    for (int r = 1; r <= 60; ++r) {
        long n = dv.insert_row();
        dv.set_item(n, "naziv", "Proizvođač " + std::to_string(r) + " Šumadija");
        dv.set_item(n, "iznos", decimal(r * 1000));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("izvestaj.pdf").toStdString();
    std::string err;
    ASSERT_TRUE(write_pdf(dv, path, &err)) << err;

    EXPECT_EQ(pdf_pages(path), 2);
    // The closing "-" sends the text to standard output, where run can read it; -layout keeps
    // words that stand on one line of the page together.
    const std::string txt = run("pdftotext -layout '" + path + "' -");
    for (const char* want : {"Šifarnik ambalaže – čćđšž ČĆĐŠŽ", "Robu predao", "Proizvođač 1 Šumadija",
                             "Proizvođač 60 Šumadija", "60.000,00", "Strana 1 od 2", "Strana 2 od 2"})
        EXPECT_NE(txt.find(want), std::string::npos) << want << "\n" << txt.substr(0, 600);
    // pdffonts prints one line per font, with columns that say yes or no to being embedded.
    const std::string fonts = run("pdffonts '" + path + "'");
    int listed = 0;
    std::istringstream lines(fonts);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);  // the heading and its rule
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        ++listed;
        EXPECT_NE(line.find(" yes "), std::string::npos) << "not embedded: " << line;
    }
    EXPECT_GE(listed, 3) << fonts;  // sans (bold and regular), mono
    // Liberation fonts have the same metrics as Arial and Courier New and stand in for them. The
    // name is searched anywhere in the output because an embedded subset carries a prefix before
    // it.
    EXPECT_NE(fonts.find("Liberation"), std::string::npos) << fonts;
}

TEST(report_output, pdf_to_a_path_that_cannot_be_written_reports_it) {
    auto def = diacritics_def();
    data_view dv(def);
    std::string err;
    EXPECT_FALSE(write_pdf(dv, "/nonexistent-folder/x.pdf", &err));
    EXPECT_FALSE(err.empty());
    // Emptied first, or the message of the first failure would satisfy the check on the second.
    err.clear();
    EXPECT_FALSE(write_pdf(dv, "", &err));
    EXPECT_FALSE(err.empty());
}

TEST(report_output, print_dialog_previews_every_page_and_saves_pdf) {
    auto def = diacritics_def();
    data_view dv(def);
    // 90 rows at about 40 a page make three pages, few enough for the dialog to have them all as
    // soon as it is built.
    for (int r = 1; r <= 90; ++r) dv.set_item(dv.insert_row(), "naziv", "red " + std::to_string(r));
    w_print_dialog d(dv, 2, nullptr);
    EXPECT_EQ(d.pages().size(), 3u);
    EXPECT_EQ(d.copies(), 2);
    EXPECT_EQ(d.shown_page(), 1);
    d.show_page(3);
    EXPECT_EQ(d.shown_page(), 3);
    // A page past the end must not leave the preview on a page that does not exist; it stays on
    // the last one.
    d.show_page(99);
    EXPECT_EQ(d.shown_page(), 3);
    d.resize(700, 900);
    // grab renders the widget into a pixmap without showing it, so the preview's paint code runs
    // with no window on screen.
    QImage shot = d.grab().toImage();  // the preview paints without trouble
    EXPECT_FALSE(shot.isNull());
    QTemporaryDir dir;
    std::string err;
    ASSERT_TRUE(d.save_pdf(dir.filePath("p.pdf").toStdString(), &err)) << err;
    EXPECT_EQ(pdf_pages(dir.filePath("p.pdf").toStdString()), 3);
    // A data view with nothing retrieved still opens the dialog with one page.
    data_view empty(def);
    w_print_dialog e(empty, 1, nullptr);
    // The page header and footer still make a page, so the preview has something to show.
    EXPECT_EQ(e.pages().size(), 1u);
}

// Thousands of pages, each with its page sum and "Strana n od m" in the footer.
std::shared_ptr<data_view_def> long_print_def() {
    // Both footer values depend on the pages: the count is known only after the last one, and the
    // sum only once the page's own rows are settled. That makes this definition show the
    // difference between a page laid out early and a finished one.
    return make_def("long_text_view", {col("naziv"), col("iznos", col_type::number, 2)},
                    {make_band(band_kind::page_header, 100, {text("t_title", "Dugačak izveštaj", 0, 0, 2000)}),
                     make_band(band_kind::detail, 100, {column("naziv", 0, 0, 1500), column("iznos", 1600, 0, 800)}),
                     make_band(band_kind::footer, 100,
                               {computed("c_strana", [](const row_ctx& x) {
                                    return value("Strana " + std::to_string(x.page()) + " od " +
                                                 std::to_string(x.page_count()));
                                }, 2600, 0),
                                computed("c_prenos", [](const row_ctx& x) { return value(x.page_sum("iznos")); }, 0,
                                         0, "#,##0.00")})});
}

// Row r holds the amount r, so the sum of a page follows from its first and last row numbers
// alone; rows 1 to 40 would give 820.
void fill_long(data_view& dv, int rows) {
    for (int r = 1; r <= rows; ++r) {
        long n = dv.insert_row();
        dv.set_item(n, "naziv", "red " + std::to_string(r));
        dv.set_item(n, "iznos", decimal(r));
    }
}

TEST(report_output, preview_shows_page_one_first_and_ends_with_the_pages_of_a_whole_layout) {
    auto def = long_print_def();
    data_view dv(def);
    fill_long(dv, 60000);
    // The layout done in one go is the reference that the dialog's piecewise result has to match.
    const std::vector<page> whole = lay_out(dv);
    ASSERT_GT(whole.size(), 1000u);

    w_print_dialog d(dv, 1, nullptr);
    // Counts the signals instead of setting a flag, so a second, unwanted one would show.
    int finished = 0;
    QObject::connect(&d, &w_print_dialog::layout_finished, [&finished] { ++finished; });
    // Page 1 shows before the last page is laid out; its page values are not known yet.
    ASSERT_FALSE(d.layout_done());
    ASSERT_GE(d.pages_ready(), 1);
    // Guards the point of the test: were the whole layout finished inside the constructor, the
    // checks on an unfinished page 1 would mean nothing.
    EXPECT_LT(size_t(d.pages_ready()), whole.size());
    EXPECT_EQ(d.shown_page(), 1);
    const page& first = d.pages()[0];
    EXPECT_TRUE(first.contains_text("red 1"));
    // The footer's computed items are left out of the page altogether, rather than printed with a
    // provisional number.
    EXPECT_EQ(first.find("c_strana"), nullptr);
    EXPECT_EQ(first.find("c_prenos"), nullptr);
    // Pages not laid out yet cannot be turned to.
    d.show_page(int(whole.size()));
    // Whether or not the request is cut to the last page ready, the page shown must be one that
    // exists.
    EXPECT_LE(d.shown_page(), d.pages_ready());
    QImage shot = d.grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // Equality, not "at least one": a layout that reported its end twice would run into the
    // timeout here.
    ASSERT_TRUE(wait_for([&] { return finished == 1; }));
    EXPECT_TRUE(d.layout_done());
    ASSERT_EQ(d.pages().size(), whole.size());
    // Compares the text dump of every page, so a row lost or doubled where one piece of the layout
    // meets the next is found.
    EXPECT_EQ(otkup::testing::dump_text(d.pages()), otkup::testing::dump_text(whole));
    const std::string count = " od " + std::to_string(whole.size());
    // The dump above covers every page; this samples pages 1, 98, 195 and so on to check the
    // numbering itself, which two equally wrong layouts would not reveal.
    for (size_t i = 0; i < d.pages().size(); i += 97) {
        const primitive* s = d.pages()[i].find("c_strana");
        ASSERT_NE(s, nullptr) << "page " << i + 1;
        EXPECT_EQ(s->text, "Strana " + std::to_string(i + 1) + count);
    }
    // page 1 holds rows 1..n: its sum is theirs
    const page& p1 = d.pages()[0];
    long sum = 0;
    for (long r = p1.first_row; r <= p1.last_row; ++r) sum += r;
    EXPECT_EQ(p1.find("c_prenos")->text, format_item(value(decimal(sum)), col_type::number, "#,##0.00"));
    d.show_page(int(whole.size()));
    EXPECT_EQ(d.shown_page(), int(whole.size()));
    // Laid out in one go (printing, saving) the pages are the same again.
    w_print_dialog e(dv, 1, nullptr);
    // Completes the layout within the call, without the event loop, as saving and printing need
    // every page before they start.
    e.finish_layout();
    EXPECT_EQ(otkup::testing::dump_text(e.pages()), otkup::testing::dump_text(whole));
}

TEST(report_output, a_cancelled_save_or_print_stops_says_so_and_leaves_no_file) {
    auto def = long_print_def();
    data_view dv(def);
    // 3000 rows make some 75 pages, enough for progress to be reported and for a cancel to leave
    // work undone.
    fill_long(dv, 3000);
    QTemporaryDir dir;
    const std::string path = dir.filePath("prekid.pdf").toStdString();

    // Cancelled at its first report of progress, whether the pages were still being laid out
    // or already being written.
    w_print_dialog d(dv, 1, nullptr);
    int seen = 0;
    // The hook gets the progress dialog at each report, which lets the test press Cancel without a
    // user.
    d.on_progress = [&seen](QProgressDialog& p) {
        if (++seen == 1) p.cancel();
    };
    std::string err;
    EXPECT_FALSE(d.save_pdf(path, &err));
    EXPECT_EQ(err, pdf_cancelled);
    // A second report would mean that the work went on after the cancel.
    EXPECT_EQ(seen, 1);
    // A file cut short could be taken for the whole print, so none may remain.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    // Asked again, it saves every page.
    d.on_progress = nullptr;
    err.clear();
    ASSERT_TRUE(d.save_pdf(path, &err)) << err;
    EXPECT_TRUE(d.layout_done());
    EXPECT_EQ(pdf_pages(path), int(d.pages().size()));

    // Writing and printing stop at the page where they are told to.
    const std::vector<page> pages = lay_out(dv);
    const std::string half = dir.filePath("pola.pdf").toStdString();
    std::vector<int> told;
    // The callback gets the pages done and the total, and returns false to stop. It runs before
    // the first page with 0 and then after each page.
    auto stop_at_3 = [&told, &pages](int done, int total) {
        told.push_back(done);
        EXPECT_EQ(total, int(pages.size()));
        return done < 3;
    };
    err.clear();
    EXPECT_FALSE(write_pdf(pages, half, "pola", &err, stop_at_3));
    EXPECT_EQ(err, pdf_cancelled);
    // Told 0, 1, 2 and 3; the answer at 3 is false, so no report of a fourth page may follow.
    EXPECT_EQ(told, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(half)));

    // Printing into a PDF file goes through QPrinter like a real print but needs no printer on the
    // machine.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("stampa.pdf"));
    told.clear();
    err.clear();
    // Kept apart and checked after the call, since the total for a print counts copies as well as
    // pages.
    int total_told = 0;
    EXPECT_FALSE(print_pages(pages, printer, 2, &err, [&](int done, int total) {
        told.push_back(done);
        total_told = total;
        return done < 5;
    }));
    EXPECT_EQ(err, print_cancelled);
    // Two copies double the total, so progress runs on through the second copy instead of starting
    // again.
    EXPECT_EQ(total_told, int(pages.size()) * 2);
    // The last report is the one that was answered with false, so nothing was printed after it.
    EXPECT_EQ(told.back(), 5);
}

TEST(report_output, screen_view_shows_the_first_rows_before_the_layout_is_done) {
    auto def = diacritics_def();
    data_view dv(def);
    for (int r = 1; r <= 5000; ++r) dv.set_item(dv.insert_row(), "naziv", "red " + std::to_string(r));
    report_view view;
    view.resize(800, 600);
    // Must be set before the data view is given, because set_data_view lays out the first piece at
    // once. With 200 rows a piece, 5000 rows cannot be done in that first step.
    view.set_chunk_rows(200);
    int finished = 0;
    QObject::connect(&view, &report_view::layout_finished, [&finished] { ++finished; });
    view.set_data_view(&dv);
    // No event has been handled yet, so whatever is here was laid out inside set_data_view itself.
    ASSERT_NE(view.laid_out(), nullptr);
    EXPECT_FALSE(view.layout_done());
    EXPECT_GT(view.rows_laid_out(), 0);
    // Together with the check above: some rows are ready, but not all.
    EXPECT_LT(view.rows_laid_out(), 5000);
    EXPECT_NE(view.laid_out()->find_text("red 1"), nullptr);
    ASSERT_TRUE(wait_for([&] { return finished == 1; }));
    EXPECT_TRUE(view.layout_done());
    const page& p = *view.laid_out();
    // One long page: the page header once, every row, the footer once at the end.
    EXPECT_EQ(texts_of({p}, "t_title").size(), 1u);
    // On screen there are no page breaks, so all 5000 rows stand on this single page; texts_of
    // takes a list of pages, hence the braces.
    EXPECT_EQ(texts_of({p}, "naziv").size(), 5000u);
    auto strana = texts_of({p}, "strana");
    ASSERT_EQ(strana.size(), 1u);
    EXPECT_EQ(strana[0].text, "Strana 1 od 1");
    // The footer must wait for the last row; placed after the first piece it would stand in the
    // middle of the rows.
    EXPECT_GT(strana[0].y, texts_of({p}, "naziv").back().y);

    // A change of the rows lays it out again.
    dv.set_item(1, "naziv", "promenjeno");
    // Nobody asks the view to start again: the change in the data view does it, and the second
    // signal marks the end of that new layout.
    ASSERT_TRUE(wait_for([&] { return finished == 2; }));
    EXPECT_NE(view.laid_out()->find_text("promenjeno"), nullptr);
    // Letting go of the data view also drops the page made from it.
    view.set_data_view(nullptr);
    EXPECT_EQ(view.laid_out(), nullptr);
}

TEST(report_output, grids_without_bands_print_with_generated_ones) {
    // Built by hand without any layout, so the engine has to make the heading and detail bands
    // from the columns: their headers, widths, formats and visibility.
    auto def = std::make_shared<data_view_def>();
    def->name = "d_grid";
    column_def a = col("sif_amb");
    a.header = "Šifra";
    a.width = 10;
    column_def b = col("kol", col_type::number, 2);
    b.header = "Količina";
    b.format = "#,##0.00";
    column_def h = col("skrivena");
    // The column still holds data, and the rows below fill it, but neither a heading nor its
    // values may print.
    h.visible = false;
    def->columns = {a, b, h};
    data_view dv(def);
    fill(dv, {{"A1", decimal::of("1234.5"), "x"}, {"B2", decimal(2), "y"}});
    auto pages = lay_out(dv);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].texts(), (std::vector<std::string>{"Šifra", "Količina", "A1", "1.234,50", "B2", "2,00"}));
    const primitive* kol = pages[0].find("kol");
    const primitive* head = pages[0].find_text("Količina");
    ASSERT_TRUE(kol && head);
    // A number is set to the right without being asked for, while its cell still starts at the
    // same x as its heading.
    EXPECT_EQ(kol->alignment, align::right);
    EXPECT_EQ(kol->x, head->x);
    EXPECT_LT(pages[0].width, pages[0].height);

    // Too many columns for portrait: landscape.
    for (int i = 0; i < 30; ++i) {
        // 30 columns of width 20 ask for 600 on top of the first ones, far more than fits across
        // an upright page.
        column_def c = col("c" + std::to_string(i));
        c.width = 20;
        def->columns.push_back(c);
    }
    // A new data view is made after the columns were added, so its rows match the longer list. It
    // has no rows, yet still gives one page to measure.
    data_view wide(def);
    auto wp = lay_out(wide);
    EXPECT_GT(wp[0].width, wp[0].height);

    // A free form prints label and value lines for each row.
    auto ff = std::make_shared<data_view_def>(*def);
    ff->columns = {a, b};
    ff->presentation = presentation_kind::freeform;
    data_view form(ff);
    fill(form, {{"A1", decimal(5)}});
    // Label and value alternate, column by column, instead of all headings coming first.
    EXPECT_EQ(lay_out(form)[0].texts(), (std::vector<std::string>{"Šifra", "A1", "Količina", "5,00"}));

    // A free form with its own layout prints it, without the labels' accelerator marks.
    auto placed = std::make_shared<data_view_def>(*ff);
    // A copied definition shares its layout pointer, so a new layout is made and assigned instead
    // of changing one in place.
    auto fl = std::make_shared<layout>();
    // A single & only marks a shortcut key on screen and is dropped from the print, while a
    // doubled one stands for a real &: "R&&D" prints as "R&D".
    fl->bands = {make_band(band_kind::detail, 100, {text("t_1", "&Šifra:", 0, 0), column("sif_amb", 700, 0),
                                                    text("t_2", "R&&D", 1500, 0)})};
    placed->layout = fl;
    data_view pf(placed);
    fill(pf, {{"A1", decimal(5)}});
    EXPECT_EQ(lay_out(pf)[0].texts(), (std::vector<std::string>{"Šifra:", "A1", "R&D"}));
}

// What a grid's data view asks of its print: check boxes instead of the stored 1 / 0, the rows'
// colours behind them, lines between rows and columns; and pictures of a layout.
TEST(report_output, printed_grids_draw_check_boxes_row_colours_grid_lines_and_pictures) {
    auto def = std::make_shared<data_view_def>();
    def->name = "closed_pallets_sample_view";
    column_def pallet_code = col("sif_pal");
    pallet_code.header = "Paleta";
    pallet_code.width = 14;
    column_def closed = col("zatvorena", col_type::integer);
    closed.header = "Zatvorena";
    // With check_box set, the first code is the ticked value and the second the clear one.
    closed.codes = {{"", value(1)}, {"", value(0)}};
    closed.check_box = true;
    column_def used = col("koriscena", col_type::number, 6);
    used.header = "Koriscena";
    // The same pair as decimals, since this column is numeric with six places; the tick depends on
    // the value and not on how it is stored.
    used.codes = {{"", value(decimal(1))}, {"", value(decimal(0))}};
    used.check_box = true;
    def->columns = {pallet_code, closed, used};
    // Row numbers start at 1, so rows 1 and 3 are tinted and row 2 is white.
    def->row_background = [](const row_ctx& c) -> std::optional<rgb> {
        return c.row() % 2 == 0 ? rgb{255, 255, 255} : rgb{245, 245, 255};
    };
    // No value means no colour of its own, and the row keeps the default black.
    def->row_color = [](const row_ctx& c) -> std::optional<rgb> {
        return c.number("koriscena") == decimal(1) ? std::optional<rgb>(rgb{128, 0, 0}) : std::nullopt;
    };
    def->grid_lines = true;
    data_view dv(def);
    // The three rows cover both states and, in the last column of the third, a null, which must
    // leave the box clear without counting as an error.
    fill(dv, {{"P-1", int64_t(1), decimal(1)}, {"P-2", int64_t(0), decimal(0)}, {"P-3", int64_t(1), value()}});
    const std::vector<page> pages = lay_out(dv);
    ASSERT_EQ(pages.size(), 1u);
    const page& p = pages[0];
    // no caption and no digits: only the codes and headings are texts
    std::vector<std::string> shown;
    // Blank texts are passed over, so the check does not depend on whether a check box cell leaves
    // one behind.
    for (const std::string& t : p.texts())
        if (!t.empty()) shown.push_back(t);
    EXPECT_EQ(shown, (std::vector<std::string>{"Paleta", "Zatvorena", "Koriscena", "P-1", "P-2", "P-3"}));
    // Counts the primitives of one name and kind in one row; each comparison adds 0 or 1.
    auto of_row = [&](std::string_view name, prim_kind k, long row) {
        int n = 0;
        for (const primitive& it : p.items) n += it.name == name && it.kind == k && it.row == row;
        return n;
    };
    struct tcase {
        long row;
        int closed_ticks, used_ticks;  // ticked: two strokes; clear: none
    };
    // Row 3 has its first box ticked and its second, a null, clear: two strokes and none. The box
    // itself is drawn in every case.
    for (const tcase& c : {tcase{1, 2, 2}, tcase{2, 0, 0}, tcase{3, 2, 0}}) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        EXPECT_EQ(of_row("zatvorena", prim_kind::rectangle, c.row), 1);
        EXPECT_EQ(of_row("koriscena", prim_kind::rectangle, c.row), 1);
        EXPECT_EQ(of_row("zatvorena_tick", prim_kind::line, c.row), c.closed_ticks);
        EXPECT_EQ(of_row("koriscena_tick", prim_kind::line, c.row), c.used_ticks);
    }
    // the box is square on paper and stands inside its cell
    const primitive* box = nullptr;
    // There is one such box per row, and the loop keeps the last; all are made from the same
    // column.
    for (const primitive& it : p.items)
        if (it.name == "zatvorena" && it.kind == prim_kind::rectangle) box = &it;
    ASSERT_NE(box, nullptr);
    // A unit across and a unit down are different lengths on paper, so width and height are
    // compared in points. The tolerance allows for rounding to whole units.
    EXPECT_NEAR(box->width * unit::pt_across, box->height * unit::pt_down, 0.3);
    // striping and the row's text colour
    std::vector<std::optional<rgb>> fills;
    for (const primitive& it : p.items)
        if (it.name == "r_row") fills.push_back(it.fill);
    // In row order: tinted, white, tinted.
    EXPECT_EQ(fills, (std::vector<std::optional<rgb>>{rgb{245, 245, 255}, rgb{255, 255, 255}, rgb{245, 245, 255}}));
    EXPECT_EQ(p.find_text("P-1")->color, (rgb{128, 0, 0}));
    EXPECT_EQ(p.find_text("P-2")->color, (rgb{0, 0, 0}));
    // a line under every row and one at every column edge
    int row_lines = 0, col_lines = 0;
    for (const primitive& it : p.items) {
        row_lines += it.name == "l_grid_row";
        col_lines += it.name == "l_grid_col";
    }
    EXPECT_EQ(row_lines, 3);
    // Three columns have four edges, drawn for the heading and for three rows: 4 * 4 = 16.
    EXPECT_EQ(col_lines, 4 * (1 + 3));  // four edges, in the heading and in each row

    // a layout's picture prints from its file
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string png = dir.filePath("znak.png").toStdString();
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(png)));
    item pic;
    pic.kind = item_kind::picture;
    pic.name = "p_znak";
    // For a picture item the text is the path of the file.
    pic.text = png;
    pic.x = 0, pic.y = 0, pic.width = 200, pic.height = 200;
    auto with_picture = make_def("sign_view", {col("naziv")}, {make_band(band_kind::page_header, 220, {pic})});
    data_view pv(with_picture);
    const std::vector<page> pp = lay_out(pv);
    // No row was inserted; the page header alone makes the page that carries the picture.
    ASSERT_EQ(pp.size(), 1u);
    const primitive* shown_pic = nullptr;
    for (const primitive& it : pp[0].items)
        if (it.kind == prim_kind::picture) shown_pic = &it;
    ASSERT_NE(shown_pic, nullptr);
    EXPECT_EQ(shown_pic->text, png);
    // painted: the red of the picture is on the page
    QImage sheet(600, 800, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read, as QPainter must be finished
        // with its device first.
        QPainter painter(&sheet);
        paint_page(painter, pp[0], 72, 72);
    }
    const double k = unit::pt_across;  // 72 dpi: a unit is `k` pixels across
    // The centre of the picture: the margins of 110 and 96, plus half of its 200 units each way.
    const QColor mid = sheet.pixelColor(int((110 + 100) * k), int((96 + 100) * unit::pt_down));
    // Limits instead of pure red leave room for smoothing when the 40 pixel image is scaled.
    EXPECT_GT(mid.red(), 200);
    EXPECT_LT(mid.green(), 60);
    // a picture whose file is missing or no picture prints nothing
    for (const char* bad : {"/nonexistent/znak.png", "", "/etc/hostname"}) {
        // Only the path in the finished page is changed. That is enough because the file is opened
        // when the page is painted, not when it is laid out.
        page broken = pp[0];
        for (primitive& it : broken.items)
            if (it.kind == prim_kind::picture) it.text = bad;
        QImage blank(600, 800, QImage::Format_RGB32);
        blank.fill(Qt::white);
        {
            QPainter painter(&blank);
            paint_page(painter, broken, 72, 72);
        }
        EXPECT_EQ(blank.pixelColor(int((110 + 100) * k), int((96 + 100) * unit::pt_down)), QColor(Qt::white)) << bad;
    }
    // Only when the variable names a folder are the grid and the picture page also written out as
    // a PDF to look at; an ordinary run leaves no file.
    if (const char* out = std::getenv("OTKUP_PRINT_DIR")) {
        std::vector<page> both = pages;
        both.push_back(pp[0]);
        EXPECT_TRUE(write_pdf(both, std::string(out) + "/printed_grid.pdf", "closed_pallets_sample_view"));
    }
}

}  // namespace
}  // namespace otkup::testing::report
