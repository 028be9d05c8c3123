/*
 * Turns parsed nodes into sermon pages and spoken lines, through a reader lambda handed to
 * recordKind. Problems are reported as issues on the field and reading goes on, so a record can
 * gather several.
 */
#include "content/town.hpp"

namespace jamboree::content {

KindSchema churchPageKind() {
  return recordKind<ChurchPage>("page", [](Fields& f) {
    ChurchPage p;
    p.id = f.id();
    p.text = f.string("text");
    p.always = f.boolean("always", Default(false));
    f.noChildren();
    return p;
  });
}

KindSchema barksKind(std::function<bool(std::string_view)> isSpeaker) {
  return recordKind<Barks>("barks", [isSpeaker](Fields& f) {
    Barks b;
    b.id = f.id();
    std::string_view speaker = b.id;
    const std::string_view down = "-down";
    // "greed-down" is checked as "greed". The strict comparison leaves a bare "-down" whole, so it
    // must itself pass as a speaker.
    if (speaker.size() > down.size() && speaker.substr(speaker.size() - down.size()) == down)
      speaker.remove_suffix(down.size());
    if (b.id != "devil-fury" && !isSpeaker(speaker))
      f.issue("id", "not an outlaw, \"{outlaw}-down\" or \"devil-fury\"");
    const auto& children = f.children();
    for (size_t i = 0; i < children.size(); ++i) {
      const ChildDescriptor& c = children[i];
      if (c.name != "say" || c.args.size() != 1 || !c.args[0].isString() || c.args[0].string.empty() ||
          !c.props.empty()) {
        f.issue("children." + std::to_string(i), "expected say \"...\" with one line and no properties");
        continue;
      }
      b.says.push_back(c.args[0].string);
    }
    // Counts children rather than accepted lines, so a record whose one child is malformed gets
    // just the issue above.
    if (children.empty()) f.issue("children", "needs at least one say \"...\"");
    return b;
  });
}

}  // namespace jamboree::content
