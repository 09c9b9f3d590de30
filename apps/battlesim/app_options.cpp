#include "app_options.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/output_clash.h"

namespace app {
namespace {

// Accepts plain decimal digits with an optional '-', and nothing around them: from_chars skips no
// spaces and takes no '+'. "12x" fails because parsing stops before the end of the text, empty
// text and overflow fail through ec, and out keeps its old value on every failure.
bool ParseInt(std::string_view text, int low, int high, int& out) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

// strtof rather than from_chars: the browser build's C++ library has no
// floating-point from_chars. The program never changes the C locale, so the
// decimal point is '.'.
bool ParseFloat(std::string_view text, float low, float high, float& out) {
  // strtof would also skip leading spaces and read words such as "inf" or "nan", so the first
  // character has to look like the start of a number.
  if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.' || text[0] == '-' || text[0] == '+')) {
    return false;
  }
  // strtof needs a terminating NUL, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const float value = std::strtof(copy.c_str(), &end);
  // The range test is written as a negation so that NaN, for which both comparisons are false, is
  // rejected too; "-nan" gets past the first-character test and ends here.
  if (end != copy.c_str() + copy.size() || !(value >= low && value <= high)) return false;
  out = value;
  return true;
}

bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  if (!ParseInt(text.substr(0, x), 64, kMaxSide, w) || !ParseInt(text.substr(x + 1), 64, kMaxSide, h)) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace

const char* HelpText() {
  return "Usage: battlesim [OPTIONS]\n"
         "\n"
         "The battlesim game window.\n"
         "\n"
         "Options:\n"
         "  --help              show this text\n"
         "  --version           print the version\n"
         "  --assets DIR        load the game's resources from DIR (the folder holding Data/, Sounds/, ...)\n"
         "  --windowed          open a window (the default)\n"
         "  --fullscreen        fill the screen (F11 toggles while running)\n"
         "                      without --size, --fullscreen or --windowed the window opens as the settings\n"
         "                      screen (Settings on the home screen, Escape in battle) last left it\n"
         "  --size WxH          window size in screen units, e.g. 1280x720 (at most 8192 a side;\n"
         "                      a window larger than the screen is scaled down to fit it)\n"
         "  --screenshot FILE   write the last frame to FILE as PNG, then quit\n"
         "  --frames N          quit after N frames (with --screenshot: the frame to save, default 150)\n"
         "  --demo              show the renderer's demo scene instead of the home screen\n"
         "  --headless          no window, no sound: run N frames (default 300) and quit\n"
         "  --verbose           also show the log's plain lines on the terminal (without it: warnings and\n"
         "                      errors only; the log file keeps every line)\n"
         "  --scene NAME        start in scene NAME: Home, Lobby, Custom, Stat, Game, Editor (the stage editor)\n"
         "                      , Settings (language, volumes, window, graphics quality) or Replays (saved battles)\n"
         "                      the stage editor is also the \"Stage editor\" button on the home screen; it saves\n"
         "                      N.bytes in your stage folder; Effects fires every battlefield effect side by\n"
         "                      side, again and again; Crews knocks out the vehicles whose crews show, to\n"
         "                      watch the crews fall, again and again\n"
         "  --user-stages DIR   your stage folder (default $XDG_DATA_HOME/battlesim/stages): the editor saves\n"
         "                      there, and a stage there plays instead of the shipped level of its number\n"
         "  --lineup FILE       write every unit template on one contact sheet (PNG), then quit\n"
         "  --battle            straight into a battle: --army FILE with --level N or --up-army FILE\n"
         "  --army FILE         the player's army (the bottom side), an army file as battlesim-cli reads it\n"
         "  --level N           the opponent is level N's stage\n"
         "  --up-army FILE      the opponent's army (the top side); the match is then a custom battle\n"
         "  --army-code CODE    the player's army as a challenge code (battlesim-cli army code FILE)\n"
         "  --up-army-code CODE the opponent's army as a challenge code; a custom battle\n"
         "  --speed X           game speed of the battle, 0.25 to 8 (default 1)\n"
         "  --result FILE       with --battle or --replay: write one JSON line with the result when the match ends\n"
         "  --replay FILE       replay a saved battle file, checking it against its state hashes\n"
         "  --quality Q         graphics quality: low, medium or high (default: the settings screen's choice,\n"
         "                      else low on software renderers and small screens, high elsewhere)\n"
         "  --frame-stats FILE  write one JSON line per frame to FILE: frame, CPU ms of the main thread,\n"
         "                      draws, triangles, mesh copies, particles, quality (F3 shows them on screen)\n"
         "  --ads MODE          none (the default): the desktop has no ad provider, so no video is offered and\n"
         "                      stars pay gems instead; simulate: a stand-in provider whose videos are a\n"
         "                      5-second countdown that pays only when watched to the end\n"
         "  --script FILE       play FILE, one step a line, on the game's clock (30 frames a second\n"
         "                      whatever the machine), then quit: exit 0 when every step passed, 1 when\n"
         "                      a check failed (it prints the line and the texts on screen), 2 for a\n"
         "                      file that is not a script. With --scene, --size, --headless. Steps:\n"
         "                        press TEXT          tap the widget named, labelled or at path TEXT\n"
         "                        tap X Y             tap a point, window pixels from the top left\n"
         "                        drag X1 Y1 X2 Y2    press, move, lift\n"
         "                        wheel N [X Y]       N wheel notches (N > 0 away from you)\n"
         "                        key NAME            a key: Escape, Return, Space, F1, A, 4, Ctrl+Z ...\n"
         "                        type TEXT           type into the focused field\n"
         "                        wait SECONDS        let the game run\n"
         "                        until TEXT SECONDS  run until TEXT is on screen, fail after SECONDS\n"
         "                        expect TEXT         TEXT is on screen now\n"
         "                        expect-not TEXT     TEXT is not on screen now\n"
         "                        shot FILE           save the frame as PNG\n"
         "                        repeat N ... end    the steps between, N times\n"
         "                      '#' starts a comment line; TEXT may be in double quotes\n"
         "\n"
         "Without a display, render offscreen: SDL_VIDEODRIVER=offscreen battlesim --screenshot shot.png\n"
         "Headless tools for levels and battles: battlesim-cli --help\n";
}

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  options = Options{};
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i] ? argv[i] : "";
    std::string_view value;
    bool hasValue = false;
    if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      const std::size_t eq = arg.find('=');
      if (eq != std::string_view::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasValue = true;
      }
    }
    const auto takeValue = [&](const char* what) {
      if (hasValue) return true;
      if (i + 1 >= argc || !argv[i + 1]) {
        error = std::string(arg) + " needs " + what;
        return false;
      }
      value = argv[++i];
      return true;
    };
    const auto noValue = [&] {
      if (!hasValue) return true;
      error = std::string(arg) + " takes no value";
      return false;
    };
    if (arg == "--help" || arg == "-h") {
      if (!noValue()) return false;
      options.help = true;
    } else if (arg == "--version") {
      if (!noValue()) return false;
      options.version = true;
    } else if (arg == "--windowed") {
      if (!noValue()) return false;
      options.fullscreen = false;
      options.fullscreenGiven = true;
    } else if (arg == "--fullscreen") {
      if (!noValue()) return false;
      options.fullscreen = true;
      options.fullscreenGiven = true;
    } else if (arg == "--demo") {
      if (!noValue()) return false;
      options.demo = true;
    } else if (arg == "--headless") {
      if (!noValue()) return false;
      options.headless = true;
    } else if (arg == "--verbose") {
      if (!noValue()) return false;
      options.verbose = true;
    } else if (arg == "--assets") {
      if (!takeValue("a directory")) return false;
      if (value.empty()) {
        error = "--assets needs a directory";
        return false;
      }
      options.assets = value;
    } else if (arg == "--user-stages") {
      if (!takeValue("a directory")) return false;
      if (value.empty()) {
        error = "--user-stages needs a directory";
        return false;
      }
      options.userStages = value;
    } else if (arg == "--screenshot") {
      if (!takeValue("a file name")) return false;
      if (value.empty()) {
        error = "--screenshot needs a file name";
        return false;
      }
      options.screenshot = value;
    } else if (arg == "--frames") {
      if (!takeValue("a number")) return false;
      if (!ParseInt(value, 1, 10000000, options.frames)) {
        error = "--frames needs a whole number from 1 to 10000000, not '" + std::string(value) + "'";
        return false;
      }
    } else if (arg == "--size") {
      if (!takeValue("a size such as 1280x720")) return false;
      if (!ParseSize(value, options.width, options.height)) {
        error = "--size needs WIDTHxHEIGHT, each from 64 to " + std::to_string(kMaxSide) + ", not '" +
                std::string(value) + "'";
        return false;
      }
      options.sizeGiven = true;
    } else if (arg == "--battle") {
      if (!noValue()) return false;
      options.battle = true;
    } else if (arg == "--army-code" || arg == "--up-army-code") {
      if (!takeValue("a challenge code")) return false;
      if (value.empty()) {
        error = std::string(arg) + " needs a challenge code";
        return false;
      }
      (arg == "--army-code" ? options.armyCode : options.upArmyCode) = value;
    } else if (arg == "--scene" || arg == "--lineup" || arg == "--army" || arg == "--up-army" ||
               arg == "--result" || arg == "--replay" || arg == "--script" || arg == "--frame-stats") {
      const bool isScene = arg == "--scene";
      if (!takeValue(isScene ? "a scene name" : "a file name")) return false;
      if (value.empty()) {
        error = std::string(arg) + (isScene ? " needs a scene name" : " needs a file name");
        return false;
      }
      std::string& target = isScene               ? options.scene
                            : arg == "--lineup"   ? options.lineup
                            : arg == "--army"     ? options.army
                            : arg == "--up-army"  ? options.upArmy
                            : arg == "--replay"   ? options.replay
                            : arg == "--script"   ? options.script
                            : arg == "--frame-stats" ? options.frameStats
                                                  : options.result;
      target = value;
    } else if (arg == "--level") {
      if (!takeValue("a level number")) return false;
      if (!ParseInt(value, 1, 9999, options.level)) {
        error = "--level needs a whole number from 1 to 9999, not '" + std::string(value) + "'";
        return false;
      }
    } else if (arg == "--ads") {
      if (!takeValue("none or simulate")) return false;
      if (value == "none") {
        options.ads = AdsMode::None;
      } else if (value == "simulate") {
        options.ads = AdsMode::Simulate;
      } else {
        error = "--ads needs none or simulate, not '" + std::string(value) + "'";
        return false;
      }
    } else if (arg == "--quality") {
      if (!takeValue("low, medium or high")) return false;
      if (value != "low" && value != "medium" && value != "high") {
        error = "--quality needs low, medium or high, not '" + std::string(value) + "'";
        return false;
      }
      options.quality = value;
    } else if (arg == "--speed") {
      if (!takeValue("a number")) return false;
      if (!ParseFloat(value, 0.25f, 8.0f, options.speed)) {
        error = "--speed needs a number from 0.25 to 8, not '" + std::string(value) + "'";
        return false;
      }
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  if (options.headless && !options.screenshot.empty()) {
    error = "--screenshot needs a window; it cannot go with --headless";
    return false;
  }
  if (options.headless && (!options.frameStats.empty() || !options.quality.empty())) {
    error = "--frame-stats and --quality need a window; they cannot go with --headless";
    return false;
  }
  if (options.battle) {
    if (options.army.empty() == options.armyCode.empty()) {
      error = "--battle needs exactly one of --army FILE and --army-code CODE";
      return false;
    }
    if ((options.level > 0) + !options.upArmy.empty() + !options.upArmyCode.empty() != 1) {
      error = "--battle needs exactly one of --level N, --up-army FILE and --up-army-code CODE";
      return false;
    }
    if (!options.scene.empty() || !options.lineup.empty()) {
      error = "--battle cannot go with --scene or --lineup";
      return false;
    }
    if (!options.replay.empty()) {
      error = "--battle and --replay cannot go together";
      return false;
    }
  } else if (!options.army.empty() || !options.upArmy.empty() || options.level > 0 || !options.armyCode.empty() ||
             !options.upArmyCode.empty()) {
    error = "--army, --up-army, --army-code, --up-army-code and --level go with --battle";
    return false;
  } else if (!options.result.empty() && options.replay.empty()) {
    error = "--result goes with --battle or --replay";
    return false;
  }
  if (!options.replay.empty() && (!options.scene.empty() || !options.lineup.empty())) {
    error = "--replay cannot go with --scene or --lineup";
    return false;
  }
  if (!options.script.empty()) {
    if (options.battle || !options.replay.empty() || !options.lineup.empty() || options.demo) {
      error = "--script cannot go with --battle, --replay, --lineup or --demo";
      return false;
    }
    if (!options.screenshot.empty() || options.frames > 0) {
      error = "--script cannot go with --screenshot or --frames (its own shot and wait steps do that)";
      return false;
    }
  }
  if (!options.scene.empty() && !options.lineup.empty()) {
    error = "--scene and --lineup cannot go together";
    return false;
  }
  // Written before anything is read: an output over an input would destroy it.
  const std::string clash = fileio::FindOutputClash(
      std::vector<fileio::NamedPath>{{"--army", options.army}, {"--up-army", options.upArmy}, {"--replay", options.replay}},
      std::vector<fileio::NamedPath>{{"--result", options.result},
                                     {"--screenshot", options.screenshot},
                                     {"--frame-stats", options.frameStats}});
  if (!clash.empty()) {
    error = clash;
    return false;
  }
  if (!options.screenshot.empty() && options.frames == 0) options.frames = kDefaultScreenshotFrames;
  // A battle run headless goes on until its match ends.
  const bool match = options.battle || !options.replay.empty();
  if (options.headless && options.frames == 0 && !match && options.script.empty()) options.frames = kDefaultHeadlessFrames;
  return true;
}

}  // namespace app
