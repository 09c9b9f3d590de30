// battlesim-cli: headless tools for the people who design and test levels.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli_io.h"
#include "fileio/asset_root.h"
#include "commands.h"

namespace {

// The installed share/battlesim or the source tree's assets/Resources above
// the executable; else assets/Resources below the current folder.
std::string DefaultAssets() {
  // An empty string means that no asset root was found.
  const std::string found = fileio::FindAssetRoot();
  // The fallback is not checked here; if it is wrong, the command that loads the balance table
  // reports the missing file. A later --assets replaces either choice.
  return found.empty() ? std::string("assets/Resources") : found;
}


// One command's lines of the help: its forms and what they do, indented
// as in the whole text. `battlesim-cli COMMAND --help` prints these alone.
struct CommandHelp {
  const char* name;
  const char* text;
  bool fileFormats;  // reads or writes army files or stage sources
};

constexpr CommandHelp kCommands[] = {
    {"balance",
     "  balance pack SOURCE.tsv OUT.bytes   pack the balance table's text source\n"
     "  balance unpack IN.bytes OUT.tsv     write a binary table as text (- for stdout)\n"
     "  balance check [FILE]                report every problem of a table (.tsv or\n"
     "                                      binary; default the asset root's table)\n",
     false},
    {"stage",
     "  stage pack SOURCE.txt OUT.bytes     pack a stage's text source\n"
     "  stage unpack IN.bytes OUT.txt       write a stage file as text (- for stdout)\n"
     "  stage pack-all SOURCE_DIR STAGE_DIR\n"
     "                                      pack every N.txt into STAGE_DIR/N.bytes, or\n"
     "                                      nothing when any source has a problem\n"
     "  stage check [FILE...]               report every problem of stage files (.txt\n"
     "                                      or binary; default every shipped stage);\n"
     "                                      warns of units of another nation and of a\n"
     "                                      number that differs from the file name\n",
     true},
    {"kinds",
     "  kinds                               list the unit kinds with nation, tier,\n"
     "                                      price and range\n",
     false},
    {"matrix",
     "  matrix [--cost C] [--threads T] [--max-frames N] [--seed S]\n"
     "         [--kinds K1,K2,...] [--out PREFIX] [--emit-jobs FILE|- | --merge SHARD...]\n"
     "                                      every deployable kind against every other,\n"
     "                                      C money each (default 1200), in three\n"
     "                                      formations on both sides and both ways\n"
     "                                      round: the row kind's win rate as a table,\n"
     "                                      PREFIX.csv and heat maps PREFIX.png and\n"
     "                                      PREFIX.svg (the SVG names the kinds)\n"
     "                                      (default prefix: matrix); --kinds limits\n"
     "                                      the table to the kinds named; --seed S\n"
     "                                      (not 0) moves each battle's upper army\n"
     "                                      sideways by up to two cells, another sample;\n"
     "                                      --emit-jobs writes the battles as JSON lines\n"
     "                                      for batch instead of running them, --merge\n"
     "                                      builds the table from batch outputs of those\n"
     "                                      jobs (any shards, any order; each must hold\n"
     "                                      the same table's and options' jobs, once)\n",
     false},
    {"tune",
     "  tune [--money M1,M2,...] [--kinds K1,K2,...] [--threads T] [--seed S]\n"
     "       [--rounds R] [--max-frames N] [--out FILE.tsv]\n"
     "                                      propose prices that bring each kind's mean\n"
     "                                      win rate at equal money toward 50 %: the\n"
     "                                      matrix at each money level (default 1200,\n"
     "                                      3000; seed default 1), prices moved by the\n"
     "                                      odds of winning for R rounds (default 4);\n"
     "                                      prints old and new prices with the rates\n"
     "                                      before and after; --out writes the table\n"
     "                                      with the new prices as a balance source\n",
     false},
    {"army",
     "  army code FILE                      print an army file's challenge code, a line\n"
     "                                      a player can paste into a message\n"
     "  army decode CODE FILE               write a challenge code's army as an army\n"
     "                                      file (- for stdout); a wrong code is one\n"
     "                                      sentence and exit 2\n",
     true},
    {"battle",
     "  battle (--army FILE | --army-code CODE)\n"
     "         (--level N | --stage FILE | --up-army FILE | --up-army-code CODE)\n"
     "         [--mode level|custom] [--max-frames N] [--hash-every N]\n"
     "         [--trace FILE] [--record FILE] [--json]\n"
     "                                      run a battle without presentation and print\n"
     "                                      the winner, end frame, survivors, seed and\n"
     "                                      state hash. --army is the bottom side (DOWN,\n"
     "                                      the player's army); the top side (UP) comes\n"
     "                                      from level N (Data/Stage/N.bytes), a stage\n"
     "                                      file (binary, or a .txt source) or an army\n"
     "                                      file, stored as the bottom half and mirrored.\n"
     "                                      --mode level (default) plays level N of the\n"
     "                                      campaign (a win unlocks the next level);\n"
     "                                      --mode custom fights the same battle as a\n"
     "                                      custom battle: winner named left or right,\n"
     "                                      no level progress, no rewards. With --level,\n"
     "                                      an army over the salary or of two nations\n"
     "                                      is warned about, not refused. --max-frames\n"
     "                                      stops an undecided battle (default 15000);\n"
     "                                      --hash-every prints the state hash every N\n"
     "                                      frames; --trace writes every view call as a\n"
     "                                      JSON line (docs/trace.md); --json prints\n"
     "                                      everything as JSON lines; --record saves the\n"
     "                                      battle as a battle file. A challenge code\n"
     "                                      (army code) stands for an army file and\n"
     "                                      gives the same battle\n",
     true},
    {"replay",
     "  replay FILE [--json]                fight a saved battle file again and compare\n"
     "                                      its state hashes: \"in sync\", or \"out of\n"
     "                                      sync at frame N\" (exit 1)\n",
     false},
    {"batch",
     "  batch FILE|- [--threads N] [--shard I/N]\n"
     "                                      battles from JSON lines (- for standard\n"
     "                                      input), one result line each, in input\n"
     "                                      order, on N threads (default all cores);\n"
     "                                      a line holds \"army\" (a file) or \"down\"\n"
     "                                      ([[KIND, X, Y], ...]), one of \"level\",\n"
     "                                      \"stage\", \"up_army\" and \"up\", and\n"
     "                                      optionally \"mode\" and \"max_frames\";\n"
     "                                      \"values\": true adds the survivors' health-\n"
     "                                      weighted prices and the table's hash;\n"
     "                                      --shard I/N takes battle lines I, I+N, ...\n",
     true},
    {"solve",
     "  solve (--level N | --stage FILE) [--threads T] [--budget SECONDS] [--seed S]\n"
     "        [--epic] [--min-units N] [--max-units N] [--max-battles N] [--out FILE]\n"
     "        [--state FILE (--emit-jobs FILE|- | --merge SHARD...)]\n"
     "                                      search for the cheapest army of one nation\n"
     "                                      that wins the level within its salary\n"
     "                                      (epic kinds only with --epic) and print it\n"
     "                                      as an army file; the same seed and thread\n"
     "                                      count search the same way; no win within\n"
     "                                      the budget (default 60 s): exit 1, with\n"
     "                                      the best loss printed; --min-units N\n"
     "                                      fights only armies of N units or more,\n"
     "                                      --max-units N only of N units or fewer;\n"
     "                                      --emit-jobs writes the next generation's\n"
     "                                      battles of the search in the --state file\n"
     "                                      as JSON lines for batch, --merge takes\n"
     "                                      batch's outputs of them into the state\n"
     "                                      (exit 3 while the search goes on; at its\n"
     "                                      end the result of a run without --state)\n",
     true},
};

constexpr const char* kAssetsOption =
    "  --assets DIR   asset root holding Data/balance.bytes and Data/Stage/\n"
    "                 (default: share/battlesim of the installed prefix, or\n"
    "                 assets/Resources of the source tree it was built in)\n"
    "  --user-stages DIR  your own stages: DIR/N.bytes stands in front of level\n"
    "                 N's shipped stage (default $XDG_DATA_HOME/battlesim/stages,\n"
    "                 where the game's stage editor saves)\n";
constexpr const char* kFileFormats =
    "Army files list one unit per line, 'KIND X Y', positions in hundredths in\n"
    "the bottom-half frame as stored (x -2600..2600, y -4000..0); '#' starts a\n"
    "comment. Stage sources add the lines 'no N', 'nation NONE|USA|GER' and\n"
    "'salary N'.\n";
constexpr const char* kExitStatus = "Exit status: 0 success, 1 a check found problems, 2 bad usage or bad input.\n";

const CommandHelp* FindCommand(const std::string& name) {
  for (const CommandHelp& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

void PrintHelp() {
  std::fputs(
      "Usage: battlesim-cli [--assets DIR] [--user-stages DIR] COMMAND ...\n"
      "\n"
      "Headless tools for battlesim level designers.\n"
      "\n"
      "Commands:\n",
      stdout);
  for (const CommandHelp& c : kCommands) std::fputs(c.text, stdout);
  std::printf("\nOptions:\n%s", kAssetsOption);
  std::fputs(
      "  --help         show this text (after a command: that command's usage)\n"
      "  --version      print the version\n"
      "\n",
      stdout);
  std::printf("%s\n%s", kFileFormats, kExitStatus);
}

void PrintCommandHelp(const CommandHelp& c) {
  std::printf("Usage: battlesim-cli [--assets DIR] %s ...\n\n%s\nOptions:\n%s\n", c.name, c.text, kAssetsOption);
  if (c.fileFormats) std::printf("%s\n", kFileFormats);
  std::printf("%sbattlesim-cli --help lists every command.\n", kExitStatus);
}

// Output a command printed but the system could not take (a full disk, a
// closed pipe) must not end in a success status. A command that already
// failed has said so.
int Finish(int status) {
  // Standard output is buffered, so a full disk may show only when the rest is flushed here.
  // ferror catches the other case, a write that failed earlier while the command ran, since the
  // stream's error flag stays set even if this last flush succeeds.
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
  // Status 2 already stands for an error that was reported, so no second message is added.
  // Statuses 0 and 1 are both raised to 2 when output was lost: a check that found problems but
  // could not print them must not look like a completed check.
  if (!failed || status == 2) return status;
  std::fprintf(stderr, "battlesim-cli: standard output: cannot write: %s\n", std::strerror(errno));
  return 2;
}

int Run(int argc, char** argv) {
  cli::Context ctx{DefaultAssets(), BS_VERSION, stage::DefaultUserStageDir()};
  std::vector<std::string> args;
  bool help = false;
  bool version = false;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--assets") {
        if (i + 1 >= argc) throw cli::InputError("--assets needs a directory");
        ctx.assets = argv[++i];
      } else if (arg == "--user-stages") {
        if (i + 1 >= argc) throw cli::InputError("--user-stages needs a directory");
        ctx.userStages = argv[++i];
        if (ctx.userStages.empty()) throw cli::InputError("--user-stages needs a directory");
        // A file there holds no stage: every level would quietly be the shipped one.
        std::error_code ec;
        if (std::filesystem::exists(ctx.userStages, ec) && !std::filesystem::is_directory(ctx.userStages, ec)) {
          throw cli::InputError("--user-stages: '" + ctx.userStages + "' is not a directory");
        }
      } else if (arg == "--help" || arg == "-h") {
        // Anywhere: after a command ("battle --help") it asks for that
        // command's usage, whatever else stands on the line.
        help = true;
      } else if (args.empty() && arg == "--version") {
        version = true;
      } else {
        args.push_back(arg);
      }
    }
    if (help && !args.empty()) {
      const CommandHelp* c = FindCommand(args.front());
      if (c == nullptr) throw cli::InputError("unknown command " + cli::Quoted(args.front()) + " (try --help)");
      PrintCommandHelp(*c);
      return 0;
    }
    if (help || (args.empty() && !version)) {
      PrintHelp();
      return help ? 0 : 2;
    }
    if (version) {
      std::printf("battlesim-cli %s\n", BS_VERSION);
      return 0;
    }
    const std::string command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "balance") return cli::BalanceCommand(ctx, rest);
    if (command == "stage") return cli::StageCommand(ctx, rest);
    if (command == "battle") return cli::BattleCommand(ctx, rest);
    if (command == "replay") return cli::ReplayCommand(ctx, rest);
    if (command == "matrix") return cli::MatrixCommand(ctx, rest);
    if (command == "tune") return cli::TuneCommand(ctx, rest);
    if (command == "kinds") return cli::KindsCommand(ctx, rest);
    if (command == "batch") return cli::BatchCommand(ctx, rest);
    if (command == "solve") return cli::SolveCommand(ctx, rest);
    if (command == "army") return cli::ArmyCommand(ctx, rest);
    throw cli::InputError("unknown command " + cli::Quoted(command) + " (try --help)");
  } catch (const cli::InputError& e) {
    std::fprintf(stderr, "battlesim-cli: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "battlesim-cli: %s\n", e.what());
    return 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (battlesim-cli ... | head) or a file past the
  // size limit must end the command with a message and status 2, not kill
  // it: the failed write reports the error instead of the signal.
  std::signal(SIGPIPE, SIG_IGN);
  // With the signal ignored, a write past the limit fails with EFBIG and can be handled like any
  // other failed write. Both signals are set before Run, because a command may print at any point.
  std::signal(SIGXFSZ, SIG_IGN);
  // Finish takes the status Run returned, so the check of standard output comes after the last
  // thing a command printed. Returning Run's status directly would let lost output end in success.
  return Finish(Run(argc, argv));
}
