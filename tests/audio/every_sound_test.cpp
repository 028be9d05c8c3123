// Every sound of the game, rendered natively with its samples: none is
// silent and none clips. Sounds made only of tones and noise are checked
// always; sounds with samples once the build has rendered the samples.
#include <filesystem>

#include "sound_desk.hpp"
#include "sound_fixture.hpp"

namespace jamboree::audio::testing {
namespace {

bool usesSamples(const content::SoundRecord& s) {
  for (const auto& l : s.layers)
    if (l.kind == "sample") return true;
  return false;
}

TEST(EverySound, IsHeardAndDoesNotClip) {
  const bool samples = std::filesystem::is_directory(JAMBOREE_SAMPLES_DIR);
  sound::SoundDesk desk(shippedContent(), JAMBOREE_SAMPLES_DIR);
  int checked = 0;
  for (const auto& [id, record] : shippedContent().sounds) {
    if (usesSamples(*record) && !samples) continue;
    for (int v = 0; v < record->variants; v++) {
      const double peak = sound::peakOf(desk.dry(*record, v));
      EXPECT_GT(peak, 0.001) << id << " variant " << v << " is silent";
      EXPECT_LE(peak, 1.0) << id << " variant " << v << " clips";
    }
    checked++;
  }
  EXPECT_TRUE(desk.missing().empty()) << desk.missing().size() << " samples missing from " << JAMBOREE_SAMPLES_DIR
                                      << ", first " << *desk.missing().begin();
  if (!samples) GTEST_SKIP() << "no samples in " << JAMBOREE_SAMPLES_DIR << " (the `audio` target renders them); checked "
                             << checked << " synthesised sounds only";
}

}  // namespace
}  // namespace jamboree::audio::testing
