#pragma once
// A modeless window with work of its own that keeps itself open while that work runs (the
// CD copy window during a copy). The end of a run (a "Stop" file, a termination signal)
// cannot wait for it: it stops the work, removes what the work left unfinished, and
// closes the window. User-interface thread only.
class RunEndWindow {
public:
    virtual ~RunEndWindow() = default;
    // Returns with the work stopped and the window closed.
    virtual void CloseAtRunEnd() = 0;
};
