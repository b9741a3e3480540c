#pragma once
// The date dialog: opened modally without a parameter, it answers a s_mat_uldat in
// message.object_parm: ret 1 and the date chosen, or ret 0 when left without one.
#include <optional>

#include "host/db/date.h"
#include "host/ui/controls/controls.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

class w_mat_uldat : public window {
    Q_OBJECT
public:
    w_mat_uldat();

    static_text* st_1 = nullptr;
    edit_mask* date_edit = nullptr;
    button* cb_ok = nullptr;
    button* cb_cancel = nullptr;

    void create() override;
    void open() override;
    void close() override;

    // Answers the date and closes.
    void answer(const date& d);
    // Leaves without a date.
    void cancel();

private:
    bool answered_ = false;
};

}  // namespace otkup::host
