/*
 * Keeps an object's tone operator settings in two xrecords of its extension dictionary and moves
 * them between there and the graphics parameters. Reading and transmitting both go through one
 * reader, which merges the two records into a single parameter object and returns null when
 * neither is there, so that callers supply defaults. Writing lays out the chains that this reader
 * walks, and some items are recognised by position rather than by group code, so writer and reader
 * have to change together.
 */
#include "KaDbToneOperatorParameters.h"
#include "KaGiViewportTraits.h"
#include "KaDbDictionary.h"
#include "KaDbObject.h"
#include "KaDbXrecord.h"
#include "KaError.h"
#include "KaResBuf.h"

#include <memory>

namespace
{
const wchar_t* const kToneKey = L"ZUZO_XREC_TONE_OPERATOR_INFO";
const wchar_t* const kPhotoKey = L"ZUZO_XREC_PHOTOGRAPHIC_TONE_OPERATOR_INFO";
// Takes the place of the top byte of a stored colour: the reader keeps the low 24 bits, so
// 0x00112233 becomes 0xC2112233.
constexpr KaUInt32 kRgbMethod = 0xC2000000u;

// An entry that is not an xrecord gives a null chain, which the reader treats like a record that
// is not there.
KaResBufPtr chainOf(const KaDbDictionary* pDict, const wchar_t* key)
{
  KaSmartPtr<KaDbXrecord> pRecord = KaDbXrecord::cast(pDict->getAt(KaString(key)).openObject(KaDb::kForRead).get());
  return pRecord.isNull() ? KaResBufPtr() : pRecord->rbChain();
}

// Picks the getter by the width the group code implies: 290 is read as 8 bits, 70 as 16, 420 as
// 32.
KaInt32 integerOf(const KaResBuf* pItem)
{
  const int c = pItem->restype();
  const auto in = [c](int lo, int hi) { return c >= lo && c <= hi; };
  if (in(280, 289) || in(290, 299))
    return pItem->getInt8();
  if (in(60, 79) || in(170, 179) || in(270, 279) || in(370, 389) || in(400, 409) || in(1060, 1070))
    return pItem->getInt16();
  if (in(90, 99) || in(420, 429) || in(440, 449) || c == 1071)
    return pItem->getInt32();
  // A real or a string in this place, group 40 for example, ends the whole read with an exception.
  throw KaError(static_cast<KaResult>(68), KaString(L"the item after a colour index holds no integer"));
}

// The stored settings; null when nothing is stored.
std::unique_ptr<KaGiToneOperatorParameters> readStored(const KaDbObject* pObject)
{
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pObject->extensionDictionary().openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return nullptr;
  const KaResBufPtr pTone = chainOf(pDict.get(), kToneKey);
  const KaResBufPtr pPhoto = chainOf(pDict.get(), kPhotoKey);
  if (pTone.isNull() && pPhoto.isNull())
    return nullptr;
  std::unique_ptr<KaGiToneOperatorParameters> pParams;
  KaGiPhotographicExposureParameters* pPhotographic = nullptr;
  // The photographic record alone decides the type of the result; the other record fills in the
  // shared settings of either type.
  if (!pPhoto.isNull())
  {
    auto pNew = std::make_unique<KaGiPhotographicExposureParametersStatic>();
    pPhotographic = pNew.get();
    pParams = std::move(pNew);
  }
  else
    pParams = std::make_unique<KaGiToneOperatorParametersStatic>();
  if (!pTone.isNull())
  {
    // Starts from the default white and lives across the loop, so a later colour item changes what
    // earlier ones left.
    KaCmEntityColor working = pParams->whiteColor();
    for (KaResBufPtr p = pTone; !p.isNull(); p = p->next())
    {
      switch (p->restype())
      {
      case 70: pParams->setIsActive(p->getInt16() != 0); break;
      case 71: pParams->setChromaticAdaptation(p->getInt16() != 0); break;
      case 72: pParams->setColorDifferentiation(p->getInt16() != 0); break;
      case 73: pParams->setProcessBackground(p->getInt16() != 0); break;
      case 41: pParams->setBrightness(p->getDouble()); break;
      case 42: pParams->setContrast(p->getDouble()); break;
      case 43: pParams->setMidTones(p->getDouble()); break;
      case 74:
        pParams->setExteriorDaylight(static_cast<KaGiToneOperatorParameters::ExteriorDaylightMode>(p->getInt16()));
        break;
      case 62:
        working.setColorIndex(p->getInt16());
        // The colour word follows its index; a record that ends early keeps the index alone.
        if (!p->next().isNull())
        {
          p = p->next();
          working.setColor(kRgbMethod | (static_cast<KaUInt32>(integerOf(p.get())) & 0x00FFFFFFu));
          // Stops on the item after the colour, which the loop's own step then passes unread. In
          // the chain written below, 62 takes 420 as its colour, 291 is passed and reading resumes
          // at 73.
          if (!p->next().isNull())
            p = p->next();
        }
        pParams->setWhiteColor(working);
        break;
      // Reached when a colour has no index before it; the item behind it is passed unread here
      // too.
      case 420:
        working.setColor(kRgbMethod | (static_cast<KaUInt32>(p->getInt32()) & 0x00FFFFFFu));
        if (!p->next().isNull())
          p = p->next();
        pParams->setWhiteColor(working);
        break;
      case 291: pParams->setWhiteColor(working); break;
      default: break;
      }
    }
  }
  if (pPhotographic)
  {
    bool firstBrightness = true;
    for (KaResBufPtr p = pPhoto; !p.isNull(); p = p->next())
    {
      switch (p->restype())
      {
      case 40: pPhotographic->setExposure(p->getDouble()); break;
      case 41:
        // Group 41 occurs twice and only its order tells the two apart: the first is brightness,
        // the second the white point. The first is counted even when its value is dropped because
        // the tone record, which wins for shared settings, exists.
        if (firstBrightness)
        {
          if (pTone.isNull())
            pPhotographic->setBrightness(p->getDouble());
          firstBrightness = false;
        }
        else
          pPhotographic->setWhitePoint(p->getDouble());
        break;
      case 70:
        if (pTone.isNull())
          pPhotographic->setIsActive(p->getInt16() != 0);
        break;
      default: break;
      }
    }
  }
  return pParams;
}

// Links the items in list order and returns the head; an empty list gives null.
KaResBufPtr chain(std::initializer_list<KaResBufPtr> items)
{
  KaResBufPtr pHead;
  KaResBufPtr pLast;
  for (const KaResBufPtr& p : items)
  {
    if (pHead.isNull())
      pHead = p;
    else
      pLast->setNext(p.get());
    pLast = p;
  }
  return pHead;
}

// The reader fetches groups 70 to 73 with getInt16, so switches are stored as 16-bit numbers, not
// as bool.
KaInt16 flag(bool on)
{
  return on ? KaInt16(1) : KaInt16(0);
}
} // namespace

void kadbGetToneOperatorParameters(const KaDbObject* pObject, KaGiToneOperatorParameters& params)
{
  if (!pObject)
    throw KaError(eNullObjectPointer);
  const std::unique_ptr<KaGiToneOperatorParameters> pStored = readStored(pObject);
  if (!pStored)
  {
    params = KaGiToneOperatorParametersStatic();
    return;
  }
  auto* pTo = dynamic_cast<KaGiPhotographicExposureParameters*>(&params);
  auto* pFrom = dynamic_cast<const KaGiPhotographicExposureParameters*>(pStored.get());
  // Exposure and white point can be copied only when both sides are photographic; otherwise the
  // assignment goes through the common base.
  if (pTo && pFrom)
    *pTo = *pFrom;
  else
    params = *pStored;
}

void kadbSetToneOperatorParameters(KaDbObject* pObject, const KaGiToneOperatorParameters& params)
{
  if (!pObject)
    throw KaError(eNullObjectPointer);
  const KaCmEntityColor white = params.whiteColor();
  KaSmartPtr<KaDbXrecord> pTone = pObject->createXrecord(KaString(kToneKey), KaDb::kDrcIgnore);
  // Groups 62, 420 and 291 must stay adjacent and in this order, since the reader takes the item
  // after 62 as the colour and skips the next. Group 40 is not read back from this record.
  pTone->setFromRbChain(
      chain({KaResBuf::newRb(70, flag(params.isActive())), KaResBuf::newRb(40, 0.0),
             KaResBuf::newRb(71, flag(params.chromaticAdaptation())),
             KaResBuf::newRb(72, flag(params.colorDifferentiation())), KaResBuf::newRb(62, white.colorIndex()),
             KaResBuf::newRb(420, static_cast<KaInt32>(white.color() & 0x00FFFFFFu)), KaResBuf::newRb(291, false),
             KaResBuf::newRb(73, flag(params.processBackground())), KaResBuf::newRb(41, params.brightness()),
             KaResBuf::newRb(42, params.contrast()), KaResBuf::newRb(43, params.midTones()),
             KaResBuf::newRb(74, static_cast<KaInt16>(params.exteriorDaylight()))})
          .get());
  const auto* pPhoto = dynamic_cast<const KaGiPhotographicExposureParameters*>(&params);
  if (!pPhoto)
    return;
  KaSmartPtr<KaDbXrecord> pRecord = pObject->createXrecord(KaString(kPhotoKey), KaDb::kDrcIgnore);
  // Brightness has to come before the white point, as both use group 41. Groups 42 and 43 are not
  // read back.
  pRecord->setFromRbChain(chain({KaResBuf::newRb(70, flag(pPhoto->isActive())),
                                 KaResBuf::newRb(41, pPhoto->brightness()), KaResBuf::newRb(40, pPhoto->exposure()),
                                 KaResBuf::newRb(41, pPhoto->whitePoint()), KaResBuf::newRb(42, 0.0),
                                 KaResBuf::newRb(43, 0.0)})
                              .get());
}

void kadbTransmitToneOperatorParameters(const KaDbObject* pObject, KaGiViewportTraits* pTraits)
{
  if (!pObject)
    throw KaError(eNullObjectPointer);
  if (!pTraits)
    return;
  const std::unique_ptr<KaGiToneOperatorParameters> pStored = readStored(pObject);
  if (pStored)
  {
    // The stored object is destroyed when this function returns, so the reference is good only
    // during the call.
    pTraits->setToneOperatorParameters(*pStored);
    return;
  }
  pTraits->setToneOperatorParameters(KaGiToneOperatorParametersStatic());
}
