#ifndef KA_DB_ASSOC_FILING_STEPS_H
#define KA_DB_ASSOC_FILING_STEPS_H

#include "KaDbClassDescription.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaError.h"
#include "KaGePoint3d.h"

#include <vector>

// The association and solid-history objects give one group code many times, in a fixed order: their
// groups are read in turn after their marker. A group out of place fails the read (the loader then
// carries the object as read, named) rather than filling a field from the wrong group.
class KaDbAssocDxfCursor
{
public:
  KaDbAssocDxfCursor(KaDbDxfFiler* pFiler, const wchar_t* pMarker) : m_pFiler(pFiler), m_pMarker(pMarker) {}

  bool at(int code)
  {
    if (m_pFiler->atEOF() || m_pFiler->atEndOfObject() || m_pFiler->atExtendedData())
      return false;
    const int next = m_pFiler->nextItem();
    m_pFiler->pushBackItem();
    return next == code;
  }
  KaInt32 int32(int code) { return take(code), m_pFiler->rdInt32(); }
  KaInt16 int16(int code) { return take(code), m_pFiler->rdInt16(); }
  bool flag(int code) { return take(code), m_pFiler->rdBool(); }
  double real(int code) { return take(code), m_pFiler->rdDouble(); }
  KaString text(int code)
  {
    take(code);
    KaString value;
    m_pFiler->rdString(value);
    return value;
  }
  KaDbObjectId id(int code) { return take(code), m_pFiler->rdObjectId(); }
  // The section's version: only `known` has a known form.
  KaInt32 version(int code, KaInt32 known);
  KaGePoint3d point(int code)
  {
    take(code);
    KaGePoint3d value;
    m_pFiler->rdPoint3d(value);
    return value;
  }
  // A count that must be zero: what its entries hold is not known.
  void none(int code, const wchar_t* pWhat)
  {
    if (int32(code) != 0)
      fail(KaString(L"a list of ") + pWhat + L" that is not empty (its form is not known)");
  }
  // A count of ids that follow it, each under `code`.
  void ids(int countCode, int code, std::vector<KaDbObjectId>& out)
  {
    const KaInt32 n = count(countCode);
    out.clear();
    for (KaInt32 i = 0; i < n; ++i)
      out.push_back(id(code));
  }
  KaInt32 count(int code)
  {
    const KaInt32 n = int32(code);
    if (n < 0 || n > kMaxCount)
      fail(KaString().format(L"count %d out of range", n));
    return n;
  }
  // The section's groups are all read: what follows is the next marker, extended data or the object's end.
  // A group left over would be lost.
  void end()
  {
    if (m_pFiler->atEOF() || m_pFiler->atEndOfObject() || m_pFiler->atExtendedData())
      return;
    const int next = m_pFiler->nextItem();
    m_pFiler->pushBackItem();
    if (next != 100)
      fail(KaString().format(L"group %d after the last of the section (its form is not known)", next));
  }
  [[noreturn]] void fail(const KaString& why) const
  {
    throw KaError(eInvalidInput, KaString(m_pMarker) + L": " + why);
  }

  static constexpr KaInt32 kMaxCount = 1 << 20;

private:
  void take(int code)
  {
    if (m_pFiler->atEOF() || m_pFiler->atEndOfObject() || m_pFiler->atExtendedData())
      fail(KaString().format(L"group %d missing", code));
    const int next = m_pFiler->nextItem();
    if (next != code)
    {
      m_pFiler->pushBackItem();
      fail(KaString().format(L"group %d where group %d belongs", next, code));
    }
  }

  KaDbDxfFiler* m_pFiler;
  const wchar_t* m_pMarker;
};

// Forms of other versions of a class are not known: such an object stays carried as read, as before its
// class was built, and a DWG or DXF target names it where it cannot go.
inline void kaAssocKnownVersion(KaInt32 version, KaInt32 known, const wchar_t* pMarker)
{
  if (version != known)
    throw KaError(eNotImplementedYet, KaString(pMarker) + KaString().format(L" of version %d: its form waits for a drawing that shows it", version));
}

inline KaInt32 KaDbAssocDxfCursor::version(int code, KaInt32 known)
{
  const KaInt32 value = int32(code);
  kaAssocKnownVersion(value, known, m_pMarker);
  return value;
}

inline KaResult kaAssocKnownVersion(KaDbDwgFiler* pFiler, KaInt32& version, KaInt32 known)
{
  version = pFiler->rdInt32();
  return version == known ? eOk : eNotImplementedYet;
}

// The version of actions (networks alike) a file of `version` holds: 1 before 2013, 2 from 2013 on, as the
// same drawing's files of 2000 and 2018 show.
inline KaInt32 kaAssocActionVersionFor(KaDb::DwgVersion version)
{
  return version >= KaDb::kDHL_2013 ? 2 : 1;
}

// A DWG count of entries each made of several bits at least: one beyond what the data can hold is bad input.
inline KaInt32 kaAssocDwgCount(KaDbDwgFiler* pFiler)
{
  const KaInt32 n = pFiler->rdInt32();
  if (n < 0 || n > KaDbAssocDxfCursor::kMaxCount)
    throw KaError(eInvalidInput, KaString().format(L"count %d out of range", n));
  return n;
}

// A count and the owned ids that follow it (DXF: each under 360; read back through the cursor's ids()).
inline void kaAssocDwgInOwnedIds(KaDbDwgFiler* pFiler, std::vector<KaDbObjectId>& ids)
{
  ids.resize(kaAssocDwgCount(pFiler));
  for (KaDbObjectId& id : ids)
    id = pFiler->rdHardOwnershipId();
}

inline void kaAssocDwgOutOwnedIds(KaDbDwgFiler* pFiler, const std::vector<KaDbObjectId>& ids)
{
  pFiler->wrInt32(static_cast<KaInt32>(ids.size()));
  for (const KaDbObjectId& id : ids)
    pFiler->wrHardOwnershipId(id);
}

inline void kaAssocDxfOutOwnedIds(KaDbDxfFiler* pFiler, const std::vector<KaDbObjectId>& ids)
{
  pFiler->wrInt32(90, static_cast<KaInt32>(ids.size()));
  for (const KaDbObjectId& id : ids)
    pFiler->wrObjectId(360, id);
}

// An id of a list whose entries each may be owned or only named: DWG gives a flag and the id, DXF the
// id under 360 (owned) or 330.
struct KaDbAssocListedId
{
  KaDbObjectId id;
  bool owned = false;

  bool operator==(const KaDbAssocListedId&) const = default;

  void dwgIn(KaDbDwgFiler* pFiler)
  {
    owned = pFiler->rdBool();
    id = owned ? pFiler->rdHardOwnershipId() : pFiler->rdSoftPointerId();
  }
  void dwgOut(KaDbDwgFiler* pFiler) const
  {
    pFiler->wrBool(owned);
    if (owned)
      pFiler->wrHardOwnershipId(id);
    else
      pFiler->wrSoftPointerId(id);
  }
  void dxfIn(KaDbAssocDxfCursor& in)
  {
    owned = in.at(360);
    id = in.id(owned ? 360 : 330);
  }
  void dxfOut(KaDbDxfFiler* pFiler) const { pFiler->wrObjectId(owned ? 360 : 330, id); }

  // Such a list: a count, then the entries.
  static void dwgInList(KaDbDwgFiler* pFiler, std::vector<KaDbAssocListedId>& list)
  {
    list.resize(kaAssocDwgCount(pFiler));
    for (KaDbAssocListedId& entry : list)
      entry.dwgIn(pFiler);
  }
  static void dwgOutList(KaDbDwgFiler* pFiler, const std::vector<KaDbAssocListedId>& list)
  {
    pFiler->wrInt32(static_cast<KaInt32>(list.size()));
    for (const KaDbAssocListedId& entry : list)
      entry.dwgOut(pFiler);
  }
  static void dxfInList(KaDbAssocDxfCursor& in, std::vector<KaDbAssocListedId>& list)
  {
    list.resize(in.count(90));
    for (KaDbAssocListedId& entry : list)
      entry.dxfIn(in);
  }
  static void dxfOutList(KaDbDxfFiler* pFiler, const std::vector<KaDbAssocListedId>& list)
  {
    pFiler->wrInt32(90, static_cast<KaInt32>(list.size()));
    for (const KaDbAssocListedId& entry : list)
      entry.dxfOut(pFiler);
  }
};

// The head every action parameter starts with, under the marker AcDbAssocActionParam: version, status
// (version 1 only), name. DXF keeps the version as read; a DWG file holds version 0 before 2013 and
// version 1 from 2013 on, whatever was read, since readers of a DWG file take the form from its version.
// `Impl` holds them as m_paramVersion, m_paramStatus and m_name.
template <class Object, class Impl>
KaResult kaAssocDwgInParamHead(Object* pObject, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pObject);
  p->m_paramVersion = pFiler->rdInt32();
  if (p->m_paramVersion != 0 && p->m_paramVersion != 1)
    return eNotImplementedYet;
  p->m_paramStatus = p->m_paramVersion == 1 ? pFiler->rdInt32() : 0;
  p->m_name = pFiler->rdString();
  return eOk;
}

template <class Object, class Impl>
void kaAssocDwgOutParamHead(const Object* pObject, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pObject);
  KaInt32 version = p->m_paramVersion;
  if (pFiler->filerType() == KaDb::kFileFiler)
    version = pFiler->dwgVersion() >= KaDb::kDHL_2013 ? 1 : 0;
  pFiler->wrInt32(version);
  if (version == 1)
    pFiler->wrInt32(p->m_paramStatus);
  pFiler->wrString(p->m_name);
}

template <class Object, class Impl>
KaResult kaAssocDxfInParamHead(Object* pObject, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pObject);
  KaDbAssocDxfCursor in(pFiler, L"AcDbAssocActionParam");
  p->m_paramVersion = in.int32(90);
  if (p->m_paramVersion != 0)
    kaAssocKnownVersion(p->m_paramVersion, 1, L"AcDbAssocActionParam");
  p->m_paramStatus = p->m_paramVersion == 1 ? in.int32(90) : 0;
  p->m_name = in.text(1);
  in.end();
  return eOk;
}

template <class Object, class Impl>
void kaAssocDxfOutParamHead(const Object* pObject, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pObject);
  pFiler->wrInt32(90, p->m_paramVersion);
  if (p->m_paramVersion == 1)
    pFiler->wrInt32(90, p->m_paramStatus);
  pFiler->wrString(1, p->m_name);
}

// A save (DXF as DWG) gives the head the form of the version written; a status that version 0 cannot hold
// keeps version 1 in DXF.
template <class Impl>
void kaAssocParamHeadForSave(Impl* p, KaDb::DwgVersion version)
{
  const KaInt32 to = version >= KaDb::kDHL_2013 ? 1 : 0;
  if (to == 1 || p->m_paramStatus == 0)
    p->m_paramVersion = to;
}

template <class Object, class Impl>
constexpr auto kaAssocParamHeadStep()
{
  return kaCustom<Object>("parameter", kaAssocDwgInParamHead<Object, Impl>, kaAssocDwgOutParamHead<Object, Impl>,
                          kaAssocDxfInParamHead<Object, Impl>, kaAssocDxfOutParamHead<Object, Impl>);
}

#endif
