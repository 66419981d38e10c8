#include "KaDbRegion.h"
#include "KaDbRegionImpl.h"

#include "KaDbEntityMembers.h"
#include "KaDbModelerGeometryDescription.h"

namespace
{
constexpr wchar_t kRegionName[] = L"REGION";
} // namespace

template <>
struct KaDbClassDescription<KaDbRegion> : KaDbModelerGeometryDescription<KaDbRegion, kRegionName, false>
{
};

KA_ENTITY_DEFINE_MEMBERS(KaDbRegion, 37, L"AcDbRegion", L"REGION")

KaDbRegion::KaDbRegion() : KaDbEntity(new KaDbRegionImpl)
{
}

KaInt16 KaDbRegion::modelerVersion() const
{
  assertReadEnabled();
  return KaDbRegionImpl::getImpl(this)->m_modelerVersion;
}

std::vector<std::pair<KaInt16, KaString>> KaDbRegion::modelerText() const
{
  assertReadEnabled();
  return KaDbRegionImpl::getImpl(this)->m_text;
}

KaResult KaDbRegion::setModelerText(KaInt16 version, const std::vector<std::pair<KaInt16, KaString>>& text)
{
  if ((version != 1 && version != 2) || (!text.empty() && text.front().first != 1))
    return eInvalidInput;
  for (const auto& group : text)
    if (group.first != 1 && group.first != 3)
      return eInvalidInput;
  assertWriteEnabled();
  KaDbRegionImpl* p = KaDbRegionImpl::getImpl(this);
  p->m_modelerVersion = version;
  p->m_text = text;
  // Data of a file's form no longer says the same.
  p->m_dwgBits = KaBitBinaryData();
  p->m_dwgVersion = KaDb::kDHL_Unknown;
  p->m_dataInSection = false;
  return eOk;
}

bool KaDbRegion::isNull() const
{
  assertReadEnabled();
  const KaDbRegionImpl* p = KaDbRegionImpl::getImpl(this);
  return p->m_text.empty() && p->m_dwgBits.bitSize() == 0 && !p->m_dataInSection;
}

KaResult KaDbRegion::transformBy(const KaGeMatrix3d&)
{
  return eNotImplementedYet;
}

KaResult KaDbRegion::getGeomExtents(KaGeExtents3d&) const
{
  return eNotImplementedYet;
}

KA_ENTITY_DEFINE_FILING(KaDbRegion)
