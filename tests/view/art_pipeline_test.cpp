// The art pipeline's product (the compiled atlas and its pages) and its
// refusals: pictures the game asks for that are not listed, pictures without a
// source, icon sets whose licence or credit is wrong.
#include <gtest/gtest.h>
#include <unistd.h>
#include <webp/decode.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "view/atlas.hpp"

namespace jamboree::view {

namespace fs = std::filesystem;

TEST(CompiledAtlas, EverySetHasEveryPictureAndAStreakPerSymbol) {
  const ArtAtlas* atlas = compiledArtAtlas();
  ASSERT_NE(atlas, nullptr);
  ASSERT_FALSE(atlas->names.empty());
  for (const char* key : {"0.5", "1", "2", "3"}) {
    ASSERT_TRUE(atlas->sets.count(key)) << key;
    const ArtSet& set = atlas->sets.at(key);
    std::size_t symbols = 0;
    for (auto& name : atlas->names) {
      ASSERT_TRUE(set.frames.count(name)) << key << " " << name;
      if (name.rfind("symbol-", 0) == 0) {
        symbols++;
        EXPECT_TRUE(set.frames.count("streak:" + name)) << key << " " << name;
      }
    }
    EXPECT_EQ(set.frames.size(), atlas->names.size() + symbols);
    for (auto& [name, f] : set.frames) {
      const ArtPage& page = set.pages.at(static_cast<std::size_t>(f.page));
      EXPECT_LE(f.x + f.w, page.w) << name;
      EXPECT_LE(f.y + f.h, page.h) << name;
      // Soft paintings may sit on pages coarser than their set; never sharper.
      EXPECT_LE(page.res, std::stod(key));
      EXPECT_TRUE(fs::exists(fs::path(JAMBOREE_ART_PAGES) / page.file)) << page.file;
      EXPECT_EQ(page.boot, page.file.rfind("atlas-boot-", 0) == 0);
    }
  }
  // A picture's design size is the same in every set.
  const auto& one = atlas->sets.at("1");
  const auto& three = atlas->sets.at("3");
  auto coin1 = one.frames.at("ui-coin"), coin3 = three.frames.at("ui-coin");
  EXPECT_EQ(coin1.w * 3, coin3.w);
  // A symbol reads on a reel: it is drawn at 96 design pixels and scaled to 70.
  EXPECT_EQ(one.frames.at("symbol-dust").w, 96);
  EXPECT_EQ(runtimeArtSet(atlas->sets, 1), "1");
}

// A folder of this test's own: tests run side by side, and other checkouts run them too.
fs::path ownTempDir(const std::string& what) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return fs::temp_directory_path() /
         ("jamboree-" + what + "-" + std::string(info ? info->name() : "x") + "-" + std::to_string(getpid()));
}

TEST(ArtPipeline, ABuildLackingPicturesFailsNamingEveryOne) {
  fs::path root = ownTempDir("artpack-test");
  fs::remove_all(root);
  fs::create_directories(root / "art" / "ui");
  std::ofstream(root / "art" / "pictures.kdl") << "picture \"ui-coin\" size=10 bundle=\"shared\"\n"
                                                  "picture \"ui-here\" size=10 bundle=\"shared\"\n"
                                                  "picture \"symbol-gone\" size=10 bundle=\"shared\"\n";
  std::ofstream(root / "art" / "ui" / "ui-here.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/></svg>";
  std::string cmd = std::string(JAMBOREE_ARTPACK) + " --root " + root.string() + " --pages " + (root / "out").string() +
                    " --source " + (root / "atlas.cpp").string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  int status = pclose(p);
  EXPECT_NE(status, 0);
  EXPECT_EQ(out,
            "art: 2 pictures have no source: ui-coin, symbol-gone; add art/<folder>/<name>.svg or an icon= to "
            "art/pictures.kdl\n");
  EXPECT_FALSE(fs::exists(root / "atlas.cpp"));
  fs::remove_all(root);
}

// A scratch repository for artpack: pictures.kdl, SVGs and documents.
struct Scratch {
  fs::path root = ownTempDir("artpack-scratch");
  Scratch() {
    fs::remove_all(root);
    fs::create_directories(root / "art" / "ui");
  }
  ~Scratch() { fs::remove_all(root); }
  void put(const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
  // Runs artpack; its output, and whether it succeeded.
  std::pair<std::string, bool> pack(const std::string& extra = "") {
    std::string cmd = std::string(JAMBOREE_ARTPACK) + " --root " + root.string() + " --pages " +
                      (root / "out").string() + " --source " + (root / "atlas.cpp").string() + " --resolutions 1 " +
                      extra + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    return {out, pclose(p) == 0};
  }
};

const char* kSquare = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/></svg>";

TEST(ArtPipeline, PicturesTheGameAsksForMustBeListed) {
  Scratch s;
  s.put("art/pictures.kdl", "picture \"symbol-here\" size=10 bundle=\"shared\"\n");
  s.put("art/ui/symbol-here.svg", kSquare);
  // A symbol record, an outlaw (mug and full portrait), a place's pic and
  // building, a screen's sprite, a sheet's panel art and a view's picture call
  // all ask; an animation named like a picture does not.
  s.put("content/symbols.kdl", "symbol \"here\" name=\"Here\"\nsymbol \"gone\" name=\"Gone\"\n");
  s.put("content/outlaws.kdl", "outlaw \"sloth\" name=\"SLOTH\"\n");
  s.put("content/places.kdl", "place \"bank\" pic=\"ui-coin\" building=\"bank\"\n");
  s.put("src/screens/fight.kdl", "box { sprite \"ui-badge\" }\n");
  s.put("src/view/machine.cpp", "auto t = art.picture(\"tile-socket\"); auto n = \"card-in\";\n");
  s.put("src/screens/shared.css", ".shared-box { panel-art: ui-plank 12 / 2; animation: card-in .3s; }\n");
  auto [out, ok] = s.pack();
  EXPECT_FALSE(ok);
  EXPECT_EQ(out,
            "art: 8 pictures are asked for but not in art/pictures.kdl: building-bank (content/places.kdl), "
            "outlaw-sloth (content/outlaws.kdl), outlaw-sloth-full (content/outlaws.kdl), symbol-gone "
            "(content/symbols.kdl), tile-socket (src/view/machine.cpp), ui-badge (src/screens/fight.kdl), ui-coin "
            "(content/places.kdl), ui-plank (src/screens/shared.css); add a picture line with its source for each\n");
  // The check alone, as the build runs it whenever a document or view changes.
  std::string cmd = std::string(JAMBOREE_ARTPACK) + " --root " + s.root.string() + " --check " +
                    (s.root / "checked").string() + " >/dev/null 2>&1";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  EXPECT_FALSE(fs::exists(s.root / "checked"));
}

TEST(ArtPipeline, IconSourcesCarryTheirPackagesLicenceAndTheCreditsNameThem) {
  Scratch s;
  fs::create_directories(s.root / "node_modules" / "@iconify-json");
  fs::create_symlink(fs::path(JAMBOREE_SOURCE_DIR) / "node_modules" / "@iconify-json" / "game-icons",
                     s.root / "node_modules" / "@iconify-json" / "game-icons");
  const std::string picture = "picture \"ui-cog\" size=10 bundle=\"chrome\" icon=\"game-icons:cog\" color=\"#ffcf3a\"\n";
  s.put("art/pictures.kdl", picture);
  EXPECT_EQ(s.pack().first,
            "art: pictures use \"game-icons\" but art/pictures.kdl has no `source \"game-icons\" name=... "
            "licence=...`; add it\n");
  s.put("art/pictures.kdl", "source \"game-icons\" name=\"Game Icons\" licence=\"MIT\"\n" + picture);
  EXPECT_EQ(s.pack().first,
            "art: source \"game-icons\" says licence \"MIT\" but its package says \"CC BY 3.0\"; correct "
            "art/pictures.kdl\n");
  s.put("art/pictures.kdl", "source \"game-icons\" name=\"Game Icons\" licence=\"CC BY 3.0\"\n" + picture);
  s.put("content/credits.kdl", "section \"pictures\" { line what=\"Fluent Emoji Flat\" note=\"MIT\" }\n");
  auto [out, ok] = s.pack();
  EXPECT_FALSE(ok);
  EXPECT_EQ(out,
            "art: the credits do not name Game Icons (CC BY 3.0); add to content/credits.kdl: line what=\"Game "
            "Icons\" by=\"...\" note=\"CC BY 3.0\"\n");
  s.put("content/credits.kdl", "section \"pictures\" { line what=\"Game Icons\" by=\"them\" note=\"CC BY 3.0\" }\n");
  EXPECT_TRUE(s.pack().second);
}

TEST(ArtPipeline, UnchangedSourcesDoNoWorkAndAChangedPictureReencodesOnlyItsPage) {
  Scratch s;
  s.put("art/pictures.kdl",
        "source \"own\" name=\"Ours\" licence=\"drawn for the game\"\n"
        "picture \"ui-a\" size=10 bundle=\"chrome\"\npicture \"ui-b\" size=10 bundle=\"map\"\n");
  s.put("art/ui/ui-a.svg", kSquare);
  s.put("art/ui/ui-b.svg", kSquare);
  EXPECT_EQ(s.pack().first, "art: 2 pictures in 1 sets, 2 pages encoded, 0 unchanged\n");
  EXPECT_EQ(s.pack().first, "art: 2 pictures, unchanged\n");
  s.put("art/ui/ui-b.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><circle r=\"5\" cx=\"5\" cy=\"5\"/></svg>");
  EXPECT_EQ(s.pack().first, "art: 2 pictures in 1 sets, 1 pages encoded, 1 unchanged\n");
  std::size_t pages = 0;
  for (auto& e : fs::directory_iterator(s.root / "out")) pages += e.path().extension() == ".webp";
  EXPECT_EQ(pages, 2u);  // the old page of ui-b is gone
}

// Nine-slice pictures carry their insets, and the insets leave a middle to stretch.
TEST(CompiledAtlas, NineSlicePicturesCarryInsetsThatFitThem) {
  const ArtAtlas* atlas = compiledArtAtlas();
  ASSERT_NE(atlas, nullptr);
  ASSERT_TRUE(atlas->slices.count("ui-plaque"));
  EXPECT_FLOAT_EQ(atlas->slices.at("ui-hud-brass").left, 28);
  EXPECT_FLOAT_EQ(atlas->slices.at("ui-hud-brass").top, 20);
  const ArtSet& one = atlas->sets.at("1");
  for (auto& [name, s] : atlas->slices) {
    const ArtFrame& f = one.frames.at(name);
    double res = one.pages.at(static_cast<std::size_t>(f.page)).res;
    EXPECT_LT(s.left + s.right, f.w / res) << name;
    EXPECT_LT(s.top + s.bottom, f.h / res) << name;
  }
}

// A nine-slice stretches its edges along their length: along the top and
// bottom edges' rows and the side edges' columns the colour may only change
// smoothly (a gradient), never sharply (a rivet or a wave would smear), so
// only the corners hold detail.
TEST(CompiledAtlas, NineSliceEdgesStretchWithoutSmearing) {
  const ArtAtlas* atlas = compiledArtAtlas();
  ASSERT_NE(atlas, nullptr);
  const ArtSet& one = atlas->sets.at("1");
  for (auto& [name, s] : atlas->slices) {
    const ArtFrame& f = one.frames.at(name);
    const ArtPage& page = one.pages.at(static_cast<std::size_t>(f.page));
    std::ifstream in(fs::path(JAMBOREE_ART_PAGES) / page.file, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int w = 0, h = 0;
    std::uint8_t* px = WebPDecodeRGBA(bytes.data(), bytes.size(), &w, &h);
    ASSERT_NE(px, nullptr);
    auto at = [&](int x, int y) { return px + (static_cast<std::size_t>(f.y + y) * w + f.x + x) * 4; };
    // Premultiplied colour, so clear pixels of any colour agree.
    auto differs = [&](const std::uint8_t* a, const std::uint8_t* b) {
      for (int c = 0; c < 3; c++)
        if (std::abs(a[c] * a[3] - b[c] * b[3]) > 24 * 255) return true;
      return std::abs(a[3] - b[3]) > 24;
    };
    int l = static_cast<int>(s.left) + 1, r = f.w - static_cast<int>(s.right) - 1;
    int t = static_cast<int>(s.top) + 1, b = f.h - static_cast<int>(s.bottom) - 1;
    int bad = 0, seen = 0;
    for (int y = 0; y < f.h; y++) {
      if (y >= t && y < b) continue;
      for (int x = l + 1; x < r; x++, seen++) bad += differs(at(x, y), at(x - 1, y));
    }
    for (int x = 0; x < f.w; x++) {
      if (x >= l && x < r) continue;
      for (int y = t + 1; y < b; y++, seen++) bad += differs(at(x, y), at(x, y - 1));
    }
    WebPFree(px);
    EXPECT_LT(bad, seen / 50 + 1) << name << ": " << bad << " of " << seen << " edge pixels would smear";
  }
}

// The title shows before anything else: its pages (frame pieces, the title's
// own and the wide title's) stay within four in every set players use.
TEST(CompiledAtlas, TheTitleNeedsAtMostFourPages) {
  const ArtAtlas* atlas = compiledArtAtlas();
  ASSERT_NE(atlas, nullptr);
  for (auto& [key, set] : atlas->sets) {
    std::set<int> pages;
    for (std::size_t i = 0; i < set.pages.size(); i++) {
      auto& b = set.pages[i].bundle;
      if (b == "chrome" || b == "title" || b == "title-wide") pages.insert(static_cast<int>(i));
    }
    EXPECT_LE(pages.size(), 4u) << key;
  }
}

}  // namespace jamboree::view
