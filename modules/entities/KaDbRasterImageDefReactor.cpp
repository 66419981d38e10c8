/*
 * Files the small object that links an image to its definition, with one step table behind its
 * defaults, DWG filing and DXF filing. The image is not a table field: DXF output writes the
 * owner's id, while DXF input catches group 330 in dxfReadOwn and keeps it in m_image. After the
 * described read, dxfInFields turns that id into the owner if the object still has none.
 */
#include "KaDbRasterImageDefReactor.h"
#include "KaDbRasterImageDefReactorImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
// The image again (its owner) in DXF.
void dxfOutImage(const KaDbRasterImageDefReactor* pReactor, KaDbDxfFiler* pFiler)
{
  // Takes the owner, not m_image, so an id kept from an earlier DXF read does not reach the
  // output.
  pFiler->wrObjectId(330, pReactor->ownerId());
}
} // namespace

// DXF: class version and the image; DWG: the class version (the image is its owner).
template <>
struct KaDbClassDescription<KaDbRasterImageDefReactor>
{
  using Base = KaDbObject;
  using Impl = KaDbRasterImageDefReactorImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRasterImageDefReactor"),
                 kaField<&Impl::m_classVersion, 90, KaDbDwgOp::kInt32>("class version", 2),
                 kaCustom<KaDbRasterImageDefReactor>("image", nullptr, nullptr, nullptr, dxfOutImage));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbRasterImageDefReactor, KaDbObject, L"AcDbRasterImageDefReactor", L"IMAGEDEF_REACTOR", KaDb::kDHL_R14, 0, 1, L"ISM", 0)

KaDbRasterImageDefReactorImpl* KaDbRasterImageDefReactorImpl::getImpl(const KaDbRasterImageDefReactor* pObject)
{
  return static_cast<KaDbRasterImageDefReactorImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbRasterImageDefReactorImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbRasterImageDefReactor>(this, pFiler, groupCode, pData);
}

bool KaDbRasterImageDefReactorImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // False leaves the group unclaimed; only 330 belongs to this class outside the table.
  if (groupCode != 330)
    return false;
  m_image = pFiler->rdObjectId();
  return true;
}

KaDbRasterImageDefReactor::KaDbRasterImageDefReactor() : KaDbObject(new KaDbRasterImageDefReactorImpl)
{
  // The table's class version of 2 repeats the initializer in the record, so change both together.
  kadbDescribedDefaults<KaDbRasterImageDefReactor>(*KaDbRasterImageDefReactorImpl::getImpl(this));
}

KaResult KaDbRasterImageDefReactor::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbRasterImageDefReactor::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbRasterImageDefReactor::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbRasterImageDefReactorImpl* p = KaDbRasterImageDefReactorImpl::getImpl(this);
  // Cleared first, or an id from an earlier read could become the owner when this input has no
  // group 330.
  p->m_image = KaDbObjectId();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // A file that names the image only after the marker: the image is the owner.
  // (A file read sets owners itself, before the object has its id.)
  if (res == eOk && !objectId().isNull() && ownerId().isNull() && !p->m_image.isNull())
    setOwnerId(p->m_image);
  // A failed read is passed on as it is, with the owner untouched even if group 330 had been read.
  return res;
}

void KaDbRasterImageDefReactor::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
