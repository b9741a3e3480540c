#pragma once
// Paints laid-out pages with QPainter: on a widget, a PDF writer or a printer. Coordinates come
// from the device's resolution, fonts are set in points, so a page looks the same on each.
#include <QPainter>
#include <QRectF>

#include <string>
#include <vector>

#include "host/report/page_model.h"

class QPrinter;

namespace otkup::host::report {

// Paints `pg` with its top left corner at the painter's origin. dpi_x/dpi_y: the device's
// resolution; zoom: 1 = natural size. Primitives outside `clip` (device pixels) are skipped.
void paint_page(QPainter& p, const page& pg, double dpi_x, double dpi_y, double zoom = 1.0,
                const QRectF& clip = QRectF());

// Writes the pages as a PDF (fonts embedded). False with a reason when the file cannot be written.
bool write_pdf(const std::vector<page>& pages, const std::string& path, const std::string& title,
               std::string* error = nullptr);

// Sends the pages to a printer, `copies` times over, collated.
bool print_pages(const std::vector<page>& pages, QPrinter& printer, int copies, std::string* error = nullptr);

}  // namespace otkup::host::report
