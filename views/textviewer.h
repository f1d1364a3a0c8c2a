#pragma once
// TTextViewer: a read-only scrolling view of a file or a text, for help
// texts and logs. Lines are laid out with the editor's cell rules (grapheme
// clusters, wide characters, tabs, U+FFFD for bytes that are not UTF-8,
// control pictures); a file is read in blocks and indexed only as far as it
// is shown, so a file of any size opens at once. Search finds a text
// forward or backward and shows the match selected. With Follow set the
// viewer looks at its file at most once a second (when the program's idle
// step asks, see PollFollowing) and shows the lines appended, staying at
// the end when it was there.
#include <chrono>
#include <cstdint>
#include <string>

#include "views/scroller.h"
#include "views/textsource.h"

namespace korvane {

class TTextViewer : public TScroller {
public:
    TTextViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);
    ~TTextViewer() override;

    int TabSize = 8;

    // Shows the file; false with errno set when it cannot be opened (the
    // view is then empty).
    bool OpenFile(const std::string& path);
    // Shows a text (UTF-8 bytes, or UTF-16).
    void SetText(std::string text);
    void SetText(std::u16string_view text);
    TTextSource& Source() { return source_; }

    // Follow the file's growth.
    void SetFollow(bool follow);
    bool Following() const { return follow_; }
    // Looks at the file when the last look is a second ago or more (or
    // always with force); true when new bytes showed up.
    bool Poll(bool force = false);
    // Polls every following viewer; the program's idle step calls it.
    static void PollFollowing();
    // True while some viewer follows its file: the idle step then wakes at
    // least once a second (drivers/eventwait.h), also without a limit.
    static bool AnyFollowing();

    // Looks for text from the match or top line onward (backward: before
    // it); the match is selected and scrolled into view. False when there
    // is none (nothing changes then).
    bool Search(std::u16string_view text, bool backward = false, bool ignoreCase = false);
    // The match: its line and its byte range in the whole text; none when
    // the line is npos.
    size_t MatchLine() const { return matchLine_; }
    size_t MatchBegin() const { return matchBegin_; }
    size_t MatchEnd() const { return matchEnd_; }

    void Done() override;
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    void ChangeBounds(const TRect& bounds) override;

    // Moves the top line (held to the lines there are); the end of the text
    // is found when asked for.
    void ScrollToLine(size_t line);
    void ScrollToEnd();

private:
    TTextSource source_;
    bool follow_ = false;
    std::chrono::steady_clock::time_point lastPoll_{};
    int widest_ = 0;
    size_t matchLine_ = size_t(-1), matchBegin_ = 0, matchEnd_ = 0;

    void Reload();
    void UpdateLimit();
    int32_t LinesForLimit();
    bool AtEnd();
};

} // namespace korvane
