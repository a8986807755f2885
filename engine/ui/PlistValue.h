#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A property-list value as artists' tools write them (sprite sheets, particle files).
// Numbers keep their text-free value; strings that look like numbers can still be read as numbers,
// because some tools write "<string>12</string>" where others write "<real>12</real>".
class PlistValue {
public:
    enum class Kind { None, String, Integer, Real, Bool, Dict, Array, Data, Date };

    PlistValue() = default;
    static PlistValue makeString(std::string text, Kind kind = Kind::String);
    static PlistValue makeNumber(double value, Kind kind);
    static PlistValue makeBool(bool value);
    static PlistValue makeDict();
    static PlistValue makeArray();

    Kind kind() const { return m_kind; }
    bool isDict() const { return m_kind == Kind::Dict; }
    bool isArray() const { return m_kind == Kind::Array; }

    // Member of a dictionary, or nullptr when absent or when this is not a dictionary.
    const PlistValue* find(std::string_view key) const;
    // The members in key order (plist dictionaries have no meaningful order).
    const std::map<std::string, PlistValue, std::less<>>& members() const { return m_members; }
    const std::vector<PlistValue>& elements() const { return m_elements; }

    // A finite number from an integer, a real, a bool or a numeric string; nothing otherwise.
    std::optional<double> number() const;
    // Text of a string (also data/date text); empty for other kinds.
    const std::string& text() const { return m_text; }
    // true/false from a bool, a non-zero number or "true"/"yes"/"1".
    std::optional<bool> boolean() const;

    void setMember(std::string key, PlistValue value);
    void append(PlistValue value);

private:
    Kind m_kind = Kind::None;
    double m_number = 0;
    std::string m_text;
    std::map<std::string, PlistValue, std::less<>> m_members;
    std::vector<PlistValue> m_elements;
};

// Parses the XML form of a property list. On failure returns nothing and sets `error` to a short
// reason; never throws. Nesting deeper than a sane limit is refused rather than recursed into.
std::optional<PlistValue> parsePlist(std::string_view xml, std::string& error);

// Reads a whole number from text with full-consumption and range checks ("12", "-3.5", " 7 ").
std::optional<double> parseNumberText(std::string_view text);

}  // namespace engine
