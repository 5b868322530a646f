/*
 * Clones the template under the content object, widening the content and placing and numbering
 * each copy in the same pass.
 */
#include "game/menus/CustomizeStrip.h"

#include "game/menus/CustomizeButton.h"
#include "host/Scene.h"
#include "host/Widgets.h"

namespace game {

void buildCustomizeStrip(const CustomizeStrip& strip) {
  const host::Object original = host::scene::find(strip.templateName);
  const host::Object content = host::scene::find(strip.contentName);
  for (int i = 0; i < strip.count; ++i) {
    host::Object copy = host::scene::instantiate(original, content);
    host::RectTransform& contentRect = host::ui::rectOf(content);
    contentRect.sizeDelta.x += strip.widenPerButton;
    copy.setLocalPosition(
        glm::vec3(strip.firstPosition.x + strip.step * float(i), strip.firstPosition.y, 0.0f));
    // Must be set before the copy's first frame, which derives its picture and unlock rank from
    // it: copy 3 needs rank 12.
    copy.component<CustomizeButton>().id = i + 1;
  }
}

}  // namespace game
