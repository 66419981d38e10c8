#ifndef KA_DB_OBJECT_HOST_H
#define KA_DB_OBJECT_HOST_H

#include "KaRootExport.h"

class KaDbDatabase;
class KaDbDatabaseImpl;
class KaDbObject;

// What a resident object reaches of the database that holds it beyond its public interface, while it
// is released, changed, erased and closed: the database reactors' notifications about it, whether
// worker threads are loading or the database is going away, and the entity walk's cache.
class KA_EXPORT KaDbObjectHost
{
public:
  // eNoDatabase for null.
  explicit KaDbObjectHost(const KaDbDatabase* pDb);

  // ---- Notifications of the database reactors ----
  void objectOpenedForModify(const KaDbObject* pObject) const;
  void objectAppended(const KaDbObject* pObject) const;
  void objectUnAppended(const KaDbObject* pObject) const;
  void objectReAppended(const KaDbObject* pObject) const;
  void objectErased(const KaDbObject* pObject, bool erasing) const;
  void objectModified(const KaDbObject* pObject) const;

  // ---- State ----
  // Worker threads are loading objects: a release then only counts down.
  bool isMultiThreadedLoading() const;
  // A database on its way out: its objects' closes announce nothing.
  bool isDestroying() const;
  // The same for a database that may be null (false), without a host made for it: asked at every close.
  static bool isDestroying(const KaDbDatabase* pDb);
  // An entity came back (an unerase): the entity reported as the last one may be so no longer.
  void forgetLastEntity() const;

private:
  KaDbDatabase* m_pDb;
  KaDbDatabaseImpl* m_pImpl;
};

#endif
