#include "engine/ui/UiWorld.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/input/NameTable.h"
#include "engine/render/Display.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/TextureData.h"
#include "engine/ui/Font.h"
#include "engine/ui/WidgetAccess.h"

namespace engine {

namespace {

constexpr int kMousePointer = -1;
constexpr float kOptionHeightShare = 1.0f;  // an open dropdown's rows are as tall as it is
// The selection's frame: canvas units wide, outside the widget's rectangle.
constexpr float kFrameWidth = 3.0f;
constexpr glm::vec4 kFrameColor{1.0f, 0.78f, 0.1f, 1.0f};
// What a selectable's graphic gets over its ColorBlock tint: a light veil (a faint dark one on
// a pale face) and a ring under the pointer (each of the ring's two bands canvas units wide, just
// outside), a dark veil while pressed and a grey one while it cannot be used.
constexpr glm::vec4 kHoverVeil{1.0f, 1.0f, 1.0f, 0.28f};
constexpr glm::vec4 kPaleHoverVeil{0.0f, 0.0f, 0.0f, 0.16f};
constexpr glm::vec3 kLuma{0.2126f, 0.7152f, 0.0722f};
constexpr float kPaleFace = 0.75f;  // the tint's luma above which a face counts as pale
constexpr glm::vec4 kPressedVeil{0.0f, 0.0f, 0.0f, 0.38f};
constexpr glm::vec4 kDisabledVeil{0.5f, 0.5f, 0.5f, 0.6f};
constexpr float kHoverRingWidth = 1.5f;
constexpr glm::vec4 kHoverRingInner{1.0f, 1.0f, 1.0f, 0.95f};
constexpr glm::vec4 kHoverRingOuter{0.08f, 0.08f, 0.12f, 0.85f};
// The directions a label's outline and soft shadow copy its glyphs along, around a circle.
constexpr glm::vec2 kRing[] = {{1.0f, 0.0f},        {0.7071f, 0.7071f}, {0.0f, 1.0f},
                               {-0.7071f, 0.7071f}, {-1.0f, 0.0f},      {-0.7071f, -0.7071f},
                               {0.0f, -1.0f},       {0.7071f, -0.7071f}};
// An outline this many rings thick at most (each up to two pixels on from the last).
constexpr int kMaxOutlineRings = 4;
// Choosing where a move goes, a pixel off the line of the move weighs as much as this many
// along it.
constexpr float kAcrossWeight = 2.0f;

glm::vec2 centreOf(glm::vec4 r) { return {r.x + r.z * 0.5f, r.y + r.w * 0.5f}; }

bool contains(glm::vec4 rect, glm::vec2 p) {
  return p.x >= rect.x && p.y >= rect.y && p.x < rect.x + rect.z && p.y < rect.y + rect.w;
}

glm::ivec4 pixelRect(glm::vec4 r) {
  const glm::ivec2 min(std::floor(r.x), std::floor(r.y));
  const glm::ivec2 max(std::ceil(r.x + r.z), std::ceil(r.y + r.w));
  return {min.x, min.y, std::max(0, max.x - min.x), std::max(0, max.y - min.y)};
}

glm::ivec4 intersect(glm::ivec4 a, glm::ivec4 b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

template <class T>
T* resolve(host::ComponentHandle handle) {
  return dynamic_cast<T*>(host::detail::resolveComponent(handle));
}

host::ComponentHandle handleOf(const host::Component* c) {
  return c ? host::ComponentAccess::handle(*c) : host::ComponentHandle{};
}

bool sameHandle(host::ComponentHandle a, host::ComponentHandle b) {
  return a.generation != 0 && a.slot == b.slot && a.generation == b.generation;
}

// The graphic a selectable tints: its own target, or the Image on its object.
host::Graphic* targetOf(const host::Selectable& s) {
  if (host::Graphic* g = s.targetGraphic.get()) return g;
  return s.object().findComponent<host::Image>();
}

}  // namespace

UiWorld::UiWorld(Engine& engine) : engine_(engine) {
  if (auto* render = engine_.service<RenderWorld>()) render->setOverlay(this);
}

UiWorld::~UiWorld() {
  if (auto* render = engine_.service<RenderWorld>(); render && render->overlay() == this)
    render->setOverlay(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Layout

glm::vec2 UiWorld::parentSize(const host::RectTransform& rect) {
  if (const host::Object parent = rect.object().parent())
    if (const auto* p = parent.findComponent<host::RectTransform>())
      return glm::vec2(p->rect().z, p->rect().w);
  return glm::vec2(displayOf(Engine::running()).drawableSize());
}

float UiWorld::scaleOf(std::uint32_t slot) const {
  if (slot < entryOfSlot_.size() && entryOfSlot_[slot] >= 0)
    return order_[entries_[entryOfSlot_[slot]].canvas].scale;
  return 1.0f;
}

void UiWorld::layout() {
  screen_ = displayOf(&engine_).drawableSize();
  layoutFrame_ = engine_.clock().frame;
  entries_.clear();
  clips_.clear();
  order_.clear();
  ObjectTable& objects = engine_.objects();
  entryOfSlot_.assign(objects.slotCount(), -1);

  for (const auto& ref : canvases_) {
    if (ref) order_.push_back({ref.get(), 1.0f, 0, 0});
  }
  std::erase_if(canvases_, [](const auto& ref) { return !ref; });
  // Canvases draw in sorting order (then in the order they were made); a canvas inside
  // another canvas's tree is drawn as part of that tree.
  std::stable_sort(order_.begin(), order_.end(), [](const CanvasInfo& a, const CanvasInfo& b) {
    return a.canvas->sortingOrder < b.canvas->sortingOrder;
  });
  for (std::size_t i = 0; i < order_.size(); ++i) {
    CanvasInfo& info = order_[i];
    host::Canvas& canvas = *info.canvas;
    if (!objects.inPlay(canvas)) continue;
    const ObjectData* data = objects.find(canvas.object());
    bool nested = false;
    for (std::uint32_t p = data->parent; p != kNoSlot; p = objects.slot(p).parent)
      for (host::Component* c : objects.slot(p).components)
        nested |= c->alive() && dynamic_cast<host::Canvas*>(c) != nullptr;
    if (nested) continue;
    const auto* scaler = canvas.object().findComponent<host::CanvasScaler>();
    info.scale = scaler ? scaler->factorFor(glm::vec2(screen_)) : 1.0f;
    info.first = entries_.size();
    const glm::vec2 size = glm::vec2(screen_) / info.scale;
    layoutTree(canvas.object().index(), {0, 0, size.x, size.y}, info.scale, -1,
               static_cast<int>(i));
    info.end = entries_.size();
  }
}

void UiWorld::layoutTree(std::uint32_t slot, glm::vec4 parent, float scale, int clip, int canvas) {
  const ObjectData& data = engine_.objects().slot(slot);
  if (!data.alive || !data.activeSelf) return;
  host::RectTransform* rect = nullptr;
  for (host::Component* c : data.components)
    if (auto* r = dynamic_cast<host::RectTransform*>(c); r && r->alive()) rect = r;

  glm::vec4 own = parent;
  if (rect) {
    // The canvas itself covers the screen; every widget below it is placed in its parent.
    if (slot != order_[canvas].canvas->object().index()) {
      const glm::vec2 pMin(parent.x, parent.y), pSize(parent.z, parent.w);
      const glm::vec2 aMin = pMin + rect->anchorMin * pSize;
      const glm::vec2 aMax = pMin + rect->anchorMax * pSize;
      const glm::vec2 size = (aMax - aMin) + rect->sizeDelta;
      const glm::vec2 reference = aMin + (aMax - aMin) * rect->pivot;
      const glm::vec2 min = reference + glm::vec2(data.localPosition) - rect->pivot * size;
      own = {min.x, min.y, size.x, size.y};
    }
    host::WidgetAccess::setLayout(*rect, own, own * scale);
    entryOfSlot_[slot] = static_cast<int>(entries_.size());
    entries_.push_back({slot, rect, clip, canvas});

    // Widgets whose look follows their state, settled before their parts are placed.
    for (host::Component* c : data.components) {
      if (!c->alive()) continue;
      if (auto* slider = dynamic_cast<host::Slider*>(c)) {
        slider->setValueWithoutNotify(slider->value());
        const float share = slider->normalizedValue();
        if (host::RectTransform* fill = slider->fillRect.get()) {
          fill->anchorMin.x = 0.0f;
          fill->anchorMax.x = share;
        }
        if (host::RectTransform* handle = slider->handleRect.get())
          handle->anchorMin.x = handle->anchorMax.x = share;
      } else if (auto* toggle = dynamic_cast<host::Toggle*>(c)) {
        if (host::Graphic* check = toggle->graphic.get()) check->setEnabled(toggle->isOn());
      } else if (auto* dropdown = dynamic_cast<host::Dropdown*>(c)) {
        dropdown->setValueWithoutNotify(dropdown->value());
        if (host::Label* caption = dropdown->captionText.get())
          caption->text = dropdown->options.empty() ? "" : dropdown->options[dropdown->value()];
      } else if (auto* scroll = dynamic_cast<host::ScrollRect*>(c); scroll && scroll->enabled()) {
        const glm::ivec4 area = pixelRect(own * scale);
        clips_.push_back(clip >= 0 ? intersect(clips_[clip], area) : area);
        clip = static_cast<int>(clips_.size()) - 1;
      }
    }
  }
  for (std::uint32_t child : data.children) layoutTree(child, own, scale, clip, canvas);
}

void UiWorld::lateFrame() { layout(); }

void UiWorld::objectRemoved(host::Object object) {
  // The entries point at the widgets' rectangles: one of them going stales the whole layout,
  // and nothing may hit-test, scroll or draw through it until it is laid out again.
  const std::uint32_t slot = object.index();
  if (slot < entryOfSlot_.size() && entryOfSlot_[slot] >= 0) layoutFrame_ = -1;
  // The handle would go stale with the slot anyway; dropping it now keeps the rest of this
  // frame (drawing, a scripted click) from working a widget on its way out.
  if (auto* s = resolve<host::Selectable>(selected_); s && s->object().index() == slot)
    selected_ = {};
}

// ---------------------------------------------------------------------------------------------
// Pointers

bool UiWorld::inClip(const Entry& entry, glm::vec2 point) const {
  if (entry.clip < 0) return true;
  const glm::ivec4 c = clips_[entry.clip];
  return contains(glm::vec4(c), point);
}

const UiWorld::Entry* UiWorld::hit(glm::vec2 point) const {
  // The topmost canvas first, and in it the widget drawn last.
  for (auto info = order_.rbegin(); info != order_.rend(); ++info) {
    for (std::size_t i = info->end; i-- > info->first;) {
      const Entry& entry = entries_[i];
      if (!contains(entry.rect->screenRect(), point) || !inClip(entry, point)) continue;
      for (host::Component* c : engine_.objects().slot(entry.slot).components) {
        auto* graphic = dynamic_cast<host::Graphic*>(c);
        if (graphic && graphic->alive() && graphic->enabled() && graphic->raycastTarget)
          return &entry;
      }
    }
  }
  return nullptr;
}

template <class T>
T* UiWorld::upChain(std::uint32_t slot) const {
  const ObjectTable& objects = engine_.objects();
  for (std::uint32_t s = slot; s != kNoSlot; s = objects.slot(s).parent) {
    for (host::Component* c : objects.slot(s).components)
      if (auto* t = dynamic_cast<T*>(c); t && c->alive() && c->enabled()) return t;
    for (host::Component* c : objects.slot(s).components)
      if (dynamic_cast<host::Canvas*>(c)) return nullptr;  // events stay inside their canvas
  }
  return nullptr;
}

void UiWorld::afterInput() {
  if (layoutFrame_ < 0) layout();
  Input& input = engine_.input();
  const glm::vec2 mouse = input.pointerPosition();
  // While the view owns the cursor the mouse's buttons are game input (fire): a press that
  // begins then never reaches a widget, wherever the hidden pointer rests.
  const bool mouseOnWidgets = !displayOf(&engine_).cursorLocked();
  // The mouse hovers over what it would press.
  hovered_ = {};
  if (const Entry* e = mouseOnWidgets ? hit(mouse) : nullptr)
    hovered_ = handleOf(upChain<host::Selectable>(e->slot));

  if (mouseOnWidgets && input.keyPressed(host::Key::Mouse0)) pointerDown(kMousePointer, mouse);
  for (const Input::Touch& t : input.touches())
    if (t.began) pointerDown(t.id, t.position);
  if (input.keyHeld(host::Key::Mouse0)) pointerMoved(kMousePointer, mouse);
  for (const Input::Touch& t : input.touches())
    if (!t.began && !t.ended) pointerMoved(t.id, t.position);
  if (input.keyReleased(host::Key::Mouse0)) pointerUp(kMousePointer, mouse);
  for (const Input::Touch& t : input.touches())
    if (t.ended) pointerUp(t.id, t.position);
  if (mouseOnWidgets && input.wheel() != 0.0f) wheel(mouse, input.wheel());
  navigate(input);
}

void UiWorld::pointerDown(int pointer, glm::vec2 position) {
  std::erase_if(presses_, [&](const Press& p) { return p.pointer == pointer; });
  if (dropdownClick(position)) return;
  const Entry* entry = hit(position);
  if (!entry) return;
  Press press{pointer, {}, {}, {}, {}, position};
  const host::PointerEvent event{pointer, position};
  if (auto* handler = upChain<host::PointerHandler>(entry->slot)) {
    auto* component = dynamic_cast<host::Component*>(handler);
    press.handler = handleOf(component);
    engine_.contain(*component, "onPointerDown", [&] { handler->onPointerDown(event); });
  }
  if (auto* s = upChain<host::Selectable>(entry->slot); s && s->interactable) {
    press.selectable = handleOf(s);
    selected_ = press.selectable;
    if (auto* slider = dynamic_cast<host::Slider*>(s)) dragSlider(*slider, position);
  }
  if (auto* scroll = upChain<host::ScrollRect>(entry->slot)) press.scroll = handleOf(scroll);
  NameTable& names = NameTable::instance();
  if (auto* stick = upChain<host::OnScreenStick>(entry->slot)) {
    press.control = handleOf(stick);
    press.names[0] = names.resolve(stick->horizontalName);
    press.names[1] = names.resolve(stick->verticalName);
    press.feeds = Press::Feeds::Axes;
    driveStick(*stick, press, position);
  } else if (auto* button = upChain<host::OnScreenButton>(entry->slot)) {
    press.control = handleOf(button);
    press.names[0] = names.resolve(button->inputName);
    press.feeds = Press::Feeds::Button;
    engine_.input().hold(press.names[0], InputSource::Controls);
  }
  presses_.push_back(press);
}

void UiWorld::pointerMoved(int pointer, glm::vec2 position) {
  for (Press& press : presses_) {
    if (press.pointer != pointer) continue;
    if (auto* slider = resolve<host::Slider>(press.selectable)) dragSlider(*slider, position);
    if (auto* scroll = resolve<host::ScrollRect>(press.scroll); scroll && position != press.last)
      scrollBy(*scroll, (position - press.last) / scaleOf(scroll->object().index()));
    if (auto* stick = resolve<host::OnScreenStick>(press.control))
      driveStick(*stick, press, position);
    press.last = position;
  }
}

void UiWorld::pointerUp(int pointer, glm::vec2 position) {
  const auto found = std::find_if(presses_.begin(), presses_.end(),
                                  [&](const Press& p) { return p.pointer == pointer; });
  if (found == presses_.end()) return;
  const Press press = *found;
  presses_.erase(found);
  const host::PointerEvent event{pointer, position};
  if (auto* component = host::detail::resolveComponent(press.handler))
    if (auto* handler = dynamic_cast<host::PointerHandler*>(component))
      engine_.contain(*component, "onPointerUp", [&] { handler->onPointerUp(event); });
  Input& input = engine_.input();
  if (press.feeds == Press::Feeds::Axes) {
    input.setAxis(press.names[0], 0.0f, InputSource::Controls);
    input.setAxis(press.names[1], 0.0f, InputSource::Controls);
  } else if (press.feeds == Press::Feeds::Button) {
    input.release(press.names[0], InputSource::Controls);
  }
  // A click is a press and a release on the same widget.
  auto* pressed = resolve<host::Selectable>(press.selectable);
  if (!pressed || !pressed->interactable) return;
  const Entry* entry = hit(position);
  if (!entry || upChain<host::Selectable>(entry->slot) != pressed) return;
  if (auto* dropdown = dynamic_cast<host::Dropdown*>(pressed); dropdown && dropdown->expanded())
    closeList(*dropdown);
  else
    submit(*pressed);
}

void UiWorld::dragSlider(host::Slider& slider, glm::vec2 position) {
  const glm::vec4 r = slider.object().component<host::RectTransform>().screenRect();
  if (r.z <= 0) return;
  const float share = std::clamp((position.x - r.x) / r.z, 0.0f, 1.0f);
  slider.setValue(slider.minValue + share * (slider.maxValue - slider.minValue));
}

void UiWorld::scrollBy(host::ScrollRect& scroll, glm::vec2 delta) {
  host::RectTransform* content = scroll.content.get();
  if (!content) return;
  if (!scroll.horizontal) delta.x = 0;
  if (!scroll.vertical) delta.y = 0;
  const glm::vec4 view = scroll.object().component<host::RectTransform>().rect();
  const glm::vec4 area = content->rect();
  // The content moves with the pointer but never uncovers the view: its edges stay outside.
  glm::vec2 low(view.x + view.z - (area.x + area.z), view.y + view.w - (area.y + area.w));
  glm::vec2 high(view.x - area.x, view.y - area.y);
  for (int axis = 0; axis < 2; ++axis) {
    if (area[axis + 2] <= view[axis + 2]) {
      delta[axis] = 0;  // content smaller than the view does not scroll
      continue;
    }
    delta[axis] = std::clamp(delta[axis], low[axis], high[axis]);
  }
  content->setAnchoredPosition(content->anchoredPosition() + delta);
  layout();  // later presses in this input step see where it went
}

void UiWorld::wheel(glm::vec2 position, float steps) {
  const Entry* entry = hit(position);
  if (!entry) return;
  if (auto* scroll = upChain<host::ScrollRect>(entry->slot)) {
    // The wheel scrolls vertically, or sideways in a view that only scrolls sideways; wheel up
    // shows what is above, so the content moves down.
    const float amount = -steps * scroll->scrollSensitivity;
    scrollBy(*scroll, scroll->vertical ? glm::vec2(0, amount) : glm::vec2(-amount, 0));
  }
}

void UiWorld::driveStick(const host::OnScreenStick& stick, const Press& press, glm::vec2 position) {
  const glm::vec4 r = stick.object().component<host::RectTransform>().screenRect();
  const float scale = scaleOf(stick.object().index());
  const glm::vec2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
  glm::vec2 offset = (position - centre) / scale / std::max(stick.movementRange, 1e-3f);
  if (glm::length(offset) > 1.0f) offset = glm::normalize(offset);
  Input& input = engine_.input();
  input.setAxis(press.names[0], offset.x, InputSource::Controls);
  input.setAxis(press.names[1], offset.y, InputSource::Controls);
}

glm::vec4 UiWorld::optionRect(const host::Dropdown& dropdown, int index) const {
  const glm::vec4 r = dropdown.object().component<host::RectTransform>().screenRect();
  // The list opens below the caption with rows as tall as it, or thinner rows where that many
  // would run off the screen (a display may offer dozens of modes); when too little room is
  // left below, it opens above instead. Every option stays on screen to be chosen.
  const float count = static_cast<float>(std::max<std::size_t>(dropdown.options.size(), 1));
  const float below = std::max(r.y, 0.0f);
  const float above = std::max(static_cast<float>(screen_.y) - (r.y + r.w), 0.0f);
  const float full = r.w * kOptionHeightShare;
  const bool upward = below < full * count && above > below;
  const float h = std::min(full, (upward ? above : below) / count);
  if (upward) return {r.x, r.y + r.w + h * static_cast<float>(index), r.z, h};
  return {r.x, r.y - h * static_cast<float>(index + 1), r.z, h};
}

bool UiWorld::dropdownClick(glm::vec2 position) {
  auto* dropdown = resolve<host::Dropdown>(openDropdown_);
  if (!dropdown) return false;
  // An open list takes the next press: on an option it chooses it, anywhere else it closes.
  for (int i = 0; i < static_cast<int>(dropdown->options.size()); ++i)
    if (contains(optionRect(*dropdown, i), position)) {
      closeList(*dropdown);
      dropdown->setValue(i);
      return true;
    }
  closeList(*dropdown);
  const glm::vec4 own = dropdown->object().component<host::RectTransform>().screenRect();
  return contains(own, position);  // a press on the caption only closes the list
}

bool UiWorld::click(host::Object object) {
  auto* selectable = object.alive() ? object.findComponent<host::Selectable>() : nullptr;
  if (!selectable || !engine_.objects().inPlay(*selectable)) return false;
  if (layoutFrame_ < 0) layout();
  const glm::vec4 r = object.component<host::RectTransform>().screenRect();
  const glm::vec2 middle(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
  const Entry* entry = hit(middle);
  if (entry && upChain<host::Selectable>(entry->slot) == selectable) {
    // A real pointer's way: what covers the widget would take the press instead.
    pointerDown(kMousePointer, middle);
    pointerUp(kMousePointer, middle);
    return true;
  }
  // Off screen or covered: the runner still presses it, as a player reaching it would.
  if (!selectable->interactable) return true;
  if (auto* dropdown = dynamic_cast<host::Dropdown*>(selectable); dropdown && dropdown->expanded())
    closeList(*dropdown);
  else
    submit(*selectable);
  return true;
}

bool UiWorld::scriptSlider(host::Object object, float value) {
  auto* slider = object.alive() ? object.findComponent<host::Slider>() : nullptr;
  if (!slider || !engine_.objects().inPlay(*slider)) return false;
  if (slider->interactable) slider->setValue(value);
  return true;
}

void UiWorld::describe(host::Object object, nlohmann::json& entry) {
  if (const auto* label = object.findComponent<host::Label>()) entry["text"] = label->text;
}

// ---------------------------------------------------------------------------------------------
// Keys and pads

host::ComponentHandle UiWorld::selected() const {
  auto* s = resolve<host::Selectable>(selected_);
  return s && entryOf(*s) ? selected_ : host::ComponentHandle{};
}

void UiWorld::select(host::Selectable* selectable) {
  selected_ = selectable && entryOf(*selectable) ? handleOf(selectable) : host::ComponentHandle{};
}

host::Selectable* UiWorld::navigable(const Entry& entry) const {
  const ObjectData& data = engine_.objects().slot(entry.slot);
  if (!data.inPlay()) return nullptr;
  for (host::Component* c : data.components)
    if (auto* s = dynamic_cast<host::Selectable*>(c); s && s->alive() && s->enabled())
      return s->interactable ? s : nullptr;
  return nullptr;
}

const UiWorld::Entry* UiWorld::entryOf(const host::Selectable& selectable) const {
  const std::uint32_t slot = selectable.object().index();
  if (slot >= entryOfSlot_.size() || entryOfSlot_[slot] < 0) return nullptr;
  const Entry& entry = entries_[entryOfSlot_[slot]];
  return navigable(entry) == &selectable ? &entry : nullptr;
}

host::Selectable* UiWorld::firstSelectable() const {
  // Screen y grows upward: the top-left one has the highest centre, then the leftmost.
  for (auto info = order_.rbegin(); info != order_.rend(); ++info) {
    host::Selectable* best = nullptr;
    glm::vec2 bestAt(0.0f);
    for (std::size_t i = info->first; i < info->end; ++i) {
      host::Selectable* s = navigable(entries_[i]);
      if (!s) continue;
      const glm::vec2 at = centreOf(entries_[i].rect->screenRect());
      if (!best || at.y > bestAt.y + 0.5f || (at.y > bestAt.y - 0.5f && at.x < bestAt.x))
        best = s, bestAt = at;
    }
    if (best) return best;
  }
  return nullptr;
}

host::Selectable* UiWorld::neighbour(const Entry& from, Direction direction) const {
  static constexpr glm::vec2 kWays[] = {{0, 0}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  const glm::vec2 way = kWays[static_cast<int>(direction)];
  const glm::vec2 start = centreOf(from.rect->screenRect());
  const CanvasInfo& info = order_[from.canvas];
  host::Selectable* best = nullptr;
  float bestScore = 0;
  // Centre to centre, what lies that way; one straight ahead beats one as near but off to the
  // side. Moves stay on the canvas, so a dialog on top keeps the selection to itself.
  for (std::size_t i = info.first; i < info.end; ++i) {
    if (&entries_[i] == &from) continue;
    host::Selectable* s = navigable(entries_[i]);
    if (!s) continue;
    const glm::vec2 offset = centreOf(entries_[i].rect->screenRect()) - start;
    const float along = glm::dot(offset, way);
    if (along <= 0.5f) continue;
    const float across = std::fabs(offset.x * way.y - offset.y * way.x);
    const float score = along + kAcrossWeight * across;
    if (!best || score < bestScore) best = s, bestScore = score;
  }
  return best;
}

UiWorld::Direction UiWorld::heldDirection(const Input& input) {
  using host::Key;
  const glm::vec2 stick = input.padStick();
  const float push = std::max(std::fabs(stick.x), std::fabs(stick.y));
  stickPushed_ = push > (stickPushed_ ? kStickRelease : kStickPush);
  if (input.keyHeld(Key::Up) || input.padHeld(PadButton::Up)) return Direction::Up;
  if (input.keyHeld(Key::Down) || input.padHeld(PadButton::Down)) return Direction::Down;
  if (input.keyHeld(Key::Left) || input.padHeld(PadButton::Left)) return Direction::Left;
  if (input.keyHeld(Key::Right) || input.padHeld(PadButton::Right)) return Direction::Right;
  if (!stickPushed_) return Direction::None;
  if (std::fabs(stick.x) > std::fabs(stick.y))
    return stick.x > 0 ? Direction::Right : Direction::Left;
  return stick.y > 0 ? Direction::Up : Direction::Down;
}

void UiWorld::openList(host::Dropdown& dropdown) {
  dropdown.setExpanded(true);
  openDropdown_ = dropdown.expanded() ? handleOf(&dropdown) : host::ComponentHandle{};
  listOption_ = dropdown.value();
}

void UiWorld::closeList(host::Dropdown& dropdown) {
  dropdown.setExpanded(false);
  openDropdown_ = {};
}

void UiWorld::submit(host::Selectable& selectable) {
  if (auto* button = dynamic_cast<host::Button*>(&selectable))
    button->click();
  else if (auto* toggle = dynamic_cast<host::Toggle*>(&selectable))
    toggle->setIsOn(!toggle->isOn());
  else if (auto* dropdown = dynamic_cast<host::Dropdown*>(&selectable))
    openList(*dropdown);
}

void UiWorld::navigate(Input& input) {
  using host::Key;
  if (displayOf(&engine_).cursorLocked()) {
    // In play the keys are the game's; nothing stays selected to be drawn over the view.
    selected_ = {};
    heldDirection_ = Direction::None;
    stickPushed_ = false;
    return;
  }
  const Entry* at = nullptr;
  if (auto* s = resolve<host::Selectable>(selected_)) at = entryOf(*s);
  if (!at) selected_ = {};  // gone, hidden, disabled or no longer interactable

  // A new direction moves at once; one held moves again after the delay, then at the rate.
  const Direction direction = heldDirection(input);
  int moves = 0;
  if (direction != heldDirection_) {
    heldDirection_ = direction;
    repeatIn_ = kRepeatDelay;
    moves = direction != Direction::None ? 1 : 0;
  } else if (direction != Direction::None) {
    repeatIn_ -= engine_.clock().realDelta;
    for (; repeatIn_ <= 0; repeatIn_ += kRepeatInterval) ++moves;
  }
  const bool submitted = input.keyPressed(Key::Return) || input.keyPressed(Key::Space) ||
                         input.padPressed(PadButton::A);
  const bool cancelled = input.keyPressed(Key::Escape) || input.padPressed(PadButton::B);

  // An open list, however it was opened, takes the keys until it closes.
  if (auto* list = resolve<host::Dropdown>(openDropdown_); list && list->expanded()) {
    if (cancelled) {
      closeList(*list);
      return;
    }
    const int last = static_cast<int>(list->options.size()) - 1;
    for (int i = 0; i < moves; ++i) {
      // The options hang below the caption: up is the one before.
      if (direction == Direction::Up) listOption_ = std::max(0, listOption_ - 1);
      if (direction == Direction::Down) listOption_ = std::min(last, listOption_ + 1);
    }
    if (submitted) {
      closeList(*list);
      list->setValue(listOption_);
    }
    return;
  }

  if (!at) {
    if (moves > 0 || submitted) select(firstSelectable());
    return;
  }
  // Each step looks the selection up afresh: a slider's change event may have changed the
  // widgets.
  for (int i = 0; i < moves; ++i) {
    auto* selectable = resolve<host::Selectable>(selected_);
    at = selectable ? entryOf(*selectable) : nullptr;
    if (!at) break;
    auto* slider = dynamic_cast<host::Slider*>(selectable);
    if (slider && (direction == Direction::Left || direction == Direction::Right)) {
      const float step =
          slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / 20.0f;
      slider->setValue(slider->value() + (direction == Direction::Right ? step : -step));
    } else if (host::Selectable* next = neighbour(*at, direction)) {
      selected_ = handleOf(next);
    } else {
      break;  // at the edge: stays put
    }
  }
  if (!submitted) return;
  if (auto* selectable = resolve<host::Selectable>(selected_); selectable && entryOf(*selectable))
    submit(*selectable);
}

void UiWorld::drawFrame(glm::vec4 r, float scale, int clip, OverlayList& out) const {
  const float w = std::max(1.0f, std::round(kFrameWidth * scale));
  drawRing({r.x, r.y}, {r.x + r.z, r.y + r.w}, w, kFrameColor, clip, out);
}

void UiWorld::drawRing(glm::vec2 min, glm::vec2 max, float width, glm::vec4 color, int clip,
                       OverlayList& out) {
  const glm::vec2 lo = min - width, hi = max + width;
  const glm::vec4 bars[] = {{lo.x, lo.y, hi.x, min.y},
                            {lo.x, max.y, hi.x, hi.y},
                            {lo.x, min.y, min.x, max.y},
                            {max.x, min.y, hi.x, max.y}};
  for (const glm::vec4& bar : bars) {
    OverlayQuad q;
    q.min = {bar.x, bar.y};
    q.max = {bar.z, bar.w};
    q.color = color;
    q.clip = clip;
    out.quads.push_back(q);
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing

UiWorld::Look UiWorld::lookOf(const host::Graphic& graphic, const host::Selectable** by) const {
  // A selectable whose target this graphic is shows its state on it.
  for (host::Component* c : graphic.object().components()) {
    auto* s = dynamic_cast<host::Selectable*>(c);
    if (!s || !s->alive() || targetOf(*s) != &graphic) continue;
    *by = s;
    if (!s->interactable) return Look::Disabled;
    const host::ComponentHandle h = handleOf(s);
    for (const Press& p : presses_)
      if (sameHandle(p.selectable, h)) return Look::Pressed;
    if (sameHandle(hovered_, h)) return Look::Highlighted;
    if (sameHandle(selected_, h)) return Look::Selected;
    return Look::Normal;
  }
  return Look::Plain;
}

host::Color UiWorld::tint(const host::Graphic& graphic) const {
  const host::Selectable* s = nullptr;
  const Look look = lookOf(graphic, &s);
  return tint(graphic, look, s);
}

host::Color UiWorld::tint(const host::Graphic& graphic, Look look, const host::Selectable* s) {
  switch (look) {
    case Look::Plain:
      return graphic.color;
    case Look::Normal:
      return graphic.color * s->colors.normalColor;
    case Look::Highlighted:
      return graphic.color * s->colors.highlightedColor;
    case Look::Pressed:
      return graphic.color * s->colors.pressedColor;
    case Look::Selected:
      return graphic.color * s->colors.selectedColor;
    case Look::Disabled:
      return graphic.color * s->colors.disabledColor;
  }
  return graphic.color;
}

void UiWorld::drawStateLook(Look look, const OverlayQuad& drawn, float scale,
                            OverlayList& out) const {
  // Over the tinted graphic (under its caption, drawn after it), the same picture once more in
  // one colour, so the change keeps the picture's shape: lighter under the pointer, darker
  // while pressed, greyed while it cannot be used. Whatever colours the ColorBlock holds, and
  // whoever sets them, the states stay told apart.
  glm::vec4 veil;
  switch (look) {
    case Look::Highlighted:
      // A face already near white cannot lighten much: it shades a little instead.
      veil = glm::dot(glm::vec3(drawn.color), kLuma) > kPaleFace ? kPaleHoverVeil : kHoverVeil;
      break;
    case Look::Pressed:
      veil = kPressedVeil;
      break;
    case Look::Disabled:
      veil = kDisabledVeil;
      break;
    default:
      return;
  }
  if (drawn.color.a <= 0.0f) return;  // an invisible graphic stays invisible
  OverlayQuad q = drawn;
  q.color = glm::vec4(glm::vec3(veil), veil.a * drawn.color.a);
  out.quads.push_back(q);
  if (look == Look::Disabled) return;
  // The pointer's widget also gets a thin ring just outside it, light then dark, so that it
  // shows on a white sky as on a dark wall.
  const float w = std::max(1.0f, std::round(kHoverRingWidth * scale));
  drawRing(drawn.min, drawn.max, w, kHoverRingInner, drawn.clip, out);
  drawRing(drawn.min - w, drawn.max + w, w, kHoverRingOuter, drawn.clip, out);
}

void UiWorld::drawImage(const host::Image& image, const Entry& entry, OverlayList& out) {
  auto& mutableImage = const_cast<host::Image&>(image);
  if (!image.picture && image.source)
    mutableImage.picture = host::Picture::whole(host::textures::load(image.source));
  glm::vec4 r = entry.rect->screenRect();
  if (r.z <= 0 || r.w <= 0) return;
  OverlayQuad q;
  const host::Selectable* by = nullptr;
  const Look look = lookOf(image, &by);
  q.color = tint(image, look, by);
  q.clip = entry.clip;
  glm::vec2 uvMin(0.0f), uvMax(1.0f);
  if (const host::Picture& p = image.picture) {
    const float w = static_cast<float>(p.texture.width()),
                h = static_cast<float>(p.texture.height());
    q.texture = p.texture.data();
    uvMin = {p.rect.x / w, p.rect.y / h};
    uvMax = {(p.rect.x + p.rect.z) / w, (p.rect.y + p.rect.w) / h};
    if (image.preserveAspect && p.rect.z > 0 && p.rect.w > 0) {
      const float aspect = p.rect.z / p.rect.w;
      const float width = std::min(r.z, r.w * aspect), height = width / aspect;
      r = {r.x + (r.z - width) * 0.5f, r.y + (r.w - height) * 0.5f, width, height};
    }
  }
  // Filled from the left: only that share of the picture shows, unstretched.
  const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
  if (fill <= 0.0f) return;
  q.min = {r.x, r.y};
  q.max = {r.x + r.z * fill, r.y + r.w};
  q.uvMin = uvMin;
  q.uvMax = {uvMin.x + (uvMax.x - uvMin.x) * fill, uvMax.y};
  out.quads.push_back(q);
  drawStateLook(look, q, order_[entry.canvas].scale, out);
}

void UiWorld::drawText(const std::string& text, const TextStyle& style, glm::vec4 screenRect,
                       float scale, int clip, OverlayList& out, LabelCache& cache,
                       const host::TextOutline& outline, const host::TextShadow& shadow) {
  const glm::vec2 size(screenRect.z / scale, screenRect.w / scale);
  const bool same = cache.atlasEpoch == Font::atlasEpoch() && cache.text == text &&
                    cache.size == size && cache.scale == scale &&
                    cache.style.fontSize == style.fontSize &&
                    cache.style.alignment == style.alignment && cache.style.color == style.color &&
                    cache.style.bold == style.bold && cache.style.wrap == style.wrap;
  if (!same) {
    cache.text = text;
    cache.style = style;
    cache.size = size;
    cache.scale = scale;
    layoutText(text, style, size, scale, cache.quads);
    cache.atlasEpoch = Font::atlasEpoch();
  }
  Font& font = style.bold ? Font::bold() : Font::regular();
  if (!font.ok()) return;
  host::TextureData* atlas = font.atlas().data();
  const glm::vec2 origin(screenRect.x, screenRect.y);
  // Every glyph once more, moved by `shift` pixels, in `color` (the glyph's own when it has no
  // alpha left to give: see below) — the shadow's and the outline's copies go down whole before
  // the glyphs, so no glyph's outline covers its neighbour.
  const auto copies = [&](glm::vec2 shift, const glm::vec4* color) {
    for (const GlyphQuad& g : cache.quads) {
      OverlayQuad q;
      q.min = origin + g.min * scale + shift;
      q.max = origin + g.max * scale + shift;
      q.uvMin = g.uvMin;
      q.uvMax = g.uvMax;
      q.color = color ? *color : g.color;
      q.texture = atlas;
      q.clip = clip;
      out.quads.push_back(q);
    }
  };
  // The text's alpha (a fading label's) fades its outline and shadow with it.
  const float textAlpha = style.color.a;
  if (shadow.shown() && shadow.color.a > 0.0f && textAlpha > 0.0f) {
    const glm::vec2 offset = shadow.offset * scale;
    const float soft = shadow.softness * scale;
    const int rings = soft <= 0.0f ? 0 : soft <= 2.0f ? 1 : 2;
    const int count = 1 + rings * static_cast<int>(std::size(kRing));
    // Copies overlap where the shadow is solid: each is faint enough that all of them together
    // reach the shadow's own alpha there, and fewer overlap toward its edge, so it fades.
    const float alpha = shadow.color.a * textAlpha;
    glm::vec4 color(glm::vec3(shadow.color),
                    1.0f - std::pow(1.0f - std::min(alpha, 0.999f), 1.0f / float(count)));
    copies(offset, &color);
    for (int ring = 1; ring <= rings; ++ring)
      for (const glm::vec2 way : kRing) copies(offset + way * (soft * float(ring) / rings), &color);
  }
  if (outline.width > 0.0f && outline.color.a > 0.0f && textAlpha > 0.0f) {
    const float width = outline.width * scale;
    // Rings no more than two pixels apart, so thin strokes leave no gaps between the copies.
    const int rings = std::clamp(static_cast<int>(std::ceil(width / 2.0f)), 1, kMaxOutlineRings);
    const glm::vec4 color(glm::vec3(outline.color), outline.color.a * textAlpha);
    for (int ring = 1; ring <= rings; ++ring)
      for (const glm::vec2 way : kRing) copies(way * (width * float(ring) / rings), &color);
  }
  copies(glm::vec2(0.0f), nullptr);
}

void UiWorld::drawLabel(const host::Label& label, const Entry& entry, OverlayList& out) {
  if (label.text.empty()) return;
  const host::ComponentHandle h = handleOf(&label);
  LabelCache& cache = labelCache_[h.slot];
  if (cache.generation != h.generation) {
    cache = LabelCache();
    cache.generation = h.generation;
  }
  TextStyle style;
  style.fontSize = label.fontSize;
  style.alignment = label.alignment;
  style.color = tint(label);
  style.bold = label.bold;
  style.wrap = label.wrap;
  drawText(label.text, style, entry.rect->screenRect(), order_[entry.canvas].scale, entry.clip, out,
           cache, label.outline, label.shadow);
}

void UiWorld::drawDropdownList(const host::Dropdown& dropdown, const Entry& entry,
                               OverlayList& out) {
  const host::Label* caption = dropdown.captionText.get();
  const float scale = order_[entry.canvas].scale;
  if (optionCache_.size() < dropdown.options.size()) optionCache_.resize(dropdown.options.size());
  for (std::size_t i = 0; i < dropdown.options.size(); ++i) {
    const glm::vec4 r = optionRect(dropdown, static_cast<int>(i));
    OverlayQuad back;
    back.min = {r.x, r.y};
    back.max = {r.x + r.z, r.y + r.w};
    back.color = static_cast<int>(i) == dropdown.value() ? glm::vec4(0.85f, 0.88f, 0.95f, 1.0f)
                                                         : glm::vec4(1.0f);
    out.quads.push_back(back);
    TextStyle style;
    // Thinner rows than the caption take a smaller font, so the names stay inside them.
    const float rowFont = r.w / scale * 0.7f;
    style.fontSize = caption ? std::min(caption->fontSize, rowFont) : rowFont;
    style.alignment = host::TextAlignment::Left;
    style.color = caption ? caption->color : glm::vec4(0, 0, 0, 1);
    const float inset = 8.0f * scale;
    drawText(dropdown.options[i], style, {r.x + inset, r.y, r.z - 2 * inset, r.w}, scale, -1, out,
             optionCache_[i]);
    if (static_cast<int>(i) == listOption_) drawFrame(r, scale, -1, out);
  }
}

void UiWorld::buildOverlay(glm::ivec2 screen, OverlayList& out) {
  if (screen != screen_ || layoutFrame_ != engine_.clock().frame) layout();
  const std::uint64_t epoch = Font::atlasEpoch();
  buildQuads(out);
  // A label that made the glyph atlas grow moved the glyphs of those drawn before it: once
  // more, with every label laid out afresh, and the frame is right.
  if (Font::atlasEpoch() != epoch) {
    out.clear();
    buildQuads(out);
  }
}

void UiWorld::buildQuads(OverlayList& out) {
  out.clips = clips_;
  const host::Dropdown* open = nullptr;
  const Entry* openEntry = nullptr;
  const Entry* selected = nullptr;
  if (auto* s = resolve<host::Selectable>(selected_)) selected = entryOf(*s);
  for (const CanvasInfo& info : order_) {
    for (std::size_t i = info.first; i < info.end; ++i) {
      const Entry& entry = entries_[i];
      const ObjectData& data = engine_.objects().slot(entry.slot);
      if (!data.inPlay()) continue;
      for (host::Component* c : data.components) {
        if (!c->alive() || !c->enabled()) continue;
        if (auto* image = dynamic_cast<host::Image*>(c))
          drawImage(*image, entry, out);
        else if (auto* label = dynamic_cast<host::Label*>(c))
          drawLabel(*label, entry, out);
        else if (auto* dropdown = dynamic_cast<host::Dropdown*>(c);
                 dropdown && dropdown->expanded())
          open = dropdown, openEntry = &entry;
      }
    }
    // Over its own canvas, under those drawn later.
    if (selected && selected >= &entries_[0] + info.first && selected < &entries_[0] + info.end)
      drawFrame(selected->rect->screenRect(), info.scale, selected->clip, out);
  }
  // An open list is drawn over everything.
  if (open) drawDropdownList(*open, *openEntry, out);
}

}  // namespace engine
