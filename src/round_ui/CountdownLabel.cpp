/*
 * Shows a word that animates and removes itself, so the caller keeps no pointer to it.
 */
#include "round_ui/CountdownLabel.h"

#include "engine/core/Actions.h"
#include "engine/ui/LabelBMFont.h"

namespace countdown_label {

void show(engine::Node& parent, const char* text, const char* font, float startScale, int zOrder) {
    auto label = engine::LabelBMFont::create(text, font);
    label->setPosition(480, 320);
    label->setScale(startScale);
    parent.addChild(label.get(), zOrder);
    // ScaleBy multiplies the starting scale: 2.0 grows to 4.0 and 1.0 to 2.0, while the label
    // fades over the same second.
    label->runAction(
        engine::Sequence::create({engine::Spawn::create({engine::ScaleBy::create(1.0f, 2.0f).get(),
                                                         engine::FadeOut::create(1.0f).get()})
                                      .get(),
                                  engine::RemoveSelf::create().get()})
            .get());
}

}  // namespace countdown_label
