#ifndef KA_DB_OBJECT_UNDO_RECORDS_H
#define KA_DB_OBJECT_UNDO_RECORDS_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"
#include "KaError.h"

class KaDbDwgFiler;
class KaDbIdMapping;
class KaDbObject;
class KaDbUndoFiler;
class KaProxyStuff;
class KaRxClass;

// The partial undo records of the object class that reach beyond the object's own fields: an id
// translation and the annotative state; and the translation of the references an object's extended
// data holds when it is a clone.
class KA_EXPORT KaDbObjectUndoRecords
{
public:
  // The head of a record of the object class (the object's undo head, the class, the opcode) written to the
  // database's undo filer; null, with nothing written, outside a database or while it records no undo.
  static KaDbUndoFiler* wrObjectRecordHead(KaDbObject* pObject, KaInt16 opcode);
  // Class and opcode 10 only: the caller appends the (from, to) id pairs and a null id.
  static void wrObjectXlateUndo(KaDbDwgFiler* pFiler);
  // The replay of opcode 10 (the filer stands after the opcode).
  static void replayXlate(KaDbObject* pObject, KaDbDwgFiler* pFiler);

  // The annotative state is switched by the annotation scales, which sit above the objects: they hand
  // the switch over here (null takes it back). Without it, or for an object of a class that cannot be
  // annotative, the replay fails (not that kind of class).
  using AnnotativeSwitch = KaResult (*)(KaDbObject* pObject, bool annotative);
  static void setAnnotativeSwitch(AnnotativeSwitch pSwitch);
  static AnnotativeSwitch annotativeSwitch();
  static void setAnnotative(KaDbObject* pObject, bool annotative);

  // The replay of a hand-over (opcode 4; the filer stands after the opcode): the object at hand, which took
  // the id, hands it back to a new object of the recorded class, which reads the recorded state.
  static void replayHandOver(KaDbObject* pObject, KaDbDwgFiler* pFiler);
  // The class a proxy stands for: the one it was made for, else its drawing's class of its number; null
  // when neither is known.
  static const KaRxClass* proxiedClass(const KaDbObject* pProxy, const KaProxyStuff* pData);
  // What the annotation scales do for an object restored by that replay (its context data saved into its
  // extension dictionary). They sit above the objects and hand it over here (null takes it back).
  using RestoredHook = void (*)(KaDbObject* pObject);
  static void setRestoredHook(RestoredHook pHook);

  // The references of the extended data (application ids, 1003 and 1005 handles) made those of the
  // clone operation's destination; no write check.
  static void translateXData(KaDbObject* pObject, const KaDbIdMapping& mapping);
};

// The undo record of a change of the object's annotative state (its state after the change); nothing
// for an object in no database or while the database records no undo.
KA_EXPORT void kadbWriteAnnotationUndo(KaDbObject* pObject, bool annotative);

#endif
