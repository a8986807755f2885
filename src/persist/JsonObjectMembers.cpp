#include "persist/JsonObjectMembers.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

namespace JsonObjectMembers {

namespace {

class TopLevelMembers : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TopLevelMembers> {
public:
    explicit TopLevelMembers(int maxDepth) : m_maxDepth(maxDepth) {}

    std::vector<Member> members;

    bool Default() { return value(std::monostate{}); }
    bool Int(int i) { return value(int64_t(i)); }
    bool Uint(unsigned u) { return value(uint64_t(u)); }
    bool Int64(int64_t i) { return value(i); }
    bool Uint64(uint64_t u) { return value(u); }

    bool StartObject() { return open(); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return m_depth > 0 && open(); }  // an array is not an object
    bool EndArray(rapidjson::SizeType) { return close(); }
    bool Key(const char* name, rapidjson::SizeType length, bool) {
        if (m_depth == 1)
            m_name.assign(name, length);
        return true;
    }

private:
    bool value(Value v) {
        if (m_depth == 0)
            return false;  // a bare value is not an object
        if (m_depth == 1)
            members.push_back({m_name, v});
        return true;
    }
    bool open() {
        if (m_depth == 1)
            members.push_back({m_name, std::monostate{}});  // a member holding an object or array
        return ++m_depth <= m_maxDepth;
    }
    bool close() {
        --m_depth;
        return true;
    }

    int m_maxDepth;
    int m_depth = 0;
    std::string m_name;
};

}  // namespace

std::optional<std::vector<Member>> read(std::string_view text, int maxDepth, std::string* problem) {
    auto refuse = [problem](std::string why) {
        if (problem)
            *problem = std::move(why);
        return std::nullopt;
    };
    if (text.empty())
        return refuse("empty");
    // A zero byte would end the in-situ parse early and hide what follows it.
    if (const size_t zero = text.find('\0'); zero != std::string_view::npos)
        return refuse("a zero byte at " + std::to_string(zero));
    // In-situ parsing decodes strings in place, so the reader needs no stack of its own (RapidJSON's
    // stack does arithmetic on a null pointer on its first push); the copy gives the terminating zero.
    std::string buffer(text);
    rapidjson::InsituStringStream stream(buffer.data());
    rapidjson::Reader reader;
    TopLevelMembers handler(maxDepth);
    const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseInsituFlag>(stream, handler);
    if (parsed.Code() == rapidjson::kParseErrorTermination)
        return refuse("not an object, or nested too deeply");
    if (parsed.IsError())
        return refuse(std::string(rapidjson::GetParseError_En(parsed.Code())) + " at " +
                      std::to_string(parsed.Offset()));
    return std::move(handler.members);
}

}  // namespace JsonObjectMembers
