// The web side of gather.hpp: the boot module's diagnosticFacts() and
// copyText() do the asking; their answers come back through the two exported
// functions below, keyed by a request number.
#include "gather.hpp"

#include "facts_json.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

std::map<int, std::function<void(jamboree::diagnostics::Report)>>& pendingReports() {
  static std::map<int, std::function<void(jamboree::diagnostics::Report)>> pending;
  return pending;
}

std::map<int, std::function<void(bool)>>& pendingCopies() {
  static std::map<int, std::function<void(bool)>> pending;
  return pending;
}

int nextRequest() {
  static int request = 0;
  return ++request;
}

}  // namespace

// Any failure of the page's side becomes an empty record: the report never fails.
EM_JS(void, jamboree_ask_diagnostic_facts, (int request), {
  const boot = globalThis.jamboreeBoot;
  const ask = boot && typeof boot.diagnosticFacts === 'function' ? boot.diagnosticFacts() : Promise.resolve({});
  Promise.resolve(ask).catch(() => ({})).then((facts) => {
    const text = JSON.stringify(facts ?? {});
    const size = lengthBytesUTF8(text) + 1;
    const buffer = Module['_jamboree_diagnostics_buffer'](size);
    if (buffer) stringToUTF8(text, buffer, size);
    Module['_jamboree_diagnostic_facts_ready'](request, buffer);
  });
});

EM_JS(void, jamboree_copy_text, (int request, const char* text), {
  const boot = globalThis.jamboreeBoot;
  const words = UTF8ToString(text);
  const copy = boot && typeof boot.copyText === 'function' ? boot.copyText(words) : Promise.resolve(false);
  Promise.resolve(copy).catch(() => false).then((copied) => Module['_jamboree_copy_done'](request, copied ? 1 : 0));
});

extern "C" {

// The page's answer arrives in a buffer from jamboree_diagnostics_buffer; it is freed here.
EMSCRIPTEN_KEEPALIVE void jamboree_diagnostic_facts_ready(int request, char* json) {
  nlohmann::json gathered = json ? nlohmann::json::parse(json, nullptr, false) : nlohmann::json::object();
  std::free(json);
  auto& pending = pendingReports();
  const auto it = pending.find(request);
  if (it == pending.end()) return;
  auto done = std::move(it->second);
  pending.erase(it);
  if (gathered.is_discarded()) gathered = nlohmann::json::object();
  using namespace jamboree::diagnostics;
  done(buildReport(factsFromJson(gathered, thisBuild()), registeredSections()));
}

EMSCRIPTEN_KEEPALIVE void jamboree_copy_done(int request, int copied) {
  auto& pending = pendingCopies();
  const auto it = pending.find(request);
  if (it == pending.end()) return;
  auto done = std::move(it->second);
  pending.erase(it);
  done(copied != 0);
}

EMSCRIPTEN_KEEPALIVE char* jamboree_diagnostics_buffer(int size) { return static_cast<char*>(std::malloc(static_cast<std::size_t>(size))); }
}

namespace jamboree::diagnostics {

void gatherReport(std::function<void(Report)> done) {
  const int request = nextRequest();
  pendingReports()[request] = std::move(done);
  jamboree_ask_diagnostic_facts(request);
}

void copyText(const std::string& text, std::function<void(bool)> done) {
  const int request = nextRequest();
  pendingCopies()[request] = std::move(done);
  jamboree_copy_text(request, text.c_str());
}

}  // namespace jamboree::diagnostics
