#include "content/catalog.hpp"

#include "content/registry.hpp"

namespace jamboree::content {

const std::vector<ContentDocument>& contentDocuments() {
  // Load order: gunslingers, bonus-metrics, suits, symbols, charms, outlaws,
  // practice, barks, church, places, trophies, stampede, cheers, street,
  // trail, heat, sounds, music, soundtrack; then the cross-check; then
  // place-text, scene-art, credits and links. Each record kind's module
  // adds its documents here as it is built.
  static const std::vector<ContentDocument> documents = [] {
    std::vector<ContentDocument> d;
    return d;
  }();
  return documents;
}

std::shared_ptr<const Content> loadContent() {
  auto content = std::make_shared<Content>();
  bool crossChecked = false;
  auto crossCheck = [&] {
    crossCheckContent(crossCheckInput(*content));
    crossChecked = true;
  };
  for (const ContentDocument& doc : contentDocuments()) {
    if (doc.afterCrossCheck && !crossChecked) crossCheck();
    std::vector<KindSchema> kinds = doc.kinds(*content);
    LoadedRecords records = loadRecords(documentKey(doc.file), kinds);
    doc.keep(records, *content);
    for (const KindSchema& k : kinds) content->counts.emplace_back(k.name, records.byKind.at(k.name).size());
  }
  if (!crossChecked) crossCheck();
  return content;
}

const Content& gameContent() {
  static const std::shared_ptr<const Content> content = [] {
    registerEmbeddedDocuments();
    return loadContent();
  }();
  return *content;
}

CrossCheckInput crossCheckInput(const Content& content) {
  CrossCheckInput in;
  return in;
}

}  // namespace jamboree::content
