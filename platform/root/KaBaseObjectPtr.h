#ifndef KA_BASE_OBJECT_PTR_H
#define KA_BASE_OBJECT_PTR_H

class KaRxObject;

// Marker telling a pointer constructor to take over the caller's reference instead of adding one.
enum KaRxObjMod
{
  kKaRxObjAttach
};

// An untyped, uncounted object pointer; the counting pointers derive from it.
class KaBaseObjectPtr
{
public:
  KaRxObject* get() const { return m_pObject; }
  bool isNull() const { return m_pObject == nullptr; }

protected:
  KaBaseObjectPtr() = default;
  explicit KaBaseObjectPtr(const KaRxObject* p) : m_pObject(const_cast<KaRxObject*>(p)) {}

  KaRxObject* m_pObject = nullptr;
};

#endif
