// battlesim: the game window.
#include <cstdio>
#include <string>

#include "app_options.h"
#include "game_app.h"

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  // A bad command line exits with 2, the code RunGame also uses for a missing display.
  if (!app::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "battlesim: %s (try --help)\n", error.c_str());
    return 2;
  }
  // Help is tested before version, so it wins when both are set.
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
