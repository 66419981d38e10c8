#ifndef KA_DB_UNDO_OBJ_FILER_H
#define KA_DB_UNDO_OBJ_FILER_H

#include "KaDbDwgFiler.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeScale3d.h"
#include "KaGeVector2d.h"
#include "KaGeVector3d.h"
#include "KaString.h"

#include <vector>

// The saved copy of an object for differential undo: each value the object files is kept as one
// typed item, in the order written, so two states can be compared value by value and an older state
// rebuilt from a newer one by inserting and deleting items. Positions are item indexes; ids are kept
// as stub addresses, so a copy is good only in the process and drawing that made it.
class KA_EXPORT KaDbUndoObjFiler : public KaDbDwgFiler
{
public:
  enum EDataType : KaInt32
  {
    kNone = 0,
    kBool,
    kInt8,
    kUInt8,
    kInt16,
    kInt32,
    kInt64,
    kSoftOwnershipId,
    kHardOwnershipId,
    kSoftPointerId,
    kHardPointerId,
    kString,
    kBinary,
    kDouble,
    kHandle,
    kPoint2d,
    kPoint3d,
    kVector2d,
    kVector3d,
    kScale3d
  };

  // One item: its kind and its value (a number, a stub address, a string, a pool index, or the length
  // and start of its bytes in the byte pool).
  struct DataRef
  {
    EDataType type = kNone;
    KaInt64 number = 0;
    double real = 0.0;
    KaString text;
    KaInt32 start = 0;
  };

  static KaSmartPtr<KaDbUndoObjFiler> createObject(KaDbDatabase* pDb);
  explicit KaDbUndoObjFiler(KaDbDatabase* pDb);

  KaDb::FilerType filerType() const override { return KaDb::kUndoFiler; }
  KaDbDatabase* database() const override { return m_pDb; }
  // Positions are item indexes (rewind, seekEnd), not bytes: tell answers 0, and after a seek to the
  // end a position past any byte count, so an object that checks a count against the bytes left
  // leaves the check to the reads, which check each item.
  void seek(KaInt64, KaDb::FilerSeekType seekType) override { m_measuringEnd = seekType == KaDb::kSeekFromEnd; }
  KaUInt64 tell() const override { return m_measuringEnd ? kUnbounded : 0; }
  void rewind() { m_cursor = 0; }
  void seekEnd() { m_cursor = size(); }
  KaInt32 size() const { return static_cast<KaInt32>(m_items.size()); }
  KaInt32 cursor() const { return m_cursor; }
  void reset();

  bool rdBool() override;
  KaString rdString() override;
  void rdBytes(void* pBuffer, KaUInt32 nBytes) override;
  KaInt8 rdInt8() override;
  KaUInt8 rdUInt8() override;
  KaInt16 rdInt16() override;
  KaInt32 rdInt32() override;
  KaInt64 rdInt64() override;
  double rdDouble() override;
  KaDbHandle rdDbHandle() override;
  KaDbObjectId rdSoftOwnershipId() override;
  KaDbObjectId rdHardOwnershipId() override;
  KaDbObjectId rdHardPointerId() override;
  KaDbObjectId rdSoftPointerId() override;
  KaGePoint2d rdPoint2d() override;
  KaGePoint3d rdPoint3d() override;
  KaGeVector2d rdVector2d() override;
  KaGeVector3d rdVector3d() override;
  KaGeScale3d rdScale3d() override;

  void wrBool(bool value) override;
  void wrString(const KaString& value) override;
  void wrBytes(const void* pBuffer, KaUInt32 nBytes) override;
  void wrInt8(KaInt8 value) override;
  void wrUInt8(KaUInt8 value) override;
  void wrInt16(KaInt16 value) override;
  void wrInt32(KaInt32 value) override;
  void wrInt64(KaInt64 value) override;
  void wrDouble(double value) override;
  void wrDbHandle(const KaDbHandle& handle) override;
  void wrSoftOwnershipId(const KaDbObjectId& id) override;
  void wrHardOwnershipId(const KaDbObjectId& id) override;
  void wrSoftPointerId(const KaDbObjectId& id) override;
  void wrHardPointerId(const KaDbObjectId& id) override;
  void wrPoint2d(const KaGePoint2d& value) override;
  void wrPoint3d(const KaGePoint3d& value) override;
  void wrVector2d(const KaGeVector2d& value) override;
  void wrVector3d(const KaGeVector3d& value) override;
  void wrScale3d(const KaGeScale3d& value) override;

  // Kinds must match; a spare item (kind 0) equals nothing; doubles exactly, points, vectors and scales
  // within the global tolerance. An index past the items is a spare item.
  bool isItemEqual(KaInt32 index, const KaDbUndoObjFiler& other, KaInt32 otherIndex) const;
  const DataRef& item(KaInt32 index) const;

  // One item with its kind (a signed byte first) into another filer, and back in at an index.
  void wrItem(KaInt32 index, KaDbDwgFiler* pFiler) const;
  void rdItem(KaInt32 index, KaDbDwgFiler* pFiler);
  // Copies of the other filer's items start .. start + n - 1, appended at the cursor.
  void copyItems(const KaDbUndoObjFiler& other, KaInt32 start, KaInt32 n);
  // The cursor stays where it is.
  void deleteItemsAt(KaInt32 start, KaInt32 n);

private:
  DataRef& appendRef(EDataType type);
  DataRef& insertRef(KaInt32 index, EDataType type);
  const DataRef& next();
  // Writes the item's value through this filer's own writer of its kind.
  void append(const KaDbUndoObjFiler& source, const DataRef& ref);

  KaDbDatabase* m_pDb; // not counted: the filers of a drawing's undo live within it
  std::vector<DataRef> m_items;
  std::vector<KaGePoint2d> m_points2d;
  std::vector<KaGePoint3d> m_points3d;
  std::vector<signed char> m_bytes;
  KaInt32 m_cursor = 0;
  bool m_measuringEnd = false;
  static constexpr KaUInt64 kUnbounded = 0x7FFFFFFFFFFFFFFFull;
};

#endif
