// Where a subcommand's content comes from: the built-in documents, or a
// folder of documents named as the game names them (symbols.kdl, ...).
#include <filesystem>
#include <iostream>

#include "commands.hpp"
#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "rules/from_content/content_catalog.hpp"

namespace jamboree::cli {

bool loadContentFor(Args& args) {
  using namespace jamboree::content;
  std::string folder;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--content") {
      if (i + 1 >= args.size()) {
        std::cerr << "jamboree: --content needs a folder\n";
        return false;
      }
      folder = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  }
  try {
    clearRegistry();
    if (folder.empty()) {
      registerEmbeddedDocuments();
    } else {
      if (!std::filesystem::is_directory(folder)) {
        std::cerr << folder << ": not a folder of content documents\n";
        return false;
      }
      // Each document of the load order, read from the folder by its file name.
      for (const ContentDocument& doc : contentDocuments()) {
        std::string name = std::filesystem::path(doc.file).filename().string();
        registerDocumentFile((std::filesystem::path(folder) / name).string(), doc.file);
      }
    }
    return true;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return false;
  }
}

rules::CatalogPtr rulesCatalog() {
  try {
    return rules::catalogFromContent(content::loadContent());
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return nullptr;
  }
}

}  // namespace jamboree::cli
