/*
 * Registers the context data class and tells its base which points of a diametric dimension it
 * deals with.
 */
#include "KaDbDiametricDimensionObjectContextData.h"
#include "KaDbDiametricDimensionObjectContextDataImpl.h"

#include "KaDbContextDataClassMembers.h"
#include "KaDbDiametricDimension.h"
#include "KaDbDiametricDimensionImpl.h"

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbDiametricDimensionObjectContextData, KaDbDimensionObjectContextData,
                               L"AcDbDiametricDimensionObjectContextData", L"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS")

KaDbDiametricDimensionObjectContextData::KaDbDiametricDimensionObjectContextData()
    : KaDbDimensionObjectContextData(new KaDbDiametricDimensionObjectContextDataImpl)
{
}

std::vector<KaGePoint3d*> KaDbDiametricDimensionObjectContextDataImpl::pointsOf(KaDbDimension* pDimension) const
{
  if (const KaSmartPtr<KaDbDiametricDimension> pKind = KaDbDiametricDimension::cast(pDimension); !pKind.isNull())
  {
    KaDbDiametricDimensionImpl* p = KaDbDiametricDimensionImpl::getImpl(pKind.get());
    // The order gives each point its index. The addresses lead into the dimension's own record, so
    // they hold only while that dimension exists.
    return {&p->m_chordPoint, &p->m_defPoint};
  }
  // A dimension of another kind gives an empty list, so a caller cannot count on two entries.
  return {};
}
