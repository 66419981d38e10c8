#include "KaDbModelerGeometry.h"
#include "KaDbModelerGeometryImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaSatSabConverter.h"

namespace
{
// A 2013 or later file's data lies in its data store section: the file reader names an entity whose data it lacks.
KaResult dwgInData(KaDbModelerGeometry* pObject, KaDbDwgFiler* pFiler)
{
  return KaDbModelerGeometryImpl::getImpl(pObject)->dwgInData(pFiler);
}

void dwgOutData(const KaDbModelerGeometry* pObject, KaDbDwgFiler* pFiler)
{
  KaDbModelerGeometryImpl::getImpl(pObject)->dwgOutData(pFiler);
}

void dxfOutData(const KaDbModelerGeometry* pObject, KaDbDxfFiler* pFiler)
{
  KaDbModelerGeometryImpl::getImpl(pObject)->dxfOutData(pObject, pFiler);
}
} // namespace

// DXF: modeler format (70) and the text lines up to 2010, from 2007 whether it has a revision GUID (290)
// and the GUID (2). DWG: a file's form, every field in the other filers.
template <>
struct KaDbClassDescription<KaDbModelerGeometry>
{
  using Base = KaDbEntity;
  using Impl = KaDbModelerGeometryImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbModelerGeometry"),
                 kaCustom<KaDbModelerGeometry>("modeler data", dwgInData, dwgOutData, nullptr, dxfOutData));
  static_assert(kadbDescriptionIsSound(kSteps));
};

// No file names the base: only its kinds are made.
KA_CLASS_LIST_DEFINE_MEMBERS_WITH(KaDbModelerGeometry, KaDbEntity, L"AcDbModelerGeometry", L"", 0, 0, 0, L"", 0,
                                  KA_RX_NO_CONSTRUCTOR)

KaDbModelerGeometry::KaDbModelerGeometry(KaDbModelerGeometryImpl* pImpl) : KaDbEntity(pImpl)
{
}

KaInt16 KaDbModelerGeometry::modelerVersion() const
{
  assertReadEnabled();
  return KaDbModelerGeometryImpl::getImpl(this)->m_modelerVersion;
}

std::vector<std::pair<KaInt16, KaString>> KaDbModelerGeometry::modelerText() const
{
  assertReadEnabled();
  return KaDbModelerGeometryImpl::getImpl(this)->m_text;
}

KaResult KaDbModelerGeometry::setModelerText(KaInt16 version, const std::vector<std::pair<KaInt16, KaString>>& text)
{
  if ((version != 1 && version != 2) || (!text.empty() && text.front().first != 1))
    return eInvalidInput;
  for (const auto& group : text)
    if (group.first != 1 && group.first != 3)
      return eInvalidInput;
  assertWriteEnabled();
  KaDbModelerGeometryImpl* p = KaDbModelerGeometryImpl::getImpl(this);
  p->m_modelerVersion = version;
  p->m_text = text;
  // Data of a file's form no longer says the same.
  p->m_dwgBits = KaBitBinaryData();
  p->m_dwgVersion = KaDb::kDHL_Unknown;
  p->m_dataInSection = false;
  p->m_dataInDataStore = false;
  p->m_asm.clear();
  return eOk;
}

bool KaDbModelerGeometry::isNull() const
{
  assertReadEnabled();
  const KaDbModelerGeometryImpl* p = KaDbModelerGeometryImpl::getImpl(this);
  return p->m_text.empty() && p->m_dwgBits.bitSize() == 0 && !p->m_dataInSection && p->m_asm.empty();
}

void KaDbModelerGeometry::setAsmDataFromFile(const KaUInt8* pData, std::size_t size)
{
  // Given by the file module while the drawing loads: no undo, no notice.
  KaDbModelerGeometryImpl::getImpl(this)->m_asm.assign(pData, pData + size);
}

bool KaDbModelerGeometry::asmData(std::vector<KaUInt8>& data, std::string& why) const
{
  assertReadEnabled();
  const KaDbModelerGeometryImpl* p = KaDbModelerGeometryImpl::getImpl(this);
  if (!p->m_asm.empty())
  {
    data = p->m_asm;
    return true;
  }
  return p->asmFromText(data, why);
}

KaResult KaDbModelerGeometry::subTransformBy(const KaGeMatrix3d&)
{
  return eNotImplementedYet;
}

KaResult KaDbModelerGeometry::subGetGeomExtents(KaGeExtents3d&) const
{
  return eNotImplementedYet;
}

KA_ENTITY_DEFINE_FILING(KaDbModelerGeometry)
