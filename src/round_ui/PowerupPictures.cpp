/*
 * Maps a powerup kind to an image path through two parallel switches, one for the full picture and
 * one for the cell badge. Both return string literals, which callers must not free, and null for a
 * kind they do not list.
 */
#include "round_ui/PowerupPictures.h"

const char* powerupPicture(POWERUP_ITEM_TYPE type) {
    switch (type) {
        case POWERUP_INSTANT_WIN:
            return "comm/poweup_instant_win.png";
        case POWERUP_FREE1:
            return "comm/poweup_free1.png";
        case POWERUP_FREE2:
            return "comm/poweup_free2.png";
        case POWERUP_FREE3:
            return "comm/poweup_free3.png";
        case POWERUP_FREE4:
            return "comm/poweup_free4.png";
        case POWERUP_XP:
            return "comm/poweup_xp.png";
        case POWERUP_PAYOUT2:
            return "comm/poweup_payout2.png";
        case POWERUP_CHEST:
            return "comm/poweup_box.png";
        // The file names do not mirror the kinds: credit uses the coin image and coin uses the
        // money image, here and in the cell table.
        case POWERUP_CREDIT:
            return "comm/poweup_coin.png";
        case POWERUP_COIN:
            return "comm/poweup_money.png";
        case POWERUP_TIMER:
            return "comm/poweup_timer.png";
        case POWERUP_DIAMOND:
            return "UI/img_diamond_claimed_s.png";
        default:
            return nullptr;
    }
}

// CardCellSprite handles the free kinds before it asks here, so their entries do not affect its
// cells.
const char* powerupCellPicture(POWERUP_ITEM_TYPE type) {
    switch (type) {
        case POWERUP_INSTANT_WIN:
            return "comm/cell_instant_win.png";
        case POWERUP_FREE1:
            return "comm/cell_free1.png";
        case POWERUP_FREE2:
            return "comm/cell_free2.png";
        case POWERUP_FREE3:
            return "comm/cell_free3.png";
        case POWERUP_FREE4:
            return "comm/cell_free4.png";
        case POWERUP_XP:
            return "comm/cell_xp.png";
        case POWERUP_PAYOUT2:
            return "comm/cell_payout2.png";
        case POWERUP_CHEST:
            return "comm/cell_box.png";
        case POWERUP_CREDIT:
            return "comm/cell_coin.png";
        case POWERUP_COIN:
            return "comm/cell_money.png";
        case POWERUP_TIMER:
            return "comm/cell_timer.png";
        case POWERUP_DIAMOND:
            return "comm/cell_diamond.png";
        // A kind added to the enum lands here until it gets its own case, so callers have to test
        // for null before creating a sprite.
        default:
            return nullptr;
    }
}
