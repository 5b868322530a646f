// How each of the game's pictures and sounds is made, one function apiece. Each recipe seeds its
// own random numbers, so every one comes out the same whenever and in whatever order it is made.
#pragma once

#include "Pictures.h"
#include "Sounds.h"

namespace content {

// Tileable surfaces (Textures.cpp).
Canvas floorPicture();
Canvas grassPicture();
Canvas wallPicture();
Canvas woodPicture();
Canvas metalPicture();
Canvas concretePicture();

// Pickups, screen overlays and on-screen controls (Icons.cpp).
Canvas healthPickupPicture();
Canvas moneyPickupPicture();
Canvas mushroomPickupPicture();
Canvas crosshairPicture();
Canvas indicatorPicture();
Canvas deathPicture();
Canvas stickBasePicture();
Canvas stickKnobPicture();
Canvas buttonPicture();
Canvas pentagramPicture();
Canvas panelPicture();

// The starting items' pictures on the loadout screen (ItemPictures.cpp); the coin uses the
// pickup's.
Canvas pistolItemPicture();
Canvas rifleItemPicture();
Canvas shotgunItemPicture();
Canvas batItemPicture();
Canvas crateItemPicture();
Canvas barrelItemPicture();
Canvas medkitItemPicture();
Canvas mushroomItemPicture();
Canvas coinCrateItemPicture();
// Creature0 … Creature7 by kind, 0 .. kCreatureKinds-1 (declared with the voices below).
Canvas creatureItemPicture(int kind);
Canvas friendlyItemPicture();
Canvas npcItemPicture();
Canvas arenaRifleItemPicture();
Canvas balloon1ItemPicture();
Canvas balloon6ItemPicture();
Canvas bellItemPicture();

// The level-start effects' pictures on the loadout screen (EffectPictures.cpp): Effect1 …
// Effect<kEffectCount> by number, each its kind in its own colours; 0 is "no effect".
inline constexpr int kEffectCount = 24;
Canvas effectPicture(int effect);

// Pictures shown in the world: the items' health bar and the sign's faces (Signs.cpp).
Canvas barPicture();
Canvas barFramePicture();
Canvas signIdlePicture();
Canvas signPlayerPicture();
Canvas signCreaturePicture();
Canvas signEnemyPicture();

// The way in (Intro.cpp): the splash's logo and the intro chant's two pictures and its sound.
Canvas logoPicture();
Canvas chantFirstPicture();
Canvas chantSecondPicture();
Samples chant();
// The desktop's icon, `size` pixels square (kIconSizes: the sizes a desktop theme asks for).
Canvas iconPicture(int size);
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
// The splash's flipbook: a drop's rings spreading over a dark pool, four frames that loop
// (frame 0 to 3).
Canvas ripplePicture(int frame);
inline constexpr int kRippleFrames = 4;
// Plain black, for a screen that shows nothing until its picture comes (the cutscene's video).
Canvas blackPicture();

// The loading overlay's slideshow (Loading.cpp).
Canvas loadingPlazaPicture();
Canvas loadingCratePicture();
Canvas loadingEnemyPicture();
Canvas loadingCreaturePicture();

// Weapon skins 1 to kSkinCount − 1 (Skins.cpp); skin 0 is each weapon's own look. A skin whose
// number leaves kSkinLooks − 1 over kSkinLooks glows: its material is drawn unlit.
inline constexpr int kSkinCount = 100;
inline constexpr int kSkinLooks = 7;
Canvas skinPicture(int skin);
// The preview a skin button shows: the skin's picture, or for skin 0 (each weapon's own look) a
// plain swatch.
Canvas skinPreview(int skin);

// Effects (Effects.cpp); every one finished (faded and normalised).
Samples pistolShot();
Samples rifleShot();
Samples shotgunShot();
Samples enemyHit();
Samples punch();
Samples purchase();
Samples pickup();
Samples bell();
Samples jump();
Samples land();
Samples rankUp();
Samples enemyDie();

enum class Ground { Concrete, Grass, Wood, Metal };
constexpr int kFootstepVariants = 3;
// variant 0 .. kFootstepVariants-1.
Samples footstep(Ground ground, int variant);

// Creature voices (Voices.cpp), kind 0 .. kCreatureKinds-1.
constexpr int kCreatureKinds = 8;
// About a second that loops seamlessly (not faded: its end leads into its start).
Samples creatureLoop(int kind);
Samples creatureThrow(int kind);

// The intro video's music, 14 s (FilmMusic.cpp).
Samples filmMusic();

}  // namespace content
