#pragma once
// What the game's rules announce about the player's progress. The rules own the counts and
// only announce them; the game network's module listens and turns them into scores and
// achievements. The Game wires the listener.
#include <cstdint>

namespace quibbly {

class ProgressListener {
public:
    virtual ~ProgressListener() = default;
    // A lie was identified and saved; identifiedInAll counts every lie identified so far.
    virtual void lieIdentified(int64_t identifiedInAll) = 0;
    // A quiz template was completed and saved; completedInAll counts every completed one.
    virtual void templateCompleted(int64_t completedInAll) = 0;
};

}  // namespace quibbly
