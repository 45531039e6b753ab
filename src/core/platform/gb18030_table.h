#pragma once

#include <cstddef>

// The tables behind the Windows build's GB18030 and GBK conversions, taken from glibc's
// converters by scripts/gen-gb18030 (data/windows/gb18030_table.cpp).

// Two-byte codes: lead byte 81..FE, trail byte 40..7E or 80..FE, row by lead byte.
inline constexpr std::size_t kGb18030TwoByteTrails = 190;
inline constexpr std::size_t kGb18030TwoByteCodes = 126 * kGb18030TwoByteTrails;

// The code point of each two-byte code; 0 where GB18030 has none.
extern const char32_t kGb18030TwoByte[kGb18030TwoByteCodes];

// A bit per two-byte code (bit i % 8 of byte i / 8): set where GBK has the same character.
extern const unsigned char kGbkTwoByte[(kGb18030TwoByteCodes + 7) / 8];

// Four-byte codes below the supplementary planes, by linear index (81308130 is 0): `length`
// consecutive codes from `linear` on map to consecutive code points from `first` on.
struct Gb18030Range {
    unsigned linear;
    char32_t first;
    unsigned length;
};
extern const std::size_t kGb18030RangeCount;
extern const Gb18030Range kGb18030Ranges[];
