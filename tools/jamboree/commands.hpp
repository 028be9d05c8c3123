// The subcommands of the `jamboree` tool. Each lives in its own file and
// takes the arguments after its name; it returns the process exit status.
#pragma once

#include <string>
#include <vector>

#include "rules/catalog.hpp"

namespace jamboree::cli {

using Args = std::vector<std::string>;

// jamboree check [--content DIR]
int checkCommand(const Args& args);

// jamboree card KEY [--content DIR]
int cardCommand(const Args& args);

// jamboree play [--seed N] [--content DIR] < commands
int playCommand(const Args& args);

// jamboree save --check FILE [--content DIR]
int saveCommand(const Args& args);
// jamboree sim [--runs N] [--seed S] [--heat H] [--gunslinger ID] [--json]
int simCommand(const Args& args);

// jamboree sound ID [--variant K] --out FILE.wav | jamboree sound --sheet [--samples DIR]
int soundCommand(const Args& args);

// Loads the content for a subcommand: from DIR when `--content DIR` is in
// args (removing it), else the built-in documents. Prints the problem and
// returns false when the content does not load.
bool loadContentFor(Args& args);

// The rules' catalog of the content loaded: none, with the problem printed,
// when the documents do not make one.
rules::CatalogPtr rulesCatalog();

}  // namespace jamboree::cli
