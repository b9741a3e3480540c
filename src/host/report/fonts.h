#pragma once
// Fonts of reports: the faces definitions name resolve to installed metric-compatible families,
// and texts are measured at one fixed logical resolution, so that a layout is the same offscreen,
// on screen and on paper. Needs a QGuiApplication; GUI thread only.
#include <QFont>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

#include "host/dataview/layout.h"

namespace otkup::host::report {

// "Arial" -> "Liberation Sans", "Tahoma" -> Wine's "Tahoma" (else "DejaVu Sans"),
// "Courier New" -> "Liberation Mono".
QString resolved_family(std::string_view face);
// The font at its size in points times `scale`, unhinted so that widths do not depend on the device.
QFont qfont(const font_def& f, double scale = 1.0);

// Widths in layout units across, heights in layout units down.
double text_width(const font_def& f, std::string_view text);
int line_height(const font_def& f);
// Breaks text into lines that fit `width` units: at blanks where it can, inside a word where a
// word alone is too wide; explicit line breaks are kept.
std::vector<std::string> wrap_text(const font_def& f, std::string_view text, int width);

}  // namespace otkup::host::report
