#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDwgClassMap.h"
#include "KaDwgR18IncrementalInfo.h"
#include "KaProxyClass.h"
#include "KaProxyStuff.h"

namespace
{
KaSmartPtr<KaProxyClass> proxyOf(const KaRxClass* pClass)
{
  if (auto* pProxy = dynamic_cast<const KaProxyClass*>(pClass))
    return KaSmartPtr<KaProxyClass>(const_cast<KaProxyClass*>(pProxy));
  KaSmartPtr<KaProxyClass> pRecord(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
  pRecord->copyFrom(pClass);
  return pRecord;
}
} // namespace

void kaDbTrackClass(KaDbDatabase* pDb, const KaDbObject* pObject)
{
  KaRxClass* pClass = pObject->isA();
  if (!pClass || pClass == KaDbObject::desc() || pClass == KaViVezaClassTable::desc(L"KaDbEntity"))
    throw KaError(eNoClassId);
  if (KaDbDwgClassMap::has(pClass))
    return;
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  // A proxy stands for the class it carries. One without it is being read: its data names the class by
  // its number in the list the file gave, which holds it already.
  if (const KaProxyStuff* pProxy = KaProxyStuff::of(pObject))
  {
    pClass = const_cast<KaRxClass*>(pProxy->originalClass());
    if (!pClass)
      return;
  }
  KaRxClassesDictionaryImpl& classes = pImpl->classList();
  if (classes.has(pClass->name()))
    return;
  classes.putAt(pClass->name(), proxyOf(pClass).get());
  // The file's class section no longer matches the drawing.
  if (KaDwgR18IncrementalInfo* pInfo = pImpl->m_pIncrementalInfo.get())
    pInfo->setClassesChanged();
}

void kaDbAppendClass(KaDbDatabase* pDb, int classNumber, KaProxyClass* pClass)
{
  if (!pClass)
    throw KaError(eNullObjectPointer);
  // A number from a file beyond what the format can hold must not make the list grow without bound.
  if (classNumber < 500 || classNumber > kKaDbMaxClassNumber)
    throw KaError(eOutOfRange, KaString().format(L"class number %d", classNumber));
  KaRxClassesDictionaryImpl& classes = KaDbDatabaseImpl::getImpl(pDb)->classList();
  // Numbers a file skips get records that stand for no class (no name, no objects): an object naming
  // one is refused instead of being read as some other class.
  while (static_cast<int>(classes.itemCount()) + 500 < classNumber)
  {
    KaSmartPtr<KaProxyClass> pPlaceholder(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    pPlaceholder->setNumObjects(0);
    classes.appendUnnamed(pPlaceholder.get());
  }
  if (classes.has(pClass->name()))
    classes.appendAgain(pClass->name());
  else
    classes.putAt(pClass->name(), pClass);
}

void kaDbAppendClass(KaDbDatabase* pDb, const KaRxClass* pClass, bool moveToEnd)
{
  KaRxClassesDictionaryImpl& classes = KaDbDatabaseImpl::getImpl(pDb)->classList();
  if (classes.has(pClass->name()))
  {
    if (moveToEnd)
      classes.appendAgain(pClass->name());
    return;
  }
  classes.putAt(pClass->name(), proxyOf(pClass).get());
}

KaSmartPtr<KaRxClass> kaDbGetClassAt(KaDbDatabase* pDb, const KaString& className)
{
  KaRxObjectPtr p = KaDbDatabaseImpl::getImpl(pDb)->classList().getAt(className);
  return KaSmartPtr<KaRxClass>(static_cast<KaRxClass*>(p.get()));
}

void kaDbRemoveAllClasses(KaDbDatabase* pDb)
{
  KaDbDatabaseImpl::getImpl(pDb)->classList().removeAll();
}

KaSmartPtr<KaRxDictionaryIterator> kaDbGetDrawingClasses(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  return KaDbDatabaseImpl::getImpl(pDb)->classList().newIterator(KaRx::kDictCollated);
}
