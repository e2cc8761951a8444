// The data store's fixed messages (code page 852).
#pragma once

#include <string_view>

#include "xbase/codepage.h"

namespace store {

using namespace xbase::literals;

// A table another workstation holds; the file name follows.
inline constexpr std::string_view kMatatja = "Más matatja!  "_852;
// A record another workstation holds.
inline constexpr std::string_view kMatatSz = "Más matat itt!"_852;
// Somebody else has the monthly table open.
inline constexpr std::string_view kBennCsucsul = "Valaki még benn csücsül!"_852;
inline constexpr std::string_view kBennCsucsulSz = "Valaki még benn csücsül !"_852;

}  // namespace store
