#pragma once

#include <cstdint>
#include <span>
#include <string>

// What a completed real-money product books into the wallet.
enum class PurchaseGrantKind { Credit, Coins, ElitePowerup };

struct PurchaseGrant {
    const char* productId;
    PurchaseGrantKind kind;
    int32_t amount;
};

// The sixteen products the game sells, in the order they are matched.
std::span<const PurchaseGrant> purchaseGrants();

// The grant for `productId`, or nullptr when the id is none of ours.
const PurchaseGrant* findPurchaseGrant(const std::string& productId);
