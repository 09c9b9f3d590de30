#pragma once

#include "app_options.h"

namespace app {

// Opens the window on the home screen (or the demo scene) and runs the
// engine until the window is closed, the game quits or the frames asked for
// have run. Returns the process exit code: 0 done, 1 the window or renderer
// could not start, 2 no display or a bad asset folder (a message on
// standard error says which).
int RunGame(const Options& options);

}  // namespace app
