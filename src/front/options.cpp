// Option values and the "setoption" command.
#include "front/options.h"

int32_t Hash = 16;
int32_t Contempt = 25;
bool Ponder = false;
bool UCI_LimitStrength = false;
int32_t UCI_Elo = 1500;
