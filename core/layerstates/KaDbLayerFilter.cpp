/*
 * Keeps a list of layer names, files it to DWG and DXF, and checks it against a database's layer
 * table. The names live in the implementation object in the order they were added, with duplicates
 * kept. The layer index asks isValid() before it builds an iterator, then reads the names through
 * layerCount() and getAt().
 */
#include "KaDbLayerFilter.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbLayerFilterImpl.h"
#include "KaDbLayerIndex.h"
#include "KaDbLayerTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbLayerFilter, KaDbFilter,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbLayerFilter), kKaRxObjAttach););

namespace
{
using Impl = KaDbLayerFilterImpl;
} // namespace

KaDbLayerFilterImpl* KaDbLayerFilterImpl::getImpl(const KaDbLayerFilter* pFilter)
{
  return static_cast<KaDbLayerFilterImpl*>(KaDbObjectImpl::getImpl(pFilter));
}

KaDbLayerFilter::KaDbLayerFilter() : KaDbFilter(new KaDbLayerFilterImpl) {}

KaRxClass* KaDbLayerFilter::indexClass() const
{
  return KaDbLayerIndex::desc();
}

bool KaDbLayerFilter::isValid(KaDbDatabase* pDb) const
{
  if (!pDb)
    pDb = database();
  if (!pDb)
    return false;
  KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(pDb->getLayerTableId().safeOpenObject(KaDb::kForRead).get());
  if (pLayers.isNull())
    return false;
  // One missing layer makes the whole filter invalid; an empty list is valid.
  for (const KaString& name : Impl::getImpl(this)->m_names)
    if (!pLayers->has(name))
      return false;
  return true;
}

void KaDbLayerFilter::add(const KaString& name)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_names.append(name);
}

void KaDbLayerFilter::remove(const KaString& name)
{
  assertWriteEnabled();
  KaArray<KaString>& names = Impl::getImpl(this)->m_names;
  for (unsigned i = 0; i < names.length(); ++i)
    if (names.at(i) == name)
    {
      // Only one occurrence goes, so a name added twice needs two calls; a name not in the list
      // changes nothing.
      names.removeAt(i);
      return;
    }
}

KaString KaDbLayerFilter::getAt(int index) const
{
  assertReadEnabled();
  // Tested before the cast, which would turn -1 into a huge unsigned index.
  if (index < 0)
    throw KaError_InvalidIndex();
  return Impl::getImpl(this)->m_names.at(static_cast<unsigned>(index));
}

int KaDbLayerFilter::layerCount() const
{
  assertReadEnabled();
  return static_cast<int>(Impl::getImpl(this)->m_names.length());
}

KaResult KaDbLayerFilter::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbFilter::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  KaArray<KaString>& names = Impl::getImpl(this)->m_names;
  const KaInt32 count = pFiler->rdInt32();
  // Checked before the list is cleared, so a bad count leaves the present names in place.
  if (count < 0)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"layer filter of %d names", static_cast<int>(count)));
  names.clear();
  for (KaInt32 i = 0; i < count; ++i)
    names.append(pFiler->rdString());
  return eOk;
}

void KaDbLayerFilter::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbFilter::dwgOutFields(pFiler);
  const KaArray<KaString>& names = Impl::getImpl(this)->m_names;
  // The count goes first because dwgInFields needs it to know how many strings to read.
  pFiler->wrInt32(static_cast<KaInt32>(names.length()));
  for (const KaString& name : names)
    pFiler->wrString(name);
}

KaResult KaDbLayerFilter::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbFilter::dxfInFields(pFiler);
  if (res != eOk)
    return res;
  if (!pFiler->atSubclassData(L"AcDbLayerFilter"))
    return eOk;
  // Each group 8 adds one name to those already held, and other groups are ignored. Unlike
  // dwgInFields, nothing is cleared first.
  KaDbFilterImpl::readOwnGroups(pFiler, [&](int code) {
    if (code == 8)
      Impl::getImpl(this)->m_names.append(pFiler->rdString());
  });
  return eOk;
}

void KaDbLayerFilter::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbFilter::dxfOutFields(pFiler);
  pFiler->wrSubclassMarker(L"AcDbLayerFilter");
  // One group 8 per name, in list order; an empty list leaves just the marker.
  for (const KaString& name : Impl::getImpl(this)->m_names)
    pFiler->wrString(8, name);
}
