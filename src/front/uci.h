// The UCI command loop.
#pragma once

class Engine;
class UciOutput;

// Reads commands from standard input until "quit" or the end of input, for
// the engine given (from the start position) or for a new one, and writes
// the replies on `out`.
void uci_loop(Engine& engine, UciOutput& out);
void uci_loop(UciOutput& out);
// The reply to "uci": the engine's name, its author and its options.
void print_uci_reply(UciOutput& out);
