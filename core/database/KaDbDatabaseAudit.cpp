// The audit of the database object itself: its default tables and dictionaries, every stored header
// variable, the current plot style, the coordinate-system references, DIMLFAC, the layout dictionary and the
// variable dictionary; and the final audit of the viewport-entity table.

#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbEntitiesModule.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbTablesAudit.h"
#include "KaDbUtils.h"
#include "KaRxDynamicLinker.h"
#include "KaDbLayoutLinksAudit.h"
#include "KaRxInit.h"
#include "KaSysVarAuditor.h"

#include <cmath>

namespace
{
// A finding of the tail of the header audit: printed at once, counted with the others at the end.
struct TailReport
{
  KaDbDatabase* pDb;
  KaDbAuditInfo* pAudit;
  int errors = 0;

  template <class... Args>
  KaString text(unsigned int code, Args... args) const
  {
    return kaDbAuditMessage(pDb, pAudit, code, args...);
  }
  void report(const KaString& owner, const KaString& value, const KaString& error, const KaString& fix)
  {
    ++errors;
    pAudit->printError(owner, value, error, fix);
  }
  // Adds the tail's count to the context's: also when a later step throws, nothing printed goes uncounted.
  ~TailReport()
  {
    if (!errors)
      return;
    pAudit->errorsFound(errors);
    if (pAudit->fixErrors())
      pAudit->errorsFixed(errors);
  }
};

KaRxClass* classNamed(const wchar_t* name)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  return pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(name)).get()) : nullptr;
}

bool isCarried(const KaDbObject* pObject)
{
  return pObject && pObject->isA() && pObject->isA()->name().find(L"KaDbDxfRaw") == 0;
}

// The first live dictionary that nothing owns.
KaDbObjectId rootDictionaryOf(KaDbDatabase* pDb)
{
  for (const KaDbObjectId& id : KaDbUtils::liveObjectIds(pDb))
  {
    if (id.objectClass() != KaDbDictionary::desc() || id.isErased())
      continue;
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
    if (!pObject.isNull() && pObject->ownerId().isNull())
      return id;
  }
  return KaDbObjectId();
}

bool isMlineStyle(const KaDbObject* pObject)
{
  const KaRxClass* pClass = classNamed(L"AcDbMlineStyle");
  return pObject && pClass && pObject->isKindOf(pClass);
}

KaDbObjectPtr openOrNull(const KaDbObjectId& id, KaDb::OpenMode mode)
{
  if (id.isNull() || id.isErased())
    return KaDbObjectPtr();
  try
  {
    return id.openObject(mode);
  }
  catch (const KaError&)
  {
    return KaDbObjectPtr();
  }
}
} // namespace

KaDbDatabase* KaDbDatabaseImpl::auditedDatabase() const
{
  if (database())
    return database();
  KaDbDatabase* pDb = m_id.database();
  if (!pDb)
    pDb = m_tableIds[kBlockTable].database();
  if (!pDb)
    throw KaError(eMissingSymbolTable, KaString(L"block table"));
  return pDb;
}

void KaDbDatabaseImpl::auditDefaultObjects(KaDbAuditInfo* pAuditInfo, bool fix)
{
  if (m_tableIds[kBlockTable].isNull())
    throw KaError(eMissingSymbolTable, KaString(L"block table"));
  KaDbDatabase* pDb = auditedDatabase();
  auditDefaultSymbolTables(pDb, pAuditInfo, fix);
  auditDefaultDictionaries(pDb, pAuditInfo, fix);
}

void KaDbDatabaseImpl::auditDefaultSymbolTables(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo, bool fix)
{
  // The tables install their checks; a core without them has no records to check.
  if (const KaDbTablesAudit* pTables = kadbTablesAudit())
    pTables->auditDefaultSymbolTables(pDb, pAuditInfo, fix);
}

void KaDbDatabaseImpl::auditDefaultDictionaries(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo, bool fix)
{
  if (pAuditInfo)
    fix = pAuditInfo->fixErrors();
  // What is made is named as warnings name objects; what is not, under "Database".
  auto report = [&](const KaString& made, const KaString& value) {
    if (!pAuditInfo)
      return;
    pAuditInfo->errorsFound(1);
    pAuditInfo->printError(made.isEmpty() ? kaDbAuditMessage(pDb, pAuditInfo, 516) : made, value, KaString(),
                           kaDbAuditMessage(pDb, pAuditInfo, 581));
    if (fix)
      pAuditInfo->errorsFixed(1);
  };
  if (!m_namedObjectsDictId.isValid())
  {
    // A drawing read from DXF has its root dictionary among its objects without the database naming it:
    // that one is taken (the cached id, no finding). A file of R12 or older has none: it is given one here,
    // with the standard dictionaries below.
    if (const KaDbObjectId root = rootDictionaryOf(pDb); !root.isNull())
      m_namedObjectsDictId = root;
  }
  if (!m_namedObjectsDictId.isValid())
  {
    if (!fix)
    {
      report(KaString(), kaDbAuditMessage(pDb, pAuditInfo, 537));
      return; // every lookup below goes through the named-objects dictionary
    }
    KaSmartPtr<KaDbDictionary> pNamed = KaDbDictionary::createObject();
    m_namedObjectsDictId = pDb->addKaDbObject(pNamed.get());
    report(kaDbGetWarningName(m_namedObjectsDictId), kaDbAuditMessage(pDb, pAuditInfo, 537));
  }
  if (pDb->getGroupDictionaryId(true).isNull())
  {
    KaString made;
    if (fix)
    {
      KaSmartPtr<KaDbDictionary> pNamed =
          KaDbDictionary::cast(m_namedObjectsDictId.safeOpenObject(KaDb::kForWrite).get());
      KaSmartPtr<KaDbDictionary> pGroups = KaDbDictionary::createObject();
      pGroups->setMergeStyle(KaDb::kDrcIgnore);
      m_dictionaryIds[kGroupDict] = pNamed->setAt(KaString(L"ACAD_GROUP"), pGroups.get());
      made = kaDbGetWarningName(m_dictionaryIds[kGroupDict]);
    }
    report(made, kaDbAuditMessage(pDb, pAuditInfo, 538, L"ACAD_GROUP"));
  }
  // The multiline styles wait for their class and the module that makes them: the standard style cannot be
  // checked or made before.
  if (!pDb->usingCoreOnly() && classNamed(L"AcDbMlineStyle") && karxGetLoadedModule(KaDbEntitiesModule::kModuleName))
  {
    KaSmartPtr<KaDbDictionary> pStyles;
    bool styleDictionaryAsked = false;
    KaDbObjectId stylesId;
    try
    {
      stylesId = pDb->getMLStyleDictionaryId(true);
      styleDictionaryAsked = true;
      pStyles = KaDbDictionary::cast(openOrNull(stylesId, KaDb::kForRead).get());
    }
    catch (const KaError& e)
    {
      if (e.code() != eNotImplementedYet)
        throw;
    }
    // The entry holds something else than a dictionary (or nothing that opens): made again, or every later
    // audit would find it missing anew and no multiline style could be kept.
    if (pStyles.isNull() && styleDictionaryAsked)
    {
      KaString made;
      if (fix)
      {
        KaSmartPtr<KaDbDictionary> pNamed =
            KaDbDictionary::cast(m_namedObjectsDictId.safeOpenObject(KaDb::kForWrite).get());
        const KaString key(L"ACAD_MLINESTYLE");
        if (!stylesId.isNull() && pNamed->has(key))
        {
          pNamed->remove(key);
          // Left in no dictionary, it would be written as an object nothing owns.
          if (KaDbObjectPtr pOld = openOrNull(stylesId, KaDb::kForWrite); !pOld.isNull())
            pOld->erase();
        }
        KaSmartPtr<KaDbDictionary> pNew = KaDbDictionary::createObject();
        m_dictionaryIds[kMLStyleDict] = pNamed->setAt(key, pNew.get());
        made = kaDbGetWarningName(m_dictionaryIds[kMLStyleDict]);
        pNew.release();
        pStyles = KaDbDictionary::cast(openOrNull(m_dictionaryIds[kMLStyleDict], KaDb::kForRead).get());
      }
      report(made, kaDbAuditMessage(pDb, pAuditInfo, 538, L"ACAD_MLINESTYLE"));
    }
    if (!pStyles.isNull())
    {
      const KaString standard(L"Standard");
      const KaDbObjectId found = pStyles->getAt(standard);
      KaDbObjectPtr pStandard = openOrNull(found, KaDb::kForRead);
      if (!isMlineStyle(pStandard.get()))
      {
        if (pAuditInfo)
        {
          pAuditInfo->errorsFound(1);
          pAuditInfo->printError(pStyles.get(), kaDbAuditMessage(pDb, pAuditInfo, 531), KaString(),
                                 kaDbAuditMessage(pDb, pAuditInfo, 581));
        }
        if (fix)
        {
          // Made again, or every later audit would find it missing anew.
          pStandard.release();
          pStyles->upgradeOpen();
          if (!found.isNull())
          {
            pStyles->remove(standard);
            // Left in no dictionary, it would be written as an object nothing owns. One another owner
            // holds is that owner's, and stays.
            if (KaDbObjectPtr pOld = openOrNull(found, KaDb::kForWrite); !pOld.isNull() && pOld->ownerId() == pStyles->objectId())
            {
              try
              {
                pOld->erase();
              }
              catch (const KaError&)
              {
              }
            }
          }
          const KaDbObjectId cached = m_cachedIds[kLinetypeByLayer];
          const KaDbObjectId byLayer = cached.isNull() || cached.isErased() ? pDb->getLinetypeByLayerId() : cached;
          const KaRxObjectPtr pNew(KaDbUtils::createDefaultMlineStyle(byLayer));
          pStyles->setAt(standard, KaDbObjectPtr(pNew).get());
          if (pAuditInfo)
            pAuditInfo->errorsFixed(1);
        }
      }
      // A load without an audit context repairs the current style here; an audit leaves it to the header's.
      if (!pAuditInfo && fix && !isMlineStyle(openOrNull(getCMLSTYLE(), KaDb::kForRead).get()))
        if (const KaDbObjectId current = pStyles->getAt(standard); !current.isNull())
          setCMLSTYLE(current);
    }
  }
  pDb->getPlotSettingsDictionaryId(true);
  pDb->getPlotStyleNameDictionaryId(true);
}

void KaDbDatabaseImpl::audit(KaDbAuditInfo* pAuditInfo)
{
  if (!pAuditInfo)
    throw KaError(eNullObjectPointer);
  const bool fix = pAuditInfo->fixErrors();
  KaDbDatabase* pDb = auditedDatabase();

  // A drawing read from DXF keeps its block records carried and has no block table of the core: its other
  // tables and its dictionaries are audited all the same.
  auditDefaultSymbolTables(pDb, pAuditInfo, true);
  auditDefaultDictionaries(pDb, pAuditInfo, true);

  // Each stored variable through its row's rule, repaired to the default of the drawing's measurement
  // system as it stood before the run.
  KaDbHeaderVariables defaults;
  defaults.setHeaderDefaults(getMEASUREMENT() == KaDb::kEnglish ? KaDb::kEnglish : KaDb::kMetric);
#define KA_DB_AUDIT_HEADER_ROW(Name, Type, Imperial, Metric, Setter, Entry, ...)                             \
  KaSysVarAuditor<Type>(pDb, L## #Name, m_##Name, defaults.get##Name(), pAuditInfo).KA_HV_AUDIT_RULE(Setter);
  KA_DB_HEADER_VARIABLES(KA_DB_AUDIT_HEADER_ROW)
#undef KA_DB_AUDIT_HEADER_ROW

  TailReport tail{pDb, pAuditInfo};
  const KaString header = tail.text(517);

  // The current plot style, when it is named by id (a file's reference the file module keeps as read leaves
  // the database's null: nothing to judge then).
  const bool carriedReference = getCEPSNID().isNull() && pDb->originalFileType() != -1;
  if (getCEPSNTYPE() == KaDb::kPlotStyleNameById && !carriedReference)
  {
    bool good = false;
    KaDbObjectPtr pStyle = openOrNull(getCEPSNID(), KaDb::kForRead);
    KaSmartPtr<KaDbDictionary> pNames =
        KaDbDictionary::cast(openOrNull(pDb->getPlotStyleNameDictionaryId(true), KaDb::kForRead).get());
    if (!pStyle.isNull() && !pNames.isNull())
      good = pNames->has(getCEPSNID());
    if (!good)
    {
      tail.report(header, tail.text(542, L"PlotStyleNameId"), tail.text(563), KaString(L"ByLayer"));
      if (fix)
      {
        setCEPSNTYPE(KaDb::kPlotStyleNameByLayer);
        setCEPSNID(KaDbObjectId());
      }
    }
  }

  // The orthographic references of the current coordinate systems: null or a UCS.
  for (const auto& [slot, name] : {std::pair{kUcsOrthoRef, L"CurUcsOrthoRefId"}, std::pair{kPUcsOrthoRef, L"CurPUcsOrthoRefId"}})
  {
    KaDbObjectId stored = m_cachedIds[slot];
    KaSysVarAuditor<KaDbObjectId>(pDb, name, stored, KaDbObjectId(), pAuditInfo).ValidateUcsRec();
    m_cachedIds[slot] = stored;
  }

  m_dimensionInfo.auditDimInfo(pAuditInfo, pDb, nullptr);

  // DIMLFAC must not be zero (negative values are kept: they scale the measurement only in paper space).
  if (std::fabs(m_dimensionInfo.dimlfac()) <= 1e-7 || std::isnan(m_dimensionInfo.dimlfac()))
  {
    const KaDb::MeasurementValue measurement = getMEASUREMENT() == KaDb::kEnglish ? KaDb::kEnglish : KaDb::kMetric;
    const double repair = KaDimensionInfo::defValDimlfac(measurement);
    tail.report(header, tail.text(542, L"Dimlfac"), tail.text(553), tail.text(568, repair));
    if (fix)
      m_dimensionInfo.setDimlfac(repair);
  }

  // A drawing of R12 or older has no named-objects dictionary (see auditDefaultDictionaries).
  if (m_namedObjectsDictId.isNull())
    return;
  KaSmartPtr<KaDbDictionary> pNamed = KaDbDictionary::cast(m_namedObjectsDictId.safeOpenObject(KaDb::kForRead).get());
  if (pNamed.isNull())
    return;
  // The layout dictionary: an entry that is no dictionary cannot hold layouts; entries that do not open
  // are dropped.
  const KaString layoutKey(L"ACAD_LAYOUT");
  if (const KaDbObjectId layoutsId = pNamed->getAt(layoutKey); !layoutsId.isNull())
  {
    KaDbObjectPtr pObject = openOrNull(layoutsId, fix ? KaDb::kForWrite : KaDb::kForRead);
    KaSmartPtr<KaDbDictionary> pLayouts = KaDbDictionary::cast(pObject.get());
    if (!pObject.isNull() && pLayouts.isNull() && !isCarried(pObject.get()))
    {
      tail.report(tail.text(520, layoutKey.c_str()), tail.text(844, kaDbGetObjectName(pObject.get()).c_str()),
                  tail.text(563), tail.text(582));
      if (fix)
      {
        pNamed->upgradeOpen();
        pNamed->remove(layoutKey);
        pNamed->downgradeOpen();
      }
    }
    else if (!pLayouts.isNull())
    {
      std::vector<KaDbObjectId> gone;
      for (KaSmartPtr<KaDbDictionaryIterator> pIter = pLayouts->newIterator(); !pIter->done(); pIter->next())
        if (openOrNull(pIter->objectId(), KaDb::kForRead).isNull())
          gone.push_back(pIter->objectId());
      for (const KaDbObjectId& id : gone)
      {
        tail.report(tail.text(520, layoutKey.c_str()), tail.text(539, kaDbGetObjectIdName(id).c_str()),
                    tail.text(563), tail.text(582));
        if (fix)
          pLayouts->remove(id);
      }
      // The layouts and their blocks, each pointing at the other.
      if (const KaDbLayoutLinksAudit links = kadbLayoutLinksAudit())
        tail.errors += links(pLayouts.get(), pAuditInfo);
    }
  }
  // The variable dictionary must be a dictionary.
  const KaString variablesKey(L"AcDbVariableDictionary");
  KaDbObjectPtr pVariables = openOrNull(pNamed->getAt(variablesKey), KaDb::kForRead);
  if (!pVariables.isNull() && KaDbDictionary::cast(pVariables.get()).isNull() && !isCarried(pVariables.get()))
  {
    tail.report(tail.text(520, variablesKey.c_str()), tail.text(844, kaDbGetObjectName(pVariables.get()).c_str()),
                tail.text(563), tail.text(582));
    if (fix)
    {
      pNamed->upgradeOpen();
      pNamed->remove(variablesKey);
    }
  }
}

void KaDbDatabaseImpl::auditFinal(KaDbAuditInfo* pAuditInfo)
{
  if (!pAuditInfo)
    throw KaError(eNullObjectPointer);
  const KaDbTablesAudit* pTables = kadbTablesAudit();
  if (!pTables)
    return;
  KaDbDatabase* pDb = auditedDatabase();
  const bool fix = pAuditInfo->fixErrors();
  int errors = 0;
  const int state = pTables->auditVX(pDb, pAuditInfo);
  if (state == kaAuditVXNotModelled || state == kaAuditVXFound)
    return; // nothing to look at, or the table's own check has reported
  if (state == kaAuditVXMissing)
  {
    ++errors;
    pAuditInfo->printError(kaDbAuditMessage(pDb, pAuditInfo, 516), kaDbAuditMessage(pDb, pAuditInfo, 521, L"VX"),
                           kaDbAuditMessage(pDb, pAuditInfo, 563), kaDbAuditMessage(pDb, pAuditInfo, 583));
  }
  else if (const KaDbObjectId viewport = pTables->firstUnlinkedViewport(pDb); !viewport.isNull())
  {
    ++errors;
    KaDbObjectPtr pViewport = openOrNull(viewport, KaDb::kForRead);
    pAuditInfo->printError(pViewport.get(), kaDbAuditMessage(pDb, pAuditInfo, 548),
                           kaDbAuditMessage(pDb, pAuditInfo, 563), kaDbAuditMessage(pDb, pAuditInfo, 583));
  }
  if (!errors)
    return;
  pAuditInfo->errorsFound(errors);
  if (!fix)
    return;
  // Counted fixed only when the table was really rebuilt.
  try
  {
    pTables->rebuildVX(pDb);
    pAuditInfo->errorsFixed(errors);
  }
  catch (const KaError& e)
  {
    if (e.code() != eNotImplementedYet)
      throw;
  }
}
