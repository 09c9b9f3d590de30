#pragma once
// The game's stored progress in the browser. The page mounts IndexedDB (via
// emscripten's IDBFS) at kPersistDir and fills it from the browser's store
// before main runs; the settings database lives there as an ordinary file.
// Writes land in memory at once, and Persist copies what changed to
// IndexedDB in the background: called every frame, it starts a copy at most
// every kPersistSeconds (and when the page is being left). When the browser
// refuses (a full quota, storage turned off, a private window) the game goes
// on with everything in memory, the page says that progress cannot be saved,
// and later copies keep trying.

namespace platform {

inline constexpr const char* kPersistDir = "/persist";
inline constexpr const char* kSettingsFile = "/persist/settings.db";
inline constexpr double kPersistSeconds = 1.0;

// now: seconds on the game's clock.
void PersistStorage(double now);
// False once the browser refused a copy (until one succeeds again), or the
// store could not be read at start.
bool StorageWorks();

}  // namespace platform
