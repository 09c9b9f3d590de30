// The window tests hold SDL's video subsystem and its OpenGL library open
// until the process ends (see KeepGlLoaded in e2e_env.cpp); what SDL
// allocated for that is still in use when the leak check runs.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\n"; }
