/*
 * Keeps the values behind a layer record, checks and repairs them, and adapts them to older file
 * versions. Some getters fill in on first use: a null linetype or material is replaced by the
 * drawing's standard one and kept, and transparency and the override test are cached.
 * decomposeObject prepares a save by giving hidden layers plain names and putting values an older
 * DWG cannot hold into a round-trip xrecord. composeForLoad does the reverse after reading, so the
 * two must agree on layer names, keys and group codes. audit goes through colour, linetype, plot
 * style and material, and changes them only when the audit may fix.
 */
#include "KaDbLayerTableRecordImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbDxfDeferredWarning.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbDxfFiler.h"
#include "KaDxfCode.h"
#include "KaDbFiler.h"
#include "KaDbHeaderVariables.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayerViewportOverrides.h"
#include "KaDbObjectNames.h"
#include "KaDbStub.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTable.h"
#include "KaDbXrecord.h"
#include "KaError.h"
#include "KaError_DuplicateRecordName.h"
#include "KaRxObjectImpl.h"

#include <vector>

namespace
{
// decomposeObject stores the xrecord under this key and composeForLoad looks it up by the same
// text, so changing it would cut off the data in drawings already saved.
const wchar_t* const kRoundTripKey = L"ACAD_XREC_ROUNDTRIP";
const wchar_t* const kLightsName = L"ZUZO_SYSTEM_LIGHTS";
const wchar_t* const kConstraintsName = L"ZUZO_CONSTRAINTS";
const wchar_t* const kLightsDescription = L"Special layer for Autodesk lights, do not use";
const wchar_t* const kDynamicConstraintName = L"*LayerNameForDynamicConstraint";

// Audit texts of the catalogue.
enum Message : unsigned
{
  kInvalid = 563,
  kSetTo = 572,
  kSetToDefaultLinetype = 574,
  kSetToNull = 579,
  kSetToByAci = 586,
  kColorIndex = 587,
  kColorMethod = 588,
  kNot1To255 = 590,
  kNotAnyMethod = 591,
  kNotLayerMethod = 592,
  kLinetypeId = 599,
  kPlotStyleNameId = 601,
  kMaterialId = 617,
  kSetToGlobal = 619,
};

KaString text(KaDbHostAppServices* pHost, unsigned code)
{
  return pHost ? pHost->formatMessage(code) : KaString();
}

template <class... Args>
KaString text(KaDbHostAppServices* pHost, unsigned code, Args... args)
{
  return pHost ? pHost->formatMessage(code, args...) : KaString();
}

// "LAYER handle 2A" once the record has a handle, else the layer by name.
KaString warningName(const KaDbObject* pRecord, const KaString& name)
{
  const KaDbObjectId id = pRecord->objectId();
  if (!id.isNull())
    return L"LAYER handle " + id.getHandle().ascii();
  return L"LAYER \"" + name + L"\"";
}

void warn(KaDbDatabase* pDb, const KaString& line)
{
  if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
    pHost->warning(line);
}

// Objects of classes this system carries without modelling are not judged.
bool isCarried(const KaDbObject* pObject)
{
  const KaRxClass* pClass = pObject->isA();
  return pClass && pClass->name() == L"KaDbDxfRawObject";
}

// The drawing's dictionary of plot style names or of materials (not created). A drawing read from DXF
// may not know its root dictionary: the dictionary that owns the object then stands for it.
KaDbObjectId ownDictionary(KaDbDatabase* pDb, KaDbObjectId (KaDbDatabase::*get)(bool), const KaDbObject* pEntry)
{
  if (!pDb->getNamedObjectsDictionaryId().isNull())
    return (pDb->*get)(false);
  return pEntry ? pEntry->ownerId() : KaDbObjectId();
}

bool isOfClass(const KaDbObject* pObject, const wchar_t* symbol)
{
  // The class is found by its name at run time; if no such class is registered, the object counts
  // as not of that class.
  KaRxClass* pClass = KaViVezaClassTable::desc(symbol);
  return pClass && pObject->isKindOf(pClass);
}
} // namespace

// Looks a material up by name without creating the dictionary. The result is null when there is no
// database, the dictionary cannot be had, the name is not in it or the material is erased, so a
// caller needs to test for null alone.
KaDbObjectId kadbStandardMaterialOrNull(KaDbDatabase* pDb, const wchar_t* name)
{
  if (!pDb)
    return KaDbObjectId();
  KaDbObjectId dictId;
  try
  {
    dictId = pDb->getMaterialDictionaryId(false);
  }
  catch (const KaError&)
  {
    return KaDbObjectId();
  }
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForRead).get());
  const KaDbObjectId id = pDict.isNull() ? KaDbObjectId() : pDict->getAt(KaString(name));
  return id.isNull() || id.isErased() ? KaDbObjectId() : id;
}

// Calls one of the database's getters for a standard record and turns the three errors that mean
// the drawing has no such record into a null id. Any other error still reaches the caller.
KaDbObjectId kadbStandardIdOrNull(KaDbDatabase* pDb, KaDbObjectId (KaDbDatabase::*get)())
{
  if (!pDb)
    return KaDbObjectId();
  try
  {
    return (pDb->*get)();
  }
  catch (const KaError& e)
  {
    // The table is carried by the file module, something else is in its place, or the drawing has none.
    if (e.code() != eNotImplementedYet && e.code() != eNotThatKindOfClass && e.code() != eNullObjectId)
      throw;
    return KaDbObjectId();
  }
}

KaDbLayerTableRecordImpl::KaDbLayerTableRecordImpl() : m_color(KaCmEntityColor::kForeground) {}

KaDbLayerTableRecordImpl* KaDbLayerTableRecordImpl::getImpl(const KaDbLayerTableRecord* pRecord)
{
  return static_cast<KaDbLayerTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

bool KaDbLayerTableRecordImpl::isPlottable() const
{
  // The name is tested at each call and the flag is left alone, so a layer renamed away from
  // Defpoints gets its stored plot state back.
  return m_plottable && !KaDbSymUtil::isLayerDefpointsName(m_name);
}

KaInt16 KaDbLayerTableRecordImpl::getLayerColorIndex(bool signedForOff) const
{
  const KaInt16 index = static_cast<KaInt16>(m_color.colorIndex());
  // Example: an off layer of colour 1 gives -1 when the sign is asked for and 1 when it is not.
  return signedForOff && m_off ? KaInt16(-index) : index;
}

KaDbObjectId KaDbLayerTableRecordImpl::linetypeId()
{
  // The default found is stored, so after the first call the field no longer tells a layer that
  // had no linetype from one set to Continuous. Without a database nothing is stored, and a later
  // call tries again.
  if (m_linetypeId.isNull() && database())
    m_linetypeId = kadbStandardIdOrNull(database(), &KaDbDatabase::getLinetypeContinuousId);
  return m_linetypeId;
}

KaDbObjectId KaDbLayerTableRecordImpl::materialId()
{
  // Works as linetypeId() does, with the material named Global; if the drawing has none, the id
  // stays null and is looked up again next time.
  if (m_materialId.isNull() && database())
    m_materialId = kadbStandardMaterialOrNull(database(), L"Global");
  return m_materialId;
}

const KaCmTransparency& KaDbLayerTableRecordImpl::cachedTransparency(const KaDbLayerTableRecord* pRecord)
{
  // Computed once from the extended data and kept until the cache is dropped. Code that changes
  // that data or refills the record has to drop it, as the DWG and DXF readers do. The reference
  // returned points into the cache, so do not hold it past a drop.
  if (m_pTransparency.isNull())
  {
    KaCmTransparency value;
    KaResBufPtr pChain = pRecord->xData(L"AcCmTransparency");
    // The first item of the chain is the application name, so the search starts at the second. The
    // first 1071 holds the packed value; without one the default transparency is cached.
    for (KaResBuf* p = pChain.isNull() ? nullptr : pChain->next().get(); p; p = p->next().get())
      if (p->restype() == 1071)
      {
        value.serializeIn(static_cast<KaUInt32>(p->getInt32()));
        break;
      }
    m_pTransparency = KaRxObjectImpl<KaDbLayerTableRecordImplTransparencyContainer>::createObject();
    m_pTransparency->setTransparency(value);
  }
  return m_pTransparency->transparency();
}

bool KaDbLayerTableRecordImpl::hasAnyOverrides(const KaDbLayerTableRecord* pRecord)
{
  // Bit 1 says the answer is known and bit 2 is the answer: 0 is not yet asked, 1 is known to have
  // none, 3 is known to have some. The flags must go back to 0 when overrides change, or the old
  // answer stays.
  if ((m_overrideFlags & 1) == 0)
    m_overrideFlags = KaUInt8(1 | (pRecord->hasAnyOverrides() ? 2 : 0));
  return (m_overrideFlags & 2) != 0;
}

int KaDbLayerTableRecordImpl::verifyName(const KaString& name, bool)
{
  // The caller's flag is ignored and true is passed on, so names are checked by the same rule
  // whoever asks.
  return KaDbSymbolTableRecordImpl::verifyName(name, true);
}

void KaDbLayerTableRecordImpl::setName(const KaString& name)
{
  // Only the drawing's own layer "0" is held to its name; giving it "0" again passes. A record
  // without an id or a database is not checked here.
  if (!m_id.isNull() && database() && m_id == kadbStandardIdOrNull(database(), &KaDbDatabase::getLayerZeroId) && name != L"0")
    throw KaError(eInvalidInput);
  KaDbSymbolTableRecordImpl::setName(name);
}

void KaDbLayerTableRecordImpl::verifyName(KaDbAuditInfo* pAudit)
{
  // A negative result means the name was accepted. Hidden names that pass are left as they are,
  // and the other names get the general audit of the base class.
  if (!m_name.isEmpty() && m_name[0] == L'*' && verifyName(m_name, true) < 0)
    return;
  KaDbSymbolTableRecordImpl::verifyName(pAudit);
}

void kadbCheckLayerColor(const KaCmColor& color)
{
  switch (color.colorMethod())
  {
  case KaCmEntityColor::kByLayer:
  case KaCmEntityColor::kByBlock:
  case KaCmEntityColor::kByPen:
  case KaCmEntityColor::kLayerFrozen:
    throw KaError(eInvalidInput);
  // Indexes 1 and 255 pass, 0 and 256 throw. True colours and the foreground colour reach the
  // default branch and are accepted.
  case KaCmEntityColor::kByACI:
    if (color.colorIndex() < 1 || color.colorIndex() > 255)
      throw KaError(eInvalidInput);
    break;
  default:
    break;
  }
}

void KaDbLayerTableRecordImpl::fixColorIndex(KaInt16& index, KaDbFiler* pFiler, KaDbObject* pRecord)
{
  if (index >= 1 && index <= 255)
    return;
  // A record still being read may not know its database yet, so the filer's is used instead.
  KaDbDatabase* pDb = pRecord->database();
  if (!pDb)
    pDb = (pFiler ? pFiler->database() : nullptr);
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  // The problem goes to one place only: the audit if one is running, else the deferred DXF
  // warnings, else the host. Whichever it is, even none, the index becomes 7; 0 and 300 both end
  // that way.
  if (KaDbAuditInfo* pAudit = pFiler ? pFiler->getAuditInfo() : nullptr)
  {
    pAudit->printError(pRecord, text(pHost, kColorIndex, int(index)), text(pHost, kNot1To255), text(pHost, kSetTo, 7));
    pAudit->errorsFound(1);
    pAudit->errorsFixed(1);
  }
  else if (auto* pDxf = dynamic_cast<KaDbDxfFiler*>(pFiler))
    KaDbDxfDeferredWarning::warn(pRecord, pDxf, text(pHost, kColorIndex, int(index)) + L" read as 7");
  else if (pHost)
    pHost->warning(warningName(pRecord, KaString()) + L": " + text(pHost, kColorIndex, int(index)) + L" read as 7");
  index = 7;
}

// ---- Audit ----

void KaDbLayerTableRecordImpl::audit(KaDbAuditInfo* pAudit)
{
  // The base class audits its part first. After that, n counts the errors found below, which are
  // reported as one total at the end.
  KaDbSymbolTableRecordImpl::audit(pAudit);
  KaDbObjectPtr pSelf = m_id.safeOpenObject(KaDb::kForRead);
  KaDbDatabase* pDb = database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  const bool fix = pAudit->fixErrors();
  int n = 0;

  // Colour
  const int method = m_color.colorMethod();
  const int index = m_color.colorIndex();
  KaString value, validation, fixText;
  switch (method)
  {
  case KaCmEntityColor::kByColor:
  case KaCmEntityColor::kByPen:
    break;
  case KaCmEntityColor::kByACI:
    if (index < 1 || index > 255)
      value = text(pHost, kColorIndex, index), validation = text(pHost, kNot1To255), fixText = text(pHost, kSetTo, 7);
    break;
  case KaCmEntityColor::kForeground:
    // The foreground colour is right only with index 7; any other index is an error even if it
    // lies within 1 to 255.
    if (index != 7)
      value = text(pHost, kColorIndex, index), validation = KaString(L"kACIforeground"),
      fixText = text(pHost, kSetTo, 7);
    break;
  case KaCmEntityColor::kByLayer:
  case KaCmEntityColor::kByBlock:
  case KaCmEntityColor::kLayerOff:
  case KaCmEntityColor::kLayerFrozen:
  case KaCmEntityColor::kNone:
    value = text(pHost, kColorMethod, method), validation = text(pHost, kNotLayerMethod),
    fixText = text(pHost, kSetToByAci);
    break;
  default:
    value = text(pHost, kColorMethod, method), validation = text(pHost, kNotAnyMethod),
    fixText = text(pHost, kSetToByAci);
    break;
  }
  if (!validation.isEmpty())
  {
    ++n;
    pAudit->printError(pSelf.get(), value, validation, fixText);
    if (fix)
      m_color.setColorIndex(7);
  }

  // Linetype (not judged while the drawing's linetype table is one this system does not model)
  if (pDb && !kadbStandardIdOrNull(pDb, &KaDbDatabase::getLinetypeByLayerId).isNull())
  {
    // linetypeId() has already put Continuous in place of a null id, so a null here means that
    // Continuous could not be found either.
    const KaDbObjectId linetype = linetypeId();
    bool rejected = false;
    try
    {
      // ByLayer and ByBlock tell an entity to look elsewhere for its linetype; a layer is where
      // that search ends, so it needs a real one.
      if (linetype == pDb->getLinetypeByLayerId() || linetype == pDb->getLinetypeByBlockId())
        rejected = true;
      else
      {
        KaDbObjectPtr pLinetype = linetype.isNull() ? KaDbObjectPtr() : linetype.openObject(KaDb::kForRead);
        if (pLinetype.isNull())
          rejected = true;
        else if (!isCarried(pLinetype.get()))
        {
          if (!isOfClass(pLinetype.get(), L"KaDbLinetypeTableRecord"))
            rejected = true;
          else if (!isFlagSet(kDependent) &&
                   (KaDbSymbolTableRecordImpl::getImpl(static_cast<KaDbSymbolTableRecord*>(pLinetype.get()))->m_flags &
                    kDependent) != 0)
            rejected = true;
        }
      }
    }
    catch (const KaError& e)
    {
      // An id that cannot be opened for this reason is a wrong linetype and is handled below like
      // the others; other errors are not the layer's and go on to the caller.
      if (e.code() != eInvalidIndex)
        throw;
      rejected = true;
    }
    if (rejected)
    {
      ++n;
      pAudit->printError(pSelf.get(), text(pHost, kLinetypeId, kaDbGetObjectIdName(linetype).c_str()),
                         text(pHost, kInvalid), text(pHost, kSetToDefaultLinetype, L"Continuous"));
      if (fix)
        setLinetype(kadbStandardIdOrNull(pDb, &KaDbDatabase::getLinetypeContinuousId));
    }
  }

  // Plot style
  if (pDb)
  {
    const KaDbObjectId plotStyle = plotStyleId();
    // A null plot style is allowed and not checked. Any other must open and be listed in the
    // dictionary of plot style names; the repair goes back to null.
    if (!plotStyle.isNull())
    {
      KaDbObjectPtr pStyle = plotStyle.openObject(KaDb::kForRead);
      KaDbDictionaryPtr pDict =
          KaDbDictionary::cast(ownDictionary(pDb, &KaDbDatabase::getPlotStyleNameDictionaryId, pStyle.get())
                                   .openObject(KaDb::kForRead)
                                   .get());
      if (pStyle.isNull() || pDict.isNull() || !pDict->has(plotStyle))
      {
        ++n;
        pAudit->printError(pSelf.get(), text(pHost, kPlotStyleNameId, kaDbGetObjectIdName(plotStyle).c_str()),
                           text(pHost, kInvalid), text(pHost, kSetToNull));
        if (fix)
          m_plotStyleId = KaDbObjectId();
      }
    }
  }

  // Material
  if (pDb)
  {
    const KaDbObjectId material = materialId();
    if (!material.isNull())
    {
      // Opened even when erased. An erased material of the right class is accepted as it is,
      // because the dictionary test below is made only for one that is not erased.
      KaDbObjectPtr pMaterial = material.openObject(KaDb::kForRead, true);
      bool missing = pMaterial.isNull();
      if (!missing && !isCarried(pMaterial.get()))
        missing = !isOfClass(pMaterial.get(), L"KaDbMaterial");
      if (!missing && !material.isErased())
      {
        KaDbDictionaryPtr pDict = KaDbDictionary::cast(
            ownDictionary(pDb, &KaDbDatabase::getMaterialDictionaryId, pMaterial.get()).openObject(KaDb::kForRead).get());
        missing = pDict.isNull() || !pDict->has(material);
      }
      if (missing)
      {
        const KaDbObjectId global = kadbStandardIdOrNull(pDb, &KaDbDatabase::globalMaterialId);
        const bool globalGone = global.isNull() || global.isErased();
        ++n;
        pAudit->printError(pSelf.get(), text(pHost, kMaterialId, kaDbGetObjectIdName(material).c_str()),
                           text(pHost, kInvalid), text(pHost, globalGone ? kSetToNull : kSetToGlobal));
        if (fix)
          m_materialId = global;
      }
    }
  }

  if (n > 0)
  {
    pAudit->errorsFound(n);
    if (fix)
      pAudit->errorsFixed(n);
  }
}

// ---- Older versions ----

namespace
{
// Collects what the target version cannot hold as pairs in one flat chain: a group 102 with the
// key, then one item with the value. Only values that differ from the default are added, so the
// chain may be null. Example: for R14, a layer that does not plot but is otherwise plain gives 102
// PLOTBIT and 280 with 0.
KaResBufPtr roundTripChain(KaDbLayerTableRecordImpl* pImpl, KaDbLayerTableRecord* pLayer, KaDb::DwgVersion version)
{
  KaResBufPtr pHead;
  KaResBuf* pTail = nullptr;
  // The key is linked to its value first, and the value becomes the new tail, so the next pair is
  // hung on behind it.
  auto add = [&](const wchar_t* key, KaResBufPtr pValue) {
    KaResBufPtr pKey = KaResBuf::newRb(102, KaString(key));
    pKey->setNext(pValue.get());
    if (pTail)
      pTail->setNext(pKey.get());
    else
      pHead = pKey;
    pTail = pValue.get();
  };
  if (version <= KaDb::kDHL_R14)
  {
    // The index is stored, not the lineweight itself, and composeForLoad puts it back into the
    // field unchanged.
    if (pImpl->m_lineWeightIndex != KaDbLayerTableRecordImpl::kDefaultLineWeightIndex)
      add(L"LINEWEIGHT", KaResBuf::newRb(280, static_cast<KaInt8>(pImpl->m_lineWeightIndex)));
    const KaString plotStyle = pLayer->plotStyleName();
    if (plotStyle.iCompare(L"Normal") != 0)
      add(L"PLOTSTYLENAMESTR", KaResBuf::newRb(1, plotStyle));
    if (!pImpl->isPlottable())
      add(L"PLOTBIT", KaResBuf::newRb(280, static_cast<KaInt8>(0)));
  }
  const KaCmColor& color = pImpl->m_color;
  if (version <= KaDb::kDHL_2000 && color.colorMethod() == KaCmEntityColor::kByColor)
  {
    // The index found for the true colour is stored beside it, so that composeForLoad can tell
    // whether the layer was given another colour in the meantime.
    add(L"COLORACI", KaResBuf::newRb(70, static_cast<KaInt16>(
                                             KaCmEntityColor::lookUpACI(color.red(), color.green(), color.blue()))));
    add(L"COLORTRUE", KaResBuf::newRb(90, static_cast<KaInt32>(color.color())));
    if (!color.colorName().isEmpty())
      add(L"COLORNAME", KaResBuf::newRb(1, color.colorName()));
  }
  if (version <= KaDb::kDHL_2004 && !pImpl->storedMaterialId().isNull())
    add(L"MATERIAL", KaResBuf::newRb(340, pImpl->storedMaterialId()));
  return pHead;
}
} // namespace

namespace
{
bool hasApplicationTable(KaDbDatabase* pDb)
{
  return pDb && !KaDbSymbolTable::cast(pDb->getRegAppTableId().openObject(KaDb::kForRead).get()).isNull();
}
} // namespace

bool KaDbLayerTableRecordImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  auto* pLayer = static_cast<KaDbLayerTableRecord*>(pObject);
  if (version <= KaDb::kDHL_2004 && !m_name.isEmpty() && m_name[0] == L'*')
  {
    const KaString hidden = m_name;
    const KaString rest = m_name.mid(1);
    // A layer named just "*" has nothing left once the star is gone. It is erased, and false is
    // returned before the rest of the preparation and the base class are reached.
    if (rest.isEmpty())
    {
      warn(database(), warningName(pObject, m_name) + L": left out, " + KaDb::DwgVersionToStr(version) +
                            L" cannot hold the layer name \"*\"");
      pObject->erase(true);
      return false;
    }
    KaString name = rest;
    {
      // The block ends the read access to the layer table before the layer is renamed below.
      KaSmartPtr<KaDbSymbolTable> pTable = ownerTable(KaDb::kForRead);
      if (pTable.isNull())
        throw KaError(eNotOpenForRead, KaString(L"the layer table of a hidden layer"));
      if (rest == kLightsName)
      {
        // The note for older programs needs an application table to register under; without one the
        // layer goes without it.
        if (hasApplicationTable(database()))
          pLayer->setDescription(KaString(kLightsDescription));
        // Freezing and locking keep the layer out of use under its plain name; composeForLoad
        // takes both back when it restores the hidden name.
        setIsFrozen(true);
        setIsLocked(true);
      }
      // The plain name is tried first, then numbered ones: *ABC becomes ABC, or ABC1 if ABC is
      // taken, then ABC2. The number is added to the plain name and not to the last attempt.
      for (int counter = 1; pTable->has(name); ++counter)
        name = KaString().format(L"%ls%d", rest.c_str(), counter);
    }
    pLayer->setName(name);
    warn(database(), warningName(pObject, hidden) + L": name \"" + hidden + L"\" written as \"" + name + L"\", " +
                          KaDb::DwgVersionToStr(version) + L" cannot hold hidden layers");
  }
  if (saveType == KaDb::kDwg)
  {
    KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
    if (pHost && pHost->getSAVEROUNDTRIP())
      if (KaResBufPtr pChain = roundTripChain(this, pLayer, version); !pChain.isNull())
        pObject->createXrecord(KaString(kRoundTripKey), KaDb::kDrcIgnore)->appendRbChain(pChain.get());
  }
  if (saveType != KaDb::kDwg && version <= KaDb::kDHL_R12)
  {
    // R12 keeps a layer's colour, linetype and flags: the rest it holds is named, by the groups of the
    // newer form, where it says more than the default.
    std::vector<int> codes;
    if (!isPlottable())
      codes.push_back(290);
    // materialId() turns a null material into Global where it can, so the comparison with Global
    // keeps layers with the default material out of the warning.
    if (const KaDbObjectId material = materialId();
        !material.isNull() && material != kadbStandardIdOrNull(database(), &KaDbDatabase::globalMaterialId))
      codes.push_back(347);
    if (!m_visualStyleId.isNull())
      codes.push_back(348);
    if (m_lineWeightIndex != kDefaultLineWeightIndex)
      codes.push_back(370);
    if (!plotStyleId().isNull())
      codes.push_back(390);
    // This part only warns and changes nothing in the layer. A layer that does not plot and has
    // its own lineweight gives "groups 290, 370 left out".
    if (!codes.empty())
    {
      KaString list;
      for (int code : codes)
        list += (list.isEmpty() ? KaString() : KaString(L", ")) + KaString().format(L"%d", code);
      const bool one = codes.size() == 1;
      warn(database(), warningName(pObject, m_name) + (one ? L": group " : L": groups ") + list + L" left out, DXF " +
                            KaDb::DwgVersionToStr(version) + (one ? L" cannot hold it" : L" cannot hold them"));
    }
  }
  // The base class runs after the renaming and the round-trip data, so it works on the layer in
  // its changed state.
  const bool deeper = KaDbSymbolTableRecordImpl::decomposeObject(pObject, saveType, version);
  if (saveType != KaDb::kDwg && version <= KaDb::kDHL_R14 && pObject->hasXData(L"ACAD_EXEMPT_FROM_CAD_STANDARDS"))
  {
    // A chain with nothing after the application name removes that application's extended data and
    // leaves that of other applications alone.
    KaResBufPtr pOnly = KaResBuf::newRb(1001, KaString(L"ACAD_EXEMPT_FROM_CAD_STANDARDS"));
    pObject->setXData(pOnly.get());
    warn(database(), warningName(pObject, m_name) + L": extended data of ACAD_EXEMPT_FROM_CAD_STANDARDS left out, " +
                          KaDb::DwgVersionToStr(version) + L" DXF does not keep it");
  }
  return deeper;
}

namespace
{
// Removes pKey and the item after it from the chain headed by pHead; the new head.
KaResBufPtr unlink(const KaResBufPtr& pHead, KaResBuf* pKey, bool withValue)
{
  // The key must be in the chain, because the walk below looks for it without testing for the end.
  // When the key is the head, the head changes, so callers must go on with the returned chain.
  // Without withValue the item after the key stays.
  KaResBufPtr pAfter = pKey->next();
  if (withValue && !pAfter.isNull())
    pAfter = pAfter->next();
  if (pHead.get() == pKey)
    return pAfter;
  KaResBuf* pBefore = pHead.get();
  while (pBefore->next().get() != pKey)
    pBefore = pBefore->next().get();
  pBefore->setNext(pAfter.get());
  return pHead;
}

KaResBuf* findKey(const KaResBufPtr& pHead, const wchar_t* key)
{
  for (KaResBuf* p = pHead.get(); p; p = p->next().get())
    if (p->restype() == 102 && p->getString() == key)
      return p;
  return nullptr;
}

// Cuts the chain before pKey (the key and everything after it go).
KaResBufPtr cutBefore(const KaResBufPtr& pHead, KaResBuf* pKey)
{
  // With the key at the head nothing remains and the result is null. Otherwise the chain is
  // shortened in place, and the key must be in it.
  if (pHead.get() == pKey)
    return KaResBufPtr();
  KaResBuf* pBefore = pHead.get();
  while (pBefore->next().get() != pKey)
    pBefore = pBefore->next().get();
  pBefore->setNext(nullptr);
  return pHead;
}

bool isReference(const KaResBuf* p)
{
  return KaDxfCode::isId(KaDxfCode::_getType(p->restype()));
}

// An annotation-scale layer: the scale its xrecord names (null when none), and the layer it stands for.
KaDbObjectId scaleOfLayer(KaDbObject* pLayer, KaDbObjectId& standsFor)
{
  KaSmartPtr<KaDbXrecord> pRec = kadbExtensionXrecord(pLayer, KaString(L"ASDK_XREC_ANNO_SCALE_INFO"));
  if (pRec.isNull())
    return KaDbObjectId();
  KaResBufPtr pChain = pRec->rbChain();
  if (pChain.isNull())
    return KaDbObjectId();
  if (!isReference(pChain.get()))
  {
    // Not the form whose meaning is known: the layer is a user's layer until shown otherwise.
    warn(pLayer->database(), warningName(pLayer, KaString()) +
                                 KaString().format(L": its annotation-scale record ASDK_XREC_ANNO_SCALE_INFO begins "
                                                   L"with group %d, not a scale; the layer kept as read",
                                                   pChain->restype()));
    return KaDbObjectId();
  }
  const KaDbObjectId scale = pChain->getObjectId(pLayer->database());
  if (scale.isNull())
  {
    // A record with a null scale does not make this an annotation-scale layer, so a layer that had
    // been erased is brought back.
    if (pLayer->isErased())
      pLayer->erase(false);
    return KaDbObjectId();
  }
  // The second reference is optional; without it standsFor keeps the caller's value, and the
  // caller must be ready for null.
  if (KaResBufPtr pSecond = pChain->next(); !pSecond.isNull() && isReference(pSecond.get()))
    standsFor = pSecond->getObjectId(pLayer->database());
  return scale;
}
} // namespace

void KaDbLayerTableRecordImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbSymbolTableRecordImpl::composeForLoad(pObject, saveType, version);
  // Without an id the record is not in a drawing, so there is no name to restore against others
  // and no dictionary to read.
  if (m_id.isNull())
    return;
  auto* pLayer = static_cast<KaDbLayerTableRecord*>(pObject);

  // Special layers get their hidden names back; names are compared whole.
  KaString restored;
  // This name maps to a different hidden one, *ZUZO_CONSTRAINTS; the two names below only get
  // their star back.
  if (m_name == kDynamicConstraintName)
    restored = KaString(L"*") + kConstraintsName;
  else if (m_name == kLightsName || m_name == kConstraintsName)
  {
    // Reverses what decomposeObject does to the lights layer, and applies it to the constraints
    // layer too. Any description is removed, not just the one written there.
    if (!pLayer->description().isEmpty())
      pLayer->setDescription(KaString());
    setIsLocked(false);
    setIsFrozen(false);
    restored = KaString(L"*") + m_name;
  }
  if (!restored.isEmpty())
  {
    const KaString old = m_name;
    try
    {
      pLayer->setName(restored);
      warn(database(), warningName(pObject, old) + L": name \"" + old + L"\" restored as \"" + restored + L"\"");
    }
    catch (const KaError_DuplicateRecordName&)
    {
    }
  }

  // Round-trip data of an older version.
  if (KaDbObjectId dictId = pObject->extensionDictionary(); !dictId.isNull())
  {
    // Opened for write because the entries used up are removed, and the xrecord is erased once it
    // is empty.
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForWrite).get());
    KaSmartPtr<KaDbXrecord> pRec =
        pDict.isNull() ? KaSmartPtr<KaDbXrecord>()
                       : KaDbXrecord::cast(pDict->getAt(KaString(kRoundTripKey), KaDb::kForWrite).get());
    if (!pRec.isNull())
    {
      struct Plain
      {
        const wchar_t* key;
        int group;
      };
      for (const Plain& plain : {Plain{L"LINEWEIGHT", 280}, Plain{L"PLOTSTYLENAMESTR", 1}, Plain{L"PLOTBIT", 280}})
      {
        // The chain is fetched again for each key, since the pass before may have written back a
        // shorter one. A pair that has been applied is removed, so it does not take effect again
        // at a later load.
        KaResBufPtr pChain = pRec->rbChain(database());
        KaResBuf* pKey = findKey(pChain, plain.key);
        if (!pKey)
          continue;
        KaResBufPtr pValue = pKey->next();
        // A key with no value, or with one of the wrong group, makes the rest unreliable, so the
        // chain is cut there. Example: PLOTSTYLENAMESTR followed by a 280 drops that key and
        // everything behind it, including colour or material keys.
        if (pValue.isNull() || pValue->restype() != plain.group)
        {
          KaResBufPtr pCut = cutBefore(pChain, pKey);
          pRec->setFromRbChain(pCut.get(), database());
          continue;
        }
        if (plain.group == 1)
          pLayer->setPlotStyleName(pValue->getString());
        else if (plain.key[0] == L'L')
          m_lineWeightIndex = pValue->getInt8();
        else
          setPlottable(pValue->getInt8() != 0);
        KaResBufPtr pRest = unlink(pChain, pKey, true);
        pRec->setFromRbChain(pRest.get(), database());
      }
      KaResBufPtr pChain = pRec->rbChain(database());
      // The index is taken before the colour changes, because COLORNAME below is compared with it
      // as well. Example: with COLORACI 30 and a layer still read as 30, the true colour and its
      // name come back; if the layer now reads as 5, it was recoloured and stays 5. Without a
      // COLORACI the stored colour is taken.
      const int currentIndex = m_color.colorIndex();
      int aci = currentIndex;
      if (KaResBuf* pKey = findKey(pChain, L"COLORACI"))
      {
        if (KaResBufPtr pValue = pKey->next(); !pValue.isNull())
          aci = pValue->getInt16();
        pChain = unlink(pChain, pKey, true);
      }
      if (KaResBuf* pKey = findKey(pChain, L"COLORTRUE"))
      {
        if (KaResBufPtr pValue = pKey->next(); !pValue.isNull() && aci == currentIndex)
          m_color.setColor(static_cast<KaUInt32>(pValue->getInt32()));
        pChain = unlink(pChain, pKey, true);
      }
      if (KaResBuf* pKey = findKey(pChain, L"COLORNAME"))
      {
        // The names are set after the true colour they belong to and under the same condition. The
        // key is removed even when its value is not used.
        if (KaResBufPtr pValue = pKey->next(); !pValue.isNull() && aci == currentIndex)
          m_color.setNames(pValue->getString(), KaString());
        pChain = unlink(pChain, pKey, true);
      }
      if (KaResBuf* pKey = findKey(pChain, L"MATERIAL"))
      {
        if (KaResBufPtr pValue = pKey->next(); !pValue.isNull())
          m_materialId = pValue->getObjectId(database());
        pChain = unlink(pChain, pKey, true);
      }
      // Items under other keys are written back and stay in the xrecord; only a chain with nothing
      // left leads to its erasure.
      pRec->setFromRbChain(pChain.get(), database());
      if (pChain.isNull())
        pRec->erase(true);
    }
    // Both objects are let go before the layer is asked to release its extension dictionary, so
    // that they are no longer open at that point.
    pRec.release();
    pDict.release();
    pObject->releaseExtensionDictionary();
  }

  // A layer that stands for an annotation scale of another is retired.
  KaDbObjectId standsFor;
  if (!scaleOfLayer(pObject, standsFor).isNull())
  {
    KaDbHeaderVariables& header = KaDbDatabaseFiling(database()).header();
    // The current layer must not be one that is left out, so it moves to the layer this one stands
    // for, or to layer "0" if that is null or erased.
    if (header.getCLAYER() == m_id)
      header.setCLAYER(!standsFor.isNull() && !standsFor.isErased() ? standsFor : kadbStandardIdOrNull(database(), &KaDbDatabase::getLayerZeroId));
    // The erased mark is set directly on the id's stub. This does not go through erase(), so the
    // steps tied to erasing, such as subErase(), do not run.
    static_cast<KaDbStub*>(m_id)->setFlags(kStubErased, true);
    warn(database(), warningName(pObject, m_name) + L": left out, it stands for an annotation scale of another layer");
  }
}

