#pragma once

#include <algorithm>

// Waiting time before retry number `attempt` (1 for the first): 2, 4, 8 ... seconds, so a
// server that is briefly away gets time to come back without the script waiting long when
// it is only one file.
inline int retryDelayMs(int attempt)
{
    const int exponent = std::clamp(attempt, 1, 20);
    return 1000 * (1 << exponent);
}
