#ifndef KA_DB_DXF_LOAD_RESOLVER_H
#define KA_DB_DXF_LOAD_RESOLVER_H

#include "KaRootExport.h"
#include "KaRxObject.h"

class KaDbDxfFiler;

// A reference a DXF record makes by name to something the file may give later; resolved once the
// whole file is read.
class KA_EXPORT KaDbDxfLoadResolver : public KaRxObject
{
public:
  virtual void resolve() = 0;

  KaDbDxfFiler* filer() const { return m_pFiler; }
  void setFiler(KaDbDxfFiler* pFiler) { m_pFiler = pFiler; }

private:
  KaDbDxfFiler* m_pFiler = nullptr;
};

#endif
