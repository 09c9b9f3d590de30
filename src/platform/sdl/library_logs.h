#pragma once

namespace platform {

// Sends what SDL and the libraries below it print on their own into the
// engine's log instead of straight onto the terminal. SDL's own messages keep
// their weight (errors and warnings are shown, the rest goes to the log file);
// ALSA's and Wayland's messages, which they print while SDL probes for a
// sound card or a display that is not there ("cannot find card '0'",
// "XDG_RUNTIME_DIR is invalid"), go to the log file only: SDL reports the
// failure that matters itself, in one line.
//
// Called before SDL starts a subsystem; calling it again does nothing.
void RouteLibraryLogs();

}  // namespace platform
