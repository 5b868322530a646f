/*
 * Fills one host::Registry with the game's component kinds by handing the same reference to a
 * fixed, unconditional run of register functions, each declared in a header included here. Nothing
 * is kept or returned, so the result lives wholly in the caller's registry.
 */
#include "game/RegisterGame.h"

#include "game/creatures/Enemy.h"
#include "game/creatures/Friendly.h"
#include "game/creatures/Guard.h"
#include "game/creatures/Kurkkumopo.h"
#include "game/creatures/Pentagram.h"
#include "game/creatures/Turret.h"
#include "game/menus/EffectCustomize.h"
#include "game/menus/EffectCustomizeButton.h"
#include "game/menus/ItemCustomize.h"
#include "game/menus/ItemCustomizeButton.h"
#include "game/menus/Mlista.h"
#include "game/menus/Rank.h"
#include "game/menus/ReticleBuilder.h"
#include "game/menus/SceneButtons.h"
#include "game/menus/ShowRank.h"
#include "game/menus/Skin.h"
#include "game/menus/TriggerMlista.h"
#include "game/menus/Ui.h"
#include "game/menus/WeaponCustomize.h"
#include "game/menus/WeaponCustomizeButton.h"
#include "game/motor/PlayerMotor.h"
#include "game/player/ControlPrompt.h"
#include "game/player/ControlsCard.h"
#include "game/player/DamageFlash.h"
#include "game/player/Player.h"
#include "game/scenes/Cutscene.h"
#include "game/scenes/Gif.h"
#include "game/scenes/Idle.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/LookAt.h"
#include "game/scenes/MovingSkin.h"
#include "game/scenes/Nft.h"
#include "game/scenes/RotationStuff.h"
#include "game/scenes/SKinRotate.h"
#include "game/scenes/SoundVolume.h"
#include "game/scenes/Splashscreen.h"
#include "game/scenes/Tarnquil.h"
#include "game/scenes/Translate.h"
#include "game/state/GameState.h"
#include "game/world/Arena.h"
#include "game/world/ArenaGoal.h"
#include "game/world/Buy.h"
#include "game/world/ChangeSprite.h"
#include "game/world/CreateEffect.h"
#include "game/world/Destoryswith.h"
#include "game/world/Destroywith.h"
#include "game/world/Effects.h"
#include "game/world/EndObject.h"
#include "game/world/GetKills.h"
#include "game/world/Gun.h"
#include "game/world/Item.h"
#include "game/world/Markers.h"
#include "game/world/MatchEnd.h"
#include "game/world/SetStartingItem.h"
#include "game/world/SpawnOnTouch.h"
#include "game/world/Spawner.h"
#include "game/world/SpawnesOnTouch.h"

namespace game {

// No call reports a result, so an exception is the only way one can stop the run; the entries made
// before it then stay in the registry. The registry is borrowed for the length of the call.
void registerGame(host::Registry& registry) {
  registerGameState(registry);
  registerMotor(registry);
  registerPlayer(registry);
  registerDamageFlash(registry);
  registerControlPrompt(registry);
  registerControlsCard(registry);
  // Hands over only the type Enemy and the string "Enemy". Enemy looks up Gun on the object it
  // carries while frames run, not here, so this call can come before registerGun.
  registerEnemy(registry);
  registerGuard(registry);
  registerTurret(registry);
  // Friendly likewise registers just its type and name; it searches for a Spawner component on its
  // first frame, which lets registerSpawner come later.
  registerFriendly(registry);
  registerKurkkumopo(registry);
  registerIdle(registry);
  registerNft(registry);
  registerTranslate(registry);
  registerRotationStuff(registry);
  registerSKinRotate(registry);
  registerMovingSkin(registry);
  // Spelled with a small a, unlike its header LookAt.h.
  registerLookat(registry);
  registerGif(registry);
  registerPentagram(registry);
  registerRank(registry);
  registerShowRank(registry);
  registerMlista(registry);
  registerTriggerMlista(registry);
  registerReticleBuilder(registry);
  registerUi(registry);
  registerSceneButtons(registry);
  registerWeaponCustomize(registry);
  registerWeaponCustomizeButton(registry);
  registerSkin(registry);
  registerGun(registry);
  registerBuy(registry);
  registerMarkers(registry);
  registerSpawner(registry);
  registerEndObject(registry);
  registerArena(registry);
  registerArenaGoal(registry);
  registerMatchEnd(registry);
  registerGetKills(registry);
  registerItem(registry);
  // Destroywith and Destoryswith, on the next line, are two separate registrations from two
  // headers, not a repeated call.
  registerDestroywith(registry);
  registerDestoryswith(registry);
  registerChangeSprite(registry);
  // The same holds for SpawnOnTouch and SpawnesOnTouch: the names differ by two letters and both
  // calls are needed.
  registerSpawnOnTouch(registry);
  registerSpawnesOnTouch(registry);
  registerCreateEffect(registry);
  registerItemCustomize(registry);
  registerItemCustomizeButton(registry);
  registerEffectCustomize(registry);
  registerEffectCustomizeButton(registry);
  registerSetStartingItem(registry);
  registerEffects(registry);
  registerSoundVolume(registry);
  registerSplashscreen(registry);
  registerTarnquil(registry);
  registerLoadingScreen(registry);
  registerCutscene(registry);
}

}  // namespace game
