#include "store/PurchaseBooking.h"

#include <string>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/services/Log.h"
#include "persist/DataSync.h"
#include "store/PurchaseGrants.h"

namespace PurchaseBooking {

bool bookPurchase(DataCenterEx& center, int index, MPaymentObserver* observer) {
    // The index comes from outside the game; an unknown one is not added to the product table, so that a
    // stream of odd indexes cannot grow it.
    std::string productId;
    if (auto found = center.m_product_ids.find(index); found != center.m_product_ids.end()) {
        productId = found->second;
    }
    const PurchaseGrant* grant = findPurchaseGrant(productId);
    if (grant == nullptr) {
        engine::log("payment finish: no product for index %d, nothing booked", index);
    } else {
        // Whatever the product books is durable, in one flush, before the observer hears of it.
        DataSync::SaveScope scope(center.m_sync);
        switch (grant->kind) {
            case PurchaseGrantKind::Credit:
                center.addCredit(grant->amount);
                break;
            case PurchaseGrantKind::Coins:
                center.addCoins(grant->amount);
                break;
            case PurchaseGrantKind::ElitePowerup:
                center.addElitePowerup(grant->amount);
                break;
        }
    }
    if (observer != nullptr) {
        observer->onBuyItemSuccess(index);
    }
    return grant != nullptr;
}

bool bookFreeCredits(DataCenterEx& center, int32_t amount, MPaymentObserver* observer) {
    if (amount < 0) {
        engine::log("free credits: refused negative amount %d", amount);
        return false;
    }
    center.addCredit(amount);
    if (observer != nullptr) {
        observer->onBuyItemSuccess(-1);
    }
    return true;
}

}  // namespace PurchaseBooking

void PlatformAPI::paymentFinish(int index) {
    PurchaseBooking::bookPurchase(*DataCenterEx::sharedCenter(), index, PlatformAPI::getPaymentObserver());
}

void PlatformAPI::freeCreditFinish(int amount) {
    PurchaseBooking::bookFreeCredits(*DataCenterEx::sharedCenter(), amount,
                                     PlatformAPI::getPaymentObserver());
}
