#ifndef KA_RX_CLASS_H
#define KA_RX_CLASS_H

#include "KaRefCounter.h"
#include "KaRxObjectPtr.h"
#include "KaString.h"

#include <vector>

class KaRxClass;

using KaPseudoConstructorType = KaRxObjectPtr (*)();
using AppNameChangeFuncPtr = void (*)(const KaRxClass* pClass, KaString& newAppName, int saveVer);
using KaRxMemberCollectionConstructorPtr = void (*)(void*, void*);

// Class descriptor: name, parent, versions, filing names and flags of a run-time class, and the
// protocol extensions attached to it. Kept in the class dictionary under its name.
class KA_EXPORT KaRxClass : public KaRxObject
{
public:
  KaRxClass(const KaString& name, KaRxClass* pParent, KaPseudoConstructorType pConstr, int dwgVer,
            int maintVer, int proxyFlags, const KaString& dxfName, const KaString& appName,
            AppNameChangeFuncPtr pAppNameFunc, int customFlags, void* userData);
  ~KaRxClass() override;

  void addRef() override;
  void release() override;
  long numRefs() const override { return m_nRefs; }
  KaRxClass* isA() const override;

  const KaString& name() const { return m_name; }
  KaRxClass* myParent() const { return m_pParent; }
  // Class records that stand for a class of a drawing answer both for the class they stand for.
  // A new instance through the pseudo-constructor; null for abstract classes.
  virtual KaRxObjectPtr create() const;
  virtual bool isDerivedFrom(const KaRxClass* pClass) const;
  // isDerivedFrom without the virtual call where the class keeps the answer of its ancestry.
  bool derivesFrom(const KaRxClass* pClass) const
  {
    return m_derivationOwn ? isDerivedFrom(pClass) : hasAncestor(pClass);
  }
  KaPseudoConstructorType constructor() const { return m_pConstr; }
  void setConstructor(KaPseudoConstructorType p) { m_pConstr = p; }

  int getClassVersion(int* pMaintVer = nullptr) const;
  int proxyFlags() const { return m_proxyFlags; }
  const KaString& dxfName() const { return m_dxfName; }
  const KaString& appName() const { return m_appName; }
  AppNameChangeFuncPtr appNameCallbackPtr() const { return m_pAppNameFunc; }
  int customFlags() const { return m_customFlags; }
  void* userData() const { return m_userData; }

  // Protocol extensions. addX and delX return what was attached before; getX also looks at the ancestors.
  KaRxObjectPtr addX(const KaRxClass* pExtClass, KaRxObject* pExtObject);
  KaRxObjectPtr getX(const KaRxClass* pExtClass) const;
  KaRxObjectPtr delX(const KaRxClass* pExtClass);

  static KaRxClass* desc() { return g_pDesc; }
  static KaRxClass* g_pDesc;

protected:
  // Constant time: a class keeps its strict ancestors by depth, the root at 0.
  bool hasAncestor(const KaRxClass* pClass) const
  {
    return pClass && (pClass == this || (pClass->m_depth < m_depth && m_ancestors[pClass->m_depth] == pClass));
  }
  // For a class that answers isDerivedFrom its own way: derivesFrom then asks it.
  void setDerivationOwn() { m_derivationOwn = true; }

  // For class records that copy another class's description.
  void setDescription(const KaString& name, const KaString& dxfName, const KaString& appName, int proxyFlags,
                      int dwgVer, int maintVer, int customFlags)
  {
    m_name = name;
    m_dxfName = dxfName;
    m_appName = appName;
    m_proxyFlags = proxyFlags;
    m_dwgVer = dwgVer;
    m_maintVer = maintVer;
    m_customFlags = customFlags;
  }

private:
  struct Extension
  {
    const KaRxClass* pClass;
    KaRxObjectPtr pObject;
  };

  KaRefCounter m_nRefs;
  KaString m_name;
  KaRxClass* m_pParent;
  std::vector<const KaRxClass*> m_ancestors;
  unsigned m_depth = 0;
  bool m_derivationOwn = false;
  // Extensions attached under this class, anywhere: none lets getX answer at once. Not counted down when
  // a holder ends (its keys may be gone by then): too many only keeps the full search.
  mutable unsigned m_nKeyedExtensions = 0;
  KaPseudoConstructorType m_pConstr;
  int m_dwgVer;
  int m_maintVer;
  int m_proxyFlags;
  KaString m_dxfName;
  KaString m_appName;
  AppNameChangeFuncPtr m_pAppNameFunc;
  int m_customFlags;
  void* m_userData;
  std::vector<Extension> m_extensions;
};

// Creates a descriptor and adds it to the class dictionary; the caller owns the returned reference.
KA_EXPORT KaRxClass* newKaRxClass(const KaString& name, KaRxClass* pParent, KaPseudoConstructorType pConstr = nullptr,
                                  int dwgVer = 0, int maintVer = 0, int proxyFlags = 0,
                                  const KaString& dxfName = KaString::kEmpty,
                                  const KaString& appName = KaString::kEmpty,
                                  AppNameChangeFuncPtr pAppNameFunc = nullptr, int customFlags = 0,
                                  KaRxMemberCollectionConstructorPtr memberConstruct = nullptr,
                                  void* userData = nullptr);
// Removes a descriptor from the class dictionary and drops the creator's reference.
KA_EXPORT void deleteKaRxClass(KaRxClass* pClass);

#endif
