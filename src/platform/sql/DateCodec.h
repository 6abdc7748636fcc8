#pragma once
#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <optional>

namespace korva::oracle {

// DATE values are stored in SQLite as a 9-byte BLOB: the tag byte 'D' followed by
// the day count (days since 30/12/1899, time as the fraction) as a big-endian
// integer of its IEEE bits, flipped so that memcmp order is chronological order.
// The encoding describes itself, so a date is never guessed from text.
namespace datecodec {

constexpr int kSize = 9;
constexpr unsigned char kTag = 'D';

// Oracle's DATE range, 01/01/4713 BC to 31/12/9999 AD, in days since 30/12/1899.
constexpr double kMinDays = -2414981.0;
constexpr double kMaxDays = 2958466.0; // 01/01/10000, excluded

inline bool inRange(double days)
{
    return days >= kMinDays && days < kMaxDays;
}

inline void encode(double days, unsigned char out[kSize])
{
    std::uint64_t bits;
    std::memcpy(&bits, &days, sizeof bits);
    bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
    out[0] = kTag;
    for (int i = 0; i < 8; ++i) out[1 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
}

inline QByteArray encode(double days)
{
    unsigned char buf[kSize];
    encode(days, buf);
    return QByteArray(reinterpret_cast<const char *>(buf), kSize);
}

inline bool isDate(const void *data, int size)
{
    return size == kSize && static_cast<const unsigned char *>(data)[0] == kTag;
}

// The day count of a DATE value; nullopt for other values, and for a blob that
// only looks like a date (no date the server makes falls outside Oracle's range).
inline std::optional<double> decode(const void *data, int size)
{
    if (!isDate(data, size)) return std::nullopt;
    const auto *p = static_cast<const unsigned char *>(data);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | p[1 + i];
    bits = (bits & 0x8000000000000000ULL) ? (bits & ~0x8000000000000000ULL) : ~bits;
    double days;
    std::memcpy(&days, &bits, sizeof days);
    if (!inRange(days)) return std::nullopt;
    return days;
}

} // namespace datecodec
} // namespace korva::oracle
