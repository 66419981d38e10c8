#ifndef KA_DB_DXF_XDATA_LAYER_RESOLVER_H
#define KA_DB_DXF_XDATA_LAYER_RESOLVER_H

#include "KaDbDxfLoadResolver.h"
#include "KaDbObject.h"
#include "KaString.h"

// A layer an object's extended data names (1003) that the layer table did not hold when the object was
// read from DXF: the layer may be a record later in the file. Once the file is read the name is looked up
// again and the item given the layer's handle; a name still unknown is named in the file's log.
class KA_EXPORT KaDbDxfXDataLayerResolver : public KaDbDxfLoadResolver
{
public:
  // Through the filer's DXF loader; without one the name is named in the log at once. The item is the
  // position of the 1003 item among the application's values.
  static void defer(KaDbObject* pObject, KaDbDxfFiler* pFiler, const KaString& app, int item, const KaString& layer);

  void resolve() override;

protected:
  KaDbDxfXDataLayerResolver(KaDbObject* pObject, KaDbDatabase* pDb, const KaString& app, int item,
                            const KaString& layer)
      : m_pObject(pObject), m_pDb(pDb), m_app(app), m_item(item), m_layer(layer)
  {
  }

private:
  // Puts the handle into the item; false when the item is no longer the unresolved layer.
  bool patch(const KaDbHandle& handle);
  void warn() const;

  KaSmartPtr<KaDbObject> m_pObject;
  KaDbDatabase* m_pDb;
  KaString m_app;
  int m_item;
  KaString m_layer;
};

#endif
