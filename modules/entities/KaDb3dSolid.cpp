#include "KaDb3dSolid.h"
#include "KaDb3dSolidImpl.h"

#include "KaDbEntityMembers.h"
#include "KaDbModelerGeometryDescription.h"

namespace
{
constexpr wchar_t k3dSolidName[] = L"3DSOLID";
} // namespace

template <>
struct KaDbClassDescription<KaDb3dSolid> : KaDbModelerGeometryDescription<KaDb3dSolid, k3dSolidName, true>
{
};

KA_ENTITY_DEFINE_MEMBERS(KaDb3dSolid, 38, L"AcDb3dSolid", L"3DSOLID")

KaDb3dSolid::KaDb3dSolid() : KaDbEntity(new KaDb3dSolidImpl)
{
}

KaInt16 KaDb3dSolid::modelerVersion() const
{
  assertReadEnabled();
  return KaDb3dSolidImpl::getImpl(this)->m_modelerVersion;
}

std::vector<std::pair<KaInt16, KaString>> KaDb3dSolid::modelerText() const
{
  assertReadEnabled();
  return KaDb3dSolidImpl::getImpl(this)->m_text;
}

KaResult KaDb3dSolid::setModelerText(KaInt16 version, const std::vector<std::pair<KaInt16, KaString>>& text)
{
  if ((version != 1 && version != 2) || (!text.empty() && text.front().first != 1))
    return eInvalidInput;
  for (const auto& group : text)
    if (group.first != 1 && group.first != 3)
      return eInvalidInput;
  assertWriteEnabled();
  KaDb3dSolidImpl* p = KaDb3dSolidImpl::getImpl(this);
  p->m_modelerVersion = version;
  p->m_text = text;
  // Data of a file's form no longer says the same.
  p->m_dwgBits = KaBitBinaryData();
  p->m_dwgVersion = KaDb::kDHL_Unknown;
  p->m_dataInSection = false;
  return eOk;
}

bool KaDb3dSolid::isNull() const
{
  assertReadEnabled();
  const KaDb3dSolidImpl* p = KaDb3dSolidImpl::getImpl(this);
  return p->m_text.empty() && p->m_dwgBits.bitSize() == 0 && !p->m_dataInSection;
}

KaDbObjectId KaDb3dSolid::historyId() const
{
  assertReadEnabled();
  return KaDb3dSolidImpl::getImpl(this)->m_history;
}

KaResult KaDb3dSolid::transformBy(const KaGeMatrix3d&)
{
  return eNotImplementedYet;
}

KaResult KaDb3dSolid::getGeomExtents(KaGeExtents3d&) const
{
  return eNotImplementedYet;
}

KA_ENTITY_DEFINE_FILING(KaDb3dSolid)
