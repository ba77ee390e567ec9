/*
 * Measures elapsed time against a steady baseline taken at construction, so system clock changes
 * affect only the wall-clock seconds.
 */
#include "clock.h"

#include <chrono>

namespace engine {

namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

RealClock::RealClock() : m_startSteadyNs(steadyNs()) {}

int64_t RealClock::epochSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Division drops the partial millisecond: 1,999,999 ns gives 1.
int64_t RealClock::elapsedRealMs() const { return (steadyNs() - m_startSteadyNs) / 1000000; }

}  // namespace engine
