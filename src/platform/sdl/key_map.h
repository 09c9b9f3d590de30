#pragma once

#include "engine/input_types.h"

namespace platform {

// The engine key for an SDL keycode; Key::Unknown for keys the engine has no name for.
engine::Key KeyFromSdl(int keycode);

}  // namespace platform
