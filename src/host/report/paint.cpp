/*
 * Turns pages of primitives into QPainter calls and runs that painting for a PDF file and for a
 * printer. paint_page scales layout units to device pixels and draws the items in list order, so
 * later ones cover earlier ones. write_pdf and print_pages both lay an A4 sheet without device
 * margins, begin a painter, and then for each page ask `progress`, move to a new sheet and call
 * paint_page. Beginning the painter already opens the first sheet, so only later pages ask for a
 * new one.
 */
#include "host/report/paint.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

#include "host/report/fonts.h"

namespace otkup::host::report {

namespace {
// Out-of-range parts are clamped because QColor would make an invalid colour of them: 300 becomes
// 255, -5 becomes 0.
QColor qcolor(const rgb& c) { return QColor(std::clamp(c.r, 0, 255), std::clamp(c.g, 0, 255), std::clamp(c.b, 0, 255)); }

// Gives the horizontal part only; paint_page adds the top alignment.
Qt::Alignment qalign(align a) {
    switch (a) {
        case align::center: return Qt::AlignHCenter;
        case align::right: return Qt::AlignRight;
        case align::justify: return Qt::AlignJustify;
        default: return Qt::AlignLeft;
    }
}

QPageLayout::Orientation orientation_of(const page& p) {
    return p.width > p.height ? QPageLayout::Landscape : QPageLayout::Portrait;
}
}  // namespace

void paint_page(QPainter& p, const page& pg, double dpi_x, double dpi_y, double zoom, const QRectF& clip) {
    // Units to points, points to inches, inches to pixels: were a unit 0.72 pt, 100 dpi and zoom 2
    // would give 0.72 / 72 * 100 * 2 = 2 pixels. Across and down have factors of their own, so x
    // and y must not share one.
    const double kx = unit::pt_across / 72.0 * dpi_x * zoom;  // device pixels per unit
    const double ky = unit::pt_down / 72.0 * dpi_y * zoom;
    auto R = [&](double x, double y, double w, double h) { return QRectF(x * kx, y * ky, w * kx, h * ky); };
    const double min_pen = 1.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const primitive& it : pg.items) {
        // A line may run in either direction, so its ends are sorted here. For lines this box
        // serves only the clip test below.
        QRectF box = it.kind == prim_kind::line
                         ? QRectF(QPointF(std::min(it.x, it.x2) * kx, std::min(it.y, it.y2) * ky),
                                  QPointF(std::max(it.x, it.x2) * kx + 1, std::max(it.y, it.y2) * ky + 1))
                         : R(it.x, it.y, it.width, it.height);
        // A null clip paints everything. The 2 pixels around the box leave room for a pen that
        // straddles its edge.
        if (!clip.isNull() && !clip.intersects(box.adjusted(-2, -2, 2, 2))) continue;
        QPen pen(qcolor(it.color));
        // The width follows kx for lines in both directions, and never falls below one device
        // pixel at small zooms.
        pen.setWidthF(std::max(min_pen, it.pen_width * kx));
        switch (it.kind) {
            case prim_kind::line:
                p.setPen(pen);
                p.drawLine(QPointF(it.x * kx, it.y * ky), QPointF(it.x2 * kx, it.y2 * ky));
                break;
            case prim_kind::rectangle:
            case prim_kind::round_rectangle:
                p.setPen(pen);
                p.setBrush(it.fill ? QBrush(qcolor(*it.fill)) : QBrush(Qt::NoBrush));
                if (it.kind == prim_kind::rectangle) p.drawRect(box);
                else p.drawRoundedRect(box, it.corner * kx, it.corner * ky);
                // drawRect fills with the current brush, so a brush left set here would paint over
                // the background of the next bordered text.
                p.setBrush(Qt::NoBrush);
                break;
            case prim_kind::picture: {
                // a picture that cannot be read prints nothing
                QImage img(QString::fromStdString(it.text));
                // The image is stretched to the box; its own proportions are not kept.
                if (!img.isNull()) p.drawImage(box, img);
                break;
            }
            case prim_kind::text: {
                // Background, then border, then text: each is painted over the one before.
                if (it.fill) p.fillRect(box, qcolor(*it.fill));
                if (it.border) {
                    QPen bp(qcolor(it.color));
                    bp.setWidthF(std::max(min_pen, kx));
                    p.setPen(bp);
                    p.drawRect(box);
                }
                // Only zoom scales the font, as Qt turns points into pixels by the device's own
                // resolution. dpi_x and dpi_y must therefore be that device's, or texts and boxes
                // drift apart.
                p.setFont(qfont(it.font, zoom));
                p.setPen(qcolor(it.color));
                // Lines were broken during layout, so Qt must not wrap again; a text slightly
                // wider than its box runs over the edge instead of being cut.
                const int flags = int(qalign(it.alignment) | Qt::AlignTop) | Qt::TextSingleLine | Qt::TextDontClip;
                if (it.lines.empty()) {
                    p.drawText(box, flags, QString::fromStdString(it.text));
                } else {
                    for (size_t i = 0; i < it.lines.size(); ++i)
                        p.drawText(R(it.x, it.y + double(i) * it.line_height, it.width, it.line_height), flags,
                                   QString::fromStdString(it.lines[i]));
                }
                break;
            }
        }
    }
    p.restore();
}

bool write_pdf(const std::vector<page>& pages, const std::string& path, const std::string& title, std::string* error,
               const page_progress& progress) {
    QString file = QString::fromStdString(path);
    if (file.isEmpty()) {
        if (error) *error = "Nije zadat naziv datoteke.";
        return false;
    }
    QPdfWriter w(file);
    w.setResolution(1200);
    w.setTitle(QString::fromStdString(title));
    w.setCreator(QStringLiteral("otkup"));
    const page first = pages.empty() ? page{} : pages.front();
    // Item positions already include the report's margins, so the device adds none. The first
    // sheet's orientation has to be set before begin() opens it.
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation_of(first), QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&w)) {
        if (error) *error = "Datoteka " + path + " ne može da se upiše.";
        return false;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        // Three pages give (0,3), (1,3), (2,3), and (3,3) after the loop, where the answer no
        // longer matters.
        if (progress && !progress(int(i), int(pages.size()))) {
            // The painter ends first so that the writer lets go of the file before it is removed.
            p.end();
            QFile::remove(file);
            if (error) *error = pdf_cancelled;
            return false;
        }
        if (i > 0) {
            // Orientation applies to the sheet that newPage() starts, so it is set before that
            // call.
            w.setPageOrientation(orientation_of(pages[i]));
            w.newPage();
        }
        paint_page(p, pages[i], w.resolution(), w.resolution());
    }
    p.end();
    if (progress) progress(int(pages.size()), int(pages.size()));
    // Checked after end(), when the writer has finished its output; a missing or empty file counts
    // as a failure.
    if (!QFileInfo(file).exists() || QFileInfo(file).size() == 0) {
        if (error) *error = "Datoteka " + path + " ne može da se upiše.";
        return false;
    }
    return true;
}

bool print_pages(const std::vector<page>& pages, QPrinter& printer, int copies, std::string* error,
                 const page_progress& progress) {
    // Zero or a negative number still prints one copy.
    copies = std::clamp(copies, 1, 999);
    printer.setFullPage(true);
    printer.setCopyCount(1);  // copies are sent as pages, so every driver prints them
    const page first = pages.empty() ? page{} : pages.front();
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation_of(first), QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&printer)) {
        if (error) *error = "Štampač nije dostupan.";
        return false;
    }
    bool firstpage = true;
    // Progress counts sheets over all copies: 3 pages in 2 copies run from 0 to 6.
    const int total = int(pages.size()) * copies;
    int done = 0;
    for (int c = 0; c < copies; ++c) {
        for (const page& pg : pages) {
            if (progress && !progress(done, total)) {
                // Aborted before the painter ends, since ending first would complete the job.
                printer.abort();
                p.end();
                if (error) *error = print_cancelled;
                return false;
            }
            ++done;
            // A printer that refuses a new page is reported with the same message as a stopped
            // print.
            if (!firstpage && !printer.newPage()) {
                if (error) *error = print_cancelled;
                p.end();
                return false;
            }
            firstpage = false;
            // The logical resolution is the one Qt sizes fonts by, which keeps texts in step with
            // their boxes.
            paint_page(p, pg, printer.logicalDpiX(), printer.logicalDpiY());
        }
    }
    p.end();
    if (progress) progress(total, total);
    return true;
}

}  // namespace otkup::host::report
