// battlesim: the game window.
#include <cstdio>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app_options.h"
#include "game_app.h"

namespace {

// Mesa's software rasteriser takes and frees megabytes of vertex storage in
// every draw of a large mesh. glibc serves such blocks with mmap and hands
// the heap's free top back to the system, so each frame paid for thousands
// of fresh zeroed pages (a sixth of the low preset's frame on this machine,
// in the kernel). Blocks up to 32 MiB come from the heap instead and the
// heap keeps up to 256 MiB free, which the next frame takes again.
void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedMemoryForReuse();
  app::Options options;
  std::string error;
  if (!app::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "battlesim: %s (try --help)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(app::HelpText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("battlesim %s\n", BS_VERSION);
    return 0;
  }
  return app::RunGame(options);
}
