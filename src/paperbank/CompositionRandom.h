#pragma once

#include <cstdint>

namespace korvo::paperbank {

// The random source of the composition algorithms, so that a fixed seed gives a fixed paper.
class CompositionRandom
{
public:
    virtual ~CompositionRandom() = default;
    // A whole number from 0 to bound - 1, each equally likely (0 when bound is 1 or less).
    virtual int below(int bound) = 0;
};

// A 32-bit linear congruential generator (multiplier 134775813, increment 1) that scales its state to
// the bound: small, fast and the same on every platform and compiler.
class SeededRandom final : public CompositionRandom
{
public:
    explicit SeededRandom(std::uint32_t seed) : m_state(seed) {}
    // Seeded from the clock.
    static SeededRandom fromClock();

    int below(int bound) override
    {
        m_state = m_state * 134775813u + 1u;
        if (bound <= 1)
            return 0;
        return int((std::uint64_t(m_state) * std::uint32_t(bound)) >> 32);
    }

private:
    std::uint32_t m_state;
};

} // namespace korvo::paperbank
