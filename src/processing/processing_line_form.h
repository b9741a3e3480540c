#pragma once
// The ancestor of a processing document's line forms: the frame they are laid out in, the
// header they take the document from and the row id a new line is given.
#include <string>
#include <string_view>

#include "host/ancestors/w_azur1.h"

namespace otkup {

class processing_line_form : public host::w_azur1 {
    Q_OBJECT
public:
    explicit processing_line_form(std::string class_name);

    host::group_box* gb_1 = nullptr;

    std::string m_dokument, m_vrsta;
    int m_godina = 0;
    std::string m_sif_pal;  // the pallet code last accepted
    // A line of a posted document (or one that got no row id): shown, never written.
    bool read_only = false;

protected:
    // Sizes the form to `height`, with dw_1 showing `data_object` and the buttons under it.
    void lay_out(const char* data_object, int height);
    // Takes the document from the caller's header row; a posted document's line is read only.
    void take_header();
    // A new line gets the document and the next row id of `table`; a read only line is locked.
    void start_new_line(std::string_view table);
};

}  // namespace otkup
