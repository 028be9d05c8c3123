/*
 * Folds a list of charms and an optional trophy into one shared set of modifiers, and works out
 * how many charm slots a trophy leaves. Results are memoized on the Content itself, first by the
 * last request and then by a text key. The slot functions read the trophy's words directly and
 * bypass the memo.
 */
#include "content/charm_modifiers.hpp"

#include <map>
#include <mutex>

#include "rules/tuning.hpp"

namespace jamboree::content {

struct ModifierMemo {
  std::map<std::string, std::shared_ptr<const CharmModifiers>> folded;
  // The last list asked for: a run asks for the same one at nearly every step.
  std::vector<std::string> lastCharms;
  std::optional<std::string> lastTrophy;
  std::shared_ptr<const CharmModifiers> last;
};

namespace {
// Guards the memo of every Content, including its creation on first use.
std::mutex memoLock;
}

std::shared_ptr<const CharmModifiers> charmModifiers(const Content& content, const std::vector<std::string>& charms,
                                                     const std::optional<std::string>& trophy) {
  {
    std::lock_guard<std::mutex> guard(memoLock);
    if (!content.modifierMemo) content.modifierMemo = std::make_shared<ModifierMemo>();
    ModifierMemo& memo = *content.modifierMemo;
    if (memo.last && memo.lastTrophy == trophy && memo.lastCharms == charms) return memo.last;
  }
  // Charm order is part of the key: no trophy with charms a then b gives "|a|b", while b then a is
  // folded separately.
  std::string key = trophy ? *trophy : std::string();
  for (const std::string& id : charms) key += "|" + id;
  // Call only with memoLock held, since it writes the shared last-request fields.
  auto remember = [&](const std::shared_ptr<const CharmModifiers>& folded) {
    ModifierMemo& memo = *content.modifierMemo;
    memo.lastCharms = charms;
    memo.lastTrophy = trophy;
    memo.last = folded;
  };
  {
    std::lock_guard<std::mutex> guard(memoLock);
    auto it = content.modifierMemo->folded.find(key);
    if (it != content.modifierMemo->folded.end()) {
      remember(it->second);
      return it->second;
    }
  }
  // The fold runs unlocked, so two threads may both compute one key; emplace then keeps the first
  // result.
  std::vector<const Charm*> list;
  for (const std::string& id : charms) list.push_back(&charmById(content.charms, id));
  std::shared_ptr<const CharmModifiers> result;
  if (trophy) {
    const Trophy& t = trophyById(content.trophies, *trophy);
    ModifierSource source{&t.words, t.suit, t.pair, std::nullopt};
    result = std::make_shared<const CharmModifiers>(foldCharmModifiers(list, &source, t.mirrors()));
  } else {
    result = std::make_shared<const CharmModifiers>(foldCharmModifiers(list, nullptr, 0));
  }
  std::lock_guard<std::mutex> guard(memoLock);
  auto& folded = content.modifierMemo->folded;
  // Clearing bounds the memo; results already handed out survive through their shared pointers.
  if (folded.size() >= 4096) folded.clear();
  folded.emplace(key, result);
  remember(result);
  return result;
}

long rigCharmSlots(const Content& content, const std::optional<std::string>& trophy) {
  if (!trophy) return 0;
  long slots = 0;
  for (const TextWord& w : trophyById(content.trophies, *trophy).words)
    if (w.name == "charm-slots") slots += static_cast<long>(w.n());
  return slots;
}

}  // namespace jamboree::content

namespace jamboree::content {

long charmSlots(const Content& content, const std::optional<std::string>& trophy) {
  return rules::tuning.MAX_CHARMS + rigCharmSlots(content, trophy);
}

}  // namespace jamboree::content
