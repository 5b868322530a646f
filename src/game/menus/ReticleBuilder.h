// The drawn crosshair. ReticleBuilder paints the game-wide crosshair measures (Crosshair::size,
// thickness, gap and color) pixel by pixel into a small texture and shows it in an image widget
// at the middle of the screen. A scene may hand it an image (the settings menu's preview does);
// without one it builds its own overlay, "Crosshair Canvas" with a "Crosshair Image" in it.
//
// It draws once when created and again after every setter. The measure setters take a slider's
// value, keep the measure at its lower bound (size and thickness 1, gap 0), and store it; the
// colour setters store nothing.
#pragma once

#include <optional>

#include "game/menus/Crosshair.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Texture.h"
#include "host/Widgets.h"

namespace game {

// An int underneath, so that a scene's channel number outside 0..3 stays outside every channel.
enum class CrosshairColorChannel : int { RED = 0, GREEN = 1, BLUE = 2, ALPHA = 3 };

class ReticleBuilder : public host::Component {
 public:
  // Scene field: where the crosshair is shown; built at creation when left empty.
  host::Ref<host::Image> m_CrosshairImage;

  static void fields(host::Fields<ReticleBuilder>& f);

  void onCreate() override;

  // Builds the overlay and its image widget, centred and letting pointer hits pass.
  void InitialiseCrosshairImage();
  // Draws a new texture and shows it in m_CrosshairImage, sized to the texture in canvas units.
  // Throws MissingReference when the image is gone.
  void GenerateCrosshair();
  // A new texture with the crosshair drawn into it (an empty argument: m_Crosshair).
  host::Texture DrawCrosshair(std::optional<Crosshair> crosshair = std::nullopt);

  // A slider's value in pixels. A value that is not a whole number changes nothing (a warning
  // says so); otherwise the measure is bounded, redrawn and stored.
  void SetSize(float newSize);
  void SetThickness(float newThickness);
  void SetGap(float newGap);
  // One channel := value / 255 (value 0..255), or the whole colour; redrawn when asked. A
  // channel outside the enumeration sets nothing.
  void SetColor(CrosshairColorChannel channel, int value, bool redrawCrosshair);
  void SetColor(host::Color color, bool redrawCrosshair);

  int GetSize() const { return Crosshair::size; }
  int GetThickness() const { return Crosshair::thickness; }
  int GetGap() const { return Crosshair::gap; }
  host::Color GetColor() const { return Crosshair::color; }
  Crosshair GetCrosshair() const { return m_Crosshair; }

 private:
  // Fills the rectangle of `target` from (startX, startY), width × height pixels; a rectangle
  // reaching past the right or top edge is logged and left out.
  void DrawBox(int startX, int startY, int width, int height, host::Texture& target,
               host::Color color);

  // The forms scenes can bind: handler arguments are whole numbers, reals and booleans.
  void SetColorChannelHandler(int channel, int value, bool redrawCrosshair);
  void SetColorRgbaHandler(float r, float g, float b, float a, bool redrawCrosshair);

  Crosshair m_Crosshair;
};

// Registers ReticleBuilder.
void registerReticleBuilder(host::Registry& registry);

}  // namespace game
