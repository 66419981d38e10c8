/*
 * Reads and writes the byte blocks of a drawing's preview, which live in the database's
 * implementation object. Every access to a block goes through one helper that rejects a null
 * database and an index out of range and hands back the stored vector itself, not a copy. A
 * request for the bitmap falls back to decoding the PNG when no bitmap is stored.
 */
#include "KaDbDatabaseThumbnail.h"
#include "KaDbDatabaseImpl.h"
#include "KaError.h"
#include "KaPngDecoder.h"

namespace
{
constexpr std::size_t kLeadingRecord = 80;

KaDbDatabaseImpl* implOf(const KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaDbDatabaseImpl::getImpl(pDb);
}

std::vector<KaUInt8>& partOf(const KaDbDatabase* pDb, KaDbThumbnailPart part)
{
  const auto at = static_cast<int>(part);
  // Relies on kPng being the last enumerator: a part added after it would be refused until this
  // bound moves.
  if (at < 0 || at > static_cast<int>(KaDbThumbnailPart::kPng))
    throw KaError(eInvalidIndex);
  return implOf(pDb)->m_thumbnail[at];
}
} // namespace

const void* kadbThumbnailBitmap(const KaDbDatabase* pDb, KaUInt32& size)
{
  const std::vector<KaUInt8>* pBmp = &partOf(pDb, KaDbThumbnailPart::kBmp);
  const std::vector<KaUInt8>& png = partOf(pDb, KaDbThumbnailPart::kPng);
  if (pBmp->empty() && !png.empty())
  {
    // Kept apart from the parts: asking for the bitmap must not change what a save writes.
    thread_local std::vector<KaUInt8> made;
    made = KaPngDecoder::toBitmap(png);
    pBmp = &made;
  }
  const std::vector<KaUInt8>& bmp = *pBmp;
  size = static_cast<KaUInt32>(bmp.size());
  return bmp.empty() ? nullptr : bmp.data();
}

void kadbSetThumbnailBitmap(KaDbDatabase* pDb, const void* pBmp, KaUInt32 size)
{
  if (!pBmp && size)
    throw KaError(eInvalidInput, KaString(L"a thumbnail bitmap of no bytes"));
  const auto* pBytes = static_cast<const KaUInt8*>(pBmp);
  // Null with size 0 passes the check above and assigns an empty range, which drops the bitmap;
  // the leading record is still reset.
  partOf(pDb, KaDbThumbnailPart::kBmp).assign(pBytes, pBytes + size);
  partOf(pDb, KaDbThumbnailPart::kHeader).assign(kLeadingRecord, 0);
}

bool kadbRetainOriginalThumbnailBitmap(const KaDbDatabase* pDb)
{
  return implOf(pDb)->isStateSet(kDbRetainOriginalThumbnail);
}

void kadbSetRetainOriginalThumbnailBitmap(KaDbDatabase* pDb, bool retain)
{
  implOf(pDb)->setState(kDbRetainOriginalThumbnail, retain);
}

const std::vector<KaUInt8>& kadbThumbnailPart(const KaDbDatabase* pDb, KaDbThumbnailPart part)
{
  return partOf(pDb, part);
}

void kadbSetThumbnailPart(KaDbDatabase* pDb, KaDbThumbnailPart part, std::vector<KaUInt8> bytes)
{
  partOf(pDb, part) = std::move(bytes);
}
