// Pieces of the host layer shared between its own files.
#pragma once

#include "host/host.h"

namespace host {

// SIGINT and SIGTERM only raise a flag; the next poll acts on it.
void install_signal_handlers();
bool take_quit_signal();

// The headless runner for TESSARO_SCRIPT; ends the program with status 2
// and a message when the script cannot be read or has a bad line.
Backend* make_script_backend(const char* path);

}  // namespace host
