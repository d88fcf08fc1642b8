// The "bench" batch mode: a fixed search whose node total fingerprints the search.
#pragma once

class UciOutput;

// The lines go to `out`.
void run_bench(UciOutput& out);
