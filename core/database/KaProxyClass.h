#ifndef KA_PROXY_CLASS_H
#define KA_PROXY_CLASS_H

#include "KaRxClass.h"
#include "KaRxMembers.h"

// A class as a drawing's class list names it: names, proxy flags, versions, object count and whether
// its objects are entities, copied from a live class or read from a file. A record, never a class of
// the process: for a class the process knows it only carries the file's data; for an unknown one it
// decides how objects of the class are kept (as proxies that remember the record).
class KA_EXPORT KaProxyClass : public KaRxClass
{
public:
  KA_DECLARE_MEMBERS(KaProxyClass);

  KaProxyClass();

  // Copies a class's description; 303 when the object is no class. A proxy class also hands on its
  // item class id.
  void copyFrom(const KaRxObject* pSource) override;
  // An object of the class the record names when the process knows it, else a proxy standing for it.
  KaRxObjectPtr create() const override;
  // As an entity class (when the record says so) or an object class would be.
  bool isDerivedFrom(const KaRxClass* pClass) const override;

  // Item class ids: 498 for entity classes, 499 for the others.
  int getItemClassId() const { return m_isAnEntity ? 498 : 499; }
  void setItemClassId(KaUInt16 id) { m_isAnEntity = id == 498; }
  bool isAnEntity() const { return m_isAnEntity; }
  void setAnEntity(bool on) { m_isAnEntity = on; }
  bool wasAProxy() const { return m_wasAProxy; }
  void setWasAProxy(bool on) { m_wasAProxy = on; }
  KaUInt32 numObjects() const { return m_numObjects; }
  void setNumObjects(KaUInt32 n) { m_numObjects = n; }

  void setName(const KaString& name);
  void setDxfName(const KaString& dxfName);
  void setAppName(const KaString& appName);
  void setProxyFlags(int flags);
  // Both kept 16 bits wide, as the class section files them.
  void setClassVersion(int dwgVer, int maintVer);
  // Bit 0x1 of the proxy flags; the other bits of the low 16 stay.
  void setEraseAllowed(bool allowed);

  void set(const KaString& name, const KaString& dxfName, const KaString& appName, int proxyFlags, int dwgVer,
           int maintVer, int itemClassId);

  // Item class id of any class: a record's own, else 498 for classes derived from the entity class.
  static int itemClassIdOf(const KaRxClass* pClass);

private:
  KaUInt32 m_numObjects = 1;
  bool m_wasAProxy = true;
  bool m_isAnEntity = false;
};

#endif
