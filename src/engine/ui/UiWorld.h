// The widget world: canvases and the widget trees under them. In the frame's input step it
// turns pointers (the mouse, touches) into widget events — presses, clicks, drags, the wheel —
// and drives the on-screen controls; in the late step it lays every widget out; when a frame is
// drawn it hands the renderer the rectangles to draw over the scene. Events run in the input
// step whatever the time scale, so menus work while the game is stopped.
//
// Keys and pads work the widgets too, while the cursor is free (while the view holds it, in a
// level, the same keys stay game input). The first arrow key, Enter (or keypad Enter), Space,
// pad A, D-pad or left-stick push selects the top-left interactable widget of the topmost
// canvas that has one; a pointer press selects what it presses. The arrows, the D-pad and the
// left stick pushed past half way then move the selection to the nearest widget that way on the
// same canvas (repeating while held, after kRepeatDelay, every kRepeatInterval of real time);
// left and right step a selected slider instead. Enter, Space and pad A click a button, flip a
// toggle or open a dropdown, whose list up and down then walk and Enter, Space or A choose
// from; Escape or pad B closes it unchanged. The selected widget is tinted by its
// ColorBlock::selectedColor and framed.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Overlay.h"
#include "engine/ui/TextLayout.h"
#include "host/Registry.h"
#include "host/Widgets.h"

namespace engine {

// Registers RectTransform, Canvas, CanvasScaler, Image, Label, Button, Toggle, Slider,
// Dropdown, ScrollRect, OnScreenStick and OnScreenButton.
void registerWidgetKinds(host::Registry& registry);

class UiWorld : public Service, public OverlaySource {
 public:
  static constexpr ServiceSlot kSlot = ServiceSlot::Widgets;
  // A held direction moves the selection again after this long, then at this interval (real
  // seconds).
  static constexpr double kRepeatDelay = 0.4;
  static constexpr double kRepeatInterval = 0.1;
  // The pad's left stick counts as pushed beyond kStickPush of its travel along one axis, and
  // as let go below kStickRelease, so a stick resting near the threshold does not stutter.
  static constexpr float kStickPush = 0.5f;
  static constexpr float kStickRelease = 0.3f;

  explicit UiWorld(Engine& engine);
  ~UiWorld() override;

  void addCanvas(host::Canvas& canvas) { canvases_.emplace_back(canvas); }
  // Lays every canvas out for the current screen size (also done in every frame's late step).
  void layout();
  // The size of the rectangle a widget is placed in (its parent's, or its canvas's), in
  // canvas units, as of the last layout; the screen's size before any.
  static glm::vec2 parentSize(const host::RectTransform& rect);

  // The pointer that presses a widget, for tests and the runner: a press and release at the
  // middle of the object's rectangle. False when the object has no widget that takes clicks.
  bool click(host::Object object);
  // The widget keys and pads work, as of the last layout (empty: none); selecting one not in
  // play selects nothing.
  host::ComponentHandle selected() const;
  void select(host::Selectable* selectable);

  // Service.
  void afterInput() override;
  void lateFrame() override;
  void objectRemoved(host::Object object) override;
  bool scriptClick(host::Object object) override { return click(object); }
  bool scriptSlider(host::Object object, float value) override;
  void describe(host::Object object, nlohmann::json& entry) override;
  // OverlaySource.
  void buildOverlay(glm::ivec2 screen, OverlayList& out) override;

 private:
  // One widget object in draw order, as the last layout placed it.
  struct Entry {
    std::uint32_t slot;  // the object's
    host::RectTransform* rect;
    int clip;    // into clips_, −1 none
    int canvas;  // into order_
  };
  struct CanvasInfo {
    host::Canvas* canvas;
    float scale;             // screen pixels per canvas unit
    std::size_t first, end;  // entries_[first, end)
  };
  // What a pointer that went down is doing until it comes up.
  struct Press {
    int pointer;
    host::ComponentHandle handler;     // the PointerHandler that got the press
    host::ComponentHandle selectable;  // the widget it pressed
    host::ComponentHandle scroll;      // the scroll view it drags
    host::ComponentHandle control;     // an on-screen stick or button
    glm::vec2 last;
    // The input names the control feeds, looked up once when it is pressed, and let go when
    // the pointer comes up even if the control has gone meanwhile.
    enum class Feeds : std::uint8_t { Nothing, Axes, Button } feeds = Feeds::Nothing;
    std::uint32_t names[2] = {0, 0};
  };
  struct LabelCache {
    std::uint32_t generation = 0;
    std::string text;
    TextStyle style;
    glm::vec2 size{0.0f};
    float scale = 0;
    std::uint64_t atlasEpoch = 0;  // glyphs move when the atlas grows or refills
    std::vector<GlyphQuad> quads;
  };

  void buildQuads(OverlayList& out);
  void layoutTree(std::uint32_t slot, glm::vec4 parent, float scale, int clip, int canvas);
  const Entry* hit(glm::vec2 point) const;
  bool inClip(const Entry& entry, glm::vec2 point) const;
  template <class T>
  T* upChain(std::uint32_t slot) const;
  void pointerDown(int pointer, glm::vec2 position);
  void pointerMoved(int pointer, glm::vec2 position);
  void pointerUp(int pointer, glm::vec2 position);
  void wheel(glm::vec2 position, float steps);
  bool dropdownClick(glm::vec2 position);
  void dragSlider(host::Slider& slider, glm::vec2 position);
  void scrollBy(host::ScrollRect& scroll, glm::vec2 canvasDelta);
  void driveStick(const host::OnScreenStick& stick, const Press& press, glm::vec2 position);
  // Keyboard and pad navigation.
  enum class Direction : std::uint8_t { None, Up, Down, Left, Right };
  void navigate(Input& input);
  Direction heldDirection(const Input& input);
  // The interactable, enabled selectable on a laid-out widget in play, or nullptr.
  host::Selectable* navigable(const Entry& entry) const;
  const Entry* entryOf(const host::Selectable& selectable) const;
  host::Selectable* firstSelectable() const;
  host::Selectable* neighbour(const Entry& from, Direction direction) const;
  void submit(host::Selectable& selectable);
  void openList(host::Dropdown& dropdown);
  void closeList(host::Dropdown& dropdown);
  void drawFrame(glm::vec4 screenRect, float scale, int clip, OverlayList& out) const;
  // Four bars of `width` pixels around the rectangle from min to max (screen pixels), outside.
  static void drawRing(glm::vec2 min, glm::vec2 max, float width, glm::vec4 color, int clip,
                       OverlayList& out);

  // How a graphic shows its selectable's state (Plain: no selectable targets it).
  enum class Look : std::uint8_t { Plain, Normal, Highlighted, Pressed, Selected, Disabled };
  Look lookOf(const host::Graphic& graphic, const host::Selectable** by) const;
  float scaleOf(std::uint32_t slot) const;
  host::Color tint(const host::Graphic& graphic) const;
  static host::Color tint(const host::Graphic& graphic, Look look, const host::Selectable* by);
  void drawStateLook(Look look, const OverlayQuad& drawn, float scale, OverlayList& out) const;
  void drawImage(const host::Image& image, const Entry& entry, OverlayList& out);
  void drawLabel(const host::Label& label, const Entry& entry, OverlayList& out);
  // The label's outline and shadow go under its glyphs (none by default).
  void drawText(const std::string& text, const TextStyle& style, glm::vec4 screenRect, float scale,
                int clip, OverlayList& out, LabelCache& cache,
                const host::TextOutline& outline = {}, const host::TextShadow& shadow = {});
  void drawDropdownList(const host::Dropdown& dropdown, const Entry& entry, OverlayList& out);
  glm::vec4 optionRect(const host::Dropdown& dropdown, int index) const;

  Engine& engine_;
  std::vector<host::Ref<host::Canvas>> canvases_;
  std::vector<CanvasInfo> order_;
  std::vector<Entry> entries_;
  std::vector<glm::ivec4> clips_;
  std::vector<int> entryOfSlot_;  // object slot → entries_ index, −1 none
  std::vector<Press> presses_;
  host::ComponentHandle hovered_;
  host::ComponentHandle openDropdown_;
  int listOption_ = 0;  // the option of the open list that keys point at
  host::ComponentHandle selected_;
  Direction heldDirection_ = Direction::None;
  double repeatIn_ = 0;  // real seconds until the held direction moves again
  bool stickPushed_ = false;
  std::unordered_map<std::uint32_t, LabelCache> labelCache_;  // by component slot
  std::vector<LabelCache> optionCache_;
  glm::ivec2 screen_{0, 0};
  // The frame of the last layout; −1 when it must be made again before the next use, because a
  // widget it placed has been removed (its rectangle is freed at the end of the frame).
  long layoutFrame_ = -1;
};

}  // namespace engine
