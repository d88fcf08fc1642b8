// The "position" command.
#pragma once

#include <istream>

class Engine;

// Sets the engine's position from "startpos" or "fen ...", then the moves
// after "moves". A FEN the engine refuses, and the first word that is no
// legal move, each print one info string.
void position_command(Engine& engine, std::istream& words);
