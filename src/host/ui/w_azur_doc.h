#pragma once
// The document list: as the register list, but "&Dodaj" and "I&zmeni" open the document
// window `s_azuriraj` (a w_azur_doc1) for a new document or for the current row's key.
#include "host/ui/w_azur.h"

namespace otkup::host {

class w_azur_doc : public w_azur {
    Q_OBJECT
public:
    explicit w_azur_doc(std::string class_name = "w_azur_doc");
};

}  // namespace otkup::host
