// tarnquil-content OUT: makes every generated picture, sound and character of the game into the
// folder OUT (the build passes its own generated/), where scenes find them as
// "asset:generated/...". This file is the list of what is made. A file whose bytes are already in
// place is left alone, so a run that changes nothing touches nothing; any failure to write ends the
// run with exit 1.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Characters.h"
#include "OutputFiles.h"
#include "Recipes.h"
#include "Wav.h"

namespace content {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The path and its maker are kept apart so the list can be built without drawing a picture or
// rendering a sound; that work starts when run() calls make.
struct Product {
  std::string path;  // under OUT
  std::function<Bytes()> make;
};

// Takes the bare stem and adds folder and extension, so "floor" becomes pictures/floor.png. The
// recipe is a plain function pointer with no parameters; numbered pictures need a capturing
// lambda, so the loops in products() push their entries themselves.
void addPicture(std::vector<Product>& list, const std::string& name, Canvas (*recipe)()) {
  list.push_back({"pictures/" + name + ".png", [recipe] { return recipe().png(); }});
}

// Unlike addPicture this takes a std::function, so a lambda that has captured a creature kind or a
// ground and variant fits too. The recipe is copied into the entry, because it runs long after
// this call has returned.
void addSound(std::vector<Product>& list, const std::string& name,
              std::function<Samples()> recipe) {
  list.push_back({"sounds/" + name + ".wav", [recipe] { return wavBytes(recipe()); }});
}

// The order here is the order of writing. Paths must stay distinct: two entries with one path and
// different bytes would overwrite each other, and the file would be rewritten on every run.
std::vector<Product> products() {
  std::vector<Product> list;
  addPicture(list, "floor", floorPicture);
  addPicture(list, "grass", grassPicture);
  addPicture(list, "wall", wallPicture);
  addPicture(list, "wood", woodPicture);
  addPicture(list, "metal", metalPicture);
  addPicture(list, "concrete", concretePicture);
  addPicture(list, "pickup-health", healthPickupPicture);
  addPicture(list, "pickup-money", moneyPickupPicture);
  addPicture(list, "pickup-mushroom", mushroomPickupPicture);
  addPicture(list, "item-pistol", pistolItemPicture);
  addPicture(list, "item-rifle", rifleItemPicture);
  addPicture(list, "item-shotgun", shotgunItemPicture);
  addPicture(list, "item-bat", batItemPicture);
  addPicture(list, "item-crate", crateItemPicture);
  addPicture(list, "item-barrel", barrelItemPicture);
  addPicture(list, "item-medkit", medkitItemPicture);
  addPicture(list, "item-mushroom", mushroomItemPicture);
  addPicture(list, "item-coincrate", coinCrateItemPicture);
  // The number is captured by value, here and in the loops below, because the lambda runs after
  // the loop variable is gone.
  for (int kind = 0; kind < kCreatureKinds; ++kind)
    list.push_back({"pictures/item-creature" + std::to_string(kind) + ".png",
                    [kind] { return creatureItemPicture(kind).png(); }});
  addPicture(list, "item-friendly", friendlyItemPicture);
  addPicture(list, "item-npc", npcItemPicture);
  addPicture(list, "item-arenarifle", arenaRifleItemPicture);
  addPicture(list, "item-balloon1", balloon1ItemPicture);
  addPicture(list, "item-balloon6", balloon6ItemPicture);
  addPicture(list, "item-bell", bellItemPicture);
  // The bound is inclusive: effect-0 is the crossed-out "no effect" picture, and the effects
  // proper run from 1 to kEffectCount.
  for (int effect = 0; effect <= kEffectCount; ++effect)
    list.push_back({"pictures/effect-" + std::to_string(effect) + ".png",
                    [effect] { return effectPicture(effect).png(); }});
  addPicture(list, "crosshair", crosshairPicture);
  addPicture(list, "indicator", indicatorPicture);
  addPicture(list, "death", deathPicture);
  addPicture(list, "stick-base", stickBasePicture);
  addPicture(list, "stick-knob", stickKnobPicture);
  addPicture(list, "button", buttonPicture);
  addPicture(list, "pentagram", pentagramPicture);
  addPicture(list, "panel", panelPicture);
  addPicture(list, "bar", barPicture);
  addPicture(list, "bar-frame", barFramePicture);
  addPicture(list, "sign-idle", signIdlePicture);
  addPicture(list, "sign-player", signPlayerPicture);
  addPicture(list, "sign-creature", signCreaturePicture);
  addPicture(list, "sign-enemy", signEnemyPicture);
  addPicture(list, "logo", logoPicture);
  addPicture(list, "chant-1", chantFirstPicture);
  addPicture(list, "chant-2", chantSecondPicture);
  // Not the game's: the install puts these in the desktop's icon theme (cmake/Install.cmake).
  for (int size : kIconSizes)
    list.push_back({"icons/tarnquil-" + std::to_string(size) + ".png",
                    [size] { return iconPicture(size).png(); }});
  for (int frame = 0; frame < kRippleFrames; ++frame)
    list.push_back({"pictures/ripple-" + std::to_string(frame) + ".png",
                    [frame] { return ripplePicture(frame).png(); }});
  addPicture(list, "black", blackPicture);
  addPicture(list, "loading-plaza", loadingPlazaPicture);
  addPicture(list, "loading-crate", loadingCratePicture);
  addPicture(list, "loading-enemy", loadingEnemyPicture);
  addPicture(list, "loading-creature", loadingCreaturePicture);
  // Starts at 1, so no skins/skin0.png is made, while the previews below start at 0 and do include
  // gunskin0.
  for (int skin = 1; skin < kSkinCount; ++skin)
    list.push_back(
        {"skins/skin" + std::to_string(skin) + ".png", [skin] { return skinPicture(skin).png(); }});
  // The skin buttons' previews, read by file request from the streaming folder: the skins
  // themselves stand in until a capture of the weapons wearing them replaces them.
  for (int skin = 0; skin < kSkinCount; ++skin)
    list.push_back({"streaming/gunskin" + std::to_string(skin) + ".png",
                    [skin] { return skinPreview(skin).png(); }});

  addSound(list, "shot-pistol", pistolShot);
  addSound(list, "shot-rifle", rifleShot);
  addSound(list, "shot-shotgun", shotgunShot);
  addSound(list, "enemy-hit", enemyHit);
  addSound(list, "punch", punch);
  addSound(list, "purchase", purchase);
  addSound(list, "pickup", pickup);
  addSound(list, "bell", bell);
  // The names become part of the file names. A new ground needs a row here as well as a case in
  // footstep().
  const std::pair<const char*, Ground> grounds[] = {{"concrete", Ground::Concrete},
                                                    {"grass", Ground::Grass},
                                                    {"wood", Ground::Wood},
                                                    {"metal", Ground::Metal}};
  // File names count from 1 and recipes from 0: variant 0 on grass is sounds/step-grass-1.wav. The
  // init-capture gives the lambda its own copy of the structured binding, which a plain capture
  // may name only from C++20 on.
  for (const auto& [name, ground] : grounds)
    for (int v = 0; v < kFootstepVariants; ++v)
      addSound(list, std::string("step-") + name + "-" + std::to_string(v + 1),
               [ground = ground, v] { return footstep(ground, v); });
  addSound(list, "jump", jump);
  addSound(list, "land", land);
  // Two sounds for each kind under a shared prefix, such as creature-0-loop and creature-0-throw.
  for (int kind = 0; kind < kCreatureKinds; ++kind) {
    const std::string prefix = "creature-" + std::to_string(kind);
    addSound(list, prefix + "-loop", [kind] { return creatureLoop(kind); });
    addSound(list, prefix + "-throw", [kind] { return creatureThrow(kind); });
  }
  addSound(list, "rank-up", rankUp);
  addSound(list, "enemy-die", enemyDie);
  addSound(list, "chant", chant);
  addSound(list, "cutscene-music", filmMusic);
  // Models arrive as finished bytes, so they are made while the list is built, not in run(). Their
  // paths already hold folder and extension and are used as they are.
  std::vector<CharacterFile> models = characterFiles();
  for (CharacterFile& file : modelFiles()) models.push_back(std::move(file));
  // The bytes are moved into the closure, leaving the entries of models without them. The lambda
  // returns a copy, so make can be called more than once.
  for (CharacterFile& file : models)
    list.push_back({file.path, [bytes = std::move(file.bytes)] { return bytes; }});
  return list;
}

// Works through the list one product at a time and returns the exit status. The first failure ends
// the run; files written before it stay in place.
int run(const std::filesystem::path& out) {
  int written = 0, unchanged = 0;
  std::size_t bytes = 0;
  for (const Product& product : products()) {
    // Made before anything is compared, so an unchanged file still costs its full making; only the
    // write is saved.
    const Bytes data = product.make();
    const std::filesystem::path file = out / product.path;
    // Empty data is how a failed encoding shows itself. Stopping here keeps an empty file from
    // replacing a good one.
    if (data.empty()) {
      std::fprintf(stderr, "tarnquil-content: could not encode %s\n", file.c_str());
      return 1;
    }
    std::string error;
    // The breaks leave only the switch, so written and unchanged files both reach the byte total
    // below. The error text is read only on Failed.
    switch (writeIfChanged(file, data, error)) {
      case WriteOutcome::Written:
        ++written;
        break;
      case WriteOutcome::Unchanged:
        ++unchanged;
        break;
      case WriteOutcome::Failed:
        std::fprintf(stderr, "tarnquil-content: %s\n", error.c_str());
        return 1;
    }
    bytes += data.size();
  }
  // The size is rounded down to whole KiB: 2047 bytes print as 1.
  std::printf("tarnquil-content: %d files (%zu KiB) in %s: %d written, %d unchanged\n",
              written + unchanged, bytes / 1024, out.c_str(), written, unchanged);
  return 0;
}

}  // namespace

}  // namespace content

int main(int argc, char** argv) {
  // An empty OUT is refused because joining it to a product's path would give a path relative to
  // the working directory. Exit 2 tells wrong usage from a failed run's 1.
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr,
                 "usage: tarnquil-content OUT\n  makes the game's generated pictures and "
                 "sounds into the folder OUT\n");
    return 2;
  }
  return content::run(argv[1]);
}
