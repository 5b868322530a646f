// User-interface widgets. Widgets are objects with components like any other, so scenes and
// templates describe them; a canvas draws its widget children over the whole screen, on top of
// the scene, and widgets work at any time scale (their events run in the input step).
//
// Layout. Every widget object has a RectTransform: its rectangle is placed inside the parent's
// by anchors (shares of the parent's rectangle, min and max), a pivot (the widget's own origin,
// as shares of its size), an anchored position (the pivot's offset from the anchors' reference
// point) and a size delta (the size beyond what the anchors span). The object's local position
// (x, y) *is* the anchored position, so placing a widget by its local position works as
// expected. Units are canvas units: screen pixels divided by the canvas scaler's factor.
//
// Pointers: the mouse is pointer −1, touches have their own ids. Positions are screen pixels
// from the bottom-left.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Texture.h"

namespace host {

// The engine's door into the widgets' own state (layout results, listeners), defined where game
// code cannot see it: a widget's value changes only through calls that run its change events.
struct WidgetAccess;

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  static void fields(Fields<RectTransform>& f);

  // Any time. The pivot's offset from the anchors' reference point: the object's local x, y.
  glm::vec2 anchoredPosition() const;
  void setAnchoredPosition(glm::vec2 position);
  // Any time. Sets sizeDelta so that the rectangle has this size (with the anchors as they are).
  void setSize(glm::vec2 size);
  // Any time; a handler scenes bind ("setActive"). Shows or hides the widget and everything
  // under it (its object's active flag), as a menu's buttons open and close its pages.
  void setActive(bool active);
  // After the frame's layout (or at once after a change, when asked): the rectangle in canvas
  // units from the canvas's bottom-left (x, y, width, height), and in screen pixels. Zero for
  // a widget on no canvas.
  glm::vec4 rect() const;
  glm::vec4 screenRect() const;

 private:
  friend struct WidgetAccess;
  // The last layout.
  glm::vec4 layoutRect_{0.0f};
  glm::vec4 layoutScreenRect_{0.0f};
};

// A canvas draws its widget children over the whole screen on top of the scene; canvases with
// a higher sortingOrder draw later (on top) and get pointer events first.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  bool pixelPerfect = false;  // kept for scenes; drawing is always pixel-aligned

  static void fields(Fields<Canvas>& f);
  void onCreate() override;  // joins the widget world
};

enum class ScaleMode : std::uint8_t { ConstantPixelSize, ScaleWithScreenSize };

template <>
struct EnumNames<ScaleMode> {
  static constexpr std::pair<const char*, ScaleMode> entries[] = {
      {"ConstantPixelSize", ScaleMode::ConstantPixelSize},
      {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}};
};

// How many screen pixels a canvas unit takes. With ScaleWithScreenSize the factor follows the
// screen against the reference resolution, blending (in log space) between matching its width
// (0) and its height (1).
class CanvasScaler : public Component {
 public:
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;  // ConstantPixelSize
  glm::vec2 referenceResolution{800.0f, 600.0f};
  float matchWidthOrHeight = 0.0f;

  static void fields(Fields<CanvasScaler>& f);
  // Any time. The factor for a screen of this many pixels.
  float factorFor(glm::vec2 screen) const;
};

// What draws: a colour, and whether pointer hits stop at it (raycastTarget) or pass through.
class Graphic : public Component {
 public:
  Color color{1.0f};
  bool raycastTarget = true;
};

// A picture (or a plain rectangle of its colour) filling the widget's rectangle. fillAmount
// shows only the left share of it (1: all of it).
class Image : public Graphic {
 public:
  Picture picture;  // set by code
  Asset source;     // a picture file; loaded when `picture` is empty
  float fillAmount = 1.0f;
  bool preserveAspect = false;

  static void fields(Fields<Image>& f);
  void onCreate() override;  // gets a RectTransform if it has none
};

enum class TextAlignment : std::uint8_t {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight
};

template <>
struct EnumNames<TextAlignment> {
  static constexpr std::pair<const char*, TextAlignment> entries[] = {
      {"TopLeft", TextAlignment::TopLeft},        {"Top", TextAlignment::Top},
      {"TopRight", TextAlignment::TopRight},      {"Left", TextAlignment::Left},
      {"Center", TextAlignment::Center},          {"Right", TextAlignment::Right},
      {"BottomLeft", TextAlignment::BottomLeft},  {"Bottom", TextAlignment::Bottom},
      {"BottomRight", TextAlignment::BottomRight}};
};

// A line of one colour around every glyph of a label, drawn under the glyphs so that text
// reads on light and dark backgrounds alike. Width in canvas units; 0 draws none.
struct TextOutline {
  Color color{0.0f, 0.0f, 0.0f, 1.0f};
  float width = 0.0f;

  friend bool operator==(const TextOutline&, const TextOutline&) = default;
  static void fields(StructFields<TextOutline>& f) {
    f("color", &TextOutline::color, Range::between(0, 1, "channels are between 0 and 1"));
    f("width", &TextOutline::width,
      Range::between(0, 16, "of an outline is between 0 and 16 canvas units"));
  }
};

// A copy of a label's glyphs in one colour, under them and the outline, moved by `offset`
// (canvas units; [2, -2] is right and down) and spread by `softness` canvas units. Drawn only
// when the offset or the softness is not zero.
struct TextShadow {
  Color color{0.0f, 0.0f, 0.0f, 0.6f};
  glm::vec2 offset{0.0f};
  float softness = 0.0f;

  bool shown() const { return offset != glm::vec2(0.0f) || softness > 0.0f; }
  friend bool operator==(const TextShadow&, const TextShadow&) = default;
  static void fields(StructFields<TextShadow>& f) {
    f("color", &TextShadow::color, Range::between(0, 1, "channels are between 0 and 1"));
    f("offset", &TextShadow::offset,
      Range::between(-64, 64, "of a shadow is between -64 and 64 canvas units each way"));
    f("softness", &TextShadow::softness,
      Range::between(0, 16, "of a shadow is between 0 and 16 canvas units"));
  }
};

// Rich text in the widget's rectangle: "<#RRGGBB>" switches the colour from there on, "<br>"
// and "\n" break the line; any other tag is shown as text. Lines wrap at the rectangle's width
// between words. The outline and the shadow keep their own colours whatever the tags say, and
// fade with the text's alpha.
class Label : public Graphic {
 public:
  std::string text;
  float fontSize = 24.0f;  // canvas units
  TextAlignment alignment = TextAlignment::TopLeft;
  bool bold = false;
  bool wrap = true;
  TextOutline outline;  // "outline": { "color": [0, 0, 0, 1], "width": 2 }
  TextShadow shadow;    // "shadow": { "offset": [2, -2], "softness": 2 }

  static void fields(Fields<Label>& f);
  void onCreate() override;  // gets a RectTransform if it has none
};

// The colours a selectable widget tints its graphic with, by state.
struct ColorBlock {
  Color normalColor{1.0f};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  Color selectedColor{0.8f, 0.9f, 1.0f, 1.0f};  // chosen by keys or a pad (also framed)

  friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
  static void fields(StructFields<ColorBlock>& f) {
    f("normalColor", &ColorBlock::normalColor)("highlightedColor", &ColorBlock::highlightedColor);
    f("pressedColor", &ColorBlock::pressedColor)("disabledColor", &ColorBlock::disabledColor);
    f("selectedColor", &ColorBlock::selectedColor);
  }
};

// What buttons, toggles, sliders and dropdowns share: they take pointer, key and pad input while
// interactable, and tint their target graphic (the Image on their own object unless set).
// Keys and pads work one selected widget at a time (see engine/ui/UiWorld.h for the keys).
class Selectable : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  ColorBlock colors;

  void onCreate() override;  // gets a RectTransform if it has none
};

class Button : public Selectable {
 public:
  std::vector<Handler> onClick;  // bound in scenes

  static void fields(Fields<Button>& f);
  // In a frame or hook. Adds a call made on every click after the scene's handlers.
  void addListener(std::function<void()> listener);
  // In a frame or hook. A click as a pointer would make it (nothing while not interactable).
  void click();

 private:
  std::vector<std::function<void()>> listeners_;
};

// Change handlers bound in a scene as "dynamic" receive the widget's new value (a toggle's
// bool, a slider's float, a dropdown's int); others their bound arguments.
class Toggle : public Selectable {
 public:
  Ref<Graphic> graphic;  // shown while on (a check mark)
  std::vector<Handler> onValueChanged;

  static void fields(Fields<Toggle>& f);
  bool isOn() const { return isOn_; }
  // Any time. Change handlers run only when the state really changes.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on) { isOn_ = on; }
  void addListener(std::function<void(bool)> listener);

 private:
  std::vector<std::function<void(bool)>> listeners_;
  bool isOn_ = true;  // the scene's "isOn"
};

class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;    // stretched from the left to the value
  Ref<RectTransform> handleRect;  // placed at the value
  std::vector<Handler> onValueChanged;

  static void fields(Fields<Slider>& f);
  float value() const { return value_; }
  // Any time. Clamped to the range (and rounded to a whole number, halves to even, when
  // wholeNumbers); change handlers run only when the stored value really changes.
  void setValue(float value);
  void setValueWithoutNotify(float value);
  // The value as a share of the range, 0..1.
  float normalizedValue() const;
  void addListener(std::function<void(float)> listener);

 private:
  std::vector<std::function<void(float)>> listeners_;
  float value_ = 0.0f;  // the scene's "value"
};

// A closed caption showing the chosen option; a click opens the list of options below it and a
// click on one chooses it.
class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;
  Ref<class Label> captionText;
  std::vector<Handler> onValueChanged;

  static void fields(Fields<Dropdown>& f);
  int value() const { return value_; }
  // Any time. Clamped to the options; change handlers run only on a real change.
  void setValue(int index);
  void setValueWithoutNotify(int index);
  void addListener(std::function<void(int)> listener);
  bool expanded() const { return expanded_; }
  void setExpanded(bool open) { expanded_ = open && !options.empty(); }

 private:
  std::vector<std::function<void(int)>> listeners_;
  int value_ = 0;  // the scene's "value"
  bool expanded_ = false;
};

// Shows a part of a larger content rectangle through its own rectangle (drawing is clipped to
// it); dragging and the mouse wheel move the content, kept inside the view's bounds.
class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  bool horizontal = true;
  bool vertical = true;
  float scrollSensitivity = 30.0f;  // canvas units per wheel step

  static void fields(Fields<ScrollRect>& f);
  void onCreate() override;  // gets a RectTransform if it has none
};

// On-screen controls for touch devices. The stick feeds two axes (−1..1) while held; a button
// feeds one held name.
class OnScreenStick : public Component {
 public:
  std::string horizontalName = "mobileHorizontal";
  std::string verticalName = "mobileVertical";
  float movementRange = 60.0f;  // canvas units from the centre to full deflection

  static void fields(Fields<OnScreenStick>& f);
  void onCreate() override;
};

class OnScreenButton : public Component {
 public:
  std::string inputName = "mobileFire1";

  static void fields(Fields<OnScreenButton>& f);
  void onCreate() override;
};

struct PointerEvent {
  int pointerId = -1;        // −1 the mouse, else the touch's id
  glm::vec2 position{0.0f};  // screen pixels from the bottom-left
};

// Components that want pointer presses on their widget (anything with a RectTransform whose
// graphic, or whose own rectangle when it has no graphic, is hit) derive from this too.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEvent& event) {}
  virtual void onPointerUp(const PointerEvent& event) {}
};

namespace ui {

// Any time. The widget rectangle of an object (its RectTransform, made when it has none).
RectTransform& rectOf(Object object);

}  // namespace ui

}  // namespace host
