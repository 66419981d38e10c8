// Extended data seen through the object: binary data kept in its extension dictionary, and the
// geometric values of its extended data moved with it.
#include "KaDbDictionary.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbXrecord.h"
#include "KaDxfCode.h"
#include "KaError.h"
#include "KaGeMatrix3d.h"
#include "KaResBuf.h"
#include "KaXData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The most bytes put into one 310 group.
constexpr KaUInt32 kBinaryChunk = 127;
}

KaResult KaDbObject::setBinaryData(const KaString& key, const KaBinaryData& data)
{
  if (key.isEmpty())
    return eInvalidInput;
  if (!database())
    return eNoDatabase;
  try
  {
    assertWriteEnabled();
    KaSmartPtr<KaDbXrecord> pRec = createXrecord(key, KaDb::kDrcIgnore);
    KaResBufPtr pHead;
    KaResBuf* pLast = nullptr;
    // Cuts the data into groups: 300 bytes give 127, 127 and 46. Empty data gives no group, and
    // the record is set from a null chain.
    for (KaUInt32 at = 0; at < data.size(); at += kBinaryChunk)
    {
      const KaUInt32 n = std::min<KaUInt32>(kBinaryChunk, static_cast<KaUInt32>(data.size()) - at);
      KaBinaryData chunk;
      chunk.resize(n);
      std::memcpy(chunk.asArrayPtr(), data.getPtr() + at, n);
      KaResBufPtr pItem = KaResBuf::newRb(310);
      pItem->setBinaryChunk(chunk);
      if (pLast)
        pLast->setNext(pItem.get());
      else
        pHead = pItem;
      // pHead holds the chain; pLast only marks its tail, so appending does not walk the list.
      pLast = pItem.get();
    }
    return pRec->setFromRbChain(pHead.get());
  }
  catch (const KaError& e)
  {
    return e.code();
  }
}

KaResult KaDbObject::getBinaryData(const KaString& key, KaBinaryData& data) const
{
  // Emptied first, so a missing dictionary or entry gives eOk with no data, just as an empty
  // record does.
  data.resize(0);
  if (key.isEmpty())
    return eInvalidInput;
  try
  {
    assertReadEnabled();
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(extensionDictionary().openObject(KaDb::kForRead).get());
    if (pDict.isNull())
      return eOk;
    KaDbObjectPtr pEntry = pDict->getAt(key, KaDb::kForRead);
    if (pEntry.isNull())
      return eOk;
    KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::cast(pEntry.get());
    if (pRec.isNull())
      return eNotThatKindOfClass;
    KaResult res = eOk;
    KaResBufPtr pChain = pRec->rbChain(nullptr, &res);
    if (res != eOk)
      return res;
    for (const KaResBuf* p = pChain.get(); p; p = p->next().get())
    {
      // The record may hold binary groups only; another type means it was not written by
      // setBinaryData.
      if (KaDxfCode::_getType(p->restype()) != KaDxfCode::kBinaryChunk)
        return eInvalidResBuf;
      const KaBinaryData& chunk = p->getBinaryChunk();
      const KaUInt32 at = static_cast<KaUInt32>(data.size());
      data.resize(at + chunk.size());
      // An empty chunk may have a null pointer, which memcpy must not be given even for zero
      // bytes.
      if (chunk.size())
        std::memcpy(data.asArrayPtr() + at, chunk.getPtr(), chunk.size());
    }
    return eOk;
  }
  catch (const KaError& e)
  {
    data.resize(0);
    return e.code();
  }
}

void KaDbObject::xDataTransformBy(const KaGeMatrix3d& xform)
{
  assertReadEnabled();
  KaXData* pXData = m_pImpl->xDataRecord();
  if (!pXData)
    return;
  // Asked for only now, so an object without extended data need not be open for write.
  assertWriteEnabled();
  const double tol = KaGeContext::gTol.equalVector();
  KaGeVector3d axes[3];
  double lengths[3];
  for (int i = 0; i < 3; ++i)
  {
    // Column i of the matrix is the image of axis i, and its length is the scaling along that
    // axis. A column of almost no length stays as it is, which avoids a division by zero.
    axes[i] = KaGeVector3d(xform(0, i), xform(1, i), xform(2, i));
    lengths[i] = axes[i].length();
    if (lengths[i] > tol)
      axes[i] = axes[i] * (1.0 / lengths[i]);
  }
  // Compares directions only, so a plain positive scaling is no rotation, while a mirroring is, as
  // it reverses an axis.
  const bool rotated = !(axes[0].isEqualTo(KaGeVector3d::kXAxis) && axes[1].isEqualTo(KaGeVector3d::kYAxis) &&
                         axes[2].isEqualTo(KaGeVector3d::kZAxis));
  // The geometric mean of the three scalings: 2, 2, 2 gives 2, and so does 1, 1, 8. A mirroring
  // makes it negative.
  double scale = std::cbrt(lengths[0] * lengths[1] * lengths[2]);
  if (xform.det() < -1e-10)
    scale = -scale;

  KaUInt32 pos = pXData->firstItemPos();
  KaXData::Item item;
  while (pXData->nextItem(pos, item))
  {
    auto pCursor = item.getReadIterator(false);
    for (; !pCursor->atEndOfApp(); pCursor->next())
    {
      const int code = pCursor->curRestype();
      if (KaDxfCode::_getType(code) == KaDxfCode::kNone)
        break;
      switch (code)
      {
      // 1011 is a position and takes the whole transformation, translation included.
      case 1011:
        pCursor->setPoint3d(code, pCursor->getPoint3d().transformBy(xform));
        break;
      case 1012:
      case 1013:
      {
        // 1012 and 1013 are moved as vectors, so translation does not touch them. A 1013 direction
        // is left alone unless the axes turn, so scaling by itself does not change its length.
        if (code == 1013 && !rotated)
          break;
        const KaGePoint3d p = pCursor->getPoint3d();
        const KaGeVector3d v = KaGeVector3d(p.x, p.y, p.z).transformBy(xform);
        pCursor->setPoint3d(code, KaGePoint3d(v.x, v.y, v.z));
        break;
      }
      case 1041:
      case 1042:
        // Distances and scale factors take the mean scaling with its sign: 5 under a mirrored
        // uniform scaling by 2 becomes -10.
        pCursor->setDouble(code, pCursor->getDouble() * scale);
        break;
      default:
        break;
      }
    }
  }
}

void kadbDxfOutXData(KaDbDxfFiler* pFiler, const KaDbObject* pObject)
{
  if (!pFiler || !pObject)
    throw KaError(static_cast<KaResult>(420)); // "Null Ptr"
  pObject->assertReadEnabled();
  KaDbObjectImpl::getImpl(pObject)->dxfOutXData(pFiler);
}
