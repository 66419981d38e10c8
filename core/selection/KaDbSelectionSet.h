#ifndef KA_DB_SELECTION_SET_H
#define KA_DB_SELECTION_SET_H

#include "KaDbFullSubentPath.h"
#include "KaDbObjectId.h"
#include "KaDbSelectionMethod.h"
#include "KaDbSelectionSetIterator.h"
#include "KaGePoint3d.h"
#include "KaRxMembers.h"
#include "KaSelectionSet.h"

class KaDbDatabase;

// A transient set of objects of one database, each with the method that brought it in and, where only
// parts were picked, the full subentity paths of those parts. Walked in the order objects first
// entered; never filed, no undo.
class KA_EXPORT KaDbSelectionSet : public KaSelectionSet
{
public:
  KA_DECLARE_MEMBERS(KaDbSelectionSet);
  // KaError 122 for a null database.
  static KaSmartPtr<KaDbSelectionSet> createObject(KaDbDatabase* pDb);
  // The entities of the drawing's layouts that the filter accepts: a KaResBuf chain (whose group 67
  // names the spaces to search), a selection filter, or null for every entity. KaError 63 for an object
  // of another kind; an error of the filter ends the selection.
  static KaSmartPtr<KaDbSelectionSet> select(KaDbDatabase* pDb, const KaRxObject* pFilter);
  // The entities of a viewport's space that a pick, window, crossing, fence or polygon touches as seen
  // through the viewport (a viewport entity, or a viewport or view record); points in world coordinates
  // of that space, mode a KaDbVisualSelection::Mode. Members get a KaDbVisualSelection method. KaError 5
  // for a box without two points or a mode out of range, 63 for an object that is no view; too few
  // points for a fence or polygon give an empty set. The flags (subentity paths, picking through
  // paper-space viewports, nesting paths) need the graphics system's subentity selection: KaError 3.
  static KaSmartPtr<KaDbSelectionSet> select(const KaDbObjectId& viewport, int count, const KaGePoint3d* points,
                                             int mode, int flags, const KaRxObject* pFilter);

  virtual KaDbDatabase* database() const = 0;
  virtual int numEntities() const = 0;
  virtual KaDbObjectIdArray objectIdArray() const = 0;
  virtual KaSmartPtr<KaDbSelectionSetIterator> newIterator() const = 0;

  // An id already held keeps its first method; a null id is ignored.
  virtual void append(const KaDbObjectId& id, const KaDbSelectionMethod* pMethod) = 0;
  virtual void append(const KaDbObjectIdArray& ids, const KaDbSelectionMethod* pMethod) = 0;
  virtual void append(const KaDbFullSubentPath& path, const KaDbSelectionMethod* pMethod) = 0;
  virtual void append(const KaSelectionSet* pOther) = 0;
  virtual void remove(const KaDbObjectId& id) = 0;
  virtual void remove(const KaDbObjectIdArray& ids) = 0;
  virtual void remove(const KaDbFullSubentPath& path) = 0;
  // Removes the other's paths, and its whole objects where this set holds no path of them.
  virtual void remove(const KaSelectionSet* pOther) = 0;
  virtual bool isMember(const KaDbObjectId& id) const = 0;
  virtual bool isMember(const KaDbFullSubentPath& path) const = 0;
  virtual KaDbSelectionMethodPtr method(const KaDbObjectId& id) const = 0;
  virtual KaDbSelectionMethodPtr method(const KaDbFullSubentPath& path) const = 0;
  // The paths held for the id over all its entries; for a null id, the number of entries of the set.
  virtual int subentCount(const KaDbObjectId& id) const = 0;
  virtual bool getSubentity(const KaDbObjectId& id, int index, KaDbFullSubentPath& path) const = 0;
  virtual void clear() = 0;

  // Raw entries of the object table and base paths, as the run-time library hands them over: the same
  // members seen as ids and full paths.
  void append(KaDbStub* entry, const KaDbSelectionMethod* pMethod) { append(KaDbObjectId(entry), pMethod); }
  void append(const KaDbBaseFullSubentPath& path, const KaDbSelectionMethod* pMethod)
  {
    append(KaDbFullSubentPath(path), pMethod);
  }
  void remove(KaDbStub* entry) { remove(KaDbObjectId(entry)); }
  void remove(const KaDbBaseFullSubentPath& path) { remove(KaDbFullSubentPath(path)); }
  // Also the run-time's own question, asked by drawing contexts that only know the run-time's sets.
  bool isMember(KaDbStub* entry) const override { return isMember(KaDbObjectId(entry)); }
  bool isMember(const KaDbBaseFullSubentPath& path) const { return isMember(KaDbFullSubentPath(path)); }
  KaDbSelectionMethodPtr method(KaDbStub* entry) const { return method(KaDbObjectId(entry)); }
  int subentCount(KaDbStub* entry) const { return subentCount(KaDbObjectId(entry)); }
};

using KaDbSelectionSetPtr = KaSmartPtr<KaDbSelectionSet>;
#endif
