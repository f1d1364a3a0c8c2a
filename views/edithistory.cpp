/*
 * Keeps undo and redo steps in one list split at done_: Record drops the undone tail, then either
 * grows the last step or appends one.
 */
#include "views/edithistory.h"

namespace korvane {

void TEditHistory::Record(TEditStep step, bool continueRun)
{
    if (done_ < steps_.size()) {
        if (saved_ > int64_t(done_))
            saved_ = -1; // the saved text was undone and is now replaced
        steps_.resize(done_);
    }
    // A step is not grown at the saved mark: done_ would still equal saved_ although the text had
    // changed.
    if (continueRun && done_ > 0 && step.Kind != ekOther && saved_ != int64_t(done_)) {
        TEditStep& last = steps_[done_ - 1];
        if (last.Kind == step.Kind && last.Pos + last.Inserted.size() == step.Pos) {
            last.Removed += step.Removed;
            last.Inserted += step.Inserted;
            return;
        }
    }
    steps_.push_back(std::move(step));
    ++done_;
    if (steps_.size() > MaxSteps) {
        steps_.erase(steps_.begin());
        --done_;
        saved_ = saved_ > 0 ? saved_ - 1 : -1;
    }
}

void TEditHistory::Clear()
{
    steps_.clear();
    done_ = 0;
    saved_ = 0;
}

} // namespace korvane
