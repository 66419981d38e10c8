/*
 * Ties the context data of aligned and rotated dimensions to its class registration and says which
 * point of a dimension it stands for. pointsOf tries the two kinds in turn and hands back an
 * address inside the matching record, so a caller that writes through it changes the dimension
 * itself.
 */
#include "KaDbAlignedDimensionObjectContextData.h"
#include "KaDbAlignedDimensionObjectContextDataImpl.h"

#include "KaDbContextDataClassMembers.h"
#include "KaDbAlignedDimension.h"
#include "KaDbAlignedDimensionImpl.h"
#include "KaDbRotatedDimension.h"
#include "KaDbRotatedDimensionImpl.h"

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbAlignedDimensionObjectContextData, KaDbDimensionObjectContextData,
                               L"AcDbAlignedDimensionObjectContextData", L"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS")

KaDbAlignedDimensionObjectContextData::KaDbAlignedDimensionObjectContextData()
    : KaDbDimensionObjectContextData(new KaDbAlignedDimensionObjectContextDataImpl)
{
}

std::vector<KaGePoint3d*> KaDbAlignedDimensionObjectContextDataImpl::pointsOf(KaDbDimension* pDimension) const
{
  if (const KaSmartPtr<KaDbAlignedDimension> pKind = KaDbAlignedDimension::cast(pDimension); !pKind.isNull())
  {
    KaDbAlignedDimensionImpl* p = KaDbAlignedDimensionImpl::getImpl(pKind.get());
    return {&p->m_defPoint};
  }
  if (const KaSmartPtr<KaDbRotatedDimension> pKind = KaDbRotatedDimension::cast(pDimension); !pKind.isNull())
  {
    KaDbRotatedDimensionImpl* p = KaDbRotatedDimensionImpl::getImpl(pKind.get());
    return {&p->m_defPoint};
  }
  // A dimension of neither kind yields an empty list, so a caller has to check the size before
  // taking the first entry.
  return {};
}
