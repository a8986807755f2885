#include "app/ConfigReply.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

// Collects the top-level members of a JSON object as a SAX handler: no document and no parse stack
// are built (RapidJSON's stack does arithmetic on a null pointer on its first push), and nesting deeper
// than a configuration file has ends the parse instead of recursing on.
class TopLevelMembers : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TopLevelMembers> {
public:
    static constexpr int kMaxDepth = 32;

    struct Member {
        const ConfigKey* key;
        std::optional<int32_t> value;  // empty: not a 32-bit integer
    };
    std::vector<Member> members;

    bool Default() { return value(std::nullopt); }
    bool Int(int i) { return value(i); }
    bool Uint(unsigned u) {
        return value(u <= INT32_MAX ? std::optional<int32_t>(int32_t(u)) : std::nullopt);
    }
    bool Int64(int64_t) { return value(std::nullopt); }  // only numbers beyond 32 bits come here
    bool Uint64(uint64_t) { return value(std::nullopt); }

    bool StartObject() { return open(); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return m_depth > 0 && open(); }
    bool EndArray(rapidjson::SizeType) { return close(); }
    bool Key(const char* name, rapidjson::SizeType length, bool) {
        if (m_depth == 1)
            m_key = findKey(name, length);
        return true;
    }

private:
    bool value(std::optional<int32_t> v) {
        if (m_depth == 0)
            return false;  // a bare value is not a configuration
        if (m_depth == 1 && m_key)
            members.push_back({m_key, v});
        return true;
    }
    bool open() {
        if (m_depth == 1 && m_key)
            members.push_back({m_key, std::nullopt});  // a known name holding an object or array
        return ++m_depth <= kMaxDepth;
    }
    bool close() {
        --m_depth;
        return true;
    }

    int m_depth = 0;
    const ConfigKey* m_key = nullptr;
};

}  // namespace

ConfigReplyOutcome applyConfigReply(std::string_view body) {
    ConfigReplyOutcome outcome;
    if (body.size() > kMaxConfigReplyBytes) {
        engine::log("config reply: %zu bytes is more than a configuration file, ignored", body.size());
        return outcome;
    }
    // In-situ parsing decodes strings in place, so the reader needs no stack of its own; the copy also
    // gives the text its terminating zero. A zero byte inside would end the parse early and hide the rest.
    if (body.find('\0') != std::string_view::npos) {
        engine::log("config reply: not JSON (a zero byte at %zu)", body.find('\0'));
        return outcome;
    }
    std::string text(body);
    rapidjson::InsituStringStream stream(text.data());
    rapidjson::Reader reader;
    TopLevelMembers handler;
    const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseInsituFlag>(stream, handler);
    if (parsed.IsError()) {
        if (parsed.Code() == rapidjson::kParseErrorTermination)
            engine::log("config reply: not a JSON object");
        else
            engine::log("config reply: not JSON (%s at %zu)", rapidjson::GetParseError_En(parsed.Code()),
                        parsed.Offset());
        return outcome;
    }
    // Stored only once the whole text has proved to be one object.
    outcome.accepted = true;
    for (const TopLevelMembers::Member& member : handler.members) {
        if (!member.value) {
            engine::log("config reply: \"%s\" is not a 32-bit integer, kept %d", member.key->name,
                        *member.key->member);
            ++outcome.rejected;
            continue;
        }
        *member.key->member = *member.value;
        ++outcome.stored;
        if (member.key->member == &DataCenterEx::currentNetworkTime)
            outcome.storedCurrentTime = true;
    }
    return outcome;
}
