#ifndef KA_DB_DYNAMIC_BLOCK_PURGE_PREVENTER_H
#define KA_DB_DYNAMIC_BLOCK_PURGE_PREVENTER_H

#include "KaDbObject.h"

// What an inserted dynamic block keeps in its extension dictionary so that it is not purged as unused
// while a round trip through an application without dynamic blocks lasts. A module registers the class
// under the name "AcDbDynamicBlockPurgePreventer"; the core only makes one by that name and tells it its
// block.
class KA_EXPORT KaDbDynamicBlockPurgePreventer : public KaDbObject
{
public:
  static constexpr const wchar_t* kClassName = L"AcDbDynamicBlockPurgePreventer";
  // The module that may bring the class when nothing registered it yet.
  static constexpr const wchar_t* kModuleName = L"XV_DynBlock";
  // The key of the object in the block's extension dictionary.
  static constexpr const wchar_t* kKey = L"AcDbDynamicBlockRoundTripPurgePreventer";

  // A new object of the registered class; without one, the module is loaded and the class looked up
  // again. Still missing: an extended error "AcDbDynamicBlockPurgePreventer class was not found".
  static KaSmartPtr<KaDbDynamicBlockPurgePreventer> safeCreateByClassName();
  // The object as a purge preventer, or null.
  static KaSmartPtr<KaDbDynamicBlockPurgePreventer> cast(const KaRxObject* pObject);

  virtual void setBlockId(const KaDbObjectId& blockId) = 0;
  virtual KaDbObjectId blockId() const = 0;

protected:
  KaDbDynamicBlockPurgePreventer() = default;
  // The module's class brings its own record.
  explicit KaDbDynamicBlockPurgePreventer(KaDbObjectImpl* pImpl) : KaDbObject(pImpl) {}
};

using KaDbDynamicBlockPurgePreventerPtr = KaSmartPtr<KaDbDynamicBlockPurgePreventer>;

#endif
