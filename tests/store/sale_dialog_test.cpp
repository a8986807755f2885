/*
 * Shows the sale dialog over the store fixture's scene and taps it at fixed design positions. The
 * tests check which offer a random draw selects, that each tap on buy sends the host one request,
 * and that the dialog blocks what lies under it until it has closed.
 */
#include "store/SaleDialogLayer.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "store/support/StoreFixture.h"
#include "widgets/LayerDialog.h"

namespace {

class SaleDialogTest : public StoreFixture {
protected:
    engine::RefPtr<SaleDialogLayer> showOffer(long draw) {
        // The draw is fixed only while create() runs, because that is where the offer is chosen;
        // the shared generator is back to normal before any frame is run.
        engine::Rand48::shared().setOverride([draw] { return draw; });
        auto offer = SaleDialogLayer::create();
        engine::Rand48::shared().setOverride(nullptr);
        m_scene->addChild(offer.get(), 2000, 2000);
        offer->show();
        m_harness.runSeconds(0.5);
        return offer;
    }
};

TEST_F(SaleDialogTest, AnOddDrawOffersTheBigPackAndAnEvenOneTheSmall) {
    EXPECT_EQ(showOffer(7)->offerIndex(), SaleDialogLayer::kOfferBig);
    EXPECT_EQ(showOffer(1234)->offerIndex(), SaleDialogLayer::kOfferSmall);
}

TEST_F(SaleDialogTest, BuyAsksTheHostEveryTimeAndTheOfferStaysUntilClosed) {
    auto offer = showOffer(3);
    EXPECT_TRUE(offer->isVisible());
    EXPECT_NEAR(offer->scale(), 1.0f, 1e-4f);
    m_harness.tap(567, 138.5f);
    m_harness.tap(567, 138.5f);
    EXPECT_EQ(m_host.requests, (std::vector<int>{1111, 1111}));
    EXPECT_EQ(offer->parent(), m_scene.get());
    // Modal: nothing underneath reacts while it is up.
    m_harness.tap(100, 100);
    EXPECT_EQ(m_belowPresses, 0);
    EXPECT_EQ(m_below->began, 0);

    m_harness.tap(791, 512.5f);
    m_harness.tap(791, 512.5f);  // a second tap while it shrinks closes nothing more
    m_harness.runSeconds(0.2);
    // Closing is animated: the dialog is still attached 0.2 s after the tap and gone by 0.4 s.
    EXPECT_EQ(offer->parent(), m_scene.get());
    m_harness.runSeconds(0.2);
    EXPECT_EQ(offer->parent(), nullptr);
    m_harness.runFrame();
    m_harness.tap(100, 100);
    // The same tap that was swallowed above now presses the fixture's button.
    EXPECT_EQ(m_belowPresses, 1);
    EXPECT_EQ(m_host.requests.size(), 2u);
}

}  // namespace
