#ifndef KA_DB_DWG_CLASS_MAP_H
#define KA_DB_DWG_CLASS_MAP_H

#include "KaRxClass.h"

// Descriptors of the fixed DWG object types 0 to 86, indexed by type number; null when not registered.
constexpr int kKaDbDwgFixedTypeCount = 87;
extern KA_EXPORT KaRxClass* g_kaDbRegistredDwgClasses[kKaDbDwgFixedTypeCount];

// The classes whose objects have a fixed type number in DWG files: they never enter a drawing's class list.
class KA_EXPORT KaDbDwgClassMap
{
public:
  KaDbDwgClassMap();
  ~KaDbDwgClassMap();

  const KaString& appName() const { return m_appName; }

  // Registers the fixed-type classes of the core, in the table's order; removes them again.
  static void rxInitViVezaObjects();
  static void rxUninitViVezaObjects();

  // 28 for a number above 86, 27 when the number is taken.
  static void initEntry(int typeNumber, KaRxClass* pParent, KaPseudoConstructorType pConstr, const KaString& name,
                        const KaString& dxfName, int dwgVer, int maintVer, int proxyFlags, int customFlags);
  // 28 for a number above 86, 255 when the number is not registered.
  static void uninitEntry(int typeNumber);

  static bool has(const KaRxClass* pClass);

private:
  KaString m_appName;
};

#endif
