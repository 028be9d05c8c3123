#include "content/catalog.hpp"

#include "content/registry.hpp"
#include "rules/tuning.hpp"

namespace jamboree::content {

const std::vector<ContentDocument>& contentDocuments() {
  // Load order: gunslingers, bonus-metrics, suits, symbols, charms, outlaws,
  // practice, barks, church, places, trophies, stampede, cheers, street,
  // trail, heat, sounds, music, soundtrack; then the cross-check; then
  // place-text, scene-art, credits and links. Each record kind's module
  // adds its documents here as it is built.
  static const std::vector<ContentDocument> documents = [] {
    std::vector<ContentDocument> d;
    d.push_back({"content/suits.kdl", [](const Content&) { return std::vector<KindSchema>{suitKind(), rarityKind()}; },
                 [](const LoadedRecords& r, Content& c) {
                   c.suits = r.table<Suit>("suit");
                   c.rarities = r.table<Rarity>("rarity");
                 }});
    d.push_back({"content/symbols.kdl", [](const Content&) { return std::vector<KindSchema>{symbolKind()}; },
                 [](const LoadedRecords& r, Content& c) { c.symbols = r.table<Symbol>("symbol"); }});
    d.push_back({"content/charms.kdl", [](const Content&) { return std::vector<KindSchema>{charmKind()}; },
                 [](const LoadedRecords& r, Content& c) { c.charms = r.table<Charm>("charm"); }});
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
  in.suits = content.suits.ids();
  in.rarities = content.rarities.ids();
  for (const auto& [id, s] : content.symbols) in.symbols.push_back({id, s->suit, s->rarity, s->fires, s->start});
  for (const auto& [id, c] : content.charms) {
    CrossCheckInput::Charm charm{id, std::nullopt, c->rarity, c->symbol, c->pair, {}};
    charm.suit = c->suit;
    for (const CharmWord& w : c->words) charm.wordTexts.push_back(w.text);
    in.charms.push_back(std::move(charm));
  }
  in.forkSize = rules::tuning.FORK_SIZE;
  return in;
}

}  // namespace jamboree::content
