/*
 * Files one result buffer as a 16-bit group code followed by its value, and reads it back. The
 * value's type is not stored: both directions derive it from the code through KaDxfCode::_getType,
 * so the two switches must stay matched case by case. A type changed on one side only would shift
 * everything read after it. Both functions work on a single buffer and follow no chain.
 */
#include "KaResBufFiling.h"
#include "KaCmColor.h"
#include "KaDbDwgFiler.h"
#include "KaDxfCode.h"

#include <algorithm>
#include <limits>

namespace
{
// This code has no value type of its own (kNone) but still carries a color, so both switches test
// for it inside the kNone case.
constexpr int kColorCode = 5011;

// Byte counts come from the data: read in pieces, so a damaged count runs into the filer's end of
// data instead of into one huge allocation.
constexpr KaUInt32 kChunk = 64 * 1024;

// Grows the array just ahead of each read. A count of 150000 is read as 65536, 65536 and 18928
// bytes; a count of 0 makes no read and leaves the array as it came.
void readBytes(KaDbDwgFiler* pFiler, KaInt32 count, KaBinaryData& bytes)
{
  if (count < 0)
    throw KaError(eInvalidInput, KaString(L"negative byte count"));
  KaUInt32 done = 0;
  const KaUInt32 total = static_cast<KaUInt32>(count);
  while (done < total)
  {
    const KaUInt32 n = std::min(kChunk, total - done);
    bytes.resize(done + n);
    pFiler->rdBytes(bytes.asArrayPtr() + done, n);
    done += n;
  }
}
} // namespace

void writeResBuf(KaDbDwgFiler* pFiler, const KaResBuf* pRb)
{
  if (!pFiler || !pRb)
    throw KaError(eNullObjectPointer);
  const int code = pRb->restype();
  const int type = KaDxfCode::_getType(code);
  // The code is stored in 16 bits; 70000, for example, is refused here because the cast below
  // would change it to another code.
  if (code < std::numeric_limits<KaInt16>::min() || code > std::numeric_limits<KaInt16>::max())
    throw KaError(eInvalidGroupCode);

  // Ids are resolved before anything is written, so a failure leaves no half record behind.
  KaDbObjectId id;
  // kObjectId is left out because its case writes the buffer's handle as it is and needs no
  // database to resolve it.
  if (type == KaDxfCode::kHandle || (KaDxfCode::isId(type) && type != KaDxfCode::kObjectId))
    id = pRb->getObjectId(pFiler->database());

  pFiler->wrInt16(static_cast<KaInt16>(code));
  switch (type)
  {
  case KaDxfCode::kNone:
    if (code == kColorCode)
      pRb->getColor().dwgOut(pFiler);
    break;
  case KaDxfCode::kName:
  case KaDxfCode::kString:
  case KaDxfCode::kLayerName:
    pFiler->wrString(pRb->getString());
    break;
  case KaDxfCode::kBool:
    pFiler->wrBool(pRb->getBool());
    break;
  case KaDxfCode::kInt8:
    pFiler->wrInt8(pRb->getInt8());
    break;
  case KaDxfCode::kInt16:
    pFiler->wrInt16(pRb->getInt16());
    break;
  case KaDxfCode::kInt32:
    pFiler->wrInt32(pRb->getInt32());
    break;
  case KaDxfCode::kInt64:
    pFiler->wrInt64(pRb->getInt64());
    break;
  case KaDxfCode::kReal:
  case KaDxfCode::kAngle:
    pFiler->wrDouble(pRb->getDouble());
    break;
  case KaDxfCode::kPoint:
    pFiler->wrPoint3d(pRb->getPoint3d());
    break;
  // The length goes first, as readResBuf() needs it to know how many bytes to take.
  case KaDxfCode::kBinaryChunk:
  {
    const KaBinaryData& bytes = pRb->getBinaryChunk();
    pFiler->wrInt32(static_cast<KaInt32>(bytes.length()));
    pFiler->wrBytes(bytes.data(), bytes.length());
    break;
  }
  // A handle type is filed as a soft pointer reference, so filers that follow references see it;
  // kObjectId below goes out as a plain handle value.
  case KaDxfCode::kHandle:
  case KaDxfCode::kSoftPointerId:
    pFiler->wrSoftPointerId(id);
    break;
  case KaDxfCode::kObjectId:
    pFiler->wrDbHandle(pRb->getHandle());
    break;
  case KaDxfCode::kHardPointerId:
    pFiler->wrHardPointerId(id);
    break;
  case KaDxfCode::kSoftOwnershipId:
    pFiler->wrSoftOwnershipId(id);
    break;
  case KaDxfCode::kHardOwnershipId:
    pFiler->wrHardOwnershipId(id);
    break;
  default:
    break;
  }
}

// The code read first picks both the new buffer and the filer call for its value. Errors thrown by
// the filer pass through, and the caller then gets no buffer.
KaResBufPtr readResBuf(KaDbDwgFiler* pFiler)
{
  if (!pFiler)
    throw KaError(eNullObjectPointer);
  const int code = pFiler->rdInt16();
  const int type = KaDxfCode::_getType(code);
  // A code without a value type was written without a value, and comes back the same way.
  KaResBufPtr pRb = KaResBuf::newRb(code);
  switch (type)
  {
  case KaDxfCode::kNone:
    if (code == kColorCode)
    {
      KaCmColor color;
      color.dwgIn(pFiler);
      pRb->setColor(color);
    }
    break;
  case KaDxfCode::kName:
  case KaDxfCode::kString:
  case KaDxfCode::kLayerName:
    pRb->setString(pFiler->rdString());
    break;
  case KaDxfCode::kBool:
    pRb->setBool(pFiler->rdBool());
    break;
  case KaDxfCode::kInt8:
    pRb->setInt8(pFiler->rdInt8());
    break;
  case KaDxfCode::kInt16:
    pRb->setInt16(pFiler->rdInt16());
    break;
  case KaDxfCode::kInt32:
    pRb->setInt32(pFiler->rdInt32());
    break;
  case KaDxfCode::kInt64:
    pRb->setInt64(pFiler->rdInt64());
    break;
  case KaDxfCode::kReal:
  case KaDxfCode::kAngle:
    pRb->setDouble(pFiler->rdDouble());
    break;
  case KaDxfCode::kPoint:
    pRb->setPoint3d(pFiler->rdPoint3d());
    break;
  case KaDxfCode::kBinaryChunk:
  {
    KaBinaryData bytes;
    readBytes(pFiler, pFiler->rdInt32(), bytes);
    pRb->setBinaryChunk(bytes);
    break;
  }
  // Comes back as an object id for both types, matching the soft pointer that writeResBuf() wrote.
  case KaDxfCode::kHandle:
  case KaDxfCode::kSoftPointerId:
    pRb->setObjectId(pFiler->rdSoftPointerId());
    break;
  case KaDxfCode::kObjectId:
    pRb->setHandle(pFiler->rdDbHandle());
    break;
  case KaDxfCode::kHardPointerId:
    pRb->setObjectId(pFiler->rdHardPointerId());
    break;
  case KaDxfCode::kSoftOwnershipId:
    pRb->setObjectId(pFiler->rdSoftOwnershipId());
    break;
  case KaDxfCode::kHardOwnershipId:
    pRb->setObjectId(pFiler->rdHardOwnershipId());
    break;
  default:
    break;
  }
  return pRb;
}
