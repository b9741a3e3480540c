#pragma once
// The two VAT input books a document's rows are written to: purchase and goods processing
// both rebuild their rows of one of them.

namespace otkup {

enum class vat_book {
    k_pdvu,       // the input book (for a purchase intake of kind 2 also k_pdvi)
    k_pdvu_temp,  // its working copy only
};

}  // namespace otkup
