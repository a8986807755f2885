/*
 * Two action sequences started in the constructor share one timeline, one on the layer for the
 * words and one on the shade for the ending. The delegate is read only when the second finishes,
 * so it can be set after create. The child pointers are plain because the parent's child list owns
 * them.
 */
#include "round_ui/BuyTimeAndReadyGoLayer.h"

#include "app/Util.h"
#include "engine/core/Actions.h"
#include "engine/ui/LayerColor.h"
#include "round_ui/CountdownLabel.h"
#include "widgets/LayerDialog.h"

namespace {

constexpr const char* kFont = "UI/ready_go.fnt";

}  // namespace

engine::RefPtr<BuyTimeAndReadyGoLayer> BuyTimeAndReadyGoLayer::create() {
    return engine::makeRef<BuyTimeAndReadyGoLayer>();
}

BuyTimeAndReadyGoLayer::BuyTimeAndReadyGoLayer() {
    auto blocker = LayerDialog::create();
    addChild(blocker.get());
    m_blocker = blocker.get();
    auto shade = engine::LayerColor::create({0, 0, 0, 100});
    addChild(shade.get());
    m_shade = shade.get();

    // "ready?" comes at 2.0 s and "go" at 3.0 s, each fading for one second, so "go" is gone at
    // 4.0 s.
    runAction(
        engine::Sequence::create(
            {engine::DelayTime::create(2.0f).get(), engine::CallFunc::create([this] {
                                                        Util::playEffect("music/ready_go");
                                                        countdown_label::show(*this, "ready?", kFont, 2.0f);
                                                    }).get(),
             engine::DelayTime::create(1.0f).get(),
             engine::CallFunc::create([this] { countdown_label::show(*this, "go", kFont, 2.0f); }).get()})
            .get());
    // 3.5 s of waiting plus the 0.5 s fade also ends at 4.0 s, together with "go".
    m_shade->runAction(
        engine::Sequence::create({engine::DelayTime::create(3.5f).get(),
                                  engine::FadeTo::create(0.5f, 0).get(), engine::CallFunc::create([this] {
                                                                             if (m_delegate)
                                                                                 m_delegate->prepareEnd();
                                                                             // Must stay last: removal can release the layer, and
                                                                             // the delegate call above still reads a member.
                                                                             removeFromParent();
                                                                         }).get()})
            .get());
}
