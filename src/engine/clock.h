#pragma once
// The engine's only source of time. Game code never reads the system clock.
//
// nowMs() is milliseconds since the engine started (monotonic); epochSeconds() is the
// wall clock in whole seconds. The run loop sets the frame time; while a timer fires,
// nowMs() reports that timer's due time, so callbacks see exact times on the virtual clock.
#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;
    virtual int64_t epochSeconds() const = 0;
    // True for a clock that moves only when the run loop advances it (headless, tests); the
    // real run loop paces its frames by RealClock::elapsedRealMs() instead.
    virtual bool isVirtual() const = 0;
};

// A clock that never ticks on its own: the run loop moves it frame by frame.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(int64_t startEpochSeconds = 1767225600) : m_startEpoch(startEpochSeconds) {}
    int64_t nowMs() const override { return m_nowMs; }
    int64_t epochSeconds() const override { return m_startEpoch + m_nowMs / 1000 + m_epochShift; }
    bool isVirtual() const override { return true; }
    void setNowMs(int64_t ms) { m_nowMs = ms; }
    // Moves the wall clock alone (a player setting the device clock); nowMs() is unaffected.
    void shiftEpoch(int64_t seconds) { m_epochShift += seconds; }

private:
    int64_t m_startEpoch;
    int64_t m_nowMs = 0;
    int64_t m_epochShift = 0;
};

// Real time: steady clock for nowMs(), system clock for epochSeconds().
class RealClock : public Clock {
public:
    RealClock();
    int64_t nowMs() const override { return m_frameMs; }
    int64_t epochSeconds() const override;
    bool isVirtual() const override { return false; }
    // Real milliseconds elapsed since construction (read by the run loop only).
    int64_t elapsedRealMs() const;
    void setNowMs(int64_t ms) { m_frameMs = ms; }

private:
    int64_t m_startSteadyNs;
    int64_t m_frameMs = 0;
};

}  // namespace engine
