#pragma once
// The grid control class of the host's document windows and panels: a data view control with a
// row variable of its own and a background colour that handlers read and paint.
#include <string>

#include "host/dataview/layout.h"
#include "host/ui/dw_control/dw_control.h"

namespace otkup::host {

// The platform's colour number of RGB(r, g, b): r + 256 g + 65536 b.
constexpr long rgb(int r, int g, int b) { return long(r) + 256L * g + 65536L * b; }

class d_grid : public dw_control {
    Q_OBJECT
public:
    d_grid(QWidget* parent, std::string name);

    long broj_reda = 0;  // a row the owning window keeps here

    // The class's getfocus handler; a window's handler of a d_grid extends it.
    virtual void getfocus() {}

    // Background of the data view, as the platform's colour number written in decimal digits.
    std::string background_color() const;
    void set_background_color(long color);
    void set_background_color(report::rgb c) { set_background_color(rgb(c.r, c.g, c.b)); }

private:
    long color_ = -1;  // -1: the system window background
};

}  // namespace otkup::host
