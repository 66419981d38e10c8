#include "KaDbObjectBeingRead.h"
#include "KaDbObject.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaError_WithId.h"
#include "KaDbObjectInternal.h"
#include "KaDbStubExt.h"
#include "KaDbDatabase.h"
#include "KaDbDxfOwnerCache.h"
#include "KaDbObjectNames.h"
#include "KaDbXDataLayer.h"

#include <string_view>
#include <vector>

using KaDbObjectInternal::classNameOf;

namespace
{
// Whether a class is the dimension style's, whose groups 5 and 105 trade places: asked for every object,
// so the lengths are compared first (most names differ in length).
bool isDimStyleClass(const KaRxClass* pClass)
{
  static constexpr std::wstring_view kDimStyle = L"AcDbDimStyleTableRecord";
  if (!pClass)
    return false;
  const KaString& name = pClass->name();
  return static_cast<std::size_t>(name.getLength()) == kDimStyle.size() && name.str() == kDimStyle;
}

// An object's handle, read in place unless its stub is redirected (KaDbObjectId::getHandle then): asked
// once an object.
const KaDbHandle& handleOf(const KaDbObjectId& id)
{
  const KaDbStub* pStub = id;
  return pStub && !pStub->isSet(kStubRedirected) ? pStub->getHandle() : id.getHandle();
}
} // namespace

void KaDbObject::dxfOut(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObjectImpl* pImpl = m_pImpl;
  // Asked of the filer once an object, not twice each.
  const int filerType = pFiler->filerType();
  if (filerType == KaDb::kFileFiler && !pImpl->m_id.isNull())
  {
    if (pImpl->isFlagSet(kObjModifiedItself) && pImpl->isFlagSet(kObjWriteEnabled))
      throw KaError_WithId(eWasOpenForWrite, pImpl->m_id, classNameOf(this));
    KaDbStub* pStub = pImpl->m_id;
    if (pStub->isSet(kStubOwnershipChecked))
    {
      const KaString name = isA() ? isA()->name() : KaString();
      if (name == L"AcDbBlockBegin" || name == L"AcDbBlockEnd" || name == L"AcDbSequenceEnd")
        throw KaError_WithId(eDwgNeedsRecovery, pImpl->m_id, name);
      if (KaDbHostAppServices* pHost = pImpl->database() ? pImpl->database()->appServices() : nullptr)
        pHost->warning(pHost->formatMessage(902, kaDbGetObjectIdName(pImpl->m_id).c_str()));
      return;
    }
    pStub->setFlags(kStubOwnershipChecked, true);
  }
  // The controller's progress meter and proxies for older versions arrive with the file module.
  KaRxClass* pClass = saveAsClass(isA());
  static const KaString kNone;
  pFiler->wrString(0, pClass ? pClass->dxfName() : kNone); // the class's name, not a copy
  const int version = pFiler->dwgVersion();
  if (version < 17)
    dxfOutFields_R12(pFiler);
  else
    dxfOutFields(pFiler);
  if (pImpl->hasXData(version, filerType))
  {
    pFiler->writeXDataStart();
    pImpl->dxfOutXData(pFiler);
  }
}

KaResult KaDbObject::dxfIn(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaDbObjectBeingRead beingRead(this);
  const bool type3 = pFiler->filerType() == 3;
  std::vector<KaDbXDataLayer::Unresolved> unresolved;
  if (type3)
    unresolved = m_pImpl->dxfInXData(pFiler, true);
  const KaResult res = pFiler->dwgVersion() > 16 ? dxfInFields(pFiler) : dxfInFields_R12(pFiler);
  if (res != eOk)
    return res;
  // Most objects end with their own groups and hold no extended data: nothing to read or to clear.
  if (m_pImpl->xDataRecord() || !pFiler->atEndOfObject())
    for (const KaDbXDataLayer::Unresolved& u : m_pImpl->dxfInXData(pFiler, !type3))
      unresolved.push_back(u);
  for (const KaDbXDataLayer::Unresolved& u : unresolved)
    KaDbXDataLayer::unresolvedDxfIn(this, pFiler, u.app, u.item, u.layer);
  return eOk;
}

void KaDbObject::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  const KaDbObjectImpl* pImpl = m_pImpl;
  if (pImpl->m_id.isNull())
    return;
  pFiler->wrHandle(isDimStyleClass(isA()) ? 105 : 5, handleOf(pImpl->m_id));
  const bool fileFiler = pFiler->filerType() == KaDb::kFileFiler;
  // A file gets the braces only around reactors it keeps (erased ones are not written).
  const auto kept = [&](const KaDbObjectId& id) { return !fileFiler || (!id.isErased() && !pFiler->leavesOut(id)); };
  bool anyReactor = false;
  const KaDbObjectIdArray& reactors = pImpl->persistentReactors();
  for (const KaDbObjectId& id : reactors)
    anyReactor = anyReactor || kept(id);
  if (anyReactor)
  {
    pFiler->wrString(102, L"{ACAD_REACTORS");
    for (const KaDbObjectId& id : reactors)
      if (kept(id))
        pFiler->wrObjectId(330, id);
    pFiler->wrString(102, L"}");
  }
  const KaDbObjectId xdict(pImpl->xDictionaryStub());
  if (!xdict.isNull() && !xdict.isErased() && !pFiler->leavesOut(xdict))
  {
    pFiler->wrString(102, L"{ACAD_XDICTIONARY");
    pFiler->wrObjectId(360, xdict);
    pFiler->wrString(102, L"}");
  }
  pFiler->wrObjectId(330, KaDbObjectId(static_cast<KaDbStub*>(pImpl->m_id)->owner()));
}

namespace
{
// Reads a 102 group opened by "{NAME" up to its matching close, handing each inner group to the visitor.
template <class Visit>
void readBracedGroup(KaDbDxfFiler* pFiler, const Visit& visit)
{
  int depth = 1;
  while (depth > 0 && !pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    if (code == 102)
    {
      KaString s;
      pFiler->rdString(s);
      if (s.getLength() > 0 && s[0] == L'{')
        ++depth;
      else if (s.getLength() > 0 && s[0] == L'}')
        --depth;
    }
    else
      visit(code);
  }
}

// The owner's reference, read for every object: the one the object before named is not looked up again.
KaDbObjectId readOwner(KaDbDxfFiler* pFiler)
{
  KaDbDxfOwnerCache* pCache = KaDbDxfOwnerCache::current();
  std::string_view text;
  if (!pCache || !pFiler->currentText(text))
    return pFiler->rdObjectId();
  KaDbDatabase* pDb = pFiler->database();
  KaDbFilerController* pController = pFiler->controller();
  if (KaDbStub* pStub = pCache->find(text, pDb, pController))
  {
    pCache->addReference(pStub);
    return KaDbObjectId(pStub);
  }
  const KaDbObjectId owner = pFiler->rdObjectId();
  if (!owner.isNull())
    pCache->keep(text, owner, pDb, pController);
  return owner;
}
} // namespace

KaResult KaDbObject::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbObjectImpl* pImpl = m_pImpl;
  pImpl->clearPersistentReactors();
  const bool fileFiler = pFiler->filerType() == KaDb::kFileFiler;
  // The owner is the 330 before the first subclass marker; a 330 after one is the class's own reference.
  bool inSubclass = false;
  while (!pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    if (code == 1001)
    {
      // The extended data that follows is read by its own reader.
      pFiler->pushBackItem();
      break;
    }
    inSubclass = inSubclass || code == 100;
    switch (code == 330 && inSubclass ? -1 : code)
    {
    case 102:
    {
      KaString s;
      pFiler->rdString(s);
      if (s == L"{ACAD_REACTORS")
      {
        readBracedGroup(pFiler, [&](int inner) {
          if (inner != 330)
            return;
          const KaDbObjectId id = pFiler->rdObjectId();
          if (!fileFiler || (!id.isNull() && !pImpl->persistentReactors().contains(id)))
            pImpl->persistentReactorsToWrite().append(id);
        });
      }
      else if (s == L"{ACAD_XDICTIONARY")
      {
        readBracedGroup(pFiler, [&](int inner) {
          if (inner == 360)
            pImpl->setXDictionaryStub(pFiler->rdObjectId());
        });
      }
      break;
    }
    case 5:
      // A dimension style's group 5 is its arrow block by name; its handle is group 105.
      if (isDimStyleClass(isA()))
      {
        pImpl->dxfReadData(pFiler, code, nullptr);
        break;
      }
      [[fallthrough]];
    case 0:
    case 105:
      break;
    case 330:
    {
      const KaDbObjectId owner = readOwner(pFiler);
      if (!pImpl->m_id.isNull())
        setOwnerId(owner);
      break;
    }
    default:
      if (pImpl->dxfReadData(pFiler, code, nullptr) == KaDbObjectImpl::kDxfStopReading)
      {
        pFiler->pushBackItem();
        return eOk;
      }
    }
  }
  return eOk;
}

KaResult KaDbObject::dxfInFields_R12(KaDbDxfFiler*)
{
  return eNotApplicable;
}

void KaDbObject::dxfOutFields_R12(KaDbDxfFiler*) const {}
