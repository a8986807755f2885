#include "app/ConfigReply.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdint>
#include <cstring>

#include "data/DataCenterEx.h"
#include "engine/services/Log.h"

namespace {

struct ConfigKey {
    const char* name;
    int32_t* member;
};

const ConfigKey* findKey(const char* name, rapidjson::SizeType length) {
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
        // Compared with the length: a name holding a NUL must not match by its prefix.
        if (std::strlen(key.name) == length && std::memcmp(key.name, name, length) == 0) {
            return &key;
        }
    }
    return nullptr;
}

}  // namespace

ConfigReplyOutcome applyConfigReply(std::string_view body) {
    ConfigReplyOutcome outcome;
    if (body.size() > kMaxConfigReplyBytes) {
        engine::log("config reply: %zu bytes is more than a configuration file, ignored", body.size());
        return outcome;
    }
    rapidjson::Document document;
    // Iterative parsing: a deeply nested reply must not exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (document.HasParseError()) {
        engine::log("config reply: not JSON (%s at %zu)",
                    rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
        return outcome;
    }
    if (!document.IsObject()) {
        engine::log("config reply: not a JSON object");
        return outcome;
    }
    outcome.accepted = true;
    // Walked through a const reference: both iterators then have the same type, which keeps the
    // comparison unambiguous for C++20 compilers.
    const rapidjson::Document& object = document;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        const ConfigKey* key = findKey(member->name.GetString(), member->name.GetStringLength());
        if (key == nullptr) {
            continue;
        }
        if (!member->value.IsInt()) {
            engine::log("config reply: \"%s\" is not a 32-bit integer, kept %d", key->name, *key->member);
            ++outcome.rejected;
            continue;
        }
        *key->member = member->value.GetInt();
        ++outcome.stored;
        if (key->member == &DataCenterEx::currentNetworkTime) {
            outcome.storedCurrentTime = true;
        }
    }
    return outcome;
}
