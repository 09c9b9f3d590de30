// gen_sounds DIR [NAME...]: writes the game's sound clips (all of them, or
// those named) as DIR/<name>.wav.
// gen_sounds --check DIR [NAME...]: exits 1, naming each, when a file there
// differs from what would be written.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sounds.h"

namespace {

// Replaces whatever out held. An empty file counts as read and leaves out empty.
bool Read(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Replaces an existing file. If opening fails, the write does nothing and the stream's state still
// reports the failure.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

// Returns 0 when every name succeeded, 1 when at least one failed and 2 for wrong usage. A failure
// is counted and the loop moves on, so one run reports them all.
int main(int argc, char** argv) {
  const bool check = argc >= 2 && std::strcmp(argv[1], "--check") == 0;
  const int first = check ? 2 : 1;
  if (argc <= first) {
    std::fprintf(stderr, "usage: gen_sounds [--check] DIR [NAME...]\n");
    return 2;
  }
  const std::string dir = argv[first];
  std::vector<std::string> names(argv + first + 1, argv + argc);
  if (names.empty()) {
    for (const synth::ClipSpec& clip : synth::AllClips()) names.emplace_back(clip.name);
  }
  int bad = 0;
  for (const std::string& name : names) {
    const auto& all = synth::AllClips();
    // Tested before rendering because MakeClip answers an unknown name with an empty buffer, which
    // would become a valid WAV file without sound.
    if (std::none_of(all.begin(), all.end(), [&](const synth::ClipSpec& c) { return name == c.name; })) {
      std::fprintf(stderr, "no sound is called %s\n", name.c_str());
      ++bad;
      continue;
    }
    const std::string path = dir + "/" + name + ".wav";
    const std::vector<uint8_t> bytes = synth::MakeWav(name);
    if (check) {
      std::vector<uint8_t> have;
      // Compares whole files, so a single differing bit in one sample counts as a difference.
      if (!Read(path, have) || have != bytes) {
        std::fprintf(stderr, "%s differs from what gen_sounds writes\n", path.c_str());
        ++bad;
      }
    } else if (!Write(path, bytes)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ++bad;
    } else {
      std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    }
  }
  return bad ? 1 : 0;
}
