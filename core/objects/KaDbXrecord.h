#ifndef KA_DB_XRECORD_H
#define KA_DB_XRECORD_H

#include "KaDbObject.h"
#include "KaDbXrecordIterator.h"

#include <vector>

class KaDbXrecordImpl;

// A persistent chain of typed values, held encoded as one byte block.
class KA_EXPORT KaDbXrecord : public KaDbObject
{
public:
  // A fixed DWG type: the descriptor lives in the DWG class map's table.
  static KaRxClass* desc();
  KaRxClass* isA() const override;
  KaRxObject* queryX(const KaRxClass* pClass) const override;
  static KaRxObjectPtr pseudoConstructor();
  static KaSmartPtr<KaDbXrecord> cast(const KaRxObject* pObject);
  static KaSmartPtr<KaDbXrecord> createObject();

  KaDbXrecord();

  // Ids come back as handles in their buffers; the database is not needed for decoding.
  KaResBufPtr rbChain(KaDbDatabase* pDb = nullptr, KaResult* pResult = nullptr) const;
  KaResult setFromRbChain(const KaResBuf* pChain, KaDbDatabase* pDb = nullptr);
  KaResult appendRbChain(const KaResBuf* pChain, KaDbDatabase* pDb = nullptr);
  KaDbXrecordIteratorPtr newIterator(KaDbDatabase* pDb = nullptr) const;

  int mergeStyle() const override;
  virtual void setMergeStyle(KaDb::DuplicateRecordCloning style);
  bool isXlateReferences() const;
  void setXlateReferences(bool translate);

  // The record under the key (or at the end of the path of keys) in the owner's extension dictionary,
  // open for write; bit 0 of flags creates what is missing. Null when something is missing otherwise.
  static KaSmartPtr<KaDbXrecord> open(KaDbObject* pOwner, const KaString& key, int flags = 0,
                                      KaDb::DuplicateRecordCloning style = KaDb::kDrcIgnore);
  static KaSmartPtr<KaDbXrecord> open(KaDbObject* pOwner, const std::vector<KaString>& keys, int flags = 0,
                                      KaDb::DuplicateRecordCloning style = KaDb::kDrcIgnore);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

private:
  template <class>
  friend struct KaDbClassDescription;
  KaDbXrecordImpl* xrecImpl() const;
  // Reports the owned references of the block to a filer that collects them.
  void reportReferences(KaDbDwgFiler* pFiler) const;
};

using KaDbXrecordPtr = KaSmartPtr<KaDbXrecord>;

#endif
