/*
 * Registers the context data class of the radial dimension and picks out the one point that varies
 * by scale.
 */
#include "KaDbRadialDimensionObjectContextData.h"
#include "KaDbRadialDimensionObjectContextDataImpl.h"

#include "KaDbContextDataClassMembers.h"
#include "KaDbRadialDimension.h"
#include "KaDbRadialDimensionImpl.h"

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbRadialDimensionObjectContextData, KaDbDimensionObjectContextData,
                               L"AcDbRadialDimensionObjectContextData", L"ACDB_RADIMOBJECTCONTEXTDATA_CLASS")

KaDbRadialDimensionObjectContextData::KaDbRadialDimensionObjectContextData()
    : KaDbDimensionObjectContextData(new KaDbRadialDimensionObjectContextDataImpl)
{
}

std::vector<KaGePoint3d*> KaDbRadialDimensionObjectContextDataImpl::pointsOf(KaDbDimension* pDimension) const
{
  if (const KaSmartPtr<KaDbRadialDimension> pKind = KaDbRadialDimension::cast(pDimension); !pKind.isNull())
  {
    KaDbRadialDimensionImpl* p = KaDbRadialDimensionImpl::getImpl(pKind.get());
    // A pointer into the dimension's record, not a copy: it must not outlive the dimension. A
    // dimension of another kind falls through to the empty list below.
    return {&p->m_chordPoint};
  }
  return {};
}
