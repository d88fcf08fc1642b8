// The UCI command loop.
#pragma once

class Engine;

// Reads commands from standard input until "quit" or the end of input, for
// the engine given (from the start position) or for a new one.
void uci_loop(Engine& engine);
void uci_loop();
void print_uci_reply();
