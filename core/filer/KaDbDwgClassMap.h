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

  // Numbers 0 to 82 are the types a file can name; 83 to 86 may be registered but are no file types.
  static constexpr int kLastFileType = 82;
  // The type number of a class of 0 to 82, else 0.
  static int dwgType(const KaRxClass* pClass);
  static bool has(const KaRxClass* pClass) { return pClass && (dwgType(pClass) != 0 || pClass == getClass(0)); }
  // The descriptor of 0 to 82 (null while not registered); 5 beyond.
  static KaRxClass* getClass(int typeNumber);
  // The descriptor of 0 to 86 (null while not registered); 5 beyond.
  static KaRxClass* getDesc(int typeNumber);

  // The map of the running core module (set by the module while it lives); null while the core is down.
  static KaDbDwgClassMap* coreMap();
  static void setCoreMap(KaDbDwgClassMap* pMap);

private:
  KaString m_appName;
};

// The descriptor of a fixed type number through the core module's map; null while the core is down.
KA_EXPORT KaRxClass* kadbDwgClassMapDesc(int typeNumber);

#endif
