/*
 * Keeps the grid's background as a colour number and mirrors it into the palette; while the number
 * is negative, reading falls back to the palette's Base colour.
 */
#include "host/ui/dw_control/d_grid.h"

#include <QPalette>

namespace otkup::host {

d_grid::d_grid(QWidget* parent, std::string name) : dw_control(parent, std::move(name)) {}

std::string d_grid::background_color() const {
    if (color_ >= 0) return std::to_string(color_);
    QColor c = palette().color(QPalette::Base);
    return std::to_string(rgb(c.red(), c.green(), c.blue()));
}

void d_grid::set_background_color(long color) {
    color_ = color;
    // Red is the low byte: 255 is pure red, 65280 pure green.
    QColor c(int(color & 0xff), int((color >> 8) & 0xff), int((color >> 16) & 0xff));
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    setPalette(p);
    setAutoFillBackground(true);
    update();
}

}  // namespace otkup::host
