/*
 * Turns one parsed document into typed records, collecting problems as it goes and throwing them
 * together at the end. Each top-level node is matched to a schema by its name, its first value
 * becomes its id, and the rest is handed to the schema's build function through a Fields object. A
 * record is kept only if that object holds no issues afterwards. A syntax error ends the load
 * before any node is looked at.
 */
#include "content/loader.hpp"

#include <set>

#include "content/registry.hpp"

namespace jamboree::content {
namespace {

std::string kindsJoined(const std::vector<KindSchema>& kinds, std::string_view separator, bool quoted) {
  std::vector<std::string> names;
  for (const KindSchema& k : kinds) names.push_back(quoted ? "\"" + k.name + "\"" : k.name);
  return join(names, separator);
}

std::string syntaxError(const std::vector<KindSchema>& kinds, const kdl::ParseError& e) {
  // When the offending token has no line, the position comes from the token before it; a part
  // still unknown prints as "?".
  const kdl::Token& at = e.token.startLine ? e.token : e.previousToken;
  auto num = [](const std::optional<int>& n) { return n ? std::to_string(*n) : std::string("?"); };
  return kindsJoined(kinds, "/", false) + ": KDL syntax error at " + num(at.startLine) + ":" +
         num(at.startColumn) + ": " + (e.message.empty() ? "parse failed" : e.message);
}

}  // namespace

LoadedRecords loadRecords(std::string_view key, const std::vector<KindSchema>& kinds) {
  DocumentPtr doc = lookupDocument(key);
  if (!doc->errors.empty()) throw ContentError(syntaxError(kinds, doc->errors.front()));

  LoadedRecords out;
  // Indexing creates an empty list, so a kind with no nodes still has its entry.
  for (const KindSchema& k : kinds) out.byKind[k.name];
  std::set<std::string, std::less<>> seen;
  std::vector<std::string> problems;

  for (const kdl::Node& node : doc->output) {
    const KindSchema* kind = nullptr;
    for (const KindSchema& k : kinds)
      if (k.name == node.name) kind = &k;
    if (!kind) {
      problems.push_back("expected node " + kindsJoined(kinds, " or ", true) + ", found \"" + node.name + "\"");
      continue;
    }
    if (node.values.empty() || !node.values.front().isString()) {
      problems.push_back(node.name + ": missing string id");
      continue;
    }
    const std::string& id = node.values.front().string;
    // The set is shared by all kinds, so two nodes of different kinds can't use the same id
    // either. An id stays taken even if its node fails later checks.
    if (!seen.insert(id).second) {
      problems.push_back(node.name + " \"" + id + "\": duplicate id");
      continue;
    }

    // The candidate: the node's properties, then its id and children, which
    // win over properties of the same name.
    std::vector<kdl::Property> props;
    for (const kdl::Property& p : node.properties)
      if (p.key != "id" && p.key != "children") props.push_back(p);
    std::vector<ChildDescriptor> children;
    for (const kdl::Node& c : node.children) children.push_back({c.name, c.values, c.properties});

    Fields fields(node.name, id, std::move(props), std::move(children), kind->strict);
    std::shared_ptr<const void> record = kind->build(fields);
    // Must run after build and before the issues are read, so that whatever it reports still keeps
    // the record out.
    fields.finish();
    if (fields.issues().empty()) {
      out.byKind[kind->name].emplace_back(id, std::move(record));
    } else {
      for (const Issue& issue : fields.issues()) {
        std::string where = node.name + " \"" + id + "\": ";
        problems.push_back(where + (issue.path.empty() ? "" : issue.path + ": ") + issue.message);
      }
    }
  }

  if (!problems.empty()) throw ContentError(join(problems, "\n"));
  return out;
}

}  // namespace jamboree::content
