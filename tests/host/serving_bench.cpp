// How long the host takes to answer a request from its table: the entry page
// (decompressed, nonce put in, policy made) and a large compressed script.
//   build/native/tests/host/host_serving_bench
#include "serving.hpp"
#include "table_packer.hpp"

#include <benchmark/benchmark.h>

#include <string>

using namespace jamboree::host;

namespace {

const FileTable& table() {
  static const std::string blob = [] {
    std::string page = "<!doctype html><style nonce=\"__HOST_STYLE_NONCE__\">";
    while (page.size() < 6000) page += "#boot { position: fixed; inset: 0; transition: opacity .5s ease-in-out; }\n";
    page += "</style>";
    // Something shaped like a built client module: repetitive but not trivially so.
    std::string module;
    for (int i = 0; module.size() < 2'000'000; ++i)
      module += "function f" + std::to_string(i) + "(a, b) { return a * " + std::to_string(i % 97) + " + b; }\n";
    return packFileTable({{"/index.html", page}, {"/game.js", module}});
  }();
  static const FileTable opened = *FileTable::open(blob, nullptr);
  return opened;
}

ServeSettings settings() {
  ServeSettings settings;
  settings.scriptHashes = {"sha256-Htz/FLBUGwWql1qnwK5vtxdax+evZpvUdXmaU00AWbY="};
  settings.ipcOrigin = "ipc://localhost";
  settings.makeNonce = makeStyleNonce;
  return settings;
}

void EntryPage(benchmark::State& state) {
  const ServeSettings serving = settings();
  table();  // packed once, outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(serveRequest(table(), "/", serving));
}
BENCHMARK(EntryPage);

void LargeModule(benchmark::State& state) {
  const ServeSettings serving = settings();
  table();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const ServedFile served = serveRequest(table(), "/game.js", serving);
    bytes += served.body.size();
    benchmark::DoNotOptimize(served);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(LargeModule)->Unit(benchmark::kMillisecond);

}  // namespace
