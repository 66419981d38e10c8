#ifndef KA_DB_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbObjectContext.h"
#include "KaDbObjectImpl.h"

class KaDbObjectContextData;
class KaDbDwgFiler;

// The state every context data shares: its version, its place (the owner's extension dictionary), its
// marks, and the context it belongs to (cached, not filed).
class KA_EXPORT KaDbObjectContextDataImpl : public KaDbObjectImpl
{
public:
  static KaDbObjectContextDataImpl* getImpl(const KaDbObjectContextData* pData);

  // The data part without the object's common part: version, default mark, and for the filers other
  // than the file filer the extension-dictionary flag.
  virtual KaResult dwgInContextData(KaDbDwgFiler* pFiler);
  virtual void dwgOutContextData(KaDbDwgFiler* pFiler) const;
  // The common reading stops at the first subclass: the classes read their own part.
  int dxfReadData(void*, int groupCode, void*) override { return groupCode == 100 ? kDxfStopReading : 0; }

  KaInt16 m_version = 3;
  bool m_fileToExtensionDictionary = true;
  bool m_modified = false;
  bool m_isDefault = false;
  KaDbObjectContextPtr m_pContext;
};

#endif
