/*
 * Turns property-list XML into a tree of PlistValue objects and reads numbers and flags back out
 * of it. parsePlist lets rapidxml build its nodes over a private copy of the text, then convert
 * walks them recursively, handing dictionaries to convertDict. Names and texts met on the walk are
 * views into that copy, so whatever the tree keeps is copied into its own strings before
 * parsePlist returns. The first failure sets the error and travels up as nullopt, so a caller gets
 * no partial tree.
 */
#include "engine/ui/PlistValue.h"

#include <rapidxml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// Real sheets nest four levels deep; anything far beyond that is garbage or an attack on the stack.
constexpr int kMaxDepth = 32;

// Returns a view into the argument, so the result must not outlive the text passed in. Blank text
// gives an empty view.
std::string_view trim(std::string_view text) {
    const char* spaces = " \t\r\n";
    size_t begin = text.find_first_not_of(spaces);
    if (begin == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(spaces);
    return text.substr(begin, end - begin + 1);
}

using Element = rapidxml::xml_node<char>;

// Child elements only: comments, processing instructions and CDATA sections are passed by.
const Element* firstElement(const Element* parent) {
    const Element* child = parent->first_node();
    while (child && child->type() != rapidxml::node_element)
        child = child->next_sibling();
    return child;
}

const Element* nextElement(const Element* element) {
    const Element* next = element->next_sibling();
    while (next && next->type() != rapidxml::node_element)
        next = next->next_sibling();
    return next;
}

std::string_view nameOf(const Element* element) {
    return std::string_view(element->name(), element->name_size());
}

// The element's text (entities decoded), empty when it has none.
std::string_view textOf(const Element* element) {
    return std::string_view(element->value(), element->value_size());
}

// Declared ahead because convert and convertDict call each other.
std::optional<PlistValue> convert(const Element* element, int depth, std::string& error);

std::optional<PlistValue> convertDict(const Element* element, int depth, std::string& error) {
    PlistValue dict = PlistValue::makeDict();
    for (const Element* child = firstElement(element); child; child = nextElement(child)) {
        if (nameOf(child) != "key") {
            error = "dict entry without key";
            return std::nullopt;
        }
        // The key is stored untrimmed, so lookups must match its spaces too.
        std::string key(textOf(child));
        const Element* valueElement = nextElement(child);
        if (!valueElement) {
            error = "key '" + key + "' has no value";
            return std::nullopt;
        }
        // One level deeper for the value, which is how kMaxDepth bounds the recursion through
        // dictionaries.
        auto value = convert(valueElement, depth + 1, error);
        if (!value)
            return std::nullopt;
        dict.setMember(std::move(key), std::move(*value));
        // Stands on the value just consumed, so the loop's nextElement lands on the following key;
        // without this the value itself would be taken for a key.
        child = valueElement;
    }
    return dict;
}

std::optional<PlistValue> convert(const Element* element, int depth, std::string& error) {
    // Checked before anything is read, for plain values as well as containers. The root has depth
    // 0, so a value at depth 32 still passes and one at 33 fails the whole parse.
    if (depth > kMaxDepth) {
        error = "nesting too deep";
        return std::nullopt;
    }
    std::string_view name = nameOf(element);
    std::string_view rawText = textOf(element);
    std::string text(trim(rawText));
    if (name == "dict")
        return convertDict(element, depth, error);
    if (name == "array") {
        PlistValue array = PlistValue::makeArray();
        for (const Element* child = firstElement(element); child; child = nextElement(child)) {
            auto value = convert(child, depth + 1, error);
            if (!value)
                return std::nullopt;
            array.append(std::move(*value));
        }
        return array;
    }
    // Strings take the raw text because their leading and trailing spaces may matter; the other
    // text kinds use the trimmed copy.
    if (name == "string")
        return PlistValue::makeString(std::string(rawText));
    if (name == "integer" || name == "real") {
        auto number = parseNumberText(text);
        if (!number) {
            // The quoted text is cut to 32 characters to keep the message short when the input is
            // garbage.
            error = "bad number '" + text.substr(0, 32) + "'";
            return std::nullopt;
        }
        return PlistValue::makeNumber(*number,
                                      name == "integer" ? PlistValue::Kind::Integer : PlistValue::Kind::Real);
    }
    if (name == "true" || name == "false")
        return PlistValue::makeBool(name == "true");
    // The text is kept as written in the file, without decoding; only the outer whitespace is
    // gone.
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
    // Kept in the numeric field so that number() can serve a Bool the same way as an Integer or a
    // Real.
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

const PlistValue* PlistValue::find(std::string_view key) const {
    if (m_kind != Kind::Dict)
        return nullptr;
    // The map's transparent comparator lets a string_view be looked up without building a
    // std::string. The returned pointer belongs to this value's map.
    auto it = m_members.find(key);
    return it == m_members.end() ? nullptr : &it->second;
}

std::optional<double> PlistValue::number() const {
    switch (m_kind) {
        case Kind::Integer:
        case Kind::Real:
        case Kind::Bool:
            return m_number;
        case Kind::String:
            return parseNumberText(m_text);
        default:
            return std::nullopt;
    }
}

std::optional<bool> PlistValue::boolean() const {
    if (m_kind == Kind::String) {
        std::string_view text = trim(m_text);
        if (text == "true" || text == "yes" || text == "YES" || text == "TRUE")
            return true;
        if (text == "false" || text == "no" || text == "NO" || text == "FALSE")
            return false;
    }
    // Strings that are none of the words above also get here: "0" gives false, "2" gives true and
    // "maybe" gives nothing.
    auto value = number();
    if (!value)
        return std::nullopt;
    return *value != 0;
}

void PlistValue::setMember(std::string key, PlistValue value) {
    // A repeated key replaces the earlier value, so the last one in the document wins.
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
    // strtod leaves errno alone on success, so a stale ERANGE from an earlier call would otherwise
    // reject a good number.
    errno = 0;
    double value = std::strtod(copy.c_str(), &end);
    // Three separate refusals: "12px" leaves the end pointer at the "p", "1e999" sets ERANGE, and
    // "inf" or "nan" parses in full but is not finite.
    if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<PlistValue> parsePlist(std::string_view xml, std::string& error) {
    // The parser works in place on a zero-terminated copy; it stops at an embedded zero byte, which no
    // well-formed document has.
    std::vector<char> buffer(xml.begin(), xml.end());
    // Appended before parsing, since growing the vector later could move the text the nodes point
    // to.
    buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    // The parser reports malformed input only by throwing; nothing else here throws.
    try {
        // The flag makes rapidxml compare each closing tag's name with its opening tag, a check it
        // leaves out by default.
        document.parse<rapidxml::parse_validate_closing_tags>(buffer.data());
    } catch (const rapidxml::parse_error& failure) {
        error = std::string("XML error: ") + failure.what();
        return std::nullopt;
    }
    const Element* root = firstElement(&document);
    if (!root) {
        error = "empty document";
        return std::nullopt;
    }
    // The outer <plist> wrapper holds exactly one value; a bare <dict> is accepted too.
    if (nameOf(root) == "plist") {
        root = firstElement(root);
        if (!root) {
            error = "empty plist";
            return std::nullopt;
        }
    }
    // Depth counting starts at the value itself, so a plist wrapper does not use up a level.
    return convert(root, 0, error);
}

}  // namespace engine
