// jamboree: the game's command-line tool for content checks and the like.
// The web build (under node) carries only the rules' commands, play and sim.
#include <iostream>
#include <string>

#include "commands.hpp"

namespace {

// One row of the command table: name must match the first argument exactly, usage is its help
// line, and the result of run becomes the exit status.
struct Command {
  const char* name;
  const char* usage;
  int (*run)(const jamboree::cli::Args&);
};

// Rows keep the order in which usage lists them. With JAMBOREE_RULES_ONLY defined, the fenced rows
// vanish along with their references to the command functions, so "check" is then an unknown
// command.
const Command kCommands[] = {
#ifndef JAMBOREE_RULES_ONLY
    {"check", "check [--content DIR]   load and check every content document", jamboree::cli::checkCommand},
    {"card", "card KEY [--content DIR]  print a card: symbol:{id}:{tier}, charm:{id} or trophy:{id}",
     jamboree::cli::cardCommand},
#endif
    {"play", "play [--seed N] [--ride] drive the machine from commands on standard input", jamboree::cli::playCommand},
#ifndef JAMBOREE_RULES_ONLY
    {"save", "save --check FILE       say what a save file holds, or why a restore refuses it",
     jamboree::cli::saveCommand},
#endif
    {"sim", "sim [--runs N] [--seed S] [--heat H] [--gunslinger ID] [--json]  a bot plays whole runs",
     jamboree::cli::simCommand},
#ifndef JAMBOREE_RULES_ONLY
    {"sound", "sound ID [--variant K] --out FILE.wav | sound --sheet   render a sound, or check every sound's level",
     jamboree::cli::soundCommand},
#endif
};

// Returns the status for wrong usage, so that main can return the call itself.
int usage() {
  std::cerr << "usage: jamboree <command> [arguments]\n\ncommands:\n";
  for (const Command& c : kCommands) std::cerr << "  " << c.usage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string name = argv[1];
  // Skips the program and command names: "jamboree card charm:lantern" passes on just
  // "charm:lantern". The argc check above keeps this range from starting past its end.
  jamboree::cli::Args args(argv + 2, argv + argc);
  for (const Command& c : kCommands)
    if (name == c.name) return c.run(args);
  std::cerr << "jamboree: unknown command \"" << name << "\"\n";
  return usage();
}
