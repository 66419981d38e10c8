/*
 * Packs an object's DXF groups into a proxy and writes that proxy out as DXF. Creation runs the
 * object's own DXF output into a buffer and keeps what follows its head as packed groups with
 * their count. On DXF output the base writes the proxy's head, then those groups are rebuilt into
 * a proxy body and replayed to the filer one by one. The class number is looked up only then, from
 * the stored class name and the drawing's class list. The DWG methods carry the packed groups as
 * plain bytes, and the class descriptors must be registered before a proxy reports its class.
 */
#include "KaDbDxfProxy.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgClassMap.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDxfCodePage.h"
#include "KaDxfGroupWriter.h"
#include "KaDxfOutFiler.h"
#include "KaProxyClass.h"
#include "KaRxInit.h"
#include "KaRxMembers.h"
#include "KaViVezaClassTable.h"

#include <cstring>
#include <vector>

KaRxClass* KaDbDxfProxy::g_pDesc = nullptr;
KaRxClass* KaDbDxfProxy::g_pEntityDesc = nullptr;

namespace
{
bool isReference(int code)
{
  // Codes 370 to 389 between the two ranges hold no listed reference here, so they stay in the
  // data alone.
  return (code >= 330 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481;
}

// The proxy's lists name four kinds of reference.
int referenceCode(int code)
{
  // Integer division rounds down to the decade: 347 becomes 340 and 369 becomes 360, which leaves
  // 330, 340, 350 or 360.
  if (code >= 330 && code <= 369)
    return code / 10 * 10;
  // Codes 390 to 399, 480 and 481 have no decade among the four kinds; they are hard pointers, as
  // 340 is.
  return 340;
}

// Appends the value's bytes as they lie in memory, without padding or a kind mark, so the type
// passed in fixes the width in the output.
template <class T>
void putValue(std::string& out, T value)
{
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// 500 and the place among the drawing's listed classes (the proxies' own are not listed) of the first
// class that matches; -1 for none.
template <class Match>
int listedClassNumber(KaDbDatabase* pDb, Match matches)
{
  if (!pDb)
    return -1;
  const KaDbDatabaseFiling classes(pDb);
  int number = 500;
  for (KaUInt32 i = 0; i < classes.classCount(); ++i)
  {
    auto* pClass = dynamic_cast<KaRxClass*>(classes.classAt(i).get());
    // A skipped entry leaves the number alone: with a class, a proxy class and another class in
    // the list, the two ordinary ones get 500 and 501.
    if (!pClass || KaDbDxfProxy::isProxyClass(pClass))
      continue;
    if (matches(*pClass))
      return number;
    ++number;
  }
  return -1;
}
} // namespace

KaRxClass* KaDbDxfProxy::desc()
{
  return g_pDesc;
}

KaRxClass* KaDbDxfProxy::entityDesc()
{
  return g_pEntityDesc;
}

KaRxClass* KaDbDxfProxy::isA() const
{
  // One C++ class answers with two runtime classes, chosen per object by the entity flag.
  return m_entity ? g_pEntityDesc : g_pDesc;
}

KaRxObject* KaDbDxfProxy::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbDxfProxy, KaDbObject>(this, pClass);
}

void KaDbDxfProxy::rxInit()
{
  if (g_pDesc)
    throw KaError(eExtendedError, KaString(L"KaDbDxfProxy"));
  // The DXF names are the types the proxies are written as; the reader does not read with these classes.
  g_pDesc = newKaRxClass(L"KaDbDxfProxyObject", KaDbObject::desc(), &pseudoConstructor, 0, 0, 0,
                         L"ACAD_PROXY_OBJECT", L"XV_DbIO");
  // Without KaDbEntity in the table the entity proxy's class derives from KaDbObject instead, so
  // that class has to be there before this call for the usual parent.
  KaRxClass* pEntity = KaViVezaClassTable::desc(L"KaDbEntity");
  g_pEntityDesc = newKaRxClass(L"KaDbDxfProxyEntity", pEntity ? pEntity : KaDbObject::desc(), &pseudoConstructor, 0,
                               0, 0, L"ACAD_PROXY_ENTITY", L"XV_DbIO");
}

void KaDbDxfProxy::rxUninit()
{
  // Each pointer is cleared after its deletion, so a repeated call does nothing and rxInit accepts
  // a new registration.
  for (KaRxClass** pp : {&g_pDesc, &g_pEntityDesc})
    if (*pp)
    {
      deleteKaRxClass(*pp);
      *pp = nullptr;
    }
}

KaRxObjectPtr KaDbDxfProxy::pseudoConstructor()
{
  throw KaError(eNotImplementedYet, KaString(L"XV_DbIO: proxies made by class (they are made for an object)"));
}

KaDbDxfProxy::KaDbDxfProxy() = default;
KaDbDxfProxy::~KaDbDxfProxy() = default;

bool KaDbDxfProxy::isProxyClass(const KaRxClass* pClass)
{
  if (!pClass)
    return false;
  // The entity module's proxies, read from files, are no listed class either.
  const KaString& name = pClass->name();
  // Compared by name rather than by descriptor, so the answer does not depend on g_pDesc being set
  // and covers the other module's proxies too.
  return name == L"KaDbDxfProxyObject" || name == L"KaDbDxfProxyEntity" || name == L"AcDbProxyObject" ||
         name == L"AcDbProxyEntity";
}

int KaDbDxfProxy::classNumber(KaDbDatabase* pDb, const KaString& className)
{
  if (KaRxDictionary* pClasses = karxClassDictionary())
  {
    auto* pLive = dynamic_cast<KaRxClass*>(pClasses->getAt(className).get());
    // A nonzero type is a fixed one and wins over the list; zero falls through to the place in the
    // drawing's class list.
    if (const int type = KaDbDwgClassMap::dwgType(pLive))
      return type;
  }
  return listedClassNumber(pDb, [&](const KaRxClass& c) { return c.name() == className; });
}

int KaDbDxfProxy::classNumberOfDxfName(KaDbDatabase* pDb, std::string_view dxfName)
{
  const KaString name = KaDxfCodePage::toKaString(dxfName);
  return listedClassNumber(pDb, [&](const KaRxClass& c) { return c.dxfName() == name; });
}

// Encodes from the cursor's present position and leaves it at the end, so a caller that needs the
// groups again must save the position first.
std::string KaDbDxfProxy::encode(KaDxfGroupList::Cursor& c)
{
  std::string out;
  KaDxfGroupList::Group g;
  while (c.next(g))
  {
    const auto code = static_cast<KaInt16>(g.code);
    // The kind comes from the code, since a reader of the packed form has nothing but the code to
    // tell the value's width.
    switch (KaDxfGroupKind::of(g.code))
    {
    case KaDxfGroupKind::kString:
      putValue(out, code);
      // A zero byte ends a string in this form; text kept beyond one would be read as the next
      // group's code.
      out.append(g.text.substr(0, g.text.find('\0')));
      out.push_back('\0');
      break;
    case KaDxfGroupKind::kBinary:
    {
      std::string_view bytes = g.text;
      // The length is a single byte, so longer data is split and the code repeated: 600 bytes
      // become chunks of 255, 255 and 90. Testing at the end still writes an empty group, with
      // length 0.
      do
      {
        const std::string_view part = bytes.substr(0, 255);
        bytes.remove_prefix(part.size());
        putValue(out, code);
        out.push_back(static_cast<char>(part.size()));
        out.append(part);
      } while (!bytes.empty());
      break;
    }
    case KaDxfGroupKind::kReal:
      putValue(out, code);
      putValue(out, g.real);
      break;
    case KaDxfGroupKind::kInt16:
      putValue(out, code);
      putValue(out, static_cast<KaInt16>(g.integer));
      break;
    case KaDxfGroupKind::kInt32:
      putValue(out, code);
      putValue(out, static_cast<KaInt32>(g.integer));
      break;
    case KaDxfGroupKind::kBool:
      putValue(out, code);
      out.push_back(g.integer ? 1 : 0);
      break;
    default:
      putValue(out, code);
      putValue(out, static_cast<KaInt64>(g.integer));
      break;
    }
  }
  return out;
}

void KaDbDxfProxy::proxyBody(const KaDxfGroupList& body, bool entity, int classNumber, KaDb::DwgVersion version,
                             KaDxfGroupList::Builder& out)
{
  KaDxfGroupList::Cursor c(body);
  KaDxfGroupList::Group g;
  std::vector<std::string_view> graphics;
  if (entity)
  {
    // The entity's own groups stay visible: layer, colour, space and the rest.
    out.addText(100, "AcDbEntity");
    // The marker is already written above, so the body's own is consumed; a different marker is
    // put back and starts the data.
    if (c.peekCode() == 100)
    {
      const char* at = c.position();
      c.next(g);
      if (g.text != "AcDbEntity")
        c.setPosition(at);
    }
    // Runs to the next subclass marker. The size groups 92 and 160 are dropped because the size is
    // counted anew from the collected chunks, which are views into the body and need it alive.
    while (!c.atEnd() && c.peekCode() != 100)
    {
      c.next(g);
      // The entity's graphics go where a proxy keeps them.
      if (g.code == 310)
        graphics.push_back(g.text);
      else if (g.code != 92 && g.code != 160)
        out.add(g);
    }
  }
  // Encoding runs the cursor to the end, and the reference pass below goes over the same groups
  // again from here.
  const char* dataStart = c.position();
  const std::string data = encode(c);
  out.addText(100, entity ? "AcDbProxyEntity" : "AcDbProxyObject");
  out.addInteger(90, entity ? 498 : 499);
  out.addInteger(91, classNumber);
  if (entity)
  {
    std::size_t size = 0;
    for (const std::string_view chunk : graphics)
      size += chunk.size();
    // The graphics size is in bytes, under 160 from version 2010 on and under 92 before; it is
    // written even when zero.
    out.addInteger(version >= KaDb::kDHL_2010 ? 160 : 92, static_cast<KaInt64>(size));
    for (const std::string_view chunk : graphics)
      out.addBytes(310, chunk);
  }
  // The data size is counted in bits, unlike the graphics size: 10 bytes give 80.
  out.addInteger(93, static_cast<KaInt64>(data.size()) * 8);
  // In pieces an ASCII file holds in one group, so that binary and ASCII files read back alike.
  for (std::size_t at = 0; at < data.size(); at += 127)
    out.addBytes(310, std::string_view(data).substr(at, 127));
  c.setPosition(dataStart);
  // Starts at the data, so references in an entity's visible groups are not listed. Empty and "0"
  // handles name nothing and are left out; a handle that occurs twice is listed twice.
  while (c.next(g))
    if (isReference(g.code) && g.kind == KaDxfGroupKind::kString && !g.text.empty() && g.text != "0")
      out.addText(referenceCode(g.code), g.text);
  // A zero under 94 closes the list of references.
  out.addInteger(94, 0);
  // The version sits in the low 16 bits and the maintenance release above them: version 33 with
  // release 4 would give 262177.
  out.addInteger(95, static_cast<KaInt64>(KaDb::kDHL_CURRENT) | (static_cast<KaInt64>(KaDb::kMReleaseCurrent) << 16));
  out.addInteger(70, 1);
}

KaSmartPtr<KaDbDxfProxy> KaDbDxfProxy::create(KaDbObject* pObject)
{
  if (!pObject || !pObject->isA())
    throw KaError(eNullObjectPointer, KaString(L"object of a proxy"));
  KaSmartPtr<KaDbDxfProxy> pProxy(new KaDbDxfProxy, kKaRxObjAttach);
  // 498 is the class id of entity proxies, the number the proxy body writes under 90.
  pProxy->m_entity = KaProxyClass::itemClassIdOf(pObject->isA()) == 498;
  pProxy->m_className = pObject->isA()->name();

  // The object's groups as the newest version files them, in UTF-8.
  KaDxfGroupList::Builder captured;
  KaDxfGroupWriter writer(&captured);
  KaDxfCodePage codePage;
  codePage.setUtf8();
  KaDxfOutFiler filer(pObject->database(), KaDb::kDHL_CURRENT, &writer, &codePage);
  pObject->dxfOutFields(&filer);

  // Its head (handle, reactors, extension dictionary, owner) is the proxy's own.
  const KaDxfGroupList all = KaDxfGroupList::view(captured.bytes().data(), captured.bytes().size(), captured.count());
  KaDxfGroupList::Cursor c(all);
  KaDxfGroupList::Group g;
  KaDxfGroupList::Builder body;
  bool inBody = false;
  while (c.next(g))
  {
    // Once the first subclass marker is seen the flag stays set, so later groups are kept whatever
    // their code; an object that writes no marker gives an empty body.
    inBody = inBody || g.code == 100;
    if (inBody)
      body.add(g);
  }
  pProxy->m_groups.assign(body.bytes());
  pProxy->m_groupCount = body.count();
  return pProxy;
}

KaResult KaDbDxfProxy::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbObject::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  // The reads follow the order of the writes in dwgOutFields: flag, class name, group count, byte
  // size, bytes. A change to one needs the same change in the other.
  m_entity = pFiler->rdBool();
  m_className = pFiler->rdString();
  m_groupCount = static_cast<std::size_t>(pFiler->rdInt32());
  m_groups.resize(static_cast<std::size_t>(pFiler->rdInt32()));
  if (!m_groups.empty())
    pFiler->rdBytes(m_groups.data(), static_cast<KaUInt32>(m_groups.size()));
  return eOk;
}

void KaDbDxfProxy::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dwgOutFields(pFiler);
  pFiler->wrBool(m_entity);
  pFiler->wrString(m_className);
  pFiler->wrInt32(static_cast<KaInt32>(m_groupCount));
  pFiler->wrInt32(static_cast<KaInt32>(m_groups.size()));
  if (!m_groups.empty())
    pFiler->wrBytes(m_groups.data(), static_cast<KaUInt32>(m_groups.size()));
}

KaResult KaDbDxfProxy::dxfInFields(KaDbDxfFiler*)
{
  return eNotImplementedYet;
}

void KaDbDxfProxy::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dxfOutFields(pFiler);
  KaDxfGroupList::Builder out;
  // The number is taken at writing, as it depends on which classes the drawing lists by then; an
  // unlisted class is written as -1.
  proxyBody(groups(), m_entity, classNumber(database(), m_className), pFiler->dwgVersion(), out);
  const KaDxfGroupList list = KaDxfGroupList::view(out.bytes().data(), out.bytes().size(), out.count());
  KaDxfGroupList::Cursor c(list);
  KaDxfGroupList::Group g;
  while (c.next(g))
  {
    switch (g.kind)
    {
    case KaDxfGroupKind::kString:
      // The groups were captured in UTF-8; the filer gets wide text and does its own encoding.
      pFiler->wrString(g.code, KaDxfCodePage::toKaString(g.text));
      break;
    case KaDxfGroupKind::kBinary:
      pFiler->wrBinaryChunk(g.code, reinterpret_cast<const KaUInt8*>(g.text.data()),
                            static_cast<KaUInt32>(g.text.size()));
      break;
    case KaDxfGroupKind::kReal:
      pFiler->wrDouble(g.code, g.real);
      break;
    case KaDxfGroupKind::kInt16:
      pFiler->wrInt16(g.code, static_cast<KaInt16>(g.integer));
      break;
    case KaDxfGroupKind::kInt32:
      pFiler->wrInt32(g.code, static_cast<KaInt32>(g.integer));
      break;
    case KaDxfGroupKind::kBool:
      pFiler->wrBool(g.code, g.integer != 0);
      break;
    default:
      pFiler->wrInt64(g.code, g.integer);
      break;
    }
  }
}
