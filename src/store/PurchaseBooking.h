#pragma once

#include <cstddef>
#include <cstdint>

class DataCenterEx;
class MPaymentObserver;
class PendingGrants;

// Books what the Java host reports as completed: store purchases and free credits.
// Game thread only (the wallet and the save store are not locked); PlatformAPI::paymentFinish and
// PlatformAPI::freeCreditFinish call these with the process's data centre and payment observer.
namespace PurchaseBooking {

// Grants what the product at purchase index `index` buys, then tells `observer` (may be null) with
// that index, also when the index books nothing. Returns true when something was granted.
bool bookPurchase(DataCenterEx& center, int index, MPaymentObserver* observer);

// Adds `amount` credits and tells `observer` with -1. A negative amount is refused (one log line,
// nothing booked, no observer call): the host grants credits, it never takes them.
bool bookFreeCredits(DataCenterEx& center, int32_t amount, MPaymentObserver* observer);

// The settings store's key that marks how far the pending grants are booked: the highest sequence booked,
// in decimal. It is written in the same flush as the grants it covers.
constexpr const char* kBookedMarkKey = "grants_booked";

// Books the grants `pending` holds that are not booked yet, in order (purchases as bookPurchase, free
// credits as bookFreeCredits), at most `limit` of them, together with the booked mark as one flush of
// the settings store: a kill at any moment leaves either none of them booked (they are booked at the
// next start) or all of them and the mark. Once that flush is durable they leave the pending file (at
// a later call, when it was not durable yet). Returns true while there is more to do: grants beyond
// the limit, or booked ones still waiting to leave the file.
bool bookPendingGrants(DataCenterEx& center, PendingGrants& pending, MPaymentObserver* observer,
                       size_t limit = SIZE_MAX);

}  // namespace PurchaseBooking
