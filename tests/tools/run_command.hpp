// Runs a jamboree command in-process and captures what it prints.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

#include "commands.hpp"

struct CommandOutcome {
  int status;
  std::string out, err;
};

// Catches what the command writes through std::cout and std::cerr by swapping their buffers. They
// are put back before returning, since the local streams end with this call.
inline CommandOutcome runCommand(int (*command)(const jamboree::cli::Args&), const jamboree::cli::Args& args) {
  std::ostringstream out, err;
  auto* oldOut = std::cout.rdbuf(out.rdbuf());
  auto* oldErr = std::cerr.rdbuf(err.rdbuf());
  int status = command(args);
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  return {status, out.str(), err.str()};
}
