#pragma once
// Record services: saving and deleting through a data view control, opening edit forms for a
// new row or the current row, locking columns, reading an item in its own type.
#include <functional>
#include <string_view>
#include <vector>

#include "host/db/transaction.h"
#include "host/db/value.h"
#include "host/ui/frame/structures.h"
#include "host/ui/frame/window.h"

namespace otkup::host {

class dw_control;
class data_view;

// Takes the editor's text, writes the control's pending changes and commits. 0 = saved.
// Any failure (a refused text, a failed write, a failed commit) is reported and answers -1;
// the buffers then stay as they were, so the user can save again. 1 is never answered.
int f_snimi(dw_control& dw);
// The same, with reads sent after the commit in its round trip (transaction::batch_options).
int f_snimi(dw_control& dw, std::vector<statement> then);
// Told of every data view f_snimi saved (document lists show their saved rows). The id removes it.
int add_saved_listener(std::function<void(const data_view&)> fn);
void remove_saved_listener(int id);
// Deletes the current row through the data view's update table and key and commits.
// 1 = deleted; -1 = nothing deleted (no current row, a failure, which is reported): the row
// is then shown again.
int f_brisi(dw_control& dw);
// After a deletion committed elsewhere: `dw` forgets `row`, or reads again when it holds other
// unsaved changes (they would be taken for the deletion's).
void forget_row(dw_control& dw, long row);

// Open the form class `form` as a sheet for a new row (izbor 1) / for the current row of
// s.dw (izbor 2), handing it a copy of `s`; the form's key column is `kljuc` unless it names
// its own. `into` then refers to the form. 1 = opened; -1 = nothing opened (an unknown class;
// for f_izmeni also no grid or no current row).
int f_dodaj(stru_azur s, std::string_view kljuc, std::string_view form, window_ref& into);
int f_izmeni(stru_azur s, std::string_view kljuc, std::string_view form, window_ref& into);

// Lock / unlock a column against typing.
void f_disable(dw_control& dw, std::string_view column);
void f_enable(dw_control& dw, std::string_view column);

// Retrieves the control and reports a failure (through of_check): the ancestors' own reads.
long retrieve_reported(dw_control& dw, const std::vector<value>& args = {});

// The item in its own type (null for a row or column that is not there).
value f_getitemany(const dw_control& dw, std::string_view column, long row);

}  // namespace otkup::host
