/*
 * Passes the class name on to w_azur and adds nothing else.
 */
#include "host/ui/w_azur_doc.h"

namespace otkup::host {

w_azur_doc::w_azur_doc(std::string class_name) : w_azur(std::move(class_name)) {}

}  // namespace otkup::host
