#pragma once
// The game's one random generator (a Mersenne twister). Seeded once at start; code that
// needs randomness draws from this one instance so a seed makes a run repeatable.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) : m_gen(seed) {}
    void seed(uint64_t s) { m_gen.seed(s); }
    // A whole number in [m, n] (n < m gives m).
    int64_t range(int64_t m, int64_t n);
    // A whole number in [1, n].
    int64_t upTo(int64_t n) { return range(1, n); }
    // A fraction in [0, 1).
    double unit();

private:
    std::mt19937_64 m_gen;
};

}  // namespace engine
