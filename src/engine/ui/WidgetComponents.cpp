// The widget components' fields, their state changes and change events, and host::ui.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/UiWorld.h"
#include "host/Widgets.h"

namespace host {

namespace {

// Every widget needs a rectangle: one is made for an object that has none.
void ensureRect(Component& c) {
  // The check makes repeat calls harmless, so an Image and a Button on one object share a single
  // rectangle, and one already set up keeps its fields.
  if (!c.object().findComponent<RectTransform>()) c.object().addComponent<RectTransform>();
}

// Runs each change event inside the failure containment, so a faulty handler ends only itself.
template <class Value>
void notify(Component& widget, const std::vector<Handler>& handlers,
            const std::vector<std::function<void(Value)>>& listeners, Value value) {
  // Handlers from the widget's fields run first, then listeners added in code. The value was
  // copied at the call, so if one of them changes the widget again, the rest of this round still
  // gets the earlier value.
  engine::Engine& engine = engine::Engine::get();
  for (const Handler& h : handlers)
    engine.contain(widget, "onValueChanged", [&] { h.invoke(HandlerArg(value)); });
  for (const auto& listener : listeners)
    engine.contain(widget, "onValueChanged", [&] { listener(value); });
}

// Templated on the concrete widget because each kind fills its own Fields<T>, while the members
// named here are inherited from Selectable.
template <class T>
void selectableFields(Fields<T>& f) {
  f("interactable", &Selectable::interactable)("targetGraphic", &Selectable::targetGraphic);
  f("colors", &Selectable::colors);
}

template <class T>
void graphicFields(Fields<T>& f) {
  f("color", &Graphic::color)("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace

void RectTransform::fields(Fields<RectTransform>& f) {
  f("anchorMin", &RectTransform::anchorMin)("anchorMax", &RectTransform::anchorMax);
  f("pivot", &RectTransform::pivot)("sizeDelta", &RectTransform::sizeDelta);
  // A method offered by name as a handler, not a stored field.
  f.handler("setActive", &RectTransform::setActive);
}

void RectTransform::setActive(bool active) { object().setActive(active); }

glm::vec2 RectTransform::anchoredPosition() const { return glm::vec2(object().localPosition()); }

// Only x and y carry the anchored position; the object's own z is read back and kept.
void RectTransform::setAnchoredPosition(glm::vec2 position) {
  const glm::vec3 local = object().localPosition();
  object().setLocalPosition({position.x, position.y, local.z});
}

// With anchors 0 to 1 across a parent 800 wide, a width of 200 stores 200 - 800 = -600. With both
// anchors at one point the share is zero and sizeDelta is the size itself. The result rests on the
// parent's size at this moment: if the parent is resized later, a stretched widget changes size
// with it.
void RectTransform::setSize(glm::vec2 size) {
  // The anchors span a share of the parent's rectangle; sizeDelta is what the size adds to it.
  const glm::vec2 parentSize = engine::UiWorld::parentSize(*this);
  sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

// Both rectangles are what the last layout stored, so moving or resizing the widget does not show
// here until the next one.
glm::vec4 RectTransform::rect() const { return layoutRect_; }
glm::vec4 RectTransform::screenRect() const { return layoutScreenRect_; }

void Canvas::fields(Fields<Canvas>& f) {
  f("sortingOrder", &Canvas::sortingOrder)("pixelPerfect", &Canvas::pixelPerfect);
}

void Canvas::onCreate() {
  ensureRect(*this);
  // With no widget world running the canvas still gets its rectangle, but is registered nowhere.
  if (auto* world = engine::runningService<engine::UiWorld>()) world->addCanvas(*this);
}

void CanvasScaler::fields(Fields<CanvasScaler>& f) {
  f("uiScaleMode", &CanvasScaler::uiScaleMode)("scaleFactor", &CanvasScaler::scaleFactor);
  f("referenceResolution", &CanvasScaler::referenceResolution);
  f("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

float CanvasScaler::factorFor(glm::vec2 screen) const {
  // The reference resolution plays no part in this mode, and a zero or negative factor counts as
  // 1.
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  // Guards the divisions and logarithms below, which have no finite answer for an empty screen or
  // reference.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1.0f;
  // Blending the two ratios in log space keeps a screen twice as wide and half as tall at 1.
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // For a reference of 1920x1080 and a screen of 3840x1080 the logs are 1 and 0: match 0 follows
  // the width and gives 2, match 1 follows the height and gives 1, and 0.5 gives about 1.41.
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void Image::fields(Fields<Image>& f) {
  graphicFields(f);
  f("source", &Image::source)("fillAmount", &Image::fillAmount);
  f("preserveAspect", &Image::preserveAspect);
}

void Image::onCreate() { ensureRect(*this); }

void Label::fields(Fields<Label>& f) {
  graphicFields(f);
  f("text", &Label::text)("fontSize", &Label::fontSize)("alignment", &Label::alignment);
  f("bold", &Label::bold)("wrap", &Label::wrap);
  f("outline", &Label::outline)("shadow", &Label::shadow);
}

void Label::onCreate() { ensureRect(*this); }

// Button, Toggle, Slider and Dropdown define no onCreate of their own here; this one gives them
// their rectangle.
void Selectable::onCreate() { ensureRect(*this); }

void Button::fields(Fields<Button>& f) {
  selectableFields(f);
  f("onClick", &Button::onClick);
}

void Button::addListener(std::function<void()> listener) {
  listeners_.push_back(std::move(listener));
}

void Button::click() {
  // Tested here and not left to callers, so a click from a pointer, a key or a script is ignored
  // alike when the button is disabled.
  if (!interactable) return;
  engine::Engine& engine = engine::Engine::get();
  for (const Handler& h : onClick) engine.contain(*this, "onClick", [&] { h.invoke(); });
  for (const auto& listener : listeners_) engine.contain(*this, "onClick", [&] { listener(); });
}

void Toggle::fields(Fields<Toggle>& f) {
  selectableFields(f);
  // isOn is bound to the stored state, not to setIsOn, so a value written through this binding
  // runs no change event.
  f("isOn", &Toggle::isOn_)("graphic", &Toggle::graphic)("onValueChanged", &Toggle::onValueChanged);
}

// The equality test also stops a handler that sets the same state again from going round in
// circles. The state is stored before the event runs, so handlers that read the toggle see the new
// one. Unlike Button::click, this does not look at interactable.
void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  notify(*this, onValueChanged, listeners_, on);
}

void Toggle::addListener(std::function<void(bool)> listener) {
  listeners_.push_back(std::move(listener));
}

void Slider::fields(Fields<Slider>& f) {
  selectableFields(f);
  f("minValue", &Slider::minValue)("maxValue", &Slider::maxValue);
  f("wholeNumbers", &Slider::wholeNumbers)("value", &Slider::value_);
  f("fillRect", &Slider::fillRect)("handleRect", &Slider::handleRect);
  f("onValueChanged", &Slider::onValueChanged);
}

void Slider::setValueWithoutNotify(float value) {
  // A NaN would pass straight through the clamp, since its comparisons are all false. Infinities
  // are dropped too, not taken to the nearer end.
  if (!std::isfinite(value)) return;
  // Limits given in reverse are accepted: minValue 10 and maxValue 0 still allow 0 to 10.
  const float low = std::min(minValue, maxValue), high = std::max(minValue, maxValue);
  value = std::clamp(value, low, high);
  if (wholeNumbers) value = std::nearbyint(value);  // halves to the even neighbour
  value_ = value;
}

// Compares what was stored, not what was asked for: a slider from 0 to 10 standing at 10 stays
// there on setValue(15) and runs no event. Handlers are given the clamped, rounded value.
void Slider::setValue(float value) {
  const float before = value_;
  setValueWithoutNotify(value);
  if (value_ != before) notify(*this, onValueChanged, listeners_, value_);
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero.
  if (maxValue == minValue) return 0.0f;
  // Keeps the direction of reversed limits: from 10 down to 0, a value of 2 gives -8 / -10 = 0.8.
  // The clamp covers limits that were changed after the value was stored.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::addListener(std::function<void(float)> listener) {
  listeners_.push_back(std::move(listener));
}

void Dropdown::fields(Fields<Dropdown>& f) {
  selectableFields(f);
  f("options", &Dropdown::options)("value", &Dropdown::value_);
  f("captionText", &Dropdown::captionText)("onValueChanged", &Dropdown::onValueChanged);
}

void Dropdown::setValueWithoutNotify(int index) {
  // With three options, 7 becomes 2 and -1 becomes 0. The empty case is split off because clamp
  // needs its upper bound not below its lower one, so 0 can also mean that there is nothing to
  // choose.
  value_ = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

// A shortened option list can make this fire even for the same index: at 4 with three options
// left, setValue(4) stores 2 and notifies.
void Dropdown::setValue(int index) {
  const int before = value_;
  setValueWithoutNotify(index);
  if (value_ != before) notify(*this, onValueChanged, listeners_, value_);
}

void Dropdown::addListener(std::function<void(int)> listener) {
  listeners_.push_back(std::move(listener));
}

void ScrollRect::fields(Fields<ScrollRect>& f) {
  f("content", &ScrollRect::content)("horizontal", &ScrollRect::horizontal);
  f("vertical", &ScrollRect::vertical)("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

void ScrollRect::onCreate() { ensureRect(*this); }

void OnScreenStick::fields(Fields<OnScreenStick>& f) {
  // The names are looked up when the stick is pressed, so a change made during a drag counts from
  // the next press.
  f("horizontalName", &OnScreenStick::horizontalName);
  f("verticalName", &OnScreenStick::verticalName);
  f("movementRange", &OnScreenStick::movementRange);
}

void OnScreenStick::onCreate() { ensureRect(*this); }

void OnScreenButton::fields(Fields<OnScreenButton>& f) {
  f("inputName", &OnScreenButton::inputName);
}

void OnScreenButton::onCreate() { ensureRect(*this); }

namespace ui {

// Asking can change the object, as a missing rectangle is added. The reference is to the object's
// own component, so it must not be kept beyond that component's life.
RectTransform& rectOf(Object object) {
  if (RectTransform* rect = object.findComponent<RectTransform>()) return *rect;
  return object.addComponent<RectTransform>();
}

}  // namespace ui

}  // namespace host

namespace engine {

// Selectable and Graphic get no kind of their own; their fields reach the registry through the
// widgets built on them.
void registerWidgetKinds(host::Registry& registry) {
  registry.component<host::RectTransform>("RectTransform")
      .component<host::Canvas>("Canvas")
      .component<host::CanvasScaler>("CanvasScaler")
      .component<host::Image>("Image")
      .component<host::Label>("Label")
      .component<host::Button>("Button")
      .component<host::Toggle>("Toggle")
      .component<host::Slider>("Slider")
      .component<host::Dropdown>("Dropdown")
      .component<host::ScrollRect>("ScrollRect")
      .component<host::OnScreenStick>("OnScreenStick")
      .component<host::OnScreenButton>("OnScreenButton");
}

}  // namespace engine
