/*
 * Writes a drawing's class list as a run of numbered records and reads such a run back. Both
 * directions handle the same fields in the same order, and nothing in the data marks a field, so a
 * change to one side needs the same change to the other. After the 2000 format a header with the
 * highest number comes first and each record gains five trailing integers. The writer takes its
 * version from the filer, the reader from the controller.
 */
#include "KaDbClassSection.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgFiler.h"
#include "KaDbFilerController.h"
#include "KaProxyClass.h"
#include "KaRxInit.h"

namespace
{
// The list entry of a number: null for holes and for the nameless records that fill skipped numbers.
KaRxClass* entryAt(const KaDbDatabaseFiling& filing, int number)
{
  KaRxClass* pClass = filing.classOfNumber(number);
  return pClass && !pClass->name().isEmpty() ? pClass : nullptr;
}

// Looks the class up by name in the runtime dictionary; null when it is not registered or there is
// no dictionary.
KaRxClass* registeredClass(const KaString& name)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  return pClasses ? static_cast<KaRxClass*>(pClasses->getAt(name).get()) : nullptr;
}
} // namespace

void KaDbClassSection::dwgOutClassesData(KaDbDwgFiler* pFiler)
{
  KaDbDatabase* pDb = pFiler->database();
  if (!pDb)
    throw KaError(eNoDatabase);
  const KaDbDatabaseFiling filing(pDb);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  // Numbers start at 500, so three classes end at 502 and an empty list gives 499, which skips the
  // loop below.
  int last = 499 + static_cast<int>(filing.classCount());
  if (version > KaDb::kDHL_2000)
  {
    // Trailing entries without a record are dropped, so the header names a number that is really
    // written; the reader stops on meeting it.
    while (last > 499 && !entryAt(filing, last))
      --last;
    pFiler->wrInt32(last);
    pFiler->wrBool(true);
  }
  for (int number = 500; number <= last; ++number)
  {
    KaRxClass* pEntry = entryAt(filing, number);
    if (!pEntry)
      continue;
    // A registered class supplies the record's data in preference to the list entry, which may
    // only be a record read from a file.
    KaRxClass* pRegistered = registeredClass(pEntry->name());
    const KaRxClass* pSource = pRegistered ? pRegistered : pEntry;
    int proxyFlags = pSource->proxyFlags();
    // Keeps the low 15 bits: 0x8001 is written as 0x0001.
    if (version >= 20)
      proxyFlags &= 0x7fff;
    KaString appName = pSource->appName();
    if (AppNameChangeFuncPtr pAppNameFunc = pSource->appNameCallbackPtr())
      pAppNameFunc(pSource, appName, version);
    pFiler->wrInt16(static_cast<KaInt16>(number));
    pFiler->wrInt16(static_cast<KaInt16>(proxyFlags));
    pFiler->wrString(appName);
    pFiler->wrString(pSource->name());
    pFiler->wrString(pSource->dxfName());
    // True when no class of that name is registered; the reader stores it as the was-a-proxy mark.
    pFiler->wrBool(pRegistered == nullptr);
    pFiler->wrInt16(static_cast<KaInt16>(KaProxyClass::itemClassIdOf(pSource)));
    if (version > KaDb::kDHL_2000)
    {
      const auto* pRecord = dynamic_cast<const KaProxyClass*>(pEntry);
      int maint = 0;
      const int classVersion = pSource->getClassVersion(&maint);
      // Only a KaProxyClass entry carries an object count; other entries are written with 1.
      pFiler->wrInt32(pRecord ? static_cast<KaInt32>(pRecord->numObjects()) : 1);
      pFiler->wrInt32(classVersion);
      pFiler->wrInt32(maint);
      pFiler->wrInt32(0);
      pFiler->wrInt32(0);
    }
  }
}

void KaDbClassSection::dwgInClassesData(KaDbFilerController* pController, KaDbDwgFiler* pFiler,
                                        KaUInt64 endPosition)
{
  if (!pController || !pFiler)
    throw KaError(eNullObjectPointer);
  KaDbDatabase* pDb = pController->database();
  if (!pDb)
    throw KaError(eNoDatabase);
  const KaDbDatabaseFiling filing(pDb);
  const KaDb::DwgVersion version = pController->getDwgVer();
  // Older formats have no header, so there the end position normally ends the loop.
  int max = kKaDbMaxClassNumber;
  if (version > KaDb::kDHL_2000)
  {
    max = pFiler->rdInt32();
    pFiler->rdBool();
  }
  while (pFiler->tell() < endPosition)
  {
    const int number = static_cast<KaInt16>(pFiler->rdInt16());
    KaSmartPtr<KaProxyClass> pRecord(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    pRecord->setProxyFlags(static_cast<KaInt16>(pFiler->rdInt16()));
    const KaString appName = pFiler->rdString();
    const KaString name = pFiler->rdString();
    const KaString dxfName = pFiler->rdString();
    pRecord->setAppName(appName);
    pRecord->setName(name);
    pRecord->setDxfName(dxfName);
    pRecord->setWasAProxy(pFiler->rdBool());
    // The cast undoes the sign of the 16-bit read: an id of 40000 arrives as -25536 and becomes
    // 40000 again.
    pRecord->setItemClassId(static_cast<KaUInt16>(pFiler->rdInt16()));
    if (version > KaDb::kDHL_2000)
    {
      pRecord->setNumObjects(static_cast<KaUInt32>(pFiler->rdInt32()));
      const int classVersion = pFiler->rdInt32();
      const int maint = pFiler->rdInt32();
      pRecord->setClassVersion(classVersion, maint);
      pFiler->rdInt32();
      pFiler->rdInt32();
    }
    // A number below the list's end would put the class at another number than the file's objects
    // name; one past 32767 comes out negative and would land anywhere.
    if (number < 500 || number > kKaDbMaxClassNumber)
      throw KaError(eDwgNeedsRecovery,
                    KaString().format(L"class number %d outside 500..%d", number, kKaDbMaxClassNumber));
    // Gaps are allowed, going back is not: with three classes listed, 503 or 510 passes and 502
    // fails. The count is asked anew for each record.
    if (number < 500 + static_cast<int>(filing.classCount()))
      throw KaError(eDwgNeedsRecovery, KaString().format(L"class number %d out of order", number));
    if (name.isEmpty())
      throw KaError(eDwgNeedsRecovery, KaString().format(L"class number %d without a name", number));
    pController->addClass(pRecord.get(), number);
    if (number == max)
      break;
  }
}
