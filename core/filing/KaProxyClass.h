#ifndef KA_PROXY_CLASS_H
#define KA_PROXY_CLASS_H

#include "KaRxClass.h"
#include "KaRxMembers.h"

// A class as a drawing's class list names it: DXF name, application name, proxy flags and item class
// id, copied from a live class or read from a file. It is a record, not a class of the process.
class KA_EXPORT KaProxyClass : public KaRxClass
{
public:
  KA_DECLARE_MEMBERS(KaProxyClass);

  KaProxyClass();

  // Copies a class's description; a proxy class also hands on its item class id.
  void copyFrom(const KaRxObject* pSource) override;

  int itemClassId() const { return m_itemClassId; }
  void setItemClassId(int id) { m_itemClassId = id; }
  void set(const KaString& name, const KaString& dxfName, const KaString& appName, int proxyFlags, int dwgVer,
           int maintVer, int itemClassId);

  // Item class ids: 498 for entity classes, 499 for the others.
  static int itemClassIdOf(const KaRxClass* pClass);

private:
  int m_itemClassId = 499;
};

#endif
