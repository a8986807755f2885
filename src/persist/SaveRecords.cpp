/*
 * Turns the player's records into flat JSON texts and back. The writers start from an open brace
 * and add one member at a time through appendMember; the readers hand a lambda to readMembers,
 * which walks the parsed members and lets the lambda pick the names it knows. Powerups go through
 * one table in both directions, and stage maps are read with stageOf, which recognises their
 * numbered names. No state is kept between calls.
 */
#include "persist/SaveRecords.h"

#include <variant>

#include "engine/services/Log.h"
#include "persist/JsonObjectMembers.h"

namespace SaveRecords {

namespace {

// The text must already hold its opening brace: a length above 1 means that a member is present
// and a comma is due. From "{", xp 5 and then coin 7 give {"xp":5,"coin":7. Names go in unescaped,
// so they must not contain quotes or backslashes.
void appendMember(std::string& text, const std::string& name, int64_t value) {
    text += text.size() > 1 ? ",\"" : "\"";
    text += name;
    text += "\":";
    text += std::to_string(value);
}

// Ties a member name to its field through a pointer to member. powerupsText and powerupsFromText
// both walk the table of these, so a row added there is written and read alike.
struct PowerupField {
    const char* name;
    int64_t PowerupsInfo::*field;
};

// Stored order of "k2".
constexpr PowerupField kPowerupFields[] = {
    {"powerup_xp", &PowerupsInfo::powerup_xp},
    {"powerup_coin", &PowerupsInfo::powerup_coin},
    {"powerup_credit", &PowerupsInfo::powerup_credit},
    {"powerup_timer", &PowerupsInfo::powerup_timer},
    {"powerup_payout2", &PowerupsInfo::powerup_payout2},
    {"powerup_chest", &PowerupsInfo::powerup_chest},
    {"powerup_free1", &PowerupsInfo::powerup_free1},
    {"powerup_free2", &PowerupsInfo::powerup_free2},
    {"powerup_free3", &PowerupsInfo::powerup_free3},
    {"powerup_free4", &PowerupsInfo::powerup_free4},
    {"powerup_instantwin", &PowerupsInfo::powerup_instantwin},
};

// Saved texts are flat; anything nested deeper is no record.
constexpr int kMaxDepth = 64;

// Keeps the low 32 bits: 4294967297 becomes 1 and 2147483648 becomes -2147483648.
int32_t cutTo32(int64_t value) {
    return static_cast<int32_t>(value);
}

// "<word><n>" for n = 1..12 -> n, else 0.
int stageOf(const std::string& name, const std::string& word) {
    // One or two characters must follow the word, which also keeps the number below 100, so the
    // sum cannot overflow.
    if (name.size() <= word.size() || name.size() > word.size() + 2 ||
        name.compare(0, word.size(), word) != 0) {
        return 0;
    }
    int stage = 0;
    for (std::size_t i = word.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return 0;
        }
        // For "collection12" the digits give 1, then 1 * 10 + 2 = 12; "collection13" gets through
        // this loop and is turned down by the range check.
        stage = stage * 10 + (name[i] - '0');
    }
    // "collection01" is not a stage name; the writer never puts a leading zero.
    if (name[word.size()] == '0' || stage < 1 || stage > 12) {
        return 0;
    }
    return stage;
}

}  // namespace

std::string profileText(const ProfileInfo& profile) {
    std::string text = "{";
    appendMember(text, "xp", profile.m_xp);
    appendMember(text, "coin", profile.m_coin);
    appendMember(text, "credit", profile.m_credit);
    return text + "}";
}

std::string powerupsText(const PowerupsInfo& powerups) {
    std::string text = "{";
    for (const PowerupField& f : kPowerupFields) {
        appendMember(text, f.name, powerups.*f.field);
    }
    return text + "}";
}

// Walks the stage numbers and not the map, so keys outside 1..12 are not written. A stage absent
// from the map comes back from stageMapFromText as an explicit 0 entry.
std::string stageMapText(const char* word, const std::map<int, int32_t>& values) {
    std::string text = "{";
    for (int stage = 1; stage <= 12; ++stage) {
        const auto found = values.find(stage);
        appendMember(text, word + std::to_string(stage), found == values.end() ? 0 : found->second);
    }
    return text + "}";
}

std::string collectionsText(const CollectionInfo& collections) {
    return stageMapText("collection", collections.m_collection_flags);
}

std::string timeText(const char* member, int32_t t) {
    std::string text = "{";
    appendMember(text, member, t);
    return text + "}";
}

// The visitor runs before this returns, which lets the readers below capture their locals by
// reference. `key` serves the log line only.
bool readMembers(const std::string& key, const std::string& text, const MemberVisitor& member) {
    const auto members = JsonObjectMembers::read(text, kMaxDepth);
    if (!members) {
        return false;
    }
    bool skipped = false;
    for (const JsonObjectMembers::Member& m : *members) {
        // Integers above the signed 64-bit range wrap as two's complement.
        if (const auto* negative = std::get_if<int64_t>(&m.value)) {
            member(m.name, *negative);
        } else if (const auto* other = std::get_if<uint64_t>(&m.value)) {
            // 18446744073709551615, for example, arrives as -1.
            member(m.name, static_cast<int64_t>(*other));
        } else {
            skipped = true;
        }
    }
    if (skipped) {
        engine::log("save store: %s has members that are not integers; they were ignored", key.c_str());
    }
    return true;
}

std::optional<ProfileInfo> profileFromText(const std::string& text) {
    ProfileInfo profile;
    const bool isObject = readMembers("k1", text, [&](const std::string& name, int64_t value) {
        if (name == "xp") {
            profile.m_xp = value;
        } else if (name == "coin") {
            profile.m_coin = value;
        } else if (name == "credit") {
            profile.m_credit = value;
        }
    });
    if (!isObject) {
        return std::nullopt;
    }
    return profile;
}

std::optional<PowerupsInfo> powerupsFromText(const std::string& text) {
    PowerupsInfo powerups;
    const bool isObject = readMembers("k2", text, [&](const std::string& name, int64_t value) {
        for (const PowerupField& f : kPowerupFields) {
            if (name == f.name) {
                powerups.*f.field = value;
                return;
            }
        }
    });
    if (!isObject) {
        return std::nullopt;
    }
    return powerups;
}

std::optional<CollectionInfo> collectionsFromText(const std::string& text) {
    CollectionInfo collections;
    const std::string word = "collection";
    const bool isObject = readMembers("k3", text, [&](const std::string& name, int64_t value) {
        // stageOf gives 0 for a foreign name, which makes the condition false, so stage 0 never
        // enters the map.
        if (const int stage = stageOf(name, word)) {
            collections.m_collection_flags[stage] = cutTo32(value);
        }
    });
    if (!isObject) {
        return std::nullopt;
    }
    return collections;
}

std::optional<int32_t> timeFromText(const std::string& key, const char* member, const std::string& text) {
    int32_t t = 0;
    const bool isObject = readMembers(key, text, [&](const std::string& name, int64_t value) {
        if (name == member) {
            t = cutTo32(value);
        }
    });
    if (!isObject) {
        return std::nullopt;
    }
    return t;
}

// Adds to the caller's map without clearing it: stages the text does not name keep their entries,
// and on false the map is untouched.
bool stageMapFromText(const std::string& key, const char* word, const std::string& text,
                      std::map<int, int32_t>& values) {
    const std::string prefix = word;
    return readMembers(key, text, [&](const std::string& name, int64_t value) {
        if (const int stage = stageOf(name, prefix)) {
            values[stage] = cutTo32(value);
        }
    });
}

}  // namespace SaveRecords
