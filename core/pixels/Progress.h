#pragma once
#include <functional>

// Long work tells how far it has come, from the thread that waits for it;
// a window shows that once the work has taken long enough to be noticed.
// Reports from other threads, and reports with no one listening, cost a
// comparison and go nowhere.

// fraction: how much of the present pass is done, 0 to 1; below 0 when
// that is not known (the work only says it goes on).
using ProgressSink = std::function<void(double fraction)>;

// Who listens from now on, on this thread; none: nobody. Returns the one
// listening before, to be put back.
ProgressSink ListenToProgress(ProgressSink sink);
void ReportProgress(double fraction);
// Whether anyone listens on this thread (work may then report in finer steps).
bool ProgressListened();
