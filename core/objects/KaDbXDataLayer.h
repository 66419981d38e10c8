#ifndef KA_DB_XDATA_LAYER_H
#define KA_DB_XDATA_LAYER_H

#include "KaDbHandle.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbDxfFiler;
class KaDbObject;

// Layers named in extended data (group 1003): stored as the layer record's handle, so a renamed layer keeps
// its references, and given out as its name. Answered by the layer table, installed by the symbol tables,
// which sit above the objects.
class KaDbXDataLayer
{
public:
  struct Resolver
  {
    // The handle of the live layer of that name (case ignored); 0 when the database has none.
    KaDbHandle (*layerHandle)(KaDbDatabase* pDb, const KaString& name);
    // The name of the layer the handle names; empty when it names no layer.
    KaString (*layerName)(KaDbDatabase* pDb, const KaDbHandle& handle);
    // A layer an object's extended data names that the layer table does not hold while the object is read
    // from DXF (item: the position among the application's values): looked up again once the file is
    // read, and named in the file's log when still unknown.
    void (*unresolvedDxfIn)(KaDbObject* pObject, KaDbDxfFiler* pFiler, const KaString& app, int item,
                            const KaString& layer);
  };
  static void setResolver(const Resolver* pResolver);

  // Without a database: 0 and the empty name. With one but without the layer table: 3.
  static KaDbHandle layerHandle(KaDbDatabase* pDb, const KaString& name);
  static KaString layerName(KaDbDatabase* pDb, const KaDbHandle& handle);
  // Nothing without the layer table (nothing could have been resolved then).
  static void unresolvedDxfIn(KaDbObject* pObject, KaDbDxfFiler* pFiler, const KaString& app, int item,
                              const KaString& layer);

  // A layer name read that the table did not hold: the application, the position of the item among its
  // values and the name.
  struct Unresolved
  {
    KaString app;
    int item;
    KaString layer;
  };
};

#endif
