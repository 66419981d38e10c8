#ifndef KA_DB_ID_MAPPING_IMPL_H
#define KA_DB_ID_MAPPING_IMPL_H

#include "KaDbIdMapping.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class KaDbStub;

// The mapping as a hash map keyed by the key's stub, beside a list of the keys in the order they were first
// assigned. A deleted key leaves a null slot in the list, so positions never move: a walk in progress is not
// disturbed by deletions, and keys assigned during a walk are met later in the same walk, in the order they
// came, whatever their addresses.
class KA_EXPORT KaDbIdMappingImpl : public KaDbIdMapping
{
public:
  KA_DECLARE_MEMBERS(KaDbIdMappingImpl);

  // Stored only: the wblock forms say what they copy (1 the whole drawing, 2 one block, 0 a set of objects).
  enum ProxyCloningOverride
  {
    kProxyObjects = 0,
    kProxyWholeDrawing = 1,
    kProxyOneBlock = 2,
  };

  KaDbIdMappingImpl() = default;
  KaDbIdMappingImpl(KaDbDatabase* pOrigDb, KaDbDatabase* pDestDb, KaDb::DeepCloneType context,
                    KaDb::DuplicateRecordCloning drc, ProxyCloningOverride proxyOverride = kProxyObjects)
      : m_pOrigDb(pOrigDb), m_pDestDb(pDestDb), m_context(context), m_duplicateRecordCloning(drc),
        m_proxyCloningOverride(proxyOverride)
  {
  }

  void assign(const KaDbIdPair& pair) override;
  bool compute(KaDbIdPair& pair) const override;
  bool del(const KaDbObjectId& key) override;
  KaDbDatabase* origDb() const override { return m_pOrigDb; }
  void setOrigDb(KaDbDatabase* pDb) override { m_pOrigDb = pDb; }
  // A clone within one drawing sets only the source.
  KaDbDatabase* destDb() const override { return m_pDestDb ? m_pDestDb : m_pOrigDb; }
  void setDestDb(KaDbDatabase* pDb) override { m_pDestDb = pDb; }
  KaDbIdMappingIterPtr newIterator() const override;
  KaDbObjectId insertingXrefBlockId() const override { return m_insertingXrefBlockId; }
  KaDb::DeepCloneType deepCloneContext() const override { return m_context; }
  KaDb::DuplicateRecordCloning duplicateRecordCloning() const override { return m_duplicateRecordCloning; }

  // Set by the operation that starts the clone, before the first object is copied.
  void setInsertingXrefBlockId(const KaDbObjectId& id) { m_insertingXrefBlockId = id; }
  void setDeepCloneContext(KaDb::DeepCloneType context) { m_context = context; }
  void setDuplicateRecordCloning(KaDb::DuplicateRecordCloning drc) { m_duplicateRecordCloning = drc; }
  ProxyCloningOverride proxyCloningOverride() const { return m_proxyCloningOverride; }
  void setProxyCloningOverride(ProxyCloningOverride value) { m_proxyCloningOverride = value; }

  // A clone operation has begun on this mapping (its source is set).
  bool isStarted() const { return m_pOrigDb != nullptr; }
  // Keys mapped now, deleted ones not counted.
  std::size_t numIds() const { return m_pairs.size(); }

  // The key list as the iterator walks it: null slots where keys were deleted.
  const std::vector<KaDbStub*>& keyList() const { return m_keys; }
  // The pair of a slot of the key list; false for a null slot.
  bool pairAt(std::size_t slot, KaDbIdPair& pair) const;

private:
  struct IdMapValue
  {
    enum : std::uint32_t
    {
      kPrimary = 0x1000,
      kOwnerXlated = 0x4000000,
      kCloned = 0x8000000,
    };
    KaDbObjectId value;
    std::uint32_t index = 0;
    std::uint32_t flags = 0;
  };
  static void fill(KaDbIdPair& pair, const IdMapValue& entry);

  std::unordered_map<KaDbStub*, IdMapValue> m_pairs;
  std::vector<KaDbStub*> m_keys;
  KaDbDatabase* m_pOrigDb = nullptr; // not counted: the databases outlive the operation
  KaDbDatabase* m_pDestDb = nullptr;
  KaDb::DeepCloneType m_context = KaDb::kDcObjects;
  KaDb::DuplicateRecordCloning m_duplicateRecordCloning = KaDb::kDrcIgnore;
  ProxyCloningOverride m_proxyCloningOverride = kProxyObjects;
  KaDbObjectId m_insertingXrefBlockId;
};

#endif
