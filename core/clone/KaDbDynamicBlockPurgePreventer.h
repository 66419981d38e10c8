#ifndef KA_DB_DYNAMIC_BLOCK_PURGE_PREVENTER_H
#define KA_DB_DYNAMIC_BLOCK_PURGE_PREVENTER_H

#include "KaDbObject.h"

// The object that keeps a purge from taking the blocks a dynamic block needs. Its class belongs to the
// dynamic-block module: the core only makes one by the class's registered name.
class KA_EXPORT KaDbDynamicBlockPurgePreventer
{
public:
  static constexpr const wchar_t* kClassName = L"AcDbDynamicBlockPurgePreventer";
  static constexpr const wchar_t* kModuleName = L"XV_DynBlock";

  // A new object of the class, the module loaded first when the class is not registered yet; an error
  // naming the class when neither provides it.
  static KaDbObjectPtr safeCreateByClassName();
};

#endif
