// The archive's platform costs: gzip of a finished run's JSON text through
// zlib, and keeping and listing runs in the headless object database.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/headless/headless.hpp"
#include "platform/native/gzip.hpp"

namespace {

using namespace jamboree::platform;

// A stand-in for a finished run's JSON text: a bag of symbols and a long turn log.
Bytes runText(int turns) {
  std::string s = "{\"seed\":305419896,\"coins\":120,\"bag\":[";
  for (int i = 0; i < 40; i++)
    s += (i ? "," : "") + std::string("{\"uid\":") + std::to_string(i) + ",\"kind\":\"six-shooter\",\"used\":false}";
  s += "],\"log\":[";
  for (int i = 0; i < turns; i++)
    s += (i ? "," : "") + std::string("{\"turn\":") + std::to_string(i) + ",\"shoot\":" + std::to_string(i * 7 % 31) +
         ",\"guard\":" + std::to_string(i * 3 % 11) + ",\"pays\":" + std::to_string(i % 5) + ",\"cells\":[0,4,8,12,16]}";
  s += "]}";
  return Bytes(s.begin(), s.end());
}

void GzipCompressRun(benchmark::State& state) {
  auto text = runText(static_cast<int>(state.range(0)));
  std::size_t packed = 0;
  for (auto _ : state) {
    auto r = native::gzipCompress(text);
    packed = r.bytes.size();
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["gzip_bytes"] = static_cast<double>(packed);
}
BENCHMARK(GzipCompressRun)->Arg(100)->Arg(2000);

void GzipDecompressRun(benchmark::State& state) {
  auto packed = native::gzipCompress(runText(static_cast<int>(state.range(0)))).bytes;
  for (auto _ : state) benchmark::DoNotOptimize(native::gzipDecompress(packed));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packed.size()));
}
BENCHMARK(GzipDecompressRun)->Arg(100)->Arg(2000);

// Keeps `runs` runs (one two-store batch each), then lists every summary.
void HeadlessKeepAndList(benchmark::State& state) {
  auto packed = native::gzipCompress(runText(200)).bytes;
  Bytes summary(300, '{');
  for (auto _ : state) {
    headless::HeadlessPlatform p;
    auto db = p.objectDatabase();
    db->open("gallowmere-archive", 1, {"runs", "summaries"}, [](DbOpened) {});
    p.scheduler_.advance(0);
    for (int i = 0; i < state.range(0); i++) {
      std::string id = std::to_string(1700000000000LL + i) + "-daily";
      db->write(DbBatch{}.put("runs", id, packed).put("summaries", id, summary), [](DbStatus) {});
    }
    std::size_t listed = 0;
    db->getAll("summaries", [&](DbResult<std::vector<DbRecord>> r) { listed = r.value.size(); });
    p.scheduler_.advance(0);
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK(HeadlessKeepAndList)->Arg(200);

}  // namespace
