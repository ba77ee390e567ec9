#include "random.h"

namespace engine {

int64_t Random::range(int64_t m, int64_t n) {
    if (n <= m) return m;
    std::uniform_int_distribution<int64_t> dist(m, n);
    return dist(m_gen);
}

double Random::unit() {
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    double v = dist(m_gen);
    // Some library versions can round up to 1; the range promised is [0, 1).
    return v < 1.0 ? v : 0.0;
}

}  // namespace engine
