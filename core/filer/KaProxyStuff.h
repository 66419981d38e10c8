#ifndef KA_PROXY_STUFF_H
#define KA_PROXY_STUFF_H

#include "KaDb.h"
#include "KaRootExport.h"

class KaDbObject;
class KaRxClass;

// The stored data record of a proxy object or entity, as far as the core needs it: the file version
// and maintenance release the data was written for, and the class the proxy stands for. The proxy
// classes supply it.
class KA_EXPORT KaProxyStuff
{
public:
  virtual ~KaProxyStuff() = default;
  virtual KaDb::DwgVersion drawingFormat(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const = 0;
  // The number of that class in the drawing's class list (500 and up).
  virtual int originalClassNumber() const = 0;
  virtual void setOriginalClassNumber(int classNumber) = 0;
  // Its class record, when the proxy was made for one (not filed: a proxy read back knows its number).
  virtual const KaRxClass* originalClass() const = 0;
  virtual void setOriginalClass(const KaRxClass* pClass) = 0;

  // The proxy data of an object, null for an object that is no proxy. The proxy classes come with an
  // outside module, which hands the lookup over (null takes it back).
  using Finder = KaProxyStuff* (*)(const KaDbObject* pObject);
  static void setFinder(Finder pFinder);
  static KaProxyStuff* of(const KaDbObject* pObject);
};

#endif
