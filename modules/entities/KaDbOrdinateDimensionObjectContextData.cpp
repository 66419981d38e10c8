/*
 * Connects the context data of an ordinate dimension with the dimension itself by giving access to
 * the points that the kind keeps.
 */
#include "KaDbOrdinateDimensionObjectContextData.h"
#include "KaDbOrdinateDimensionObjectContextDataImpl.h"

#include "KaDbContextDataClassMembers.h"
#include "KaDbOrdinateDimension.h"
#include "KaDbOrdinateDimensionImpl.h"

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbOrdinateDimensionObjectContextData, KaDbDimensionObjectContextData,
                               L"AcDbOrdinateDimensionObjectContextData", L"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS")

KaDbOrdinateDimensionObjectContextData::KaDbOrdinateDimensionObjectContextData()
    : KaDbDimensionObjectContextData(new KaDbOrdinateDimensionObjectContextDataImpl)
{
}

std::vector<KaGePoint3d*> KaDbOrdinateDimensionObjectContextDataImpl::pointsOf(KaDbDimension* pDimension) const
{
  // A dimension of another kind fails the cast and gets an empty list.
  if (const KaSmartPtr<KaDbOrdinateDimension> pKind = KaDbOrdinateDimension::cast(pDimension); !pKind.isNull())
  {
    KaDbOrdinateDimensionImpl* p = KaDbOrdinateDimensionImpl::getImpl(pKind.get());
    // These point into the dimension's own record, so writing through them changes the dimension,
    // and they last only as long as it does.
    return {&p->m_definingPoint, &p->m_leaderEnd};
  }
  return {};
}
