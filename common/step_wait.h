#pragma once

// The waits of a step that the GUI thread runs from start to end (a login, a connection tick, a stop,
// a sign-out, a status refresh). A step's code reads as it would with a plain blocking wait, and the
// order it sees is the one a blocked thread sees, but the event loop keeps turning meanwhile: the
// window repaints and the system never takes the program for hung.
//
// What a blocked thread would have left waiting is held until the step has returned to the main
// event loop: the user's input (mouse, keys, wheel, a request to close the window) stays queued in
// the window system's queue, in order, because the loop turns with user input excluded; the
// program's own deferred work (an indicator update, a timer's handler) goes through `afterSteps`.
// No control handler can therefore run in the middle of a step.
//
// On a thread other than the application's, the waits are plain waits of that thread.

#include <QDeadlineTimer>

#include <chrono>
#include <functional>

namespace step_wait {

// Waits until `done()` holds or `deadline` expires, whichever comes first; true when `done()` held.
// `done()` is looked at again after every turn of the loop, so it must be cheap.
bool until(const std::function<bool()>& done, QDeadlineTimer deadline);

// Waits `duration` (nothing for zero or less).
void pause(std::chrono::milliseconds duration);

// True while a wait of a step runs on the application's thread.
bool waiting();

// Runs `work` at once when no wait of a step runs; otherwise holds it and runs it, after every other
// piece held before it, once the step has returned to the main event loop.
void afterSteps(std::function<void()> work);

} // namespace step_wait
