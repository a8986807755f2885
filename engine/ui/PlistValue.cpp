/*
 * Reads XML property lists into a tree of PlistValue nodes. parsePlist lets tinyxml2 parse the
 * text, steps through the optional wrapper and hands the root to convert, which recurses through
 * arrays directly and through dictionaries by way of convertDict. The first failure at any depth
 * sets the error text and abandons the whole tree. Text is copied into the nodes, so the result
 * does not depend on the XML document. Readers then use find, number and boolean, which convert
 * between kinds where that makes sense.
 */
#include "engine/ui/PlistValue.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// Real sheets nest four levels deep; anything far beyond that is garbage or an attack on the stack.
constexpr int kMaxDepth = 32;

// Returns a view into the caller's text, so that text must outlive the result. Blank input gives
// an empty view.
std::string_view trim(std::string_view text) {
    const char* spaces = " \t\r\n";
    size_t begin = text.find_first_not_of(spaces);
    if (begin == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(spaces);
    return text.substr(begin, end - begin + 1);
}

// Declared ahead because convertDict and convert call each other.
std::optional<PlistValue> convert(const tinyxml2::XMLElement* element, int depth, std::string& error);

std::optional<PlistValue> convertDict(const tinyxml2::XMLElement* element, int depth, std::string& error) {
    PlistValue dict = PlistValue::makeDict();
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "key") != 0) {
            error = "dict entry without key";
            return std::nullopt;
        }
        // An empty key element has no text and is stored under the empty key. Key text is not
        // trimmed.
        const char* keyText = child->GetText();
        std::string key = keyText ? keyText : "";
        const tinyxml2::XMLElement* valueElement = child->NextSiblingElement();
        if (!valueElement) {
            error = "key '" + key + "' has no value";
            return std::nullopt;
        }
        // Two keys in a row end up here too: the second is taken as a value, and convert rejects
        // it as an unknown element.
        auto value = convert(valueElement, depth + 1, error);
        if (!value)
            return std::nullopt;
        dict.setMember(std::move(key), std::move(*value));
        // Skips the value just read, so the loop's own step lands on the next key. Without this
        // the value would be taken for a key.
        child = valueElement;
    }
    return dict;
}

std::optional<PlistValue> convert(const tinyxml2::XMLElement* element, int depth, std::string& error) {
    // The root is depth 0 and each level adds one, so depth 32 still converts and 33 fails.
    if (depth > kMaxDepth) {
        error = "nesting too deep";
        return std::nullopt;
    }
    std::string_view name = element->Name();
    const char* rawText = element->GetText();
    std::string text = rawText ? std::string(trim(rawText)) : std::string();
    if (name == "dict")
        return convertDict(element, depth, error);
    if (name == "array") {
        PlistValue array = PlistValue::makeArray();
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            auto value = convert(child, depth + 1, error);
            if (!value)
                return std::nullopt;
            array.append(std::move(*value));
        }
        return array;
    }
    // Strings keep their surrounding spaces, so the raw text is used here; numbers, data and dates
    // take the trimmed copy.
    if (name == "string")
        return PlistValue::makeString(rawText ? rawText : "");
    if (name == "integer" || name == "real") {
        // An empty or unreadable number fails the whole document, not just this entry. A fraction
        // inside an integer element is accepted, since the same parser serves both.
        auto number = parseNumberText(text);
        if (!number) {
            error = "bad number '" + text.substr(0, 32) + "'";
            return std::nullopt;
        }
        return PlistValue::makeNumber(*number,
                                      name == "integer" ? PlistValue::Kind::Integer : PlistValue::Kind::Real);
    }
    if (name == "true" || name == "false")
        return PlistValue::makeBool(name == "true");
    if (name == "data")
        return PlistValue::makeString(text, PlistValue::Kind::Data);
    if (name == "date")
        return PlistValue::makeString(text, PlistValue::Kind::Date);
    error = "unknown element <" + std::string(name.substr(0, 32)) + ">";
    return std::nullopt;
}

}  // namespace

PlistValue PlistValue::makeString(std::string text, Kind kind) {
    PlistValue value;
    value.m_kind = kind;
    value.m_text = std::move(text);
    return value;
}

PlistValue PlistValue::makeNumber(double number, Kind kind) {
    PlistValue value;
    value.m_kind = kind;
    value.m_number = number;
    return value;
}

PlistValue PlistValue::makeBool(bool flag) {
    PlistValue value;
    value.m_kind = Kind::Bool;
    // Stored as a number so that number() and boolean() can read a flag without a case of their
    // own.
    value.m_number = flag ? 1 : 0;
    return value;
}

PlistValue PlistValue::makeDict() {
    PlistValue value;
    value.m_kind = Kind::Dict;
    return value;
}

PlistValue PlistValue::makeArray() {
    PlistValue value;
    value.m_kind = Kind::Array;
    return value;
}

// Gives null both for a missing key and for a value that is no dictionary. The pointer leads into
// this dictionary, which must outlive it.
const PlistValue* PlistValue::find(std::string_view key) const {
    if (m_kind != Kind::Dict)
        return nullptr;
    auto it = m_members.find(key);
    return it == m_members.end() ? nullptr : &it->second;
}

std::optional<double> PlistValue::number() const {
    switch (m_kind) {
        case Kind::Integer:
        case Kind::Real:
        case Kind::Bool:
            return m_number;
        // Lets a file write a number as a string: "12" reads as 12, and "12px" as no value.
        case Kind::String:
            return parseNumberText(m_text);
        default:
            return std::nullopt;
    }
}

// Tries the listed spellings first, then falls back to number(), so the string "0" is false and
// "2" is true. Other spellings, such as "True", give no value.
std::optional<bool> PlistValue::boolean() const {
    if (m_kind == Kind::String) {
        std::string_view text = trim(m_text);
        if (text == "true" || text == "yes" || text == "YES" || text == "TRUE")
            return true;
        if (text == "false" || text == "no" || text == "NO" || text == "FALSE")
            return false;
    }
    auto value = number();
    if (!value)
        return std::nullopt;
    return *value != 0;
}

void PlistValue::setMember(std::string key, PlistValue value) {
    // A repeated key overwrites the earlier entry, so the last one in the file wins.
    m_members.insert_or_assign(std::move(key), std::move(value));
}

void PlistValue::append(PlistValue value) {
    m_elements.push_back(std::move(value));
}

std::optional<double> parseNumberText(std::string_view text) {
    text = trim(text);
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    // strtod needs a terminating zero, which a string_view does not promise.
    std::string copy(text);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old value would otherwise
    // reject a good number.
    errno = 0;
    double value = std::strtod(copy.c_str(), &end);
    // The end check refuses trailing characters, ERANGE catches overflow such as 1e999, and
    // isfinite turns away "inf" and "nan", which strtod accepts.
    if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<PlistValue> parsePlist(std::string_view xml, std::string& error) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("XML error: ") + document.ErrorName();
        return std::nullopt;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root) {
        error = "empty document";
        return std::nullopt;
    }
    // The outer <plist> wrapper holds exactly one value; a bare <dict> is accepted too.
    if (std::strcmp(root->Name(), "plist") == 0) {
        // Takes the first element inside the wrapper; later siblings are not read.
        root = root->FirstChildElement();
        if (!root) {
            error = "empty plist";
            return std::nullopt;
        }
    }
    return convert(root, 0, error);
}

}  // namespace engine
