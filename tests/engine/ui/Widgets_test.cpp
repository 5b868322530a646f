// Widget behaviour through real pointer input: clicks, toggles, sliders, dropdowns, scrolling,
// pointer events and the on-screen controls — also with the game stopped.
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/input/NameTable.h"
#include "host/Input.h"
#include "host/Time.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

// Records pointer presses on its widget.
class PressRecorder : public host::Component, public host::PointerHandler {
 public:
  void onPointerDown(const host::PointerEvent& e) override { downs.push_back(e); }
  void onPointerUp(const host::PointerEvent& e) override { ups.push_back(e); }
  std::vector<host::PointerEvent> downs, ups;
};

// Receives bound handlers, as a menu component would.
class Menu : public host::Component {
 public:
  static void fields(host::Fields<Menu>& f) {
    f.handler("Clicked", &Menu::Clicked).handler("Volume", &Menu::Volume);
    f.handler("Fullscreen", &Menu::Fullscreen).handler("Resolution", &Menu::Resolution);
  }
  void Clicked() { ++clicks; }
  void Volume(float v) { volumes.push_back(v); }
  void Fullscreen(bool on) { toggles.push_back(on); }
  void Resolution(int i) { choices.push_back(i); }
  int clicks = 0;
  std::vector<float> volumes;
  std::vector<bool> toggles;
  std::vector<int> choices;
};

// The middle of a widget on screen, laid out as it stands.
glm::vec2 middle(host::Object object) {
  engine::Engine::get().service<engine::UiWorld>()->layout();
  const glm::vec4 r = object.component<host::RectTransform>().screenRect();
  return {r.x + r.z / 2, r.y + r.w / 2};
}

class WidgetsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    host::registry().component<PressRecorder>("PressRecorder").component<Menu>("Menu");
    root = canvas();
    menu = &host::scene::create("Menu").addComponent<Menu>();
  }
  // A button widget with an image to hit, calling Menu.Clicked.
  host::Button& button(glm::vec2 at) {
    host::Object object = widget("Button", root, {100, 40}, at);
    object.addComponent<host::Image>();
    auto& b = object.addComponent<host::Button>();
    b.addListener([this] { ++menu->clicks; });
    return b;
  }
  host::Object root;
  Menu* menu = nullptr;
};

TEST_F(WidgetsTest, AButtonIsClickedByAPointerAlsoWithTheGameStopped) {
  host::Button& b = button({0, 0});
  host::time::setTimeScale(0);
  frame();
  clickAt(middle(b.object()));
  EXPECT_EQ(menu->clicks, 1);
  // Pressed on it but released elsewhere: no click. Released on it after pressing elsewhere:
  // none either.
  mouse(middle(b.object()), true);
  mouse({5, 5}, false);
  mouse({5, 5}, true);
  mouse(middle(b.object()), false);
  EXPECT_EQ(menu->clicks, 1);
  // Not interactable: nothing.
  b.interactable = false;
  clickAt(middle(b.object()));
  EXPECT_EQ(menu->clicks, 1);
  // The runner's click goes the same way.
  b.interactable = true;
  EXPECT_TRUE(ui().click(b.object()));
  EXPECT_EQ(menu->clicks, 2);
  EXPECT_FALSE(ui().click(menu->object()));  // no widget there
}

TEST_F(WidgetsTest, TheTopmostGraphicTakesThePressAndPassThroughImagesDoNot) {
  host::Button& below = button({0, 0});
  host::Object cover = widget("Cover", root, {300, 300});
  auto& coverImage = cover.addComponent<host::Image>();
  clickAt(middle(below.object()));
  EXPECT_EQ(menu->clicks, 0);  // the cover, drawn later, is on top
  coverImage.raycastTarget = false;
  clickAt(middle(below.object()));
  EXPECT_EQ(menu->clicks, 1);
}

// A removed widget is gone from hit testing at once: neither its freed rectangle (removed at
// the end of a frame, as a timed effect is) nor its slot, taken over by a new widget made in
// its place, may catch a press where it was.
TEST_F(WidgetsTest, RemovedWidgetsAreNeverHitAgain) {
  host::Button& below = button({0, 0});
  const glm::vec2 at = middle(below.object());
  host::Object effect = widget("Effect", root, {400, 400});
  effect.addComponent<host::Image>();
  frame();
  host::scene::remove(effect);
  frame();  // removed and freed at its end
  clickAt(at);
  EXPECT_EQ(menu->clicks, 1);

  host::Object cover = widget("Cover", root, {400, 400});
  cover.addComponent<host::Image>();
  frame();
  const std::uint32_t coverSlot = cover.index();
  host::scene::removeNow(cover);
  host::Button& small = button({300, 200});
  ASSERT_EQ(small.object().index(), coverSlot);  // what makes the old entry dangerous
  int smallClicks = 0;
  small.addListener([&] { ++smallClicks; });
  clickAt(at);
  EXPECT_EQ(smallClicks, 0);
  EXPECT_EQ(menu->clicks, 2);  // the one below, and not the new one in the cover's slot
}

// While the view owns the cursor a mouse press is fire, not a click, even if the hidden pointer
// rests on a button and the cursor is freed before the release; a freed pointer starts at the
// middle of the screen.
TEST_F(WidgetsTest, APressBegunWhileTheCursorIsLockedNeverClicks) {
  host::Button& b = button({200, 100});
  const glm::vec2 at = middle(b.object());
  host::cursor::setLocked(true);
  clickAt(at);
  mouse(at, true);
  host::cursor::setLocked(false);
  frame();
  EXPECT_EQ(engine().input().pointerPosition(),
            glm::vec2(engine::displayOf(&engine()).drawableSize()) * 0.5f);
  mouse(at, false);
  EXPECT_EQ(menu->clicks, 0);
  clickAt(at);
  EXPECT_EQ(menu->clicks, 1);
}

TEST_F(WidgetsTest, PointerEventsCarryThePointerAndItsPosition) {
  host::Object area = widget("Area", root, {200, 200});
  area.addComponent<host::Image>();
  auto& recorder = area.addComponent<PressRecorder>();
  const glm::vec2 at = middle(area) + glm::vec2(10, -20);
  mouse(at, true);
  // A touch elsewhere on it, with its own id.
  engine().setInputFeeder([&](long) { engine().input().touchDown(7, at + glm::vec2(30, 0)); });
  frame();
  engine().setInputFeeder([&](long) { engine().input().touchUp(7); });
  frame();
  mouse(at, false);
  ASSERT_EQ(recorder.downs.size(), 2u);
  EXPECT_EQ(recorder.downs[0].pointerId, -1);
  EXPECT_EQ(recorder.downs[0].position, at);
  EXPECT_EQ(recorder.downs[1].pointerId, 7);
  ASSERT_EQ(recorder.ups.size(), 2u);
  EXPECT_EQ(recorder.ups[0].pointerId, 7);
  EXPECT_EQ(recorder.ups[1].pointerId, -1);
}

TEST_F(WidgetsTest, SliderClampsRoundsAndReportsOnlyRealChanges) {
  host::Object object = widget("Slider", root, {200, 20});
  object.addComponent<host::Image>();
  auto& slider = object.addComponent<host::Slider>();
  slider.minValue = 0;
  slider.maxValue = 10;
  slider.addListener([&](float v) { menu->Volume(v); });
  slider.setValue(4.5f);
  slider.setValue(4.5f);  // the same: nothing
  slider.setValue(25);    // clamped to 10
  slider.setValue(-3);    // clamped to 0
  slider.setValue(-1);    // still 0: nothing
  EXPECT_EQ(menu->volumes, (std::vector<float>{4.5f, 10, 0}));
  slider.wholeNumbers = true;
  slider.setValue(3.4f);
  slider.setValue(2.6f);  // rounds to 3 again: nothing
  EXPECT_EQ(slider.value(), 3);
  EXPECT_EQ(menu->volumes.size(), 4u);
  // Dragged by a pointer: the value follows the pointer along the slider.
  ui().layout();
  const glm::vec4 r = object.component<host::RectTransform>().screenRect();
  mouse({r.x + r.z * 0.75f, r.y + r.w / 2}, true);
  EXPECT_EQ(slider.value(), 8);  // 7.5: the even neighbour
  mouse({r.x + r.z * 0.2f, r.y + r.w / 2}, true);
  EXPECT_EQ(slider.value(), 2);
  mouse({r.x + r.z * 0.2f, r.y + r.w / 2}, false);
  // The runner's slider step sets the value the same way.
  EXPECT_TRUE(ui().scriptSlider(object, 6.2f));
  EXPECT_EQ(slider.value(), 6);
}

TEST_F(WidgetsTest, ToggleAndDropdownReportTheirNewValues) {
  host::Object t = widget("Toggle", root, {40, 40}, {-200, 0});
  t.addComponent<host::Image>();
  auto& toggle = t.addComponent<host::Toggle>();
  toggle.addListener([&](bool on) { menu->Fullscreen(on); });
  clickAt(middle(t));
  clickAt(middle(t));
  toggle.setIsOn(true);  // already on: nothing
  EXPECT_EQ(menu->toggles, (std::vector<bool>{false, true}));

  host::Object d = widget("Dropdown", root, {160, 30}, {100, 100});
  d.addComponent<host::Image>();
  auto& dropdown = d.addComponent<host::Dropdown>();
  dropdown.options = {"800 x 600", "1280 x 720", "1920 x 1080"};
  dropdown.addListener([&](int i) { menu->Resolution(i); });
  clickAt(middle(d));
  ASSERT_TRUE(dropdown.expanded());
  // The options open below the caption, one caption-height each: the third.
  ui().layout();
  const glm::vec4 r = d.component<host::RectTransform>().screenRect();
  clickAt({r.x + r.z / 2, r.y - r.w * 2.5f});
  EXPECT_FALSE(dropdown.expanded());
  EXPECT_EQ(dropdown.value(), 2);
  clickAt(middle(d));
  clickAt({r.x + r.z / 2, r.y - r.w * 2.5f});  // the same one again: no event
  dropdown.setValue(7);                        // clamped to the last: no change either
  EXPECT_EQ(menu->choices, (std::vector<int>{2}));
  // A press outside an open list only closes it.
  clickAt(middle(d));
  clickAt({5, 5});
  EXPECT_FALSE(dropdown.expanded());
  EXPECT_EQ(dropdown.value(), 2);
}

// A display may offer dozens of modes: the list stays on screen, with thinner rows, and opens
// above a caption that sits low.
TEST_F(WidgetsTest, ALongDropdownListStaysOnTheScreen) {
  const glm::ivec2 screen = engine::displayOf(&engine()).drawableSize();
  for (const float y : {200.0f, -300.0f}) {  // the caption high on the screen, then low
    host::Object d = widget("Dropdown", root, {160, 30}, {0, y});
    d.addComponent<host::Image>();
    auto& dropdown = d.addComponent<host::Dropdown>();
    for (int i = 0; i < 40; ++i) dropdown.options.push_back(std::to_string(i));
    clickAt(middle(d));
    ASSERT_TRUE(dropdown.expanded());
    ui().layout();
    const glm::vec4 caption = d.component<host::RectTransform>().screenRect();
    // The last option is on screen, off the caption, and a click on it chooses it.
    const bool low = caption.y < static_cast<float>(screen.y) / 2;
    const float step =
        (low ? static_cast<float>(screen.y) - (caption.y + caption.w) : caption.y) / 40;
    EXPECT_LT(step, caption.w);
    const float lastY = low ? caption.y + caption.w + step * 39.5f : caption.y - step * 39.5f;
    ASSERT_GT(lastY, 0.0f);
    ASSERT_LT(lastY, static_cast<float>(screen.y));
    clickAt({caption.x + caption.z / 2, lastY});
    EXPECT_FALSE(dropdown.expanded());
    EXPECT_EQ(dropdown.value(), 39) << "caption at " << y;
    host::scene::removeNow(d);
  }
}

TEST_F(WidgetsTest, ScrollViewsMoveTheirContentByDragAndWheelWithinBounds) {
  host::Object view = widget("View", root, {200, 100});
  view.addComponent<host::Image>();
  auto& scroll = view.addComponent<host::ScrollRect>();
  scroll.vertical = false;
  host::Object content = widget("Content", view, {1000, 100});
  auto& contentRect = content.component<host::RectTransform>();
  contentRect.pivot = {0, 0.5f};
  contentRect.anchorMin = contentRect.anchorMax = {0, 0.5f};
  scroll.content = contentRect;
  ui().layout();
  const glm::vec2 start = middle(view);
  mouse(start, true);
  mouse(start + glm::vec2(-300, 40), true);  // left 300, and up, which this view ignores
  mouse(start + glm::vec2(-300, 40), false);
  EXPECT_EQ(content.localPosition(), glm::vec3(-300, 0, 0));
  // Dragging far right stops with the content's left edge at the view's.
  mouse(start, true);
  mouse(start + glm::vec2(900, 0), true);
  mouse(start + glm::vec2(900, 0), false);
  EXPECT_EQ(content.localPosition(), glm::vec3(0, 0, 0));
  engine().setInputFeeder([&](long) {
    engine().input().setPointerPosition(start);
    engine().input().addWheel(-2);  // toward the user: sideways view moves on
  });
  frame();
  engine().setInputFeeder({});
  EXPECT_EQ(content.localPosition(), glm::vec3(-60, 0, 0));
}

TEST_F(WidgetsTest, OnScreenControlsFeedTheMobileNames) {
  host::Object stickObject = widget("Stick", root, {120, 120}, {-400, -200});
  stickObject.addComponent<host::Image>();
  auto& stick = stickObject.addComponent<host::OnScreenStick>();
  host::Object fireObject = widget("Fire", root, {80, 80}, {400, -200});
  fireObject.addComponent<host::Image>();
  fireObject.addComponent<host::OnScreenButton>().inputName = "mobileFire1";
  ui().layout();
  const glm::vec2 centre = middle(stickObject);
  // One finger takes the stick and pushes it right, past its range; another holds fire.
  const glm::vec2 fire = middle(fireObject);
  engine().setInputFeeder([&](long) {
    engine().input().touchDown(1, centre);
    engine().input().touchDown(2, fire);
  });
  frame();
  engine().setInputFeeder([&](long) {
    engine().input().touchMoved(1, centre + glm::vec2(stick.movementRange * 2, 0));
  });
  frame();
  engine().setInputFeeder({});
  frame();  // the controls feed the input the frame after the touch
  EXPECT_NEAR(host::input::axis("mobileHorizontal"), 1.0f, 1e-4f);
  EXPECT_NEAR(host::input::axis("mobileVertical"), 0.0f, 1e-4f);
  EXPECT_TRUE(host::input::held("mobileFire1"));
  engine().setInputFeeder([&](long) {
    engine().input().touchMoved(1, centre + glm::vec2(0, -stick.movementRange / 2));
  });
  frame();
  engine().setInputFeeder([&](long) {
    engine().input().touchUp(1);
    engine().input().touchUp(2);
  });
  frame();
  engine().setInputFeeder({});
  EXPECT_NEAR(host::input::axis("mobileVertical"), -0.5f, 1e-4f);
  frame();
  EXPECT_EQ(host::input::axis("mobileHorizontal"), 0.0f);
  EXPECT_EQ(host::input::axis("mobileVertical"), 0.0f);
  EXPECT_FALSE(host::input::held("mobileFire1"));
}

TEST_F(WidgetsTest, LabelsShowInTheRunnersDump) {
  host::Object object = widget("Score", root, {100, 30});
  object.addComponent<host::Label>().text = "<#FF0000>3";
  nlohmann::json entry = nlohmann::json::object();
  ui().describe(object, entry);
  EXPECT_EQ(entry.at("text"), "<#FF0000>3");
}

}  // namespace
}  // namespace uitest
