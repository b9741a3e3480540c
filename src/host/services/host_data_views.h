#pragma once
// The host's own data views that the module's windows name: the drop-down lists of goods, units
// and partner accounts, the document window's calculation and VAT-book grids, the company
// headings nested in prints, the unit print of the registers, the partner card, the trade-book
// entry and print views and the stock module's processing print.
namespace otkup::host {

// Registers them (once; later calls do nothing). register_host_windows() calls it.
void register_host_data_views();

}  // namespace otkup::host
