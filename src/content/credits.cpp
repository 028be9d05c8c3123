/*
 * Reads the credits sections and the community link, reporting bad input as issues on the record's
 * fields. A malformed credit line is reported and left out while the rest of its section is still
 * read. The link's url is tested by isInviteLink, which checks the form of the text and nothing
 * more.
 */
#include "content/credits.hpp"

namespace jamboree::content {

bool isInviteLink(std::string_view url) {
  // The bare prefix fails too, because at least one character must follow it. An empty url returns
  // false, so a caller that allows one has to test for it first.
  if (url.size() <= kInviteLinkPrefix.size() || url.substr(0, kInviteLinkPrefix.size()) != kInviteLinkPrefix)
    return false;
  for (char c : url.substr(kInviteLinkPrefix.size())) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

KindSchema creditSectionKind() {
  return recordKind<CreditSection>("section", [](Fields& f) {
    CreditSection s;
    s.id = f.id();
    s.heading = f.string("heading");
    const auto& children = f.children();
    for (size_t i = 0; i < children.size(); ++i) {
      const ChildDescriptor& c = children[i];
      const std::string path = "children." + std::to_string(i);
      CreditLine line;
      bool ok = c.name == "line" && c.args.empty();
      for (const kdl::Property& p : c.props) {
        if (!p.value.isString()) ok = false;
        else if (p.key == "what") line.what = p.value.string;
        else if (p.key == "by") line.by = p.value.string;
        else if (p.key == "note") line.note = p.value.string;
        else ok = false;
      }
      // A line that gives by or note without what is refused here as well.
      if (!ok || line.what.empty()) {
        f.issue(path, "expected line what=\"...\" with optional by=\"...\" and note=\"...\"");
        continue;
      }
      s.lines.push_back(std::move(line));
    }
    // This tests the children as written, not s.lines, so a section whose lines were all refused
    // gets their issues without this one.
    if (children.empty()) f.issue("children", "a section needs at least one line");
    return s;
  });
}

KindSchema linkKind() {
  return recordKind<Link>("link", [](Fields& f) {
    Link l;
    l.id = f.id();
    if (l.id != "discord") f.issue("id", "the only link is \"discord\"");
    l.url = f.string("url");
    if (!l.url.empty() && !isInviteLink(l.url))
      f.issue("url", "empty, or " + std::string(kInviteLinkPrefix) + " followed by letters, digits, _ or -");
    f.noChildren();
    return l;
  });
}

}  // namespace jamboree::content
