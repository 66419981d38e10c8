#ifndef KA_DB_BLOCK_REFERENCE_H
#define KA_DB_BLOCK_REFERENCE_H

#include "KaDbEntity.h"
#include "KaDbFixedClassMembers.h"
#include "KaDbObjectIterator.h"
#include "KaGePoint3d.h"
#include "KaGeScale3d.h"
#include "KaGeVector3d.h"

class KaDbBlockReferenceImpl;
class KaDbBlockTableRecord;
class KaGeMatrix3d;

// An insert of a block: its block, position, scale factors, rotation and normal. It owns its attributes,
// closed by a SEQEND.
class KA_EXPORT KaDbBlockReference : public KaDbEntity
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbBlockReference);

  KaDbBlockReference();

  // The block; a block named by a file is found by its name once the drawing has it.
  KaDbObjectId blockTableRecord() const;
  void setBlockTableRecord(const KaDbObjectId& id);
  KaGePoint3d position() const;
  void setPosition(const KaGePoint3d& position);
  KaGeScale3d scaleFactors() const;
  // 5 for a zero factor.
  void setScaleFactors(const KaGeScale3d& scale);
  double rotation() const;
  void setRotation(double rotation);
  KaGeVector3d normal() const;
  // 5 for a zero vector.
  void setNormal(const KaGeVector3d& normal);

  // The attributes; the SEQEND closes them.
  KaDbObjectId appendAttribute(KaDbEntity* pAttribute);
  KaDbObjectIteratorPtr attributeIterator() const;
  KaDbObjectId seqEndId() const;

  // ---- Explode (KaDbBlockReferenceExplode.cpp) ----
  // The block's entities, cloned into the target block and placed by this reference; their ids go after
  // what pIds held (20 thrown for a null target; 153 for a block that may not be exploded).
  KaResult explodeToBlock(KaDbBlockTableRecord* pTarget, KaDbObjectIdArray* pIds = nullptr) override;
  // Into the block that owns the reference (138 outside a database, 4 for scale factors that differ).
  KaResult explodeToOwnerSpace();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbBlockReference(KaDbBlockReferenceImpl* pImpl);
  // Through the entity module (3 when it cannot be loaded); 153 for a block that may not be exploded.
  KaResult subExplode(KaDbEntityPtrArray& pieces) const override;
};

using KaDbBlockReferencePtr = KaSmartPtr<KaDbBlockReference>;

#endif
