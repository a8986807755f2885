/*
 * Turns the text of a configuration reply into writes to DataCenterEx's static integers. The body
 * must pass the size limit and then parse completely before any value is written; failing either
 * returns the default outcome, with accepted false. After that each member stands alone: its name
 * is looked up in a table of addresses and its value narrowed to 32 bits, and a bad value costs
 * only that member.
 */
#include "app/ConfigReply.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "data/DataCenterEx.h"
#include "engine/services/Log.h"
#include "persist/JsonObjectMembers.h"

namespace {

// Pairs a reply name with the address of the static integer it fills, so one loop can serve every
// row of findKey's table.
struct ConfigKey {
    const char* name;
    int32_t* member;
};

const ConfigKey* findKey(std::string_view name) {
    static const ConfigKey keys[] = {
        {"currentTime", &DataCenterEx::currentNetworkTime},
        {"need_rate", &DataCenterEx::need_rate},
        {"show_tapjoy_version", &DataCenterEx::show_tapjoy_version},
        {"tapjoy_probability", &DataCenterEx::tapjoy_probability},
        {"show_promo_offer_id", &DataCenterEx::show_promo_offer_id},
        {"show_ads", &DataCenterEx::show_ads},
        {"block_percent", &DataCenterEx::block_percent},
        {"tapjoy_min_level", &DataCenterEx::tapjoy_min_level},
    };
    for (const auto& key : keys) {
        // Compared whole: a name holding a NUL must not match by its prefix.
        if (name == key.name) {
            return &key;
        }
    }
    return nullptr;
}

// A configuration file is flat; anything nested deeper is not one.
constexpr int kMaxDepth = 32;

// The member's value when it is a 32-bit integer.
std::optional<int32_t> int32Value(const JsonObjectMembers::Value& value) {
    if (const auto* negative = std::get_if<int64_t>(&value))
        return *negative >= INT32_MIN && *negative <= INT32_MAX ? std::optional<int32_t>(int32_t(*negative))
                                                                : std::nullopt;
    // The comparison is unsigned, so 2147483647 passes while 2147483648 gives nullopt instead of
    // wrapping to a negative number.
    if (const auto* other = std::get_if<uint64_t>(&value))
        return *other <= uint64_t(INT32_MAX) ? std::optional<int32_t>(int32_t(*other)) : std::nullopt;
    return std::nullopt;
}

}  // namespace

ConfigReplyOutcome applyConfigReply(std::string_view body) {
    ConfigReplyOutcome outcome;
    if (body.size() > kMaxConfigReplyBytes) {
        engine::log("config reply: %zu bytes is more than a configuration file, ignored", body.size());
        return outcome;
    }
    std::string problem;
    const auto members = JsonObjectMembers::read(body, kMaxDepth, &problem);
    if (!members) {
        engine::log("config reply: not one JSON object (%s)", problem.c_str());
        return outcome;
    }
    // Stored only once the whole text has proved to be one object.
    outcome.accepted = true;
    for (const JsonObjectMembers::Member& member : *members) {
        const ConfigKey* key = findKey(member.name);
        // Unknown names count neither as stored nor as rejected; an object holding nothing else is
        // still accepted, with stored 0.
        if (key == nullptr)
            continue;
        const std::optional<int32_t> value = int32Value(member.value);
        if (!value) {
            // Counts are per member, not per name: "show_ads" given as 1 and then as "x" ends with
            // stored 1, rejected 1 and the value 1.
            engine::log("config reply: \"%s\" is not a 32-bit integer, kept %d", key->name, *key->member);
            ++outcome.rejected;
            continue;
        }
        *key->member = *value;
        ++outcome.stored;
        if (key->member == &DataCenterEx::currentNetworkTime)
            outcome.storedCurrentTime = true;
    }
    return outcome;
}
