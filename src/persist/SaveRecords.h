#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "data/Records.h"

// The plain JSON texts of the saved records and their readers. Texts are written without spaces,
// in a fixed member order; readers walk the members in stored order, keep the last of duplicated
// names, ignore unknown names and cut values to the field's width.
namespace SaveRecords {

std::string profileText(const ProfileInfo& profile);
std::string powerupsText(const PowerupsInfo& powerups);
std::string collectionsText(const CollectionInfo& collections);
// {"<member>":t}
std::string timeText(const char* member, int32_t t);
// {"<word>1":v1,...,"<word>12":v12}, absent stages written as 0.
std::string stageMapText(const char* word, const std::map<int, int32_t>& values);

// Calls `member` with each member's name and 64-bit value, in stored order. False (and no calls)
// when the text is not a JSON object. Members whose values are not integers are skipped with one
// log line per text naming `key`.
using MemberVisitor = std::function<void(const std::string& name, int64_t value)>;
bool readMembers(const std::string& key, const std::string& text, const MemberVisitor& member);

// The record a text holds (fields without a member keep their defaults); none when it is not an object.
std::optional<ProfileInfo> profileFromText(const std::string& text);
std::optional<PowerupsInfo> powerupsFromText(const std::string& text);
std::optional<CollectionInfo> collectionsFromText(const std::string& text);
// The member's value; 0 when the text is an object without it; none when the text is not an object.
std::optional<int32_t> timeFromText(const std::string& key, const char* member, const std::string& text);
// Fills stages 1..12 of `values` from members "<word><n>"; false when the text is not an object.
bool stageMapFromText(const std::string& key, const char* word, const std::string& text,
                      std::map<int, int32_t>& values);

}  // namespace SaveRecords
