#include "KaDbBaseLinetypePEImpl.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

namespace
{
KaDbLinetypeTableRecordPtr linetypeOf(const KaRxObject* pLinetype)
{
  kaCheckExtensionTarget(pLinetype, L"KaDbLinetypeTableRecord");
  KaDbLinetypeTableRecordPtr pRecord = KaDbLinetypeTableRecord::cast(pLinetype);
  if (pRecord.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"KaDbLinetypeTableRecord"));
  return pRecord;
}
} // namespace

KaString KaDbBaseLinetypePEImpl::name(const KaRxObject* pLinetype) const
{
  return linetypeOf(pLinetype)->getName();
}

int KaDbBaseLinetypePEImpl::numDashes(const KaRxObject* pLinetype) const
{
  return linetypeOf(pLinetype)->numDashes();
}

double KaDbBaseLinetypePEImpl::patternLength(const KaRxObject* pLinetype) const
{
  return linetypeOf(pLinetype)->patternLength();
}
