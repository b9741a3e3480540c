#pragma once
// Start-up of the host: its services wired to the user interface, the connection, the frame.
#include <string>

namespace otkup::host {

class w_proba_frame_t;

// Routes the transaction's reports and the data view controls' refusals through f_poruka,
// takes the workstation's short-date format and registers the host's own windows.
void install_host_services();
// Ends sqlca's read-only transaction whenever the event loop waits for the user (once
// installed; install_host_services does it).
void end_reads_between_actions();
// Connects sqlca; the password, when the server asks for one, is asked through the user
// interface and never kept.
bool connect_database(const std::string& conninfo);
// Opens the frame w_proba_frame (the parent of every sheet) and sets win_menu.
w_proba_frame_t* open_frame();
void close_frame();

}  // namespace otkup::host
