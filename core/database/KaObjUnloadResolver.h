#ifndef KA_OBJ_UNLOAD_RESOLVER_H
#define KA_OBJ_UNLOAD_RESOLVER_H

#include "KaDbObjectId.h"
#include "KaRxObject.h"

class KaGsCache;

// Stands in an unloaded stub for its object, which is read again from the still open file at the
// load position the file side attached when it read the object.
class KA_EXPORT KaObjUnloadResolver : public KaRxObject
{
public:
  KaObjUnloadResolver(const KaDbObjectId& id, KaUInt32 loadPosition, KaGsCache* pGsNode)
      : m_id(id), m_loadPosition(loadPosition), m_pGsNode(pGsNode)
  {
  }

  // For the database-object class or one derived from it: the object read again (one reference for the
  // caller). Reading goes through the database's filer controller; without one this fails with 3.
  KaRxObject* queryX(const KaRxClass* pClass) const override;

  const KaDbObjectId& objectId() const { return m_id; }
  KaUInt32 loadPosition() const { return m_loadPosition; }
  KaGsCache* gsNode() const { return m_pGsNode; }

protected:
  // Reads the object back; the extended form also gives the viewport its graphics view again.
  virtual KaRxObject* load() const;

private:
  KaDbObjectId m_id;
  KaUInt32 m_loadPosition;
  KaGsCache* m_pGsNode;
};

#endif
