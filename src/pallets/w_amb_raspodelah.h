#pragma once
// The crates of one purchase line, each movement with the crates of its kind not yet on pallets.
// The allocation form opens it modally with its record; the list answers the same record with
// the chosen kind and that number filled in (message.object_parm).
#include <string>

#include "host/ancestors/w_help.h"
#include "shell/stru_azur_otkup_amb.h"

namespace otkup {

class w_amb_raspodelah : public host::w_help {
    Q_OBJECT
public:
    w_amb_raspodelah();

    stru_azur_otkup_amb amb_stru;  // received at opening, answered when the list closes

    void create() override;
    // Replaces the ancestor's: keeps the record and lists the line's crate movements.
    void open() override;
    // Replaces the ancestor's: answers the current row (the first one right after opening).
    void cb_izlaz_clicked() override;
    void dw_browse_doubleclicked(long row, const std::string& column) override;
    // However the list is left, the caller gets the record back with the current row's answer.
    void close() override;

private:
    void answer();
    bool answered_ = false;
};

}  // namespace otkup
