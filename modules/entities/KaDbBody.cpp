#include "KaDbBody.h"
#include "KaDbBodyImpl.h"

#include "KaDbEntityMembers.h"
#include "KaDbModelerGeometryDescription.h"

namespace
{
constexpr wchar_t kBodyName[] = L"BODY";
} // namespace

template <>
struct KaDbClassDescription<KaDbBody> : KaDbModelerGeometryDescription<KaDbBody, kBodyName, false>
{
};

KA_ENTITY_DEFINE_MEMBERS(KaDbBody, 39, L"AcDbBody", L"BODY")

KaDbBody::KaDbBody() : KaDbEntity(new KaDbBodyImpl)
{
}

KaInt16 KaDbBody::modelerVersion() const
{
  assertReadEnabled();
  return KaDbBodyImpl::getImpl(this)->m_modelerVersion;
}

std::vector<std::pair<KaInt16, KaString>> KaDbBody::modelerText() const
{
  assertReadEnabled();
  return KaDbBodyImpl::getImpl(this)->m_text;
}

KaResult KaDbBody::setModelerText(KaInt16 version, const std::vector<std::pair<KaInt16, KaString>>& text)
{
  if ((version != 1 && version != 2) || (!text.empty() && text.front().first != 1))
    return eInvalidInput;
  for (const auto& group : text)
    if (group.first != 1 && group.first != 3)
      return eInvalidInput;
  assertWriteEnabled();
  KaDbBodyImpl* p = KaDbBodyImpl::getImpl(this);
  p->m_modelerVersion = version;
  p->m_text = text;
  // Data of a file's form no longer says the same.
  p->m_dwgBits = KaBitBinaryData();
  p->m_dwgVersion = KaDb::kDHL_Unknown;
  p->m_dataInSection = false;
  return eOk;
}

bool KaDbBody::isNull() const
{
  assertReadEnabled();
  const KaDbBodyImpl* p = KaDbBodyImpl::getImpl(this);
  return p->m_text.empty() && p->m_dwgBits.bitSize() == 0 && !p->m_dataInSection;
}

KaResult KaDbBody::transformBy(const KaGeMatrix3d&)
{
  return eNotImplementedYet;
}

KaResult KaDbBody::getGeomExtents(KaGeExtents3d&) const
{
  return eNotImplementedYet;
}

KA_ENTITY_DEFINE_FILING(KaDbBody)
