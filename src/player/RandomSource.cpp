/*
 * Draws uniformly distributed whole numbers from a Mersenne twister engine.
 */
#include "player/RandomSource.h"

#include "platform/Clock.h"

TwisterRandom::TwisterRandom() : engine_(quint32(CurrentClock().Now().toMSecsSinceEpoch())) {}

int TwisterRandom::Below(int n) {
    // The distribution includes both bounds, hence n - 1.
    return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}
