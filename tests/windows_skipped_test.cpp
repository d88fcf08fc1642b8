// The tests that drive the program as a separate process (over POSIX pipes,
// through fork and a shell) are not built for Windows. tools/windows.sh runs
// them instead from the Linux tests against kelvarin.exe under wine; here each
// suite is named, so that none is left out unseen.
#include <gtest/gtest.h>

namespace {

constexpr const char* DRIVEN_ELSEWHERE =
    "drives the program through POSIX pipes: run by the Linux tests against kelvarin.exe under wine "
    "(tools/windows.sh test)";

// One skipped test for each suite of the files left out.
#define KELVARIN_DRIVEN_ELSEWHERE(suite) \
  TEST(suite, DrivenFromLinuxAgainstTheExe) { GTEST_SKIP() << #suite " " << DRIVEN_ELSEWHERE; }

KELVARIN_DRIVEN_ELSEWHERE(BadInput)
KELVARIN_DRIVEN_ELSEWHERE(CommandLine)
KELVARIN_DRIVEN_ELSEWHERE(EvalText)
KELVARIN_DRIVEN_ELSEWHERE(FirstIterationEnds)
KELVARIN_DRIVEN_ELSEWHERE(FirstIterationProtocol)
KELVARIN_DRIVEN_ELSEWHERE(GuiProtocol)
KELVARIN_DRIVEN_ELSEWHERE(Protocol)
KELVARIN_DRIVEN_ELSEWHERE(ScoreLines)
KELVARIN_DRIVEN_ELSEWHERE(SearchProtocol)
KELVARIN_DRIVEN_ELSEWHERE(SearchThreadRaces)
KELVARIN_DRIVEN_ELSEWHERE(TableFiles)
KELVARIN_DRIVEN_ELSEWHERE(TablebaseProtocol)
KELVARIN_DRIVEN_ELSEWHERE(ThreadsProtocol)

}  // namespace
