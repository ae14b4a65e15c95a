#pragma once

#include <cstdint>

// Integers as the xBase files store them: little-endian in tables, big-endian in FoxPro memo
// files.
namespace db::dbf {

inline std::uint32_t readLittleEndian(const std::uint8_t* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

inline void writeLittleEndian(std::uint32_t value, std::uint8_t* bytes, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

inline std::uint32_t readBigEndian(const std::uint8_t* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

inline void writeBigEndian(std::uint32_t value, std::uint8_t* bytes, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
    }
}

}  // namespace db::dbf
