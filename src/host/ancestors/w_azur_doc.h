#pragma once
// The document list: as the register list, but "&Dodaj" and "I&zmeni" open the document
// window `s_azuriraj` (a w_azur_doc1) for a new document or for the current row's key.
// A document saved in its window shows in the list: that row is read again (or added).
#include "host/ancestors/w_azur.h"

namespace otkup::host {

class w_azur_doc : public w_azur {
    Q_OBJECT
public:
    explicit w_azur_doc(std::string class_name = "w_azur_doc");

    // False for a list that stays as it was read until its own handlers read it again.
    bool reread_saved_rows = true;
    // Reads the row of `key` (the list's `kljuc`) again, or adds it when the list does not
    // hold it; the current row stays where it was. False when it could not be read.
    bool show_saved_row(const value& key);

protected:
    // The current row when its document may be deleted: there is one, the deletion is
    // confirmed and the document is not posted (which is said); 0 otherwise.
    long row_to_delete();
};

}  // namespace otkup::host
