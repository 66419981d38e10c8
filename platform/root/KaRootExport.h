/*
 * Keeps marked symbols visible outside their shared library under hidden default visibility, and
 * names the fixed-width integer types.
 */
#ifndef KA_ROOT_EXPORT_H
#define KA_ROOT_EXPORT_H

#define KA_EXPORT __attribute__((visibility("default")))

#include <cstdint>

using KaInt8 = std::int8_t;
using KaUInt8 = std::uint8_t;
using KaInt16 = std::int16_t;
using KaUInt16 = std::uint16_t;
using KaInt32 = std::int32_t;
using KaUInt32 = std::uint32_t;
using KaInt64 = std::int64_t;
using KaUInt64 = std::uint64_t;

#endif
