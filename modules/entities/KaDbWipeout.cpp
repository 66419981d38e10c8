/*
 * Files a wipeout with the field steps of a raster image and gives a new one a square clip
 * boundary. The class description holds the field order once, and the constructor's defaults, the
 * DWG and DXF methods and the record's DXF reader all work from it. Each filer method asserts the
 * open state it needs before handing over.
 */
#include "KaDbWipeout.h"
#include "KaDbWipeoutImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbRasterImageSteps.h"

// An image's form under its own marker, straight after the entity's.
template <>
struct KaDbClassDescription<KaDbWipeout>
{
  using Base = KaDbEntity;
  using Impl = KaDbWipeoutImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps = kaRasterImageSteps<KaDbWipeout>(L"AcDbWipeout");
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbWipeout, KaDbRasterImage, L"AcDbWipeout", L"WIPEOUT", KaDb::kDHL_2000, 0, 2175, L"WipeOut|AutoCAD Express Tool|expresstools@autodesk.com", 0)

KaDbWipeoutImpl* KaDbWipeoutImpl::getImpl(const KaDbWipeout* pWipeout)
{
  // The cast is unchecked; it holds because the constructor gives the base class a
  // KaDbWipeoutImpl.
  return static_cast<KaDbWipeoutImpl*>(KaDbObjectImpl::getImpl(pWipeout));
}

int KaDbWipeoutImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbWipeout>(this, pFiler, groupCode, pData);
}

KaDbWipeout::KaDbWipeout() : KaDbRasterImage(new KaDbWipeoutImpl)
{
  KaDbWipeoutImpl* p = KaDbWipeoutImpl::getImpl(this);
  // Defaults come first, so that the clip values set below are the ones that last.
  kadbDescribedDefaults<KaDbWipeout>(*p);
  p->m_clipping = 1;
  p->m_clipType = kPoly;
  // Five points for four corners: the first is repeated to close the loop, and each side is 0.5 -
  // (-0.5) = 1 long.
  p->m_clip = {KaGePoint2d(-0.5, -0.5), KaGePoint2d(0.5, -0.5), KaGePoint2d(0.5, 0.5), KaGePoint2d(-0.5, 0.5),
               KaGePoint2d(-0.5, -0.5)};
}

KaResult KaDbWipeout::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbWipeout::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbWipeout::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbWipeout::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
