/*
 * Makes menu buttons from a single picture, with a tinted copy for the pressed state. create()
 * adds the click sound by wrapping the callback and handing it to createQuiet().
 */
#include "widgets/GameButton.h"

#include "app/Util.h"
#include "engine/ui/Sprite.h"

namespace GameButton {

engine::RefPtr<engine::MenuItemSprite> createQuiet(const std::string& picture,
                                                   engine::MenuItem::Callback callback,
                                                   const std::string& disabledPicture) {
    auto normal = engine::Sprite::create(picture);
    auto pressed = engine::Sprite::create(picture);
    pressed->setColor(kPressedTint);
    // Stays null without a disabled picture, and the item is then created with no disabled sprite.
    engine::RefPtr<engine::Sprite> disabled;
    if (!disabledPicture.empty()) {
        disabled = engine::Sprite::create(disabledPicture);
    }
    return engine::MenuItemSprite::create(normal.get(), pressed.get(), disabled.get(), std::move(callback));
}

engine::RefPtr<engine::MenuItemSprite> create(const std::string& picture,
                                              engine::MenuItem::Callback callback) {
    return createQuiet(picture, [callback = std::move(callback)](engine::MenuItem* item) {
        Util::playEffect(kClickSound);
        // An empty callback is allowed: the button still clicks, and calling it unchecked would
        // fail.
        if (callback) {
            callback(item);
        }
    });
}

}  // namespace GameButton
