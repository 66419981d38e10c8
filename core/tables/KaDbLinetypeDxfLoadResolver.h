#ifndef KA_DB_LINETYPE_DXF_LOAD_RESOLVER_H
#define KA_DB_LINETYPE_DXF_LOAD_RESOLVER_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObject.h"
#include "KaDbObjectId.h"
#include "KaSmartPtr.h"
#include "KaString.h"

// A layer's linetype named before the file's linetype table was read.
class KA_EXPORT KaDbLinetypeDxfLoadResolver : public KaDbDxfLoadResolver
{
public:
  static KaSmartPtr<KaDbLinetypeDxfLoadResolver> createObject(const KaDbObjectId& layerId, const KaString& name);
  // For a layer being read that has no id yet: the id it has once the file is read is the one resolved.
  static KaSmartPtr<KaDbLinetypeDxfLoadResolver> createObject(KaDbObject* pLayer, const KaString& name);

  // The layer's linetype becomes the record of the name (null when there is none); an erased layer is
  // left alone.
  void resolve() override;

  KaDbObjectId layerId() const;
  const KaString& linetypeName() const { return m_name; }

protected:
  KaDbLinetypeDxfLoadResolver(const KaDbObjectId& layerId, const KaString& name) : m_layerId(layerId), m_name(name) {}

private:
  KaDbObjectId m_layerId;
  KaSmartPtr<KaDbObject> m_pPending;
  KaString m_name;
};

#endif
