// What older DWG versions cannot hold of an entity travels in round-trip sections of its "ACAD"
// extended data: written on save (each replacing a section of its name from an earlier save), read back
// and taken out on load.
#include "KaDbEntityImpl.h"

#include "KaDbColor.h"
#include "KaDbColorNameDxfLoadResolver.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbEntity.h"
#include "KaDbHostAppServices.h"
#include "KaResBuf.h"

#include <vector>

namespace
{
const wchar_t* const kAcad = L"ACAD";

// The item before the section's name item, or null when the chain has no such section.
KaResBuf* beforeSection(KaResBuf* pHead, const wchar_t* name)
{
  // The head itself is never tested, so callers pass the chain from its 1001 item. The predecessor
  // is returned because taking a section out means relinking from the item before it.
  for (KaResBuf* p = pHead; p && p->next().get(); p = p->next().get())
  {
    KaResBuf* pNext = p->next().get();
    if (pNext->restype() == 1000 && pNext->getString() == name)
      return p;
  }
  return nullptr;
}

// Cuts the section's name and the value items after it that have the codes given, in order (an
// optional last code is taken only when present).
void cutSection(KaResBuf* pBefore, std::initializer_list<int> codes)
{
  // pBefore has to come from beforeSection, since its next item is used untested. The KaResBufPtr
  // holds on to the rest of the chain while pBefore is relinked.
  KaResBufPtr pAfter = pBefore->next()->next();
  for (int code : codes)
  {
    // The first item with another code ends the cut. With codes 1070, 1071, 1000, a chain of name,
    // 1070, 1005 loses the name and the 1070 and keeps the 1005.
    if (pAfter.isNull() || pAfter->restype() != code)
      break;
    pAfter = pAfter->next();
  }
  pBefore->setNext(pAfter.get());
}

struct Section
{
  const wchar_t* name;
  // The list only refers to an array that lives as long as the Section brace-initialised with it,
  // so a copy must not outlive the original.
  std::initializer_list<int> codes;
};

KaResBufPtr acadChain(KaDbObjectImpl* p)
{
  // Without data under this name the chain starts as a lone 1001 item, which gives withSection a
  // head to insert behind.
  KaResBufPtr pChain = p->xData(kAcad, false);
  return pChain.isNull() ? KaResBuf::newRb(1001, KaString(kAcad)) : pChain;
}

// The section behind the 1001 item, a section of its name from an earlier save taken out first.
KaResBufPtr withSection(KaResBufPtr pChain, const Section& section, const std::vector<KaResBufPtr>& values)
{
  // Each pass drops at least the name item, so the loop ends, and repeated sections of one name
  // all go.
  while (KaResBuf* pBefore = beforeSection(pChain.get(), section.name))
    cutSection(pBefore, section.codes);
  KaResBufPtr pName = KaResBuf::newRb(1000, KaString(section.name));
  KaResBuf* pLast = pName.get();
  for (const KaResBufPtr& pValue : values)
  {
    pLast->setNext(pValue.get());
    pLast = pValue.get();
  }
  // The new section takes over the old rest before the head is relinked. In the other order the
  // rest would be lost and the section would link back to its own name.
  pLast->setNext(pChain->next().get());
  pChain->setNext(pName.get());
  return pChain;
}

const Section kLineWeight{L"RTLwPs", {1070}};
const Section kTrueColor{L"RTTcAl", {1070, 1071, 1000}};
const Section kMaterial{L"RTMaterial", {1005}};
const Section kShadows{L"RTShadowFlags", {1070}};
// The position is the type number that visualStyleId and setVisualStyle are called with, so the
// order must stay.
const Section kVisualStyles[3] = {{L"RTVisualStyle", {1005}}, {L"RTFaceStyle", {1005}}, {L"RTEdgeStyle", {1005}}};

KaResBufPtr idItem(const KaDbObjectId& id)
{
  KaResBufPtr p = KaResBuf::newRb(1005);
  p->setObjectId(id);
  return p;
}
} // namespace

bool KaDbEntityImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  const bool deeper = KaDbObjectImpl::decomposeObject(pObject, saveType, version);
  if (!deeper || m_id.isNull() || !database())
    return deeper;
  KaDbHostAppServices* pHost = database()->appServices();
  // If one of these conditions fails, the save still goes ahead, but no section is written and the
  // graphics flag is left as it was.
  if (saveType != KaDb::kDwg || version < 17 || !pHost || !pHost->getSAVEROUNDTRIP())
    return true;
  auto store = [&](const KaResBufPtr& pChain) { setXData(pChain.get(), false, 32768, false, false); };
  // The index is stored 128 higher and the load takes 128 off again: 25 is written as 153. Each
  // store call reads the chain anew, so it adds to what the store before it left.
  if (m_lineWeightIndex != kByLayerLineWeightIndex && version <= KaDb::kDHL_R14)
    store(withSection(acadChain(this), kLineWeight, {KaResBuf::newRb(1070, static_cast<KaInt16>(m_lineWeightIndex + 128))}));
  if (m_color.colorMethod() == KaCmEntityColor::kByColor && version <= KaDb::kDHL_2000)
  {
    const bool named = !colorObjectId().isNull();
    // This key also stays when there is a colour object but it does not open as a KaDbColor.
    KaString key(L"$$NoName$$");
    if (named)
      if (KaDbColorPtr pColor = KaDbColor::cast(colorObjectId().openObject(KaDb::kForRead).get()); !pColor.isNull())
        key = pColor->cmColor().getDictionaryKey();
    // The low byte carries the index that the load compares. The two constants differ only in bit
    // 0x4000, which tells the load that the key names a colour: index 30 gives 0xD21E with a
    // colour object and 0x921E without.
    const int flags = KaCmEntityColor::lookUpACI(m_color.red(), m_color.green(), m_color.blue()) | (named ? 0xD200 : 0x9200);
    store(withSection(acadChain(this), kTrueColor,
                      {KaResBuf::newRb(1070, static_cast<KaInt16>(flags)),
                       KaResBuf::newRb(1071, static_cast<KaInt32>(m_color.color())), KaResBuf::newRb(1000, key)}));
  }
  if (version <= KaDb::kDHL_2004 && !hasByLayerMaterial())
    store(withSection(acadChain(this), kMaterial, {idItem(materialId())}));
  if (version <= KaDb::kDHL_2004 && shadowsFlags() != 0)
    store(withSection(acadChain(this), kShadows, {KaResBuf::newRb(1070, static_cast<KaInt16>(shadowsFlags()))}));
  if (version <= KaDb::kDHL_2007)
    for (int type = 0; type < 3; ++type)
      if (!visualStyleId(type).isNull())
        store(withSection(acadChain(this), kVisualStyles[type], {idItem(visualStyleId(type))}));
  setFlag(kObjModifiedGraphics, false);
  return true;
}

// What kadbEntityComposedAsIs finds nothing to do for: a change here changes that test too.
void KaDbEntityImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbObjectImpl::composeForLoad(pObject, saveType, version);
  // A colour object that opens sets the colour first, so the true-colour section below is compared
  // with the index of that colour.
  if (!colorObjectId().isNull())
    if (KaDbColorPtr pColor = KaDbColor::cast(colorObjectId().openObject(KaDb::kForRead).get()); !pColor.isNull())
      m_color = pColor->entityColor();
  KaResBufPtr pChain = xData(kAcad, false);
  if (pChain.isNull())
    return;
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  auto invalid = [&] {
    if (pHost)
      pHost->warning(eInvalidResBuf, m_id);
  };
  bool changed = false;
  if (KaResBuf* pBefore = beforeSection(pChain.get(), kLineWeight.name))
  {
    changed = true;
    const KaResBuf* pValue = pBefore->next()->next().get();
    if (pValue && pValue->restype() == 1070)
    {
      // The value is read before the cut, which may free its item; 153 gives 25 back. A section
      // without a 1070 behind its name stays in the chain and only raises the warning.
      m_lineWeightIndex = static_cast<KaInt8>(pValue->getInt16() - 128);
      cutSection(pBefore, kLineWeight.codes);
    }
    else
      invalid();
  }
  // Bounds of older associative hatches: their objects become reactors, each once.
  while (!beforeSection(pChain.get(), L"HATCH"))
  {
    // A "HATCH" string behind the head keeps all bounds as they are. Otherwise each pass cuts one
    // group, from its name through the closing brace, until none is left.
    KaResBuf* pBefore = beforeSection(pChain.get(), L"ASC_BOUNDS");
    if (!pBefore)
      break;
    KaResBufPtr pAfter = pBefore->next()->next();
    // The item right after the name is stepped over whatever it holds; ids are looked for behind
    // it.
    if (!pAfter.isNull())
      pAfter = pAfter->next();
    if (!pAfter.isNull())
      changed = true;
    // Without a closing "}" the walk runs to the end of the chain, and the cut then takes
    // everything behind the name.
    while (!pAfter.isNull() && !(pAfter->restype() == 1002 && pAfter->getString() == L"}"))
    {
      if (pAfter->restype() == 1005)
      {
        const KaDbObjectId id = pAfter->getObjectId(database());
        if (!id.isNull() && !persistentReactors().contains(id))
          persistentReactorsToWrite().append(id);
      }
      pAfter = pAfter->next();
    }
    if (!pAfter.isNull())
      pAfter = pAfter->next();
    pBefore->setNext(pAfter.get());
    changed = true;
  }
  if (KaResBuf* pBefore = beforeSection(pChain.get(), kTrueColor.name))
  {
    changed = true;
    const KaResBuf* pFlags = pBefore->next()->next().get();
    const KaResBuf* pValue = pFlags && pFlags->restype() == 1070 ? pFlags->next().get() : nullptr;
    if (!pValue || pValue->restype() != 1071)
      invalid();
    else
    {
      const KaResBuf* pKey = pValue->next().get();
      const KaString key = pKey && pKey->restype() == 1000 ? pKey->getString() : KaString();
      const int flags = static_cast<KaUInt16>(pFlags->getInt16());
      // The true colour is put back only while the entity still has the index it was saved with.
      // After a change of colour in between, the newer colour stays and the section is just
      // dropped.
      if ((flags & 0xFF) == (m_color.colorIndex() & 0xFF))
      {
        m_color.setColor(static_cast<KaUInt32>(pValue->getInt32()));
        if ((flags & 0x4000) && !key.isEmpty() && key.find(L'$') >= 0)
        {
          // The resolver gets a copy, so m_color keeps the value just set whatever happens to the
          // copy.
          KaCmEntityColor color = m_color;
          const KaDbObjectId id = KaDbColorNameDxfLoadResolver::colorId(database(), key, &color);
          if (!id.isNull())
            setColorObjectId(id);
        }
      }
    }
    // Unlike the line weight, a malformed colour section is cut too, as far as its codes match.
    cutSection(pBefore, kTrueColor.codes);
  }
  auto takeId = [&](const Section& section, auto apply) {
    KaResBuf* pBefore = beforeSection(pChain.get(), section.name);
    if (!pBefore)
      return;
    const KaResBuf* pValue = pBefore->next()->next().get();
    // Only the first code is checked, which is enough for sections of one value. A mismatch leaves
    // the section in the chain.
    if (!pValue || pValue->restype() != *section.codes.begin())
    {
      invalid();
      return;
    }
    changed = true;
    // The value points into the chain, so it has to be used before the cut.
    apply(pValue);
    cutSection(pBefore, section.codes);
  };
  takeId(kMaterial, [&](const KaResBuf* p) {
    setMaterialId(p->getObjectId(database()));
    setMaterialFlags(3);
  });
  takeId(kShadows, [&](const KaResBuf* p) { setShadowsFlags(static_cast<KaUInt8>(p->getInt16())); });
  for (int type = 0; type < 3; ++type)
    takeId(kVisualStyles[type], [&](const KaResBuf* p) { setVisualStyle(p->getObjectId(database()), type); });
  // One store after all the cuts is enough; a chain in which nothing was recognised is not written
  // back.
  if (changed)
    setXData(pChain.get(), false, 32768, false, false);
  // This comes after the setters and the store, so the flag ends up off whatever they did to it.
  setFlag(kObjModifiedGraphics, false);
}
