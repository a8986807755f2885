// Feeds arbitrary bytes to the configuration reply handler: it must never crash, hang or read out of
// bounds, whatever the server sends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/ConfigReply.h"
#include "data/DataCenterEx.h"
#include "engine/services/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One log line per bad reply is right for the game and far too slow for millions of inputs.
    engine::setLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const ConfigReplyOutcome outcome = applyConfigReply(body);
    if (!outcome.accepted && (outcome.stored != 0 || outcome.rejected != 0)) {
        __builtin_trap();  // a refused reply must not have stored anything
    }
    if (outcome.storedCurrentTime && outcome.stored == 0) {
        __builtin_trap();
    }
    return 0;
}
