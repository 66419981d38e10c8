#ifndef KA_RX_OBJECT_H
#define KA_RX_OBJECT_H

#include "KaRootExport.h"

#include <cstddef>

class KaRxClass;
class KaRxObjectPtr;

// Base of every run-time object: typed by its class descriptor, reference counted by its owner.
class KA_EXPORT KaRxObject
{
public:
  KaRxObject() = default;
  KaRxObject(const KaRxObject&) = default;
  KaRxObject& operator=(const KaRxObject&) = default;
  virtual ~KaRxObject();

  // The object itself or a protocol extension of the requested class, with one reference added; null if neither.
  virtual KaRxObject* queryX(const KaRxClass* pClass) const;
  // As queryX, but throws "Not that kind of class" where queryX gives null.
  virtual KaRxObject* x(const KaRxClass* pClass) const;
  virtual KaRxClass* isA() const;
  virtual void addRef() = 0;
  virtual void release() = 0;
  virtual long numRefs() const;
  virtual KaRxObjectPtr clone() const;
  virtual void copyFrom(const KaRxObject* pSource);
  // 0 equal, -1 less, 1 greater, 2 not ordered.
  virtual int comparedTo(const KaRxObject* pOther) const;
  virtual bool isEqualTo(const KaRxObject* pOther) const;

  bool isKindOf(const KaRxClass* pClass) const;

  static KaRxClass* desc() { return g_pDesc; }
  static KaRxClass* g_pDesc;

  static void* operator new(std::size_t nBytes);
  static void operator delete(void* p);
};

#endif
