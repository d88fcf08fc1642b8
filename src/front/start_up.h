// What the program builds before anything else runs.
#pragma once

// The tables every layer reads (attacks, keys, piece-square values, the
// evaluation's), built once: by the program, the tests and the fuzz driver
// alike. A later call waits for the first to finish and changes nothing.
void build_tables();
