#pragma once
// TEditHistory: the undo and redo steps of an editor. A step replaced the
// bytes `Removed` at `Pos` with `Inserted`; undoing puts them back. Typing
// and pasting grow the last step while the run goes on, so a run of typed
// characters (or one paste, however many events it came in) is one step.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

enum TEditKind : uint8_t { ekOther, ekTyping, ekPaste };

struct TEditStep {
    size_t Pos = 0;
    std::string Removed;
    std::string Inserted;
    TEditKind Kind = ekOther;
    size_t CaretBefore = 0, AnchorBefore = 0; // put back by undo
};

class TEditHistory {
public:
    // Steps kept; the oldest go first.
    static constexpr size_t MaxSteps = 10000;

    // Records an edit; a typing or paste edit that continues the open run
    // of its kind joins the last step. Drops the steps that were undone.
    void Record(TEditStep step, bool continueRun);
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // The step to undo (moves back over it) or to redo (moves over it).
    const TEditStep& Undo() { return steps_[--done_]; }
    const TEditStep& Redo() { return steps_[done_++]; }
    // The text as it is now is the saved one.
    void MarkSaved() { saved_ = int64_t(done_); }
    bool Modified() const { return saved_ != int64_t(done_); }
    void Clear();

private:
    std::vector<TEditStep> steps_;
    size_t done_ = 0;     // steps [0, done_) are in the text
    int64_t saved_ = 0;   // done_ when last saved; -1: no longer reachable
};

} // namespace korvane
