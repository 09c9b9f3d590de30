// battlesim-cli: headless tools for the people who design and test levels.
#include <cstdio>
#include <cstring>

namespace {

void PrintHelp() {
  std::printf(
      "Usage: battlesim-cli [--help] [--version] COMMAND ...\n"
      "\n"
      "Headless tools for battlesim level designers.\n"
      "\n"
      "Options:\n"
      "  --help       show this text\n"
      "  --version    print the version\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintHelp();
    return argc < 2 ? 2 : 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("battlesim-cli %s\n", BS_VERSION);
    return 0;
  }
  std::fprintf(stderr, "battlesim-cli: unknown command '%s' (try --help)\n", argv[1]);
  return 2;
}
