#pragma once
// Paints laid-out pages with QPainter: on a widget, a PDF writer or a printer. Coordinates come
// from the device's resolution, fonts are set in points, so a page looks the same on each.
#include <QPainter>
#include <QRectF>

#include <functional>
#include <string>
#include <vector>

#include "host/report/page_model.h"

class QPrinter;

namespace otkup::host::report {

// Paints `pg` with its top left corner at the painter's origin. dpi_x/dpi_y: the device's
// resolution; zoom: 1 = natural size. Primitives outside `clip` (device pixels) are skipped.
void paint_page(QPainter& p, const page& pg, double dpi_x, double dpi_y, double zoom = 1.0,
                const QRectF& clip = QRectF());

// Told before each page is painted: pages painted so far and of all; false stops the work.
using page_progress = std::function<bool(int done, int total)>;

// Writes the pages as a PDF (fonts embedded). False with a reason when the file cannot be
// written, or when `progress` stopped it (the unfinished file is removed).
bool write_pdf(const std::vector<page>& pages, const std::string& path, const std::string& title,
               std::string* error = nullptr, const page_progress& progress = {});

// Sends the pages to a printer, `copies` times over, collated. Stopped by `progress`, the job
// is aborted.
bool print_pages(const std::vector<page>& pages, QPrinter& printer, int copies, std::string* error = nullptr,
                 const page_progress& progress = {});

// What a stopped print and a stopped save say.
inline constexpr const char* print_cancelled = "Štampa je prekinuta.";
inline constexpr const char* pdf_cancelled = "Čuvanje PDF-a je prekinuto.";

}  // namespace otkup::host::report
