// The UCI command loop.
#pragma once

// Reads commands from standard input until "quit" or the end of input.
void uci_loop();
void print_uci_reply();
