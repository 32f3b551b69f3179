#pragma once
// Where the player's random choices come from, so tests can fix them.
#include <QtGlobal>
#include <random>

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A number from 0 to n - 1; n must be above 0.
    virtual int Below(int n) = 0;
};

// A Mersenne twister; seeded from the clock unless a seed is given.
class TwisterRandom : public RandomSource {
public:
    TwisterRandom();
    explicit TwisterRandom(quint32 seed) : engine_(seed) {}
    int Below(int n) override;

private:
    std::mt19937 engine_;
};
