// Parser throughput on a large document shaped like the game's content:
// records with properties, quoted texts and word children.
#include <benchmark/benchmark.h>

#include <string>

#include "content/kdl/blob.hpp"
#include "content/kdl/kdl.hpp"

namespace {

// Both benchmarks build their input from the same synthetic records, so they work on equal content
// for an equal count. One times parsing the text; the other parses and encodes it beforehand and
// times only the decoding.
std::string largeDocument(int records) {
  std::string doc = "// generated for the benchmark\n";
  for (int i = 0; i < records; ++i) {
    std::string n = std::to_string(i);
    // Prices cycle from 5 to 94: record 89 costs 94 and record 90 costs 5 again. The escaped
    // quotes, the hexadecimal number, the trailing comment and the node dropped by its slash-dash
    // make the parser take more than its plainest paths.
    doc += "charm \"charm-" + n + "\" name=\"Lucky Charm " + n +
           "\" suit=cowboy rarity=rare price=" + std::to_string(i % 90 + 5) +
           " flavor=\"A horseshoe nailed over the saloon door, \\\"for luck\\\".\" {\n"
           "    turn-coins 3 text=\"Gain {0} coins at the end of every turn\"\n"
           "    spin-cost-x 1.25 text=\"Spins cost x{0}\"\n"
           "    /- retired 1 text=\"gone\"\n"
           "    chain-x 0x2 text=\"Chains do x{0}\" // trailing comment\n"
           "}\n";
  }
  return doc;
}

void BM_ParseLargeDocument(benchmark::State& state) {
  const std::string doc = largeDocument(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    kdl::Document d = kdl::parse(doc);
    benchmark::DoNotOptimize(d.output.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
  state.counters["doc_bytes"] = static_cast<double>(doc.size());
}
BENCHMARK(BM_ParseLargeDocument)->Arg(5000)->Unit(benchmark::kMillisecond);

// What the client does at start instead of parsing: rebuild trees from blobs.
void BM_DecodeEmbeddedBlob(benchmark::State& state) {
  const std::string doc = largeDocument(static_cast<int>(state.range(0)));
  const std::string blob = kdl::encodeNodes(kdl::parse(doc).output);
  for (auto _ : state) {
    std::vector<kdl::Node> nodes = kdl::decodeNodes(blob);
    benchmark::DoNotOptimize(nodes.data());
  }
  // Counts the bytes of the source text, not of the blob, so the throughput can be set directly
  // against that of parsing.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_DecodeEmbeddedBlob)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
