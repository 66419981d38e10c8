#ifndef KA_DB_ID_MAPPING_H
#define KA_DB_ID_MAPPING_H

#include "KaDb.h"
#include "KaDbIdMappingIter.h"

class KaDbDatabase;

// The id mapping of a clone operation: from each source object to its clone. Creating the class by
// name gives a KaDbIdMappingImpl.
class KA_EXPORT KaDbIdMapping : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbIdMapping);

  // Adds the pair, or replaces the pair of its key.
  virtual void assign(const KaDbIdPair& pair) = 0;
  // Fills the pair's value (and marks) from the pair of its key; false when the key is not mapped.
  virtual bool compute(KaDbIdPair& pair) const = 0;
  virtual bool del(const KaDbObjectId& key) = 0;
  virtual KaDbDatabase* origDb() const = 0;
  virtual void setOrigDb(KaDbDatabase* pDb) = 0;
  // The source database when no other destination is set.
  virtual KaDbDatabase* destDb() const = 0;
  virtual void setDestDb(KaDbDatabase* pDb) = 0;
  virtual KaDbIdMappingIterPtr newIterator() const = 0;
  // The external-reference block whose drawing is being inserted or bound; null otherwise.
  virtual KaDbObjectId insertingXrefBlockId() const = 0;
  virtual KaDb::DeepCloneType deepCloneContext() const = 0;
  // What a copied named entry does when the destination already has one of its name.
  virtual KaDb::DuplicateRecordCloning duplicateRecordCloning() const = 0;
};

using KaDbIdMappingPtr = KaSmartPtr<KaDbIdMapping>;

#endif
