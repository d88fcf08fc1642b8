// The "bench" batch mode: a fixed search whose node total fingerprints the search.
#pragma once

void run_bench();
