#pragma once

// Powerup kinds. The values are fixed: they index the inventory counts and select pictures. The int
// base makes any stored or received number a valid value, so unknown kinds can be refused safely.
enum POWERUP_ITEM_TYPE : int {
    POWERUP_NONE = -1,
    POWERUP_INSTANT_WIN = 0,
    POWERUP_FREE3 = 1,
    POWERUP_FREE4 = 2,
    POWERUP_FREE2 = 3,
    POWERUP_XP = 4,
    POWERUP_PAYOUT2 = 5,
    POWERUP_CHEST = 6,
    POWERUP_CREDIT = 7,
    POWERUP_COIN = 8,
    POWERUP_TIMER = 9,
    POWERUP_FREE1 = 10,
    POWERUP_DIAMOND = 11,
};

// A powerup as the round handles it. `m_cell_index` is only meaningful for a card's starting
// powerups (the cell it is placed on); -1 otherwise.
struct PowerupEx {
    POWERUP_ITEM_TYPE type = POWERUP_NONE;
    int m_cell_index = -1;

    PowerupEx() = default;
    explicit PowerupEx(POWERUP_ITEM_TYPE kind, int cellIndex = -1) : type(kind), m_cell_index(cellIndex) {}
};

// The kinds that daub cells when placed, and how many cells each daubs.
inline bool isFreePowerup(POWERUP_ITEM_TYPE kind) {
    return kind == POWERUP_FREE1 || kind == POWERUP_FREE2 || kind == POWERUP_FREE3 || kind == POWERUP_FREE4;
}

inline int cellsPlacedBy(POWERUP_ITEM_TYPE kind) {
    switch (kind) {
        case POWERUP_FREE2:
            return 2;
        case POWERUP_FREE3:
            return 3;
        case POWERUP_FREE4:
            return 4;
        default:
            return 1;
    }
}
