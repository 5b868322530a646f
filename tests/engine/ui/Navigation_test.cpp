// Keys and pads working the widgets: selecting, moving between them, submitting, stepping
// sliders, walking a dropdown's list — with the game stopped, and never while the view holds
// the cursor.
#include <functional>
#include <string>
#include <vector>

#include "host/Screen.h"
#include "host/Time.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

using engine::PadButton;
using host::Key;

enum class Way { Up, Down, Left, Right };

class NavigationTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    root = canvas();
    host::time::setTimeScale(0);  // menus work with the game stopped
  }

  // One frame with these keys going down and up, as the runner's "keys" steps feed them.
  void keys(std::vector<Key> down, std::vector<Key> up = {}) {
    engine().setInputFeeder([&](long) {
      for (Key k : down) engine().input().keyDown(k, engine::InputSource::Script);
      for (Key k : up) engine().input().keyUp(k, engine::InputSource::Script);
    });
    frame();
    engine().setInputFeeder({});
  }
  void press(Key key) {
    keys({key});
    keys({}, {key});
  }
  void pad(PadButton button) {
    engine().setInputFeeder([&](long) { engine().input().padButtonDown(button); });
    frame();
    engine().setInputFeeder([&](long) { engine().input().padButtonUp(button); });
    frame();
    engine().setInputFeeder({});
  }
  void stick(glm::vec2 at) {
    engine().setInputFeeder([&](long) { engine().input().setPadStick(at); });
    frame();
    engine().setInputFeeder({});
  }

  host::Selectable* selected() {
    return dynamic_cast<host::Selectable*>(host::detail::resolveComponent(ui().selected()));
  }
  std::string selectedName() {
    host::Selectable* s = selected();
    return s ? std::string(s->object().name()) : "(none)";
  }

  template <class T>
  T& make(std::string_view name, glm::vec2 at, glm::vec2 size = {100, 40}) {
    host::Object object = widget(name, root, size, at);
    object.addComponent<host::Image>();
    return object.addComponent<T>();
  }
  host::Button& button(std::string_view name, glm::vec2 at) {
    auto& b = make<host::Button>(name, at);
    b.addListener([this, n = std::string(name)] { clicked.push_back(n); });
    return b;
  }

  host::Object root;
  std::vector<std::string> clicked;
};

// A 2 × 2 grid, with a widget between the top two that cannot be worked and is passed over.
// Every device moves the same way and stops at the edges.
TEST_F(NavigationTest, EveryDeviceMovesThroughAGridAndStopsAtItsEdges) {
  const std::vector<std::pair<const char*, std::function<void(Way)>>> devices = {
      {"arrow keys",
       [this](Way w) {
         static constexpr Key k[] = {Key::Up, Key::Down, Key::Left, Key::Right};
         press(k[static_cast<int>(w)]);
       }},
      {"D-pad",
       [this](Way w) {
         static constexpr PadButton b[] = {PadButton::Up, PadButton::Down, PadButton::Left,
                                           PadButton::Right};
         pad(b[static_cast<int>(w)]);
       }},
      {"left stick",
       [this](Way w) {
         static constexpr glm::vec2 s[] = {{0.1f, 0.9f}, {0, -1}, {-1, 0.2f}, {0.8f, 0}};
         stick(s[static_cast<int>(w)]);
         stick({0, 0});
       }},
  };
  button("TopLeft", {-150, 60});
  button("TopRight", {150, 60});
  button("BottomLeft", {-150, -60});
  button("BottomRight", {150, -60});
  button("Off", {0, 70}).interactable = false;
  const struct {
    Way way;
    const char* then;
  } steps[] = {
      {Way::Right, "TopLeft"},  // the first push only selects, the top-left one
      {Way::Right, "TopRight"},   {Way::Right, "TopRight"},   {Way::Up, "TopRight"},
      {Way::Down, "BottomRight"}, {Way::Down, "BottomRight"}, {Way::Left, "BottomLeft"},
      {Way::Left, "BottomLeft"},  {Way::Up, "TopLeft"},       {Way::Left, "TopLeft"},
  };
  for (const auto& [device, push] : devices) {
    SCOPED_TRACE(device);
    ui().select(nullptr);
    frame();
    EXPECT_EQ(selectedName(), "(none)");
    for (const auto& step : steps) {
      push(step.way);
      EXPECT_EQ(selectedName(), step.then);
    }
  }
  EXPECT_TRUE(clicked.empty());
}

// The stick moves once past half its travel and not again until it has come back below a
// lower mark, so one resting near the threshold does not stutter.
TEST_F(NavigationTest, TheStickMovesOncePerPushWithHysteresis) {
  std::vector<host::Button*> column;
  for (int i = 0; i < 6; ++i)
    column.push_back(&button("Row" + std::to_string(i), {0, 200 - 60.0f * i}));
  press(Key::Down);
  ASSERT_EQ(selectedName(), "Row0");
  for (glm::vec2 s : {glm::vec2(0, -0.4f), {0, -0.6f}, {0, -0.4f}, {0, -0.6f}, {0, -0.2f}})
    stick(s);
  EXPECT_EQ(selectedName(), "Row1");  // pushed once: 0.4 after 0.6 is still the same push
  stick({0, -0.6f});
  EXPECT_EQ(selectedName(), "Row2");
}

TEST_F(NavigationTest, SubmitClicksButtonsAndFlipsToggles) {
  button("Play", {-100, 0});
  auto& toggle = make<host::Toggle>("Fullscreen", {100, 0});
  std::vector<bool> flips;
  toggle.addListener([&](bool on) { flips.push_back(on); });
  press(Key::Return);  // selects only
  EXPECT_EQ(selectedName(), "Play");
  EXPECT_TRUE(clicked.empty());
  press(Key::Return);
  press(Key::Space);
  pad(PadButton::A);
  EXPECT_EQ(clicked.size(), 3u);
  press(Key::Right);
  press(Key::Return);
  pad(PadButton::A);
  EXPECT_EQ(flips, (std::vector<bool>{false, true}));
  EXPECT_EQ(clicked.size(), 3u);
  // Held down, Enter submits once.
  keys({Key::Return});
  frame();
  keys({}, {Key::Return});
  EXPECT_EQ(flips.size(), 3u);
}

TEST_F(NavigationTest, LeftAndRightStepASelectedSlider) {
  const struct {
    bool whole;
    float min, max, start;
    std::vector<float> events;  // after right, left, left
  } cases[] = {
      {true, 0, 10, 5, {6, 5, 4}},
      {false, 0, 2, 1, {1.1f, 1.0f, 0.9f}},
      {false, -1, 1, 1, {0.9f, 0.8f}},  // already at the top: right changes nothing
  };
  button("Back", {0, 100});
  auto& slider = make<host::Slider>("Volume", {0, 0}, {200, 20});
  std::vector<float> events;
  slider.addListener([&](float v) { events.push_back(v); });
  press(Key::Down);
  press(Key::Down);
  ASSERT_EQ(selectedName(), "Volume");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    slider.wholeNumbers = c.whole;
    slider.minValue = c.min;
    slider.maxValue = c.max;
    slider.setValueWithoutNotify(c.start);
    events.clear();
    press(Key::Right);
    press(Key::Left);
    press(Key::Left);
    ASSERT_EQ(events.size(), c.events.size());
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_NEAR(events[i], c.events[i], 1e-5f);
  }
  // Up still leaves it.
  press(Key::Up);
  EXPECT_EQ(selectedName(), "Back");
}

TEST_F(NavigationTest, ADropdownOpensWalksChoosesAndClosesUnchanged) {
  auto& dropdown = make<host::Dropdown>("Resolution", {0, 100}, {160, 30});
  dropdown.options = {"800 x 600", "1280 x 720", "1920 x 1080"};
  button("Apply", {300, 100});
  std::vector<int> choices;
  dropdown.addListener([&](int i) { choices.push_back(i); });
  press(Key::Return);
  press(Key::Return);
  ASSERT_TRUE(dropdown.expanded());
  // The list takes the keys: down walks it (stopping at its end), sideways does nothing.
  for (Key k : {Key::Down, Key::Down, Key::Down, Key::Up, Key::Right}) press(k);
  EXPECT_EQ(selectedName(), "Resolution");
  press(Key::Return);
  EXPECT_FALSE(dropdown.expanded());
  EXPECT_EQ(dropdown.value(), 1);
  EXPECT_EQ(choices, (std::vector<int>{1}));
  // Escape (or pad B) closes it as it was.
  press(Key::Space);
  ASSERT_TRUE(dropdown.expanded());
  press(Key::Down);
  press(Key::Escape);
  EXPECT_FALSE(dropdown.expanded());
  pad(PadButton::A);
  pad(PadButton::Up);
  pad(PadButton::B);
  EXPECT_FALSE(dropdown.expanded());
  EXPECT_EQ(dropdown.value(), 1);
  EXPECT_EQ(choices.size(), 1u);
  // A list a pointer opened answers the keys too.
  clickAt(glm::vec2(engine::displayOf(&engine()).drawableSize()) * 0.5f + glm::vec2(0, 100));
  ASSERT_TRUE(dropdown.expanded());
  press(Key::Up);
  pad(PadButton::A);
  EXPECT_EQ(choices, (std::vector<int>{1, 0}));
}

TEST_F(NavigationTest, NothingHappensWhileTheViewHoldsTheCursor) {
  button("Play", {0, 0});
  button("Quit", {0, -60});
  press(Key::Down);
  ASSERT_EQ(selectedName(), "Play");
  host::cursor::setLocked(true);
  frame();
  EXPECT_EQ(selectedName(), "(none)");  // nothing stays framed over the view
  for (Key k : {Key::Down, Key::Return, Key::Space}) press(k);
  pad(PadButton::A);
  stick({0, -1});
  stick({0, 0});
  EXPECT_EQ(selectedName(), "(none)");
  EXPECT_TRUE(clicked.empty());
  host::cursor::setLocked(false);
  press(Key::Down);
  EXPECT_EQ(selectedName(), "Play");
}

// The selection never outlives its widget's place in play, and a widget made later in a removed
// one's slot is not selected in its stead.
TEST_F(NavigationTest, TheSelectionIsDroppedWhenItsWidgetLeavesPlay) {
  const std::vector<std::pair<const char*, std::function<void(host::Button&)>>> ways = {
      {"removed now", [](host::Button& b) { host::scene::removeNow(b.object()); }},
      {"removed at the frame's end", [](host::Button& b) { host::scene::remove(b.object()); }},
      {"made inactive", [](host::Button& b) { b.object().setActive(false); }},
      {"disabled", [](host::Button& b) { b.setEnabled(false); }},
      {"not interactable", [](host::Button& b) { b.interactable = false; }},
      {"its canvas disabled",
       [this](host::Button&) { root.component<host::Canvas>().setEnabled(false); }},
  };
  for (const auto& [how, leave] : ways) {
    SCOPED_TRACE(how);
    root.component<host::Canvas>().setEnabled(true);
    host::Button& b = button("Gone", {0, 0});
    frame();  // laid out
    press(Key::Down);
    ASSERT_EQ(selected(), &b);
    const host::Object object = b.object();  // b itself is freed with a removed object
    leave(b);
    frame();
    EXPECT_EQ(selected(), nullptr);
    press(Key::Return);  // selects afresh: nothing there to click, nothing freed touched
    EXPECT_TRUE(clicked.empty());
    if (!object.alive()) {
      // The slot taken over by a new widget: the old selection does not carry over to it.
      host::Button& next = button("Next", {0, 0});
      EXPECT_EQ(next.object().index(), object.index());
      EXPECT_EQ(selected(), nullptr);
      host::scene::removeNow(next.object());
    } else {
      host::scene::removeNow(object);
    }
    frame();
    ui().select(nullptr);
    clicked.clear();
  }
}

// Holding a direction repeats after a delay, then at a steady rate, in real seconds whatever
// the time scale (here 0).
TEST_F(NavigationTest, AHeldDirectionRepeatsInRealTime) {
  for (int i = 0; i < 20; ++i) button("Row" + std::to_string(i), {0, 280 - 30.0f * i});
  press(Key::Down);
  ASSERT_EQ(selectedName(), "Row0");
  const double dt = 1.0 / 60.0;
  double held = 0;
  keys({Key::Down});  // moves at once
  EXPECT_EQ(selectedName(), "Row1");
  auto holdUntil = [&](double seconds) {
    while (held + dt < seconds) {
      engine().runFrame(dt);
      held += dt;
    }
  };
  holdUntil(engine::UiWorld::kRepeatDelay - 0.05);
  EXPECT_EQ(selectedName(), "Row1");
  holdUntil(engine::UiWorld::kRepeatDelay + 0.05);
  EXPECT_EQ(selectedName(), "Row2");
  holdUntil(engine::UiWorld::kRepeatDelay + 0.05 + 5 * engine::UiWorld::kRepeatInterval);
  EXPECT_EQ(selectedName(), "Row7");
  keys({}, {Key::Down});
  press(Key::Down);
  EXPECT_EQ(selectedName(), "Row8");
}

// The selected widget is tinted by its selectedColor and framed, the frame as wide as the
// canvas scales it; hover still tints by highlightedColor.
TEST_F(NavigationTest, TheSelectedWidgetIsTintedAndFramed) {
  auto& scaler = root.addComponent<host::CanvasScaler>();
  scaler.scaleFactor = 2;
  host::Button& b = button("Play", {0, 0});
  b.colors.selectedColor = {0.5f, 1.0f, 0.5f, 1.0f};
  ui().layout();
  const glm::vec4 r = b.object().component<host::RectTransform>().screenRect();
  const glm::ivec2 screen = engine::displayOf(&engine()).drawableSize();
  engine::OverlayList before, after;
  ui().buildOverlay(screen, before);
  ASSERT_EQ(before.quads.size(), 1u);
  EXPECT_EQ(before.quads[0].color, b.colors.normalColor);

  press(Key::Down);
  ui().buildOverlay(screen, after);
  ASSERT_EQ(after.quads.size(), 5u);
  EXPECT_EQ(after.quads[0].color, b.colors.selectedColor);
  // Four bars around the rectangle, outside it, 3 canvas units (6 pixels) wide.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (std::size_t i = 1; i < 5; ++i) {
    const engine::OverlayQuad& q = after.quads[i];
    lo = glm::min(lo, q.min);
    hi = glm::max(hi, q.max);
    const bool inside =
        q.min.x >= r.x && q.max.x <= r.x + r.z && q.min.y >= r.y && q.max.y <= r.y + r.w;
    EXPECT_FALSE(inside);
  }
  expectRect({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, {r.x - 6, r.y - 6, r.z + 12, r.w + 12});

  // The mouse over it shows hover as before.
  engine().setInputFeeder([&](long) {
    engine().input().setPointerPosition({r.x + r.z / 2, r.y + r.w / 2});
  });
  frame();
  engine().setInputFeeder({});
  engine::OverlayList hovered;
  ui().buildOverlay(screen, hovered);
  EXPECT_EQ(hovered.quads[0].color, b.colors.highlightedColor);
}

// A pointer press selects the widget it presses, so keys carry on from there.
TEST_F(NavigationTest, APointerPressSelectsWhatItPresses) {
  button("Left", {-150, 0});
  host::Button& right = button("Right", {150, 0});
  ui().layout();
  const glm::vec4 r = right.object().component<host::RectTransform>().screenRect();
  clickAt({r.x + r.z / 2, r.y + r.w / 2});
  EXPECT_EQ(selectedName(), "Right");
  press(Key::Left);
  press(Key::Return);
  EXPECT_EQ(clicked, (std::vector<std::string>{"Right", "Left"}));
}

}  // namespace
}  // namespace uitest
