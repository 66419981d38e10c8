#include "KaDbEntityHyperlinkPEImpl.h"
#include "KaError.h"
#include "KaViVezaClassTable.h"

KaDbHyperlinkCollection* KaDbEntityHyperlinkPEImpl::getHyperlinkCollection(const KaRxObject* pObject, bool /*oneOnly*/,
                                                                           bool /*ignoreBlockDefinition*/) const
{
  if (!pObject)
    throw KaError(eNullObjectPointer);
  KaRxClass* pEntity = KaViVezaClassTable::desc(L"KaDbEntity");
  if (!pObject->isKindOf(pEntity) && !pObject->isKindOf(KaViVezaClassTable::desc(L"KaDbBlockTableRecord")))
    throw KaError_NotThatKindOfClass(pObject->isA(), pEntity);
  throw KaError(eNotImplementedYet,
                KaString(L"getHyperlinkCollection waits for KaDbHyperlinkCollection and the hyperlink data of entities"));
}
