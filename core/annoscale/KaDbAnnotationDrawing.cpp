/*
 * Decides, for a drawing call, which annotation scale applies, which context data an object is
 * drawn with and by what ratio. The current scale is found first, from the viewport or else from
 * the drawing, and the object's data for that scale is asked for. Without such data, the
 * visibility settings decide whether the object's default data stands in or the object is not
 * drawn. The database comes from the draw object's context, and without one there is no scale and
 * nothing to draw.
 */
#include "KaDbAnnotationDrawing.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbLayout.h"
#include "KaDbObjectContextManager.h"
#include "KaDbObjectContextPE.h"
#include "KaDbScale.h"
#include "KaGiViewportDraw.h"
#include "KaResBuf.h"

#include <cmath>

namespace
{
// Regenerations of these types and below draw for a view; above 4 every annotative object is drawn.
constexpr int kLastViewRegen = 5;
constexpr int kLastFilteredRegen = 4;

KaDbDatabase* databaseOf(const KaGiWorldDraw* pDraw)
{
  return pDraw ? dynamic_cast<KaDbDatabase*>(pDraw->context()) : nullptr;
}

KaDbObjectContextCollection* scalesOf(KaDbDatabase* pDb)
{
  return kadbObjectContextManager(pDb)->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
}

// Throws instead of returning null, so callers use the extension without a check.
KaDbObjectContextPE& contextPEOf(const KaDbObject* pObject)
{
  KaDbObjectContextPE* pPE = KaDbObjectContextPE::of(pObject);
  if (!pPE)
    throw KaError(eNotThatKindOfClass, KaString(L"no context extension"));
  return *pPE;
}

// With TILEMODE on, the drawing's own flag counts. Otherwise the flag is the layout's, reached
// through the paper space block record; if the record or the layout does not open, the drawing's
// flag is used again.
bool allAnnotationsVisible(KaDbDatabase* pDb)
{
  if (pDb->getTILEMODE())
    return pDb->getANNOALLVISIBLE();
  KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().openObject(KaDb::kForRead).get());
  if (pSpace.isNull())
    return pDb->getANNOALLVISIBLE();
  KaDbLayoutPtr pLayout = KaDbLayout::cast(pSpace->getLayoutId().openObject(KaDb::kForRead).get());
  return pLayout.isNull() ? pDb->getANNOALLVISIBLE() : pLayout->annoAllVisible();
}
} // namespace

KaSmartPtr<KaDbAnnotationScale> kadbGetCurrentContext(const KaGiWorldDraw* pDraw, const KaDbObject* pObject)
{
  KaDbDatabase* pDb = databaseOf(pDraw);
  if (!pDb)
    return KaSmartPtr<KaDbAnnotationScale>();
  KaDbObjectContextCollection* pScales = scalesOf(pDb);
  if (!pScales)
    return KaSmartPtr<KaDbAnnotationScale>();
  KaDbObjectContextPtr pContext;
  const auto* pViewportDraw = dynamic_cast<const KaGiViewportDraw*>(pDraw);
  // The viewport's scale counts only for regeneration types up to 5, with TILEMODE off and a
  // handle that is not zero.
  if (pViewportDraw && pDraw->regenType() <= kLastViewRegen && !pDb->getTILEMODE())
    if (const KaUInt64 handle = pViewportDraw->annotationScaleHandle())
    {
      const KaDbObjectId id = pDb->getKaDbObjectId(KaDbHandle(handle));
      // A handle that leads to no object is passed over and the current scale applies below; an
      // object of another class throws.
      if (KaDbObjectPtr pObjectThere = id.isValid() ? id.openObject(KaDb::kForRead) : KaDbObjectPtr(); !pObjectThere.isNull())
      {
        KaDbScalePtr pScale = KaDbScale::cast(pObjectThere.get());
        if (pScale.isNull())
          throw KaError(eNotThatKindOfClass, KaString(L"the viewport's annotation scale"));
        pContext = pScales->getContext(pScale->scaleName());
      }
    }
  // Also reached when the collection does not know the viewport scale's name.
  if (pContext.isNull())
    pContext = pScales->currentContext(pObject);
  return KaDbAnnotationScale::cast(pContext.get());
}

bool kadbGetContextDataAndScale(const KaGiWorldDraw* pDraw, const KaDbObject* pObject,
                                KaSmartPtr<KaDbAnnotScaleObjectContextData>& pData, double* pRatio, bool ratioForDefault)
{
  // Fetched before the database is checked, so an object without the extension throws even when
  // there is no database.
  KaDbObjectContextPE& pe = contextPEOf(pObject);
  KaDbDatabase* pDb = databaseOf(pDraw);
  if (!pDb)
    return false;
  const KaString collection(KADB_ANNOTATIONSCALES_COLLECTION);
  // pData is assigned only when a scale applies, so it has to come in null: a value already in it
  // would be taken as the data found.
  if (KaSmartPtr<KaDbAnnotationScale> pContext = kadbGetCurrentContext(pDraw, pObject); !pContext.isNull())
    pData = KaDbAnnotScaleObjectContextData::cast(pe.getContextData(pObject, pContext.get()).get());
  if (pData.isNull())
  {
    bool shown = allAnnotationsVisible(pDb) || pDraw->regenType() > kLastFilteredRegen;
    // The object's own wish is asked for only when neither the visibility flag nor a regeneration
    // type above 4 has settled the matter.
    if (!shown)
    {
      KaDbAnnotativeObjectPE* pAnnotative = KaDbAnnotativeObjectPE::of(pObject);
      if (!pAnnotative)
        throw KaError(eNotThatKindOfClass, KaString(L"no annotative-object extension"));
      shown = pAnnotative->forceAnnoAllVisible(pObject);
    }
    if (!shown)
      return false;
    pData = KaDbAnnotScaleObjectContextData::cast(pe.getDefaultContextData(pObject, collection).get());
    if (pData.isNull())
      return false;
  }
  if (pRatio)
  {
    *pRatio = 1.0;
    double scale = 0.0;
    // The ratio stays 1.0 for default data unless ratioForDefault is set, and also when the scale
    // cannot be read or is too near zero to divide by. With a default scale of 1.0 and a data
    // scale of 0.5 it becomes 2.0.
    if ((ratioForDefault || !pData->isDefaultContextData()) && pData->getScale(scale) == eOk && std::fabs(scale) > 1e-10)
    {
      double defaultScale = 1.0;
      KaSmartPtr<KaDbAnnotScaleObjectContextData> pDefault =
          KaDbAnnotScaleObjectContextData::cast(pe.getDefaultContextData(pObject, collection).get());
      // A default without a readable scale counts as 1.0, so the ratio is then one over the data's
      // scale.
      if (pDefault.isNull() || pDefault->getScale(defaultScale) != eOk)
        defaultScale = 1.0;
      *pRatio = defaultScale / scale;
    }
  }
  return true;
}

bool kadbIsPaperOriented(const KaDbObject* pObject)
{
  if (!pObject)
    return false;
  KaResBufPtr pData = pObject->xData(L"AcadAnnoPO");
  if (pData.isNull())
    return false;
  // The first item of the chain is the application's name, so the mark is looked for in the
  // second.
  KaResBufPtr pFirst = pData->next();
  return !pFirst.isNull() && pFirst->restype() == 1070 && pFirst->getInt16() == 1;
}
