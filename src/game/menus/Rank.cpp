#include "game/menus/Rank.h"

#include "game/shared/Names.h"
#include "game/state/StoreKeys.h"
#include "host/Application.h"
#include "host/Scene.h"
#include "host/Text.h"

namespace game {

namespace {

constexpr int kDevelopmentRank = 100;  // development runs show the top of the linear ranks
constexpr int kLastLinearRank = 100;   // the need grows with the rank up to here
constexpr float kNeedPerRank = 25.0f;
constexpr float kBaseNeed = 500.0f;
constexpr float kFlatNeed = 1500.0f;    // the need of every rank after the last linear one
constexpr float kRankUpSeconds = 3.0f;  // game seconds the rank-up effect stays

}  // namespace

void Rank::fields(host::Fields<Rank>& f) {
  f("Texts", &Rank::Texts)("XpImage", &Rank::XpImage)("RankUp", &Rank::RankUp);
}

float Rank::needFor(int rank) {
  if (rank > kLastLinearRank) return kFlatNeed;
  return kNeedPerRank * static_cast<float>(rank) + kBaseNeed;
}

void Rank::onCreate() {
  // The display that survived from an earlier scene is found first; this scene's own copy goes.
  host::Object found = host::scene::find(objects::kRank);
  if (found && found != object()) host::scene::removeNow(object());
}

void Rank::onFirstFrame() {
  host::scene::keepAcrossLoads(object());
  RANK = storekeys::read(storekeys::kRank, storekeys::kRankDefault);
  XP[0] = storekeys::read(storekeys::kXp, storekeys::kXpDefault);
  if (host::application::isDevelopmentRun()) RANK = kDevelopmentRank;
  XP[1] = needFor(RANK);
  // The kill total is loaded before the labels are touched: a display without labels must not
  // leave it at 0, or the next kill would overwrite the stored total with 1.
  KILLS = storekeys::read(storekeys::kKills, storekeys::kKillsDefault);
  showRankAndBar();
}

void Rank::onFrame() { showRankAndBar(); }

void Rank::showRankAndBar() {
  if (host::Label* label = Texts.at(0).get()) label->text = host::text::formatInt(RANK);
  if (host::Image* bar = XpImage.get()) bar->fillAmount = XP[0] / XP[1];
}

void Rank::UpdateRank() {
  if (XP[0] >= XP[1]) {
    RANK += 1;
    XP[0] = 0.0f;  // what went beyond the need is lost: one rank per call at most
    XP[1] = needFor(RANK);
    // The effect is decoration: a display without one (or without a Rank component) must not
    // keep the new values out of the store, nor end the enemy's death step that called us.
    host::Object display = host::scene::find(objects::kRank);
    Rank* rank = display ? display.findComponent<Rank>() : nullptr;
    if (rank && rank->RankUp) {
      host::Object effect = host::scene::instantiate(rank->RankUp, display);
      host::scene::remove(effect, kRankUpSeconds);
    }
  }
  storekeys::write(storekeys::kRank, RANK);
  storekeys::write(storekeys::kXp, XP[0]);
  storekeys::write(storekeys::kKills, KILLS);
}

void registerRank(host::Registry& registry) { registry.component<Rank>("Rank"); }

}  // namespace game
