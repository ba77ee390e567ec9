#pragma once
// What the game's rules announce about the player's progress. The rules own the counts and
// only announce them; the modules above listen (the game network's module turns them into
// scores and achievements, the leaderboard store into a refetch). The Game wires the
// listeners at construction.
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

// What the question store announces once the server accepted an answer's results: the
// friends' leaderboards (screens' leaderboard store) listen, since their counts changed.
class ResultsListener {
public:
    virtual ~ResultsListener() = default;
    virtual void resultsReported() = 0;
};

}  // namespace quibbly
