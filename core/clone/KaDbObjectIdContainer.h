#ifndef KA_DB_OBJECT_ID_CONTAINER_H
#define KA_DB_OBJECT_ID_CONTAINER_H

#include "KaArray.h"
#include "KaClrMemAllocator.h"
#include "KaDbIdMapping.h"

class KaDbObject;

// The references a clone filer met while an object wrote itself: the objects that must travel with
// it, in the order met (an id met twice is listed twice), each recorded in the mapping as to be copied.
class KA_EXPORT KaDbObjectIdContainer
{
public:
  explicit KaDbObjectIdContainer(KaDbIdMapping* pMapping);

  KaDbIdMapping* idMap() const { return m_pMapping.get(); }
  void rewind() { m_cursor = 0; }
  // False at the end of the list.
  bool next(KaDbObjectId& id);

  // Collects an object to copy; ownerXlated marks one reached through its owner's copy. Null and
  // erased ids are ignored, and an id already mapped to an object is not collected again.
  void add(const KaDbObjectId& id, bool ownerXlated);
  // Records that the object needs no attaching to an owner, without collecting it.
  void setOwnerXlated(const KaDbObjectId& id);
  // The next collected object that opens, with the copy of its owner when the mapping has one (else
  // null): what a filer's reference processing copies next. False at the end of the list.
  bool nextToCopy(KaSmartPtr<KaDbObject>& pObject, KaSmartPtr<KaDbObject>& pOwnerCopy);
  // The id's counterpart when the mapping already has a final one (a stand-in, not a copy), else the id itself.
  KaDbObjectId translated(const KaDbObjectId& id) const;

  // Held while a filer processes its references: copying an object copies what it owns from within,
  // so the nesting follows the ownership depth. Past kMaxNesting levels the copy fails with an error
  // instead of exhausting the stack; real drawings nest a few dozen levels at most.
  class KA_EXPORT NestingScope
  {
  public:
    static constexpr int kMaxNesting = 4096;
    NestingScope();
    ~NestingScope();
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
  };

private:
  KaSmartPtr<KaDbIdMapping> m_pMapping;
  KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>> m_ids;
  KaUInt32 m_cursor = 0;
};

#endif
