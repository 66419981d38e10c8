#include "KaDbDxfRawEntity.h"

#include "KaDbDwgFiler.h"
#include "KaDxfCarriedGroups.h"
#include "KaRawCopyFiling.h"
#include "KaDxfCodePage.h"
#include "KaDxfGroupWriter.h"
#include "KaDxfInFiler.h"
#include "KaDxfOutFiler.h"
#include "KaDbUtils.h"
#include "KaRxMembers.h"

#include <cctype>

#include <set>

KaRxClass* KaDbDxfRawEntity::g_pDesc = nullptr;

KaRxClass* KaDbDxfRawEntity::desc()
{
  return g_pDesc;
}

KaRxClass* KaDbDxfRawEntity::isA() const
{
  return g_pDesc;
}

KaRxObject* KaDbDxfRawEntity::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbDxfRawEntity, KaDbEntity>(this, pClass);
}

void KaDbDxfRawEntity::rxInit()
{
  if (g_pDesc)
    throw KaError(eExtendedError, KaString(L"KaDbDxfRawEntity"));
  // Never filed through the class list: the writer writes its groups.
  g_pDesc = newKaRxClass(L"KaDbDxfRawEntity", KaDbEntity::desc(), &pseudoConstructor);
}

void KaDbDxfRawEntity::rxUninit()
{
  if (!g_pDesc)
    return;
  deleteKaRxClass(g_pDesc);
  g_pDesc = nullptr;
}

KaRxObjectPtr KaDbDxfRawEntity::pseudoConstructor()
{
  return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbDxfRawEntity), kKaRxObjAttach);
}

KaDbDxfRawEntity::KaDbDxfRawEntity() = default;

KaDbDxfRawEntity::~KaDbDxfRawEntity() = default;

struct KaDbDxfRawEntity::References
{
  KaDxfCarriedGroups::References extras;
  KaDxfCarriedGroups::References own;
};

KaString KaDbDxfRawEntity::dxfTypeName() const
{
  return KaString(m_name.c_str()); // DXF type names are ASCII
}

namespace
{
// The groups of the common subclass the entity base reads and writes back itself.
bool isCommonGroup(int code, bool r12Form)
{
  if (r12Form)
    return code == 8 || code == 6 || code == 62;
  switch (code)
  {
  case 8:
  case 6:
  case 62:
  case 420:
  case 440:
  case 370:
  case 48:
  case 60:
  case 284:
  case 347:
  case 380:
  case 390:
    return true;
  default:
    return false;
  }
}

// A lineweight outside the standard list stays as the file gave it (the entity would read it as ByLayer).
bool isStandardLineWeight(const KaDxfGroupList::Group& g)
{
  return g.kind != KaDxfGroupKind::kString &&
         KaDbUtils::lineWeightIndex(static_cast<KaDb::LineWeight>(static_cast<int>(g.integer))) >= 0;
}

// Whether the entity base holds the group's value as the file gives it; what it would change (a colour
// index or lineweight outside their lists, a null reference) stays carried as read.
bool baseHolds(const KaDxfGroupList::Group& g)
{
  switch (g.code)
  {
  case 62:
    return g.kind != KaDxfGroupKind::kString && g.integer >= 0 && g.integer <= 257;
  case 370:
    return isStandardLineWeight(g);
  case 347:
  case 390:
    return !KaDxfInFiler::parseHandle(g.text).isNull();
  default:
    return true;
  }
}

KaDxfGroupList listOf(const std::string& bytes, std::size_t count)
{
  return KaDxfGroupList::view(bytes.data(), bytes.size(), count);
}

void writePacked(KaDbDwgFiler* pFiler, const std::string& bytes, std::size_t count, KaDbDatabase* pDb,
                 const KaDxfCarriedGroups::References* pKnown)
{
  KaDxfCarriedGroups::fileOut(pFiler, listOf(bytes, count), pDb, pKnown);
}

void readPacked(KaDbDwgFiler* pFiler, std::string& bytes, std::size_t& count, KaDxfCarriedGroups::References& references)
{
  KaDxfGroupList::Builder groups;
  KaDxfCarriedGroups::fileIn(pFiler, groups, references);
  bytes.assign(groups.bytes());
  count = groups.count();
}

// The carried groups with their references as their ids are now.
std::string respelled(const std::string& bytes, std::size_t count, const KaDxfCarriedGroups::References& references)
{
  KaDxfGroupList::Builder out;
  KaDxfCarriedGroups::respell(listOf(bytes, count), references, nullptr, out);
  return std::string(out.bytes());
}
} // namespace

KaResult KaDbDxfRawEntity::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  if (const KaResult res = KaDbEntity::dwgInFields(pFiler); res != eOk)
    return res;
  if (!KaRawCopyFiling::carriesData(pFiler))
    return eOk;
  KaDxfCodePage::fromKaString(pFiler->rdString(), m_name);
  auto pReferences = std::make_unique<References>();
  readPacked(pFiler, m_extras, m_extraCount, pReferences->extras);
  readPacked(pFiler, m_own, m_ownCount, pReferences->own);
  m_pReferences = std::move(pReferences);
  m_ordinal = static_cast<KaUInt32>(pFiler->rdInt32());

  m_section = static_cast<KaDbDxfRawObject::Section>(pFiler->rdUInt8());
  m_r12Form = pFiler->rdBool();
  m_hasHandle = pFiler->rdBool();
  return eOk;
}

void KaDbDxfRawEntity::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbEntity::dwgOutFields(pFiler);
  if (!KaRawCopyFiling::carriesData(pFiler))
    return;
  pFiler->wrString(dxfTypeName());
  writePacked(pFiler, m_extras, m_extraCount, database(), m_pReferences ? &m_pReferences->extras : nullptr);
  writePacked(pFiler, m_own, m_ownCount, database(), m_pReferences ? &m_pReferences->own : nullptr);
  pFiler->wrInt32(static_cast<KaInt32>(m_ordinal));
  pFiler->wrUInt8(static_cast<KaUInt8>(m_section));
  pFiler->wrBool(m_r12Form);
  pFiler->wrBool(m_hasHandle);
}

KaSmartPtr<KaDbDxfRawEntity> KaDbDxfRawEntity::create(const KaDxfGroupList& groups, KaDbDxfRawObject::Section section,
                                                      KaUInt32 ordinal, bool r12Form, bool hasHandle,
                                                      KaDbDxfFiler* pFiler)
{
  KaDxfGroupList::Cursor c(groups);
  KaDxfGroupList::Group g;
  if (!c.next(g) || g.code != 0)
    return KaSmartPtr<KaDbDxfRawEntity>();
  KaSmartPtr<KaDbDxfRawEntity> p(new KaDbDxfRawEntity, kKaRxObjAttach);
  p->m_name = std::string(g.text);
  p->m_section = section;
  p->m_ordinal = ordinal;
  p->m_r12Form = r12Form;
  p->m_hasHandle = hasHandle;

  KaDxfGroupList::Builder common;
  KaDxfGroupList::Builder extras;
  KaDxfGroupList::Builder own;
  std::set<int> taken;
  if (r12Form)
  {
    while (c.next(g))
    {
      if (isCommonGroup(g.code, true) && baseHolds(g) && taken.insert(g.code).second)
        common.add(g);
      else
        own.add(g);
    }
  }
  else
  {
    common.addText(0, g.text);
    // The head: handle, owner, reactors and extension dictionary only, then the entity's marker.
    int depth = 0;
    bool marker = false;
    while (c.next(g))
    {
      if (g.code == 100)
      {
        if (depth != 0 || g.text != "AcDbEntity")
          return KaSmartPtr<KaDbDxfRawEntity>();
        marker = true;
        common.add(g);
        break;
      }
      if (g.code == 102)
      {
        if (g.text == "{ACAD_REACTORS" || g.text == "{ACAD_XDICTIONARY")
          ++depth;
        else if (g.text == "}" && depth > 0)
          --depth;
        else
          return KaSmartPtr<KaDbDxfRawEntity>(); // an application's group the common reading would drop
      }
      else if (depth == 0 && g.code != 5 && g.code != 330)
        return KaSmartPtr<KaDbDxfRawEntity>();
      common.add(g);
    }
    if (!marker)
      return KaSmartPtr<KaDbDxfRawEntity>();
    // The common subclass up to the next marker or the extended data; 62 before 420, so that a true
    // colour is not taken back by its index.
    KaDxfGroupList::Builder trueColor;
    bool inOwn = false;
    while (c.next(g))
    {
      inOwn = inOwn || g.code == 100 || g.code == 1001;
      if (inOwn)
        own.add(g);
      else if (isCommonGroup(g.code, false) && baseHolds(g) && taken.insert(g.code).second)
        (g.code == 420 ? trueColor : common).add(g);
      else
        extras.add(g);
    }
    if (!trueColor.empty())
    {
      const KaDxfGroupList t = KaDxfGroupList::view(trueColor.bytes().data(), trueColor.bytes().size(), trueColor.count());
      KaDxfGroupList::Cursor tc(t);
      while (tc.next(g))
        common.add(g);
    }
  }
  p->m_extras.assign(extras.bytes());
  p->m_extraCount = extras.count();
  p->m_own.assign(own.bytes());
  p->m_ownCount = own.count();

  const KaDxfGroupList commonList = KaDxfGroupList::view(common.bytes().data(), common.bytes().size(), common.count());
  auto* pIn = static_cast<KaDxfInFiler*>(pFiler);
  pIn->setList(&commonList);
  const KaResult res = p->dxfIn(pFiler);
  pIn->setList(nullptr);
  if (res != eOk)
    throw KaError(res);
  return p;
}

KaSmartPtr<KaDbDxfRawObject> KaDbDxfRawEntity::carried(KaDb::DwgVersion target) const
{
  assertReadEnabled();
  // The common part as the entity base writes it now, in UTF-8.
  KaDxfGroupList::Builder captured;
  {
    KaDxfGroupWriter writer(&captured);
    KaDxfCodePage codePage;
    codePage.setUtf8();
    KaDxfOutFiler filer(database(), m_r12Form ? KaDb::kDHL_R12 : KaDb::kDHL_CURRENT, &writer, &codePage);
    if (m_r12Form)
      KaDbEntity::dxfOutFields_R12(&filer);
    else
      KaDbEntity::dxfOutFields(&filer);
  }
  const std::string capturedBytes(captured.bytes());
  const KaDxfGroupList written = listOf(capturedBytes, captured.count());
  // A copy's references are spelled as the handles of what they name now.
  const std::string extrasBytes = m_pReferences ? respelled(m_extras, m_extraCount, m_pReferences->extras) : std::string();
  const std::string ownBytes = m_pReferences ? respelled(m_own, m_ownCount, m_pReferences->own) : std::string();
  const KaDxfGroupList extras = listOf(m_pReferences ? extrasBytes : m_extras, m_extraCount);
  const KaDxfGroupList own = listOf(m_pReferences ? ownBytes : m_own, m_ownCount);
  // Codes the carried groups hold that the base must not write a second time.
  std::set<int> carriedCodes;
  {
    KaDxfGroupList::Cursor c(extras);
    KaDxfGroupList::Group g;
    while (c.next(g))
      carriedCodes.insert(g.code);
  }

  KaDxfGroupList::Builder out;
  out.addText(0, m_name);
  KaDxfGroupList::Cursor w(written);
  KaDxfGroupList::Group g;
  if (m_r12Form)
  {
    // The handle stays first where the file had it; then layer, linetype and colour; then the rest.
    KaDxfGroupList::Cursor o(own);
    if (o.peekCode() == 5)
    {
      o.next(g);
      out.add(g);
    }
    // Newer versions spell the linetype as its record does (R12 writes the standard ones in capitals).
    std::string recordName;
    if (target > KaDb::kDHL_R14 && !linetypeId().isNull())
      KaDxfCodePage::fromKaString(linetype(), recordName);
    while (w.next(g))
      if (g.code == 6 && !recordName.empty())
      {
        KaDxfGroupList::Group named = g;
        named.text = recordName;
        out.add(named);
      }
      else if (g.code == 8 || g.code == 6 || g.code == 62)
        out.add(g);
    while (o.next(g))
      out.add(g);
  }
  else
  {
    KaDxfGroupList::Group pending;
    bool opened = false; // "{ACAD_REACTORS" held back until a reactor follows
    while (w.next(g))
    {
      if (g.code == 102 && g.text == "{ACAD_REACTORS")
      {
        pending = g;
        opened = true;
        continue;
      }
      if (opened)
      {
        opened = false;
        if (g.code == 102 && g.text == "}")
          continue; // no reactor left: no group
        out.add(pending);
      }
      if (carriedCodes.count(g.code) && g.code != 100)
        continue;
      if (g.code == 330 && KaDxfInFiler::parseHandle(g.text).isNull())
        continue; // no owner known: none written, as the file had none
      out.add(g);
    }
    // Then the carried groups of the common subclass, where the file had them after the base's.
    KaDxfGroupList::Cursor e(extras);
    while (e.next(g))
      out.add(g);
    KaDxfGroupList::Cursor o(own);
    while (o.next(g))
      out.add(g);
  }
  return KaDbDxfRawObject::create(out, m_section, m_ordinal, m_r12Form, m_hasHandle);
}
