// The "position" command.
#pragma once

#include <istream>

class Engine;
class UciOutput;

// Sets the engine's position from "startpos" or "fen ...", then the moves
// after "moves". A FEN the engine refuses, and the first word that is no
// legal move, each write one info string on `out`.
void position_command(UciOutput& out, Engine& engine, std::istream& words);
