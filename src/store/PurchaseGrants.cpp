/*
 * Holds the fixed table that maps product ids to what they add to the wallet, and searches it from
 * the top. The table has static storage, so the span and pointers given out stay valid for the
 * whole run.
 */
#include "store/PurchaseGrants.h"

#include <array>

namespace {

// The size is written out, so a new product needs the count raised too. A count above the number
// of rows would leave a null productId, which the string comparison in findPurchaseGrant must not
// meet.
constexpr std::array<PurchaseGrant, 16> kGrants = {{
    {"com.vantorek.pelmaroquint.credit.001", PurchaseGrantKind::Credit, 30},
    {"com.vantorek.pelmaroquint.credit.002", PurchaseGrantKind::Credit, 50},
    {"com.vantorek.pelmaroquint.credit.003", PurchaseGrantKind::Credit, 110},
    {"com.vantorek.pelmaroquint.credit.004", PurchaseGrantKind::Credit, 250},
    {"com.vantorek.pelmaroquint.credit.005", PurchaseGrantKind::Credit, 700},
    {"com.vantorek.pelmaroquint.credit.006", PurchaseGrantKind::Credit, 2000},
    {"com.vantorek.pelmaroquint.coin.001", PurchaseGrantKind::Coins, 3000},
    {"com.vantorek.pelmaroquint.coin.002", PurchaseGrantKind::Coins, 6400},
    {"com.vantorek.pelmaroquint.coin.003", PurchaseGrantKind::Coins, 16000},
    {"com.vantorek.pelmaroquint.coin.004", PurchaseGrantKind::Coins, 40000},
    {"com.vantorek.pelmaroquint.coin.005", PurchaseGrantKind::Coins, 160000},
    {"com.vantorek.pelmaroquint.coin.006", PurchaseGrantKind::Coins, 400000},
    {"com.vantorek.pelmaroquint.powerup.001", PurchaseGrantKind::ElitePowerup, 15},
    {"com.vantorek.pelmaroquint.powerup.002", PurchaseGrantKind::ElitePowerup, 35},
    {"ad_credit_1600", PurchaseGrantKind::Credit, 1600},
    {"ad_credit_420", PurchaseGrantKind::Credit, 420},
}};

}  // namespace

std::span<const PurchaseGrant> purchaseGrants() {
    return kGrants;
}

// The whole id must match, case included.
const PurchaseGrant* findPurchaseGrant(const std::string& productId) {
    for (const auto& grant : kGrants) {
        if (productId == grant.productId) {
            return &grant;
        }
    }
    return nullptr;
}
