#ifndef KA_DB_DXF_PROXY_H
#define KA_DB_DXF_PROXY_H

#include "KaDbObject.h"
#include "KaDxfGroupList.h"

#include <string>

class KaDbDxfFiler;

// What stands for an object in a version that cannot hold it: an ACAD_PROXY_OBJECT (or
// ACAD_PROXY_ENTITY) with the number of the object's class, the object's data and the objects it
// refers to. The data is the object's own DXF groups after its head, in the binary DXF group form
// (two-byte code, then the value), and says so through its data format 1 (DXF): DWG data waits for
// the DWG writer. Proxies read from a file are the entity module's.
class KaDbDxfProxy : public KaDbObject
{
public:
  static KaRxClass* desc();
  static KaRxClass* entityDesc();
  KaRxClass* isA() const override;
  KaRxObject* queryX(const KaRxClass* pClass) const override;
  static void rxInit();
  static void rxUninit();
  // Not made by class: a proxy is made for an object (result 3).
  static KaRxObjectPtr pseudoConstructor();

  KaDbDxfProxy();
  ~KaDbDxfProxy() override;

  // The proxy of an object, its data taken through the object's own DXF filing. The proxy is not in
  // the database yet: the object hands over to it.
  static KaSmartPtr<KaDbDxfProxy> create(KaDbObject* pObject);
  // Whether a class is one of the proxies' own: they are no class of a drawing's class list.
  static bool isProxyClass(const KaRxClass* pClass);
  // The number a file gives a class: a fixed type's own, else 500 and its place among the drawing's
  // classes as the CLASSES section lists them; -1 for a class the drawing does not list.
  static int classNumber(KaDbDatabase* pDb, const KaString& className);
  // The same for the class a drawing lists under a DXF name; -1 when it lists none.
  static int classNumberOfDxfName(KaDbDatabase* pDb, std::string_view dxfName);
  // The groups of a proxy after its head, for an object's groups after its head (from its first
  // subclass marker on): an entity keeps its AcDbEntity groups, the rest becomes the data, and the
  // references in it are listed.
  static void proxyBody(const KaDxfGroupList& body, bool entity, int classNumber, KaDb::DwgVersion version,
                        KaDxfGroupList::Builder& out);
  // The binary DXF group form of groups.
  static std::string encode(KaDxfGroupList::Cursor& groups);

  bool isEntity() const { return m_entity; }
  const KaString& originalClassName() const { return m_className; }
  // The object's groups after its head.
  KaDxfGroupList groups() const
  {
    return KaDxfGroupList::view(m_groups.data(), m_groups.size(), m_groupCount);
  }

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  // Proxies are read as carried objects; 3 here.
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

private:
  static KaRxClass* g_pDesc;
  static KaRxClass* g_pEntityDesc;
  bool m_entity = false;
  KaString m_className;
  std::string m_groups;
  std::size_t m_groupCount = 0;
};

#endif
