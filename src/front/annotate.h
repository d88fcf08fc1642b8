// The annotate batch mode: PGN games in, the same games annotated by the
// engine out, several games side by side, each with an engine of its own.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Runs `kelvarin annotate` with the words after "annotate"; returns the exit
// status: 0, 1 where a game or file could not be read whole or the output not
// written, 2 for a command line that cannot be read, 130 when interrupted.
int annotate_command(const std::vector<std::string>& words, std::istream& in, std::ostream& out, std::ostream& err);
