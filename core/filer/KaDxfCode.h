#ifndef KA_DXF_CODE_H
#define KA_DXF_CODE_H

#include "KaRootExport.h"

// Value types of DXF group codes: how result buffers hold a group's value and how filers move it.
class KaDxfCode
{
public:
  enum Type : int
  {
    kNone = 0,          // no value the filers can move
    kName = 1,          // string
    kString = 2,        // string
    kBool = 3,          // bool
    kInt8 = 4,          // signed 8-bit
    kInt16 = 5,         // signed 16-bit
    kInt32 = 6,         // signed 32-bit
    kReal = 7,          // double
    kAngle = 8,         // double through the angle operations
    kPoint = 9,         // three doubles
    kBinaryChunk = 10,  // bytes with a count
    kLayerName = 11,    // string
    kHandle = 12,       // the handle's hexadecimal text
    kObjectId = 13,     // object reference by handle
    kSoftPointerId = 14,
    kHardPointerId = 15,
    kSoftOwnershipId = 16,
    kHardOwnershipId = 17,
    kInt64 = 18,        // signed 64-bit
  };

  // The value type of a group code; kNone for codes outside -6..479, 999..1071 and 5000..5020.
  static int _getType(int code);

  // Convenience tests over _getType.
  static constexpr bool isText(int type) { return type == kName || type == kString || type == kLayerName || type == kHandle; }
  static constexpr bool isId(int type) { return type >= kObjectId && type <= kHardOwnershipId; }
  // Bytes a value of a fixed-size type takes in a packed item list; 8 for reals, 64-bit integers and
  // every form that is held as a handle. Text and binary chunks carry their own count.
  static constexpr unsigned fixedSize(int type)
  {
    switch (type)
    {
    case kBool:
    case kInt8:
      return 1;
    case kInt16:
      return 2;
    case kInt32:
      return 4;
    case kPoint:
      return 24;
    default:
      return 8;
    }
  }
};

#endif
