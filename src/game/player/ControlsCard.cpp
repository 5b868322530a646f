/*
 * Fills a label with the control list and decides in each frame whether its panel shows. The first
 * frame opens the panel except on mobile platforms; from then on the toggle key flips it and a
 * timer closes it.
 */
#include "game/player/ControlsCard.h"

#include "host/Application.h"
#include "host/Input.h"
#include "host/Key.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr host::Key kToggleKey = host::Key::F1;

}  // namespace

// Keys as Input::bindDesktopDefaults and the player's motor bind them, buttons as SdlGamepad
// maps them; each line gives the keyboard and mouse first, the controller after the dot.
const std::string_view ControlsCard::kText =
    "<#FFD24D>CONTROLS<#FFFFFF>\n"
    "Move <#BFD4E8> W A S D / arrows \u00b7 left stick<#FFFFFF>\n"
    "Look <#BFD4E8> mouse \u00b7 right stick<#FFFFFF>\n"
    "Jump <#BFD4E8> Space \u00b7 A<#FFFFFF>\n"
    "Crouch <#BFD4E8> Left Ctrl \u00b7 B<#FFFFFF>\n"
    "Sprint <#BFD4E8> Left Shift \u00b7 press left stick<#FFFFFF>\n"
    "Fire: shoot, hit, pick up, buy, use <#BFD4E8> left mouse \u00b7 RT<#FFFFFF>\n"
    "Fire2: throw what you hold <#BFD4E8> right mouse \u00b7 LT<#FFFFFF>\n"
    "Mission list <#BFD4E8> hold Tab \u00b7 Back<#FFFFFF>\n"
    "Leave the level <#BFD4E8> Esc \u00b7 Start<#FFFFFF>\n"
    "This card <#BFD4E8> F1<#FFFFFF>\n"
    "<#FFD24D>Time slows while you stand still: move or fire to speed it up.";

void ControlsCard::fields(host::Fields<ControlsCard>& f) {
  f("Panel", &ControlsCard::Panel)("Text", &ControlsCard::Text);
  f("ShowSeconds", &ControlsCard::ShowSeconds);
}

void ControlsCard::onFirstFrame() {
  Text->text = kText;
  shownFor_ = 0.0f;
  Panel.setActive(!host::application::isMobilePlatform());
}

void ControlsCard::onFrame() {
  // Leaves before the key is read, so a keyboard attached to a mobile device cannot open the
  // panel.
  if (host::application::isMobilePlatform()) return;
  if (host::input::keyPressed(kToggleKey)) {
    Panel.setActive(!Panel.activeSelf());
    // Restarting the count gives a reopened card its full ShowSeconds again before it closes by
    // itself.
    shownFor_ = 0.0f;
    return;
  }
  if (!Panel.activeSelf() || ShowSeconds <= 0.0f) return;
  // Real time, because Player sinks the time scale to 0.1: counted in game time, 8 seconds could
  // last about 80, and at the scale of 0 set on death the card would never close.
  shownFor_ += host::time::realFrameTime();
  if (shownFor_ >= ShowSeconds) Panel.setActive(false);
}

void registerControlsCard(host::Registry& registry) {
  registry.component<ControlsCard>("ControlsCard");
}

}  // namespace game
