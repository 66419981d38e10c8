#ifndef KA_DB_DATABASE_THUMBNAIL_H
#define KA_DB_DATABASE_THUMBNAIL_H

#include "KaRootExport.h"

#include <vector>

class KaDbDatabase;

// The drawing's preview, as drawing files keep it: a leading record, a bitmap (from its BITMAPINFOHEADER
// on), a metafile and a PNG image, each empty when there is none.
enum class KaDbThumbnailPart
{
  kHeader,
  kBmp,
  kWmf,
  kPng,
};

// The bitmap; null and size 0 without one. A preview held only as PNG is decoded into a bitmap kept until
// the next such call on the thread (the parts stay as they are); a PNG that does not decode throws 5 saying why.
KA_EXPORT const void* kadbThumbnailBitmap(const KaDbDatabase* pDb, KaUInt32& size);
// Replaces the bitmap; the leading record becomes 80 zero bytes. A null pointer with a size is 5.
KA_EXPORT void kadbSetThumbnailBitmap(KaDbDatabase* pDb, const void* pBmp, KaUInt32 size);
KA_EXPORT bool kadbRetainOriginalThumbnailBitmap(const KaDbDatabase* pDb);
KA_EXPORT void kadbSetRetainOriginalThumbnailBitmap(KaDbDatabase* pDb, bool retain);
// Each part as a file brought it, for the file module.
KA_EXPORT const std::vector<KaUInt8>& kadbThumbnailPart(const KaDbDatabase* pDb, KaDbThumbnailPart part);
KA_EXPORT void kadbSetThumbnailPart(KaDbDatabase* pDb, KaDbThumbnailPart part, std::vector<KaUInt8> bytes);

#endif
