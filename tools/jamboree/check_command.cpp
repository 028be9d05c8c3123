// jamboree check [--content DIR]: loads and checks every content document in
// load order, then the cross-check; prints a line per record kind.
#include <iostream>

#include "commands.hpp"
#include "content/catalog.hpp"

namespace jamboree::cli {

int checkCommand(const Args& given) {
  Args args = given;
  if (!loadContentFor(args)) return 1;
  if (!args.empty()) {
    std::cerr << "usage: jamboree check [--content DIR]\n";
    return 2;
  }
  try {
    auto content = jamboree::content::loadContent();
    for (const auto& [kind, count] : content->counts)
      std::cout << kind << ": " << count << (count == 1 ? " record" : " records") << "\n";
    std::cout << "content ok\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}

}  // namespace jamboree::cli
