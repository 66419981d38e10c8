#include "KaDbVisualStyleImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbProxySave.h"
#include "KaDbUtils.h"
#include "KaDbVisualStyle.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"

#include <atomic>
#include <cwchar>

namespace
{
const wchar_t* const kRecordKey = L"ACAD_XREC_ROUNDTRIP";
const wchar_t* const kSavedBy = L"AcDbSavedByObjectVersion";

// Appends a 102 label and its value item to a chain.
struct ChainBuilder
{
  KaResBufPtr pFirst;
  KaResBufPtr pLast;

  void add(const KaResBufPtr& p)
  {
    if (pLast.isNull())
      pFirst = p;
    else
      pLast->setNext(p.get());
    pLast = p;
  }
  void entry(const KaString& label, const KaResBufPtr& pValue)
  {
    add(KaResBuf::newRb(102, label));
    add(pValue);
  }
};

KaString label(const wchar_t* format, int id)
{
  KaString s;
  s.format(format, id);
  return s;
}

// The value entries of one property in the round-trip record: a colour as its index and its RGB.
void addValue(ChainBuilder& chain, const KaGiVisualStyleImpl& props, int id)
{
  const KaGiVariant v = props.trait(id);
  switch (KaGiVisualStyle::propertyType(id))
  {
  case KaGiVariant::kBoolean:
    chain.entry(label(L"RTVSPost2010Prop%d", id), KaResBuf::newRb(280, static_cast<KaInt8>(v.asBoolean() ? 1 : 0)));
    break;
  case KaGiVariant::kInt:
    chain.entry(label(L"RTVSPost2010Prop%d", id), KaResBuf::newRb(90, v.asInt()));
    break;
  case KaGiVariant::kDouble:
    chain.entry(label(L"RTVSPost2010Prop%d", id), KaResBuf::newRb(140, v.asDouble()));
    break;
  case KaGiVariant::kColor:
  {
    const KaCmEntityColor color = v.asColor();
    chain.entry(label(L"RTVSPost2010Prop%dColorIndex", id),
                KaResBuf::newRb(90, static_cast<KaInt32>(static_cast<KaInt16>(color.colorIndex()))));
    const KaUInt32 rgb = color.isByColor() ? (color.color() & 0x00FFFFFFu) : 0xFF000000u;
    chain.entry(label(L"RTVSPost2010Prop%dColorRGB", id), KaResBuf::newRb(90, static_cast<KaInt32>(rgb)));
    break;
  }
  default:
    chain.entry(label(L"RTVSPost2010Prop%d", id), KaResBuf::newRb(1, v.asString()));
    break;
  }
}

// What a version from R2000 to 2010 cannot hold: every operation up to 2007, and the properties from
// 28 on with theirs.
KaResBufPtr roundTripChain(const KaGiVisualStyleImpl& props, KaDb::DwgVersion version)
{
  ChainBuilder chain;
  if (version <= KaDb::kDHL_2007)
    for (int id = 0; id < KaGiVisualStyle::kPropertyCount; ++id)
      chain.entry(label(L"RTVSPropertyOp%d", id), KaResBuf::newRb(70, static_cast<KaInt16>(props.operation(id))));
  for (int id = 28; id < KaGiVisualStyle::kPropertyCount; ++id)
  {
    addValue(chain, props, id);
    chain.entry(label(L"RTVSPost2010PropOp%d", id), KaResBuf::newRb(70, static_cast<KaInt16>(props.operation(id))));
  }
  // R2000 files hold colours as indexes: the true colours of the older layout's properties go here too.
  if (version <= KaDb::kDHL_2000)
    for (int id = 0; id < 28; ++id)
      if (KaGiVisualStyle::propertyType(id) == KaGiVariant::kColor && props.trait(id).asColor().isByColor())
        addValue(chain, props, id);
  return chain.pFirst;
}

// The kind of a round-trip label (0 operation of the older layout, 1 value, 2 operation) and where its
// id begins; -1 for any other text.
int parseRTVS(const KaString& text, int& digitsAt)
{
  const wchar_t* s = text.c_str();
  const auto startsWith = [&](const wchar_t* prefix) { return std::wcsncmp(s, prefix, std::wcslen(prefix)) == 0; };
  const auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  if (startsWith(L"RTVSPost2010PropOp") && digit(s[18]))
  {
    digitsAt = 18;
    return 2;
  }
  if (startsWith(L"RTVSPost2010Prop") && digit(s[16]))
  {
    digitsAt = 16;
    return 1;
  }
  if (startsWith(L"RTVSPropertyOp") && digit(s[14]))
  {
    digitsAt = 14;
    return 0;
  }
  return -1;
}

// Takes the record's entries back into the properties; true when every item was used.
bool readRoundTrip(KaGiVisualStyleImpl& props, const KaResBufPtr& pChain)
{
  KaResBufPtr p = pChain;
  while (!p.isNull())
  {
    if (p->restype() != 102)
      return false;
    const KaString text = p->getString();
    int at = 0;
    const int kind = parseRTVS(text, at);
    if (kind < 0)
      return false;
    wchar_t* pEnd = nullptr;
    const long id = std::wcstol(text.c_str() + at, &pEnd, 10);
    const KaString ending(pEnd);
    KaResBufPtr pValue = p->next();
    const bool known = id >= 0 && id < KaGiVisualStyle::kPropertyCount;
    if (kind == 0 || kind == 2)
    {
      if (!known)
      {
        if (kind == 2 || pValue.isNull())
          return false;
        p = pValue->next(); // an older operation beyond the properties we know: passed over
        continue;
      }
      if (pValue.isNull() || pValue->restype() != 70)
        return false;
      props.setTrait(static_cast<int>(id), static_cast<int>(pValue->getInt16()));
      p = pValue->next();
      continue;
    }
    if (!known || pValue.isNull())
      return false;
    const int n = static_cast<int>(id);
    // The older layout's properties (true colours of R2000) keep the operation their own entry gave.
    const int op = n < 28 ? props.operation(n) : 1;
    switch (pValue->restype())
    {
    case 1:
      props.setTrait(n, pValue->getString(), op);
      break;
    case 280:
      props.setTrait(n, pValue->getInt8() != 0, op);
      break;
    case 140:
      props.setTrait(n, pValue->getDouble(), op);
      break;
    case 90:
      if (KaGiVisualStyle::propertyType(n) == KaGiVariant::kInt)
        props.setTrait(n, pValue->getInt32(), op);
      else if (ending == L"ColorIndex")
      {
        KaCmEntityColor color;
        color.setColorIndex(static_cast<KaInt16>(pValue->getInt32()));
        props.setTrait(n, color, op);
      }
      else if (ending == L"ColorRGB")
      {
        const KaUInt32 rgb = static_cast<KaUInt32>(pValue->getInt32());
        if ((rgb >> 24) == 0)
          props.setTrait(n, KaCmEntityColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF), op);
      }
      else
        return false;
      break;
    default:
      return false;
    }
    p = pValue->next();
  }
  return true;
}

std::atomic<KaDbVisualStyleImpl::ReferenceCheck> g_referenceCheck{nullptr};

// An anonymous custom style ("*" key) that nothing shows: a leftover of a view's changes. A style with no
// owner has no key, and without the check installed every style counts as shown.
bool isUnusedAnonymous(const KaDbObject* pObject, const KaDbVisualStyleImpl& impl)
{
  const KaDbVisualStyleImpl::ReferenceCheck check = g_referenceCheck;
  KaDbDatabase* pDb = pObject->database();
  const KaDbObjectId owner = pObject->ownerId();
  if (!check || !pDb || impl.props().type() != 10 || owner.isNull() || owner.isErased())
    return false;
  KaDbDictionaryPtr pOwner = KaDbDictionary::cast(owner.openObject(KaDb::kForRead).get());
  if (pOwner.isNull())
    return false;
  const KaString key = pOwner->nameAt(pObject->objectId());
  return key.getLength() > 0 && key[0] == L'*' && !check(pDb, pObject->objectId());
}
} // namespace

void KaDbVisualStyleImpl::setReferenceCheck(ReferenceCheck check)
{
  g_referenceCheck = check;
}

bool KaDbVisualStyleImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  // Every save converts; only an older version's leaves such a style out.
  if (version < KaDb::kDHL_CURRENT && isUnusedAnonymous(pObject, *this))
  {
    pObject->erase();
    return false;
  }
  if (version <= KaDb::kDHL_R14)
    return kadbSaveBefore2000(pObject, saveType, version);
  if (!KaDbObjectImpl::decomposeObject(pObject, saveType, version))
    return false;
  if (version <= KaDb::kDHL_2004)
  {
    KaResBufPtr pMark = KaResBuf::newRb(1000, KaString(kSavedBy));
    pMark->setNext(KaResBuf::newRb(1070, KaInt16(0)).get());
    KaDbUtils::appendAcadXData(pObject, pMark);
  }
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  // Values only the layout up to 2007 has room for (the edge-style-apply value, the legacy real).
  if (pHost && version > KaDb::kDHL_2007 && (props().edgeStyleApply() != 0 || m_legacyReal != 0.0))
    pHost->warning(kaDbGetWarningName(m_id) + KaString().format(L": edge style apply %d and legacy real %g left out, ",
                                                                props().edgeStyleApply(), m_legacyReal) +
                   (saveType == KaDb::kDwg ? L"DWG " : L"DXF ") + KaDb::DwgVersionToStr(version) +
                   L" cannot hold them");
  if (version >= KaDb::kDHL_2013)
    return true;
  if (!pHost || !pHost->getSAVEROUNDTRIP())
  {
    if (pHost)
      pHost->warning(kaDbGetWarningName(m_id) + L": " +
                     (version <= KaDb::kDHL_2000   ? L"operations, true colours and properties 28 to 57"
                      : version <= KaDb::kDHL_2007 ? L"operations and properties 28 to 57"
                                                   : L"properties 28 to 57") +
                     L" left out, " + (saveType == KaDb::kDwg ? L"DWG " : L"DXF ") + KaDb::DwgVersionToStr(version) +
                     L" cannot hold them and SAVEROUNDTRIP is off");
    return true;
  }
  pObject->createExtensionDictionary();
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(pObject->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
  if (pXDict.isNull())
    throw KaError(eNotThatKindOfClass, kaDbGetWarningName(m_id) + L": extension dictionary");
  KaDbXrecordPtr pRecord = KaDbXrecord::cast(pXDict->getAt(kRecordKey, KaDb::kForWrite).get());
  if (pRecord.isNull())
  {
    pRecord = KaDbXrecord::createObject();
    pXDict->setAt(KaString(kRecordKey), pRecord.get());
  }
  const KaResult res = pRecord->setFromRbChain(roundTripChain(props(), version).get());
  if (res != eOk)
    throw KaError(res, kaDbGetWarningName(m_id) + L": round-trip record");
  return true;
}

void KaDbVisualStyleImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbObjectImpl::composeForLoad(pObject, saveType, version);
  // The mark of an older save goes, with the value after it.
  if (KaResBufPtr pAcad = pObject->xData(L"ACAD"); !pAcad.isNull())
  {
    for (KaResBufPtr pPrev = pAcad; !pPrev->next().isNull(); pPrev = pPrev->next())
    {
      KaResBufPtr pAt = pPrev->next();
      if (pAt->restype() != 1000 || pAt->getString() != kSavedBy)
        continue;
      KaResBufPtr pAfter = pAt->next();
      pPrev->setNext(pAfter.isNull() ? nullptr : pAfter->next().get());
      // Only the application's name left: its data goes.
      if (pAcad->next().isNull())
        pAcad->setNext(nullptr);
      pObject->setXData(pAcad.get());
      break;
    }
  }
  // Files before 2013 have no room for the 2D-wireframe marks of type 4: the record below may still give them.
  if (version < KaDb::kDHL_2013 && props().type() == 4)
  {
    props().setTrait(28, true, props().operation(28));
    props().setTrait(30, false, props().operation(30));
  }
  const KaDbObjectId xdictId = pObject->extensionDictionary();
  if (xdictId.isNull() || xdictId.isErased())
    return;
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(xdictId.openObject(KaDb::kForWrite).get());
  if (pXDict.isNull())
    return;
  KaDbXrecordPtr pRecord = KaDbXrecord::cast(pXDict->getAt(kRecordKey, KaDb::kForWrite).get());
  if (pRecord.isNull())
    return;
  if (!readRoundTrip(props(), pRecord->rbChain()))
    return; // what was read stays; the rest of the record with it
  pRecord->erase();
  pRecord.release();
  pXDict.release();
  pObject->releaseExtensionDictionary();
}

KaDbVisualStyleMorpher* KaDbVisualStyleImpl::getVisualStyleMorpher()
{
  if (m_pMorpher.isNull())
  {
    m_pMorpher = KaDbVisualStyleMorpher::createObject();
    m_pMorpher->setBaseVisualStyle(m_pProps.get());
  }
  else
    m_pMorpher->updateVisualStyle();
  return m_pMorpher.get();
}
