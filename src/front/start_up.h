// What the program builds before anything else runs.
#pragma once

// The tables that are not constants (the sliding attacks, the evaluation's
// bitbase), built once: by the program, the tests and the fuzz driver alike.
// A later call waits for the first to finish and changes nothing.
void build_tables();
