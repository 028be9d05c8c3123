// How a request path is served from the table: the look-ups and the entry
// page fallback, percent escapes, the style nonce, the policy, content types.
#include "serving.hpp"
#include "table_packer.hpp"

#include <gtest/gtest.h>

using namespace jamboree::host;

namespace {

// Packs a small site into a table and sends request paths through serveRequest, checking the
// chosen key, status, body, content type and policy. A path is first normalized, then looked up
// with fallbacks, and an HTML result gets a nonce that goes into both the markup and the policy.
// The settings supply the nonce maker, so most tests use a fixed or counting one to make the
// output predictable.
const std::string kEntryPage =
    "<!doctype html><style nonce=\"__HOST_STYLE_NONCE__\">a{}</style>"
    "<style nonce=\"__HOST_STYLE_NONCE__\">b{}</style>";

FileTable sampleTable() {
  // Static because the table returned below reads from these bytes and would dangle if they went
  // away with the call.
  static const std::string blob = packFileTable({
      {"/index.html", kEntryPage},
      {"/assets/boot-1a2b3c.js", "export {};"},
      {"/game.wasm", "\0asm"},
      {"/credits.html", "<p>credits</p>"},
      {"/guide/index.html", "<p>guide</p>"},
      {"/audio/sfx/a b.wav", "RIFF"},
      {"/fonts/README.md", "fonts"},
  });
  return *FileTable::open(blob, nullptr);
}

ServeSettings fixedSettings() {
  ServeSettings settings;
  settings.scriptHashes = {"sha256-AAAA"};
  settings.ipcOrigin = "ipc://localhost";
  settings.makeNonce = [] { return std::string("n0nce"); };
  return settings;
}

}  // namespace

TEST(Serving, NormalizesRequestPaths) {
  struct Case { const char* path; const char* name; };
  // One leading and one trailing slash are removed, so "/assets//" keeps a slash. An escape is
  // decoded only when two hex digits follow the percent sign; "%zz", "%4" and a final "%" stay as
  // written. An empty result becomes "index.html".
  const Case cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/assets/", "assets"},
      {"/assets//", "assets/"},
      {"/audio/sfx/a%20b.wav", "audio/sfx/a b.wav"},
      {"/%41%62", "Ab"},
      {"/100%", "100%"},
      {"/bad%zzescape", "bad%zzescape"},
      {"/cut%4", "cut%4"},
      {"index.html", "index.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeRequestPath(c.path), c.name) << c.path;
}

TEST(Serving, LooksUpThePathThenHtmlThenIndexThenTheEntryPage) {
  const FileTable table = sampleTable();
  struct Case { const char* path; const char* key; };
  // "/guide" shows the whole chain: there is no "/guide" and no "/guide.html", so
  // "/guide/index.html" answers. Look-ups are case-sensitive, so "/ASSETS/..." misses and ends at
  // the entry page.
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/boot-1a2b3c.js", "/assets/boot-1a2b3c.js"},
      {"/credits", "/credits.html"},
      {"/credits/", "/credits.html"},
      {"/guide", "/guide/index.html"},
      {"/guide/", "/guide/index.html"},
      {"/audio/sfx/a%20b.wav", "/audio/sfx/a b.wav"},
      {"/missing/page", "/index.html"},
      {"/assets/../index.html", "/index.html"},
      {"/ASSETS/boot-1a2b3c.js", "/index.html"},
  };
  for (const auto& c : cases) {
    const ServedFile served = serveRequest(table, c.path, fixedSettings());
    // An unknown path answers 200 and not 404, because the entry page stands in for it.
    EXPECT_EQ(served.status, 200) << c.path;
    EXPECT_EQ(served.key, c.key) << c.path;
  }
}

TEST(Serving, EntryPageGetsAFreshNonceEverywhereAndThePolicy) {
  const FileTable table = sampleTable();
  int made = 0;
  ServeSettings settings = fixedSettings();
  // Counting the calls shows how often a nonce is made: the numbers checked below rise by one per
  // HTML response.
  settings.makeNonce = [&] { return "nonce" + std::to_string(++made); };

  const ServedFile first = serveRequest(table, "/", settings);
  EXPECT_EQ(first.contentType, "text/html");
  EXPECT_EQ(first.body.find("__HOST_STYLE_NONCE__"), std::string::npos);
  // Both placeholders carry nonce1, so one nonce serves the whole page.
  EXPECT_EQ(first.body,
            "<!doctype html><style nonce=\"nonce1\">a{}</style><style nonce=\"nonce1\">b{}</style>");
  // The nonce must match the one in the body, or the browser would not accept the style tags by
  // it. The script hash and the IPC origin come from the settings.
  EXPECT_EQ(first.contentSecurityPolicy,
            "default-src 'self'; img-src 'self' data: blob:; "
            "style-src 'self' 'unsafe-inline' 'nonce-nonce1'; font-src 'self'; media-src 'self' blob: data:; "
            "script-src 'self' 'wasm-unsafe-eval' 'sha256-AAAA'; worker-src 'self' blob:; "
            "connect-src 'self' data: ipc: ipc://localhost");

  // The fallback for an unknown path is the entry page with its own nonce.
  const ServedFile second = serveRequest(table, "/missing/page", settings);
  EXPECT_NE(second.body.find("nonce2"), std::string::npos);
  EXPECT_NE(second.contentSecurityPolicy.find("'nonce-nonce2'"), std::string::npos);

  // A page other than the entry page gets a policy as well, with a nonce of its own.
  const ServedFile other = serveRequest(table, "/credits", settings);
  EXPECT_NE(other.contentSecurityPolicy.find("'nonce-nonce3'"), std::string::npos);
}

TEST(Serving, OtherFilesComeUnchangedWithoutAPolicy) {
  const ServedFile served = serveRequest(sampleTable(), "/assets/boot-1a2b3c.js", fixedSettings());
  EXPECT_EQ(served.body, "export {};");
  EXPECT_EQ(served.contentType, "text/javascript");
  EXPECT_TRUE(served.contentSecurityPolicy.empty());
}

TEST(Serving, RealNoncesDiffer) {
  const std::string a = makeStyleNonce(), b = makeStyleNonce();
  EXPECT_EQ(a.size(), 24u);
  EXPECT_NE(a, b);
}

TEST(Serving, ContentTypesByExtension) {
  struct Case { const char* key; const char* type; };
  // The extension is what follows the last dot of the last path segment, so "/dir.v2/file" has
  // none. Matching is case-sensitive, which sends "/a.JS" to the general binary type.
  const Case cases[] = {
      {"/a.webp", "image/webp"},        {"/a.png", "image/png"},
      {"/a.mp3", "audio/mpeg"},         {"/a.wav", "audio/wav"},
      {"/assets/a.js", "text/javascript"}, {"/a.css", "text/css"},
      {"/offline.json", "application/json"}, {"/index.html", "text/html"},
      {"/manifest.webmanifest", "application/manifest+json"}, {"/fonts/a.woff2", "font/woff2"},
      {"/game.wasm", "application/wasm"}, {"/fonts/README.md", "application/octet-stream"},
      {"/noextension", "application/octet-stream"}, {"/dir.v2/file", "application/octet-stream"},
      {"/a.JS", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(contentTypeFor(c.key), c.type) << c.key;
}

TEST(Serving, TableWithoutEntryPageAnswersAssetNotFound) {
  const std::string blob = packFileTable({{"/a.js", "1"}});
  const FileTable table = *FileTable::open(blob, nullptr);
  const ServedFile served = serveRequest(table, "/missing", fixedSettings());
  EXPECT_EQ(served.status, 404);
  // The message names the last fallback tried, without its slash, and not the path that was
  // requested.
  EXPECT_EQ(served.error, "asset not found: index.html");
  // The missing entry page doesn't affect files that are present.
  EXPECT_EQ(serveRequest(table, "/a.js", fixedSettings()).body, "1");
}
