#pragma once
// The host's own windows and data views: the pick lists of the code checks and the date dialog.
namespace otkup::host {

// Registers them (once; later calls do nothing). The program and the tests call it at start-up.
void register_host_windows();

}  // namespace otkup::host
