// Each bonus game's rules, over one step in progress. The dispatch in
// bonus.cpp checks the phase and the round before calling them.
#pragma once

#include <optional>

#include "rules/bonus/bonus_work.hpp"

namespace jamboree::rules::games {

void startStampede(BonusWork& w);
void stepStampede(BonusWork& w);

void startSpin(BonusWork& w);
bool spinWheel(BonusWork& w);

void startBlast(BonusWork& w);
bool chooseBlast(BonusWork& w, int cell);
void endBlast(BonusWork& w);

void startHunt(BonusWork& w);
bool huntShot(BonusWork& w, int cell);
bool huntOver(const HuntRound& round, const Run& run);
void endHunt(BonusWork& w);

void startRush(BonusWork& w);
void stepRush(BonusWork& w);

void startDuel(BonusWork& w);
bool duelDraw(BonusWork& w, std::optional<double> offset);
void endDuel(BonusWork& w);

void startSky(BonusWork& w);
bool skySpin(BonusWork& w);
void endSky(BonusWork& w);

void startDrop(BonusWork& w);
bool dropBall(BonusWork& w, int bucket);
void endDrop(BonusWork& w);

void startJump(BonusWork& w);
void stepJump(BonusWork& w);

}  // namespace jamboree::rules::games
