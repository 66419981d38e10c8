/*
 * Ties context data to an annotation scale by the id of its scale object and carries that id
 * through DWG and DXF. The id is what gets saved; the context pointer is a cache, found again from
 * the id through the scale's name and the drawing's collection of annotation scales. Loading and
 * setContext therefore have to keep the two in step. The public class checks read or write access
 * and then works on the fields of its implementation object.
 */
#include "KaDbAnnotScaleObjectContextData.h"

#include "KaDbAnnotScaleObjectContextDataImpl.h"
#include "KaDbContextDataClassMembers.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbObjectContextCollection.h"
#include "KaDbObjectContextManager.h"
#include "KaDbProxySave.h"
#include "KaDbScale.h"

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbAnnotScaleObjectContextData, KaDbObjectContextData,
                               L"AcDbAnnotScaleObjectContextData", L"ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS")

KaDbAnnotScaleObjectContextDataImpl* KaDbAnnotScaleObjectContextDataImpl::getImpl(
    const KaDbAnnotScaleObjectContextData* pData)
{
  return static_cast<KaDbAnnotScaleObjectContextDataImpl*>(KaDbObjectImpl::getImpl(pData));
}

// The base's fields come first and the scale id after them, the order dwgOutContextData writes;
// changing one side alone would misalign the stream. If the base fails, the id stays as it was.
KaResult KaDbAnnotScaleObjectContextDataImpl::dwgInContextData(KaDbDwgFiler* pFiler)
{
  if (const KaResult res = KaDbObjectContextDataImpl::dwgInContextData(pFiler); res != eOk)
    return res;
  m_scaleId = pFiler->rdHardPointerId();
  return eOk;
}

void KaDbAnnotScaleObjectContextDataImpl::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  KaDbObjectContextDataImpl::dwgOutContextData(pFiler);
  pFiler->wrHardPointerId(m_scaleId);
}

KaDbObjectContextPtr KaDbAnnotScaleObjectContextDataImpl::lookUpContext() const
{
  KaDbScalePtr pScale = KaDbScale::cast(m_scaleId.openObject(KaDb::kForRead).get());
  if (pScale.isNull())
    return KaDbObjectContextPtr();
  // The manager is that of the database the scale id belongs to, so the context found is of the
  // same drawing as the scale.
  KaDbObjectContextManager* pManager = kadbObjectContextManager(m_scaleId.database());
  KaDbObjectContextCollection* pCollection =
      pManager ? pManager->contextCollection(KADB_ANNOTATIONSCALES_COLLECTION) : nullptr;
  return pCollection ? pCollection->getContext(pScale->scaleName()) : KaDbObjectContextPtr();
}

void KaDbAnnotScaleObjectContextDataImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType,
                                                         KaDb::DwgVersion version)
{
  KaDbObjectContextDataImpl::composeForLoad(pObject, saveType, version);
  if (!m_scaleId.isNull())
    m_pContext = lookUpContext();
}

bool KaDbAnnotScaleObjectContextDataImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType,
                                                          KaDb::DwgVersion version)
{
  if (version <= KaDb::kDHL_R14)
    return kadbSaveBefore2000(pObject, saveType, version);
  return KaDbObjectContextDataImpl::decomposeObject(pObject, saveType, version);
}

KaDbAnnotScaleObjectContextData::KaDbAnnotScaleObjectContextData()
    : KaDbObjectContextData(new KaDbAnnotScaleObjectContextDataImpl)
{
}

KaDbAnnotScaleObjectContextData::KaDbAnnotScaleObjectContextData(KaDbAnnotScaleObjectContextDataImpl* pImpl)
    : KaDbObjectContextData(pImpl)
{
}

KaResult KaDbAnnotScaleObjectContextData::getScale(double& scale) const
{
  assertReadEnabled();
  // Opening and casting are separate steps so that an object that does not open gives an error
  // code, while one of another class throws.
  KaDbObjectPtr pObject = KaDbAnnotScaleObjectContextDataImpl::getImpl(this)->m_scaleId.openObject(KaDb::kForRead);
  if (pObject.isNull())
    return eNullObjectPointer;
  KaDbScalePtr pScale = KaDbScale::cast(pObject.get());
  if (pScale.isNull())
    throw KaError(eNotThatKindOfClass);
  scale = pScale->scale();
  return eOk;
}

KaDbObjectId KaDbAnnotScaleObjectContextData::scaleId() const
{
  assertReadEnabled();
  return KaDbAnnotScaleObjectContextDataImpl::getImpl(this)->m_scaleId;
}

KaDbObjectContextPtr KaDbAnnotScaleObjectContextData::context() const
{
  assertReadEnabled();
  KaDbAnnotScaleObjectContextDataImpl* pImpl = KaDbAnnotScaleObjectContextDataImpl::getImpl(this);
  // Fills the cache on first use, even though the method is const. A lookup that finds nothing
  // leaves the cache null, so the next call tries again.
  if (pImpl->m_pContext.isNull() && !pImpl->m_scaleId.isNull())
    pImpl->m_pContext = pImpl->lookUpContext();
  return pImpl->m_pContext;
}

void KaDbAnnotScaleObjectContextData::setContext(const KaDbObjectContext* pContext)
{
  KaDbObjectContextData::setContext(pContext);
  // Relies on the context's identifier being its scale's KaDbStub pointer held as an integer, as
  // KaDbAnnotationScale::uniqueIdentifier returns it. A null context clears the id.
  KaDbAnnotScaleObjectContextDataImpl::getImpl(this)->m_scaleId =
      KaDbObjectId(pContext ? reinterpret_cast<KaDbStub*>(pContext->uniqueIdentifier()) : nullptr);
}

KaInt16 KaDbAnnotScaleObjectContextData::dxfOutVersion(KaInt16 stored, KaDb::DwgVersion version)
{
  if (version > KaDb::kDHL_2007)
    return 4;
  // A stored 4 written to a 2007 file becomes 3, while a stored 2 stays 2.
  return stored <= 3 ? stored : KaInt16(3);
}

namespace
{
// Items up to the next subclass marker or extended data, handed to the reader (false: not taken).
template <typename Read>
void readToSubclassEnd(KaDbDxfFiler* pFiler, Read read)
{
  while (!pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    // In DXF, 100 opens the next subclass, 1001 extended data, 102 a group and 0 the next object;
    // none of them belongs to the current section.
    if (code == 100 || code == 1001 || code == 102 || code == 0 || code < 0)
    {
      // The item is put back so that the caller's next atSubclassData can still see the marker.
      pFiler->pushBackItem();
      return;
    }
    read(code);
  }
}
} // namespace

// Reads the two sections in the order dxfOutFields writes them. A missing section ends the reading
// with eOk and leaves the fields not yet reached as they were.
KaResult KaDbAnnotScaleObjectContextData::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  if (const KaResult res = KaDbObject::dxfInFields(pFiler); res != eOk)
    return res;
  KaDbAnnotScaleObjectContextDataImpl* pImpl = KaDbAnnotScaleObjectContextDataImpl::getImpl(this);
  if (!pFiler->atSubclassData(L"AcDbObjectContextData"))
    return eOk;
  readToSubclassEnd(pFiler, [&](int code) {
    if (code == 70)
      pImpl->m_version = pFiler->rdInt16();
    else if (code == 290)
      pImpl->m_isDefault = pFiler->rdBool();
  });
  if (!pFiler->atSubclassData(L"AcDbAnnotScaleObjectContextData"))
    return eOk;
  // Once the scale section is there, its first item must be the scale id; a section that is empty
  // or starts otherwise is an error.
  if (pFiler->atEOF() || pFiler->nextItem() != 340)
    return KaResult(69); // bad DXF sequence
  pImpl->m_scaleId = pFiler->rdObjectId();
  // The cached context belongs to the previous id; dropping it makes context() look up the one for
  // the id just read.
  pImpl->m_pContext.release();
  return eOk;
}

void KaDbAnnotScaleObjectContextData::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dxfOutFields(pFiler);
  KaDbAnnotScaleObjectContextDataImpl* pImpl = KaDbAnnotScaleObjectContextDataImpl::getImpl(this);
  // The adjusted version is also kept in the data, so it is the starting point of the next save: a
  // stored 4 is 3 after writing a 2007 file.
  pImpl->m_version = dxfOutVersion(pImpl->m_version, pFiler->dwgVersion());
  pFiler->wrSubclassMarker(L"AcDbObjectContextData");
  pFiler->wrInt16(70, pImpl->m_version);
  pFiler->wrBool(290, pImpl->m_isDefault);
  pFiler->wrSubclassMarker(L"AcDbAnnotScaleObjectContextData");
  pFiler->wrObjectId(340, pImpl->m_scaleId);
}
