#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace cte::model {

// The code the layout uses for one member of an enumeration.
template <typename Enum>
struct EnumCode {
    Enum member;
    std::string_view code;
};

// Specialised next to each enumeration with `static constexpr std::array<EnumCode<E>, N>
// table`, one entry per member in ordinal order.
template <typename Enum>
struct EnumCodes;

namespace detail {

template <typename Enum, std::size_t N>
constexpr bool inOrdinalOrder(const std::array<EnumCode<Enum>, N>& table) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(table[i].member) != i) {
            return false;
        }
    }
    return N > 0;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace detail

template <typename Enum>
constexpr std::size_t enumMemberCount() {
    static_assert(detail::inOrdinalOrder(EnumCodes<Enum>::table),
                  "the code table must list every member in ordinal order");
    return EnumCodes<Enum>::table.size();
}

// Member to layout code. A value outside the enumeration (only reachable by a cast) throws.
template <typename Enum>
constexpr std::string_view enumToCode(Enum member) {
    const auto ordinal = static_cast<std::size_t>(member);
    if (ordinal >= enumMemberCount<Enum>()) {
        throw std::out_of_range("Valor fora da enumeração.");
    }
    return EnumCodes<Enum>::table[ordinal].code;
}

// Layout code to member, ignoring ASCII case; where two members share a code the first one
// wins, and an unknown code gives the first member.
template <typename Enum>
constexpr Enum enumFromCode(std::string_view code) {
    for (std::size_t i = 0; i < enumMemberCount<Enum>(); ++i) {
        if (detail::equalsIgnoringAsciiCase(EnumCodes<Enum>::table[i].code, code)) {
            return EnumCodes<Enum>::table[i].member;
        }
    }
    return EnumCodes<Enum>::table[0].member;
}

}  // namespace cte::model
