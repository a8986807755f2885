#pragma once

#include <string>

// The device identifier the save tests key their ciphers on (an IMEI-like number, as phones give).
inline const std::string kIdentifier = "356938035643809";
