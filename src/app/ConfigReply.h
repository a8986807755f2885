#pragma once

#include <cstddef>
#include <string_view>

// What applying a configuration reply did.
struct ConfigReplyOutcome {
    // False when the text is not one JSON object (not JSON, empty, too large, or another kind of
    // value): nothing was stored and the check treats it like a failed connection.
    bool accepted = false;
    // Members stored into DataCenterEx's class-wide values.
    int stored = 0;
    // Members with a known name whose value is not an integer in the 32-bit range: left as they were.
    int rejected = 0;
    // Whether a usable "currentTime" was among the stored members.
    bool storedCurrentTime = false;
};

// The largest reply body the configuration check reads; the real file is a few hundred bytes.
constexpr std::size_t kMaxConfigReplyBytes = 64 * 1024;

// Stores the members of the configuration object `body` into DataCenterEx's class-wide values:
// in document order, known names only, a repeated name keeps its last usable value, absent names keep
// their previous value. Does not touch the open time or anything else. Game thread only.
ConfigReplyOutcome applyConfigReply(std::string_view body);
