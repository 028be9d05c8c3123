// The art pipeline's product (the compiled atlas and its pages) and its
// refusal to build without every picture's source.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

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
      EXPECT_DOUBLE_EQ(page.res, std::stod(key));
      EXPECT_TRUE(fs::exists(fs::path(JAMBOREE_ART_PAGES) / page.file)) << page.file;
      EXPECT_EQ(page.boot, page.file.rfind("atlas-boot-", 0) == 0);
    }
  }
  // A picture's design size is the same in every set.
  const auto& one = atlas->sets.at("1");
  const auto& three = atlas->sets.at("3");
  auto coin1 = one.frames.at("ui-coin"), coin3 = three.frames.at("ui-coin");
  EXPECT_EQ(coin1.w * 3, coin3.w);
  EXPECT_EQ(runtimeArtSet(atlas->sets, 1), "1");
}

TEST(ArtPipeline, ABuildLackingPicturesFailsNamingEveryOne) {
  fs::path root = fs::temp_directory_path() / "jamboree-artpack-test";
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

}  // namespace jamboree::view
