#include "store/PurchaseBooking.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "persist/SaveStore.h"
#include "store/PendingGrants.h"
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
        SaveStore::SaveScope scope(center.m_sync);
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

namespace {

uint64_t bookedMark(const engine::Settings& settings) {
    const std::string text = settings.getString(kBookedMarkKey, "");
    uint64_t mark = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mark);
    if (!text.empty() && (error != std::errc() || end != text.data() + text.size())) {
        engine::log("pending grants: the booked mark \"%s\" is unreadable; read as 0", text.c_str());
        return 0;
    }
    return mark;
}

}  // namespace

bool bookPendingGrants(DataCenterEx& center, PendingGrants& pending, MPaymentObserver* observer,
                       size_t limit) {
    engine::Settings& settings = engine::Settings::shared();
    // The store carries the mark in every record it writes, so damage to the record that booked a grant
    // cannot take the mark back while a later record (with the wallet after that booking) is intact.
    settings.carryInEveryRecord(kBookedMarkKey);
    const uint64_t mark = bookedMark(settings);
    const std::vector<PendingGrants::Grant> grants = pending.take(mark, limit);
    if (grants.empty()) {
        // Booked grants leave the file once their flush is durable, and only once no more are waiting: a
        // rewrite of the file costs syncs on this thread, so a storm of reports pays for one at its end.
        // Grants a previous run booked just before it ended may still be in the file; they leave it with
        // the next booking's durable flush (the mark read here may be one that is not durable yet).
        return pending.forgetBooked(settings.durableFlushes()) || pending.hasUntaken();
    }
    const uint64_t newMark = std::max(mark, grants.back().sequence);
    settings.beginBatch();
    settings.setString(kBookedMarkKey, std::to_string(newMark));
    for (const PendingGrants::Grant& grant : grants) {
        if (grant.kind == PendingGrants::Kind::Purchase) {
            bookPurchase(center, grant.value, observer);
        } else {
            bookFreeCredits(center, grant.value, observer);
        }
    }
    if (settings.endBatch()) {
        // Written, so a kill keeps the booking; only once it is durable may a power cut not undo it.
        pending.forgetOnceDurable(newMark, settings.writtenFlushes());
    } else {
        engine::log("pending grants: booked, but not yet written; they stay in %s", PendingGrants::kFileName);
    }
    if (pending.hasUntaken()) {
        return true;
    }
    return pending.forgetBooked(settings.durableFlushes());
}

}  // namespace PurchaseBooking

void PlatformAPI::paymentFinish(int index) {
    PurchaseBooking::bookPurchase(*DataCenterEx::sharedCenter(), index, PlatformAPI::getPaymentObserver());
}

void PlatformAPI::freeCreditFinish(int amount) {
    PurchaseBooking::bookFreeCredits(*DataCenterEx::sharedCenter(), amount,
                                     PlatformAPI::getPaymentObserver());
}
