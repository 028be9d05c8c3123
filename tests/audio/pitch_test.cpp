// Pitch arithmetic: key transposition, pentatonic steps, whole steps and the
// eighth-note wait.
#include "audio/pitch.hpp"

#include <cmath>

#include "sound_fixture.hpp"

namespace jamboree::audio::testing {
namespace {

TEST(Pitch, KeyedSoundsFollowTheMusicKeyWithinATritone) {
  struct Case {
    std::optional<int> sound, music;
    bool furious;
    int semis;
  } cases[] = {
      {0, 2, false, 2},              // C sound under the fight music (D)
      {0, 7, false, -5},             // under the herd music (G): down a fourth, not up a fifth
      {0, 2, true, 3},               // a furious fight adds a semitone
      {0, 6, false, -6},             // a tritone folds down
      {2, 0, false, -2},
      {0, std::nullopt, false, 0},   // music without a key
      {std::nullopt, 2, false, 0},   // a sound without a key
  };
  for (const auto& c : cases) EXPECT_EQ(keySemis(c.sound, c.music, c.furious), c.semis);
}

TEST(Pitch, LineStepsClimbThePentatonicScaleFromG) {
  const auto& lineStep = shippedSound("line-step");
  const double expected[] = {1, std::pow(2, 2 / 12.0), std::pow(2, 5 / 12.0), std::pow(2, 7 / 12.0),
                             std::pow(2, 9 / 12.0), 2};
  for (int n = 0; n < 6; n++) EXPECT_NEAR(scaleStep(lineStep, n), expected[n], 1e-12) << "step " << n;
  EXPECT_EQ(scaleStep(lineStep, 5), 2.0);
  EXPECT_NEAR(scaleStep(lineStep, -1), std::pow(2, -3 / 12.0), 1e-12);  // G down to E
}

TEST(Pitch, ASoundWithoutKeyStepsFromC) {
  auto plain = recordOf({toneLayer(440, 100, 0.5)});
  const double expected[] = {1, std::pow(2, 2 / 12.0), std::pow(2, 4 / 12.0), std::pow(2, 7 / 12.0),
                             std::pow(2, 9 / 12.0), 2, std::pow(2, 14 / 12.0)};
  for (int n = 0; n < 7; n++) EXPECT_NEAR(scaleStep(plain, n), expected[n], 1e-12);
  EXPECT_NEAR(scaleStep(plain, -1), std::pow(2, -3 / 12.0), 1e-12);
  EXPECT_NEAR(scaleStep(plain, 0.4), 1, 1e-12);  // steps round to whole ones
}

TEST(Pitch, StepsRoundToSemitonesForKeyedSoundsAndWholeTonesOtherwise) {
  const double up3 = std::pow(2, 3 / 12.0);
  EXPECT_EQ(pitchStep(up3, true), 3);
  EXPECT_EQ(pitchStep(std::pow(2, 3.2 / 12), false), 4);
  EXPECT_EQ(pitchStep(std::pow(2, 2.9 / 12), false), 2);
  EXPECT_EQ(pitchStep(std::pow(2, -5 / 12.0), true), -5);
  EXPECT_EQ(pitchStep(1.0, false), 0);
}

TEST(Pitch, QuantizedSoundsWaitOnlyForANearEighthNote) {
  EXPECT_DOUBLE_EQ(quantizeDelay(0.05), 0.05);
  EXPECT_DOUBLE_EQ(quantizeDelay(0.08), 0.08);
  EXPECT_DOUBLE_EQ(quantizeDelay(0.1), 0);
  EXPECT_DOUBLE_EQ(quantizeDelay(std::nullopt), 0);
}

}  // namespace
}  // namespace jamboree::audio::testing
