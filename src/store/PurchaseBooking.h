#pragma once

#include <cstdint>

class DataCenterEx;
class MPaymentObserver;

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

}  // namespace PurchaseBooking
