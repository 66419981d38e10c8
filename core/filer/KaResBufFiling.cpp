#include "KaResBufFiling.h"
#include "KaCmColor.h"
#include "KaDbDwgFiler.h"
#include "KaDxfValueKind.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int kColorCode = 5011;

// Byte counts come from the data: read in pieces, so a damaged count runs into the filer's end of
// data instead of into one huge allocation.
constexpr KaUInt32 kChunk = 64 * 1024;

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
  if (code < std::numeric_limits<KaInt16>::min() || code > std::numeric_limits<KaInt16>::max())
    throw KaError(eInvalidGroupCode);

  // Ids are resolved before anything is written, so a failure leaves no half record behind.
  KaDbObjectId id;
  if (type == KaDxfCode::kHandle || (KaDxfCode::isId(type) && type != KaDxfCode::kObjectId))
    id = pRb->getObjectId(pFiler->database());

  pFiler->wrInt16(static_cast<KaInt16>(code));
  kaVisitDxfValueKind(type, [&](auto kind) {
    using K = decltype(kind);
    if constexpr (K::kType == KaDxfCode::kNone)
    {
      if (code == kColorCode)
        pRb->getColor().dwgOut(pFiler);
    }
    else if constexpr (K::kType == KaDxfCode::kBinaryChunk)
    {
      const KaBinaryData& bytes = pRb->getBinaryChunk();
      pFiler->wrInt32(static_cast<KaInt32>(bytes.length()));
      pFiler->wrBytes(bytes.data(), bytes.length());
    }
    // A handle's text goes as a soft pointer, a plain reference as its bare handle.
    else if constexpr (K::kType == KaDxfCode::kHandle)
      pFiler->wrSoftPointerId(id);
    else if constexpr (K::kType == KaDxfCode::kObjectId)
      pFiler->wrDbHandle(pRb->getHandle());
    else if constexpr (K::kIsId)
      K::write(pFiler, id);
    else
      K::write(pFiler, K::get(*pRb));
  });
}

KaResBufPtr readResBuf(KaDbDwgFiler* pFiler)
{
  if (!pFiler)
    throw KaError(eNullObjectPointer);
  const int code = pFiler->rdInt16();
  const int type = KaDxfCode::_getType(code);
  // A code without a value type was written without a value, and comes back the same way.
  KaResBufPtr pRb = KaResBuf::newRb(code);
  kaVisitDxfValueKind(type, [&](auto kind) {
    using K = decltype(kind);
    if constexpr (K::kType == KaDxfCode::kNone)
    {
      if (code == kColorCode)
      {
        KaCmColor color;
        color.dwgIn(pFiler);
        pRb->setColor(color);
      }
    }
    else if constexpr (K::kType == KaDxfCode::kBinaryChunk)
    {
      KaBinaryData bytes;
      readBytes(pFiler, pFiler->rdInt32(), bytes);
      pRb->setBinaryChunk(bytes);
    }
    else if constexpr (K::kType == KaDxfCode::kHandle)
      pRb->setObjectId(pFiler->rdSoftPointerId());
    else if constexpr (K::kType == KaDxfCode::kObjectId)
      pRb->setHandle(pFiler->rdDbHandle());
    else
      K::set(*pRb, K::read(pFiler));
  });
  return pRb;
}
