#ifndef KA_DB_BLOCK_REFERENCE_IMPL_H
#define KA_DB_BLOCK_REFERENCE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaDbRarePart.h"
#include "KaGePoint3d.h"
#include "KaGeMatrix3d.h"
#include "KaGeScale3d.h"
#include "KaGeVector3d.h"
#include "KaObjectContainer.h"

#include <map>
#include <memory>

class KaDbBlockReference;
class KaDbBlkRefObjectContextData;
class KaGiGeometry;
class KaGiViewport;
class KaGiWorldDraw;

// The state of a block reference: placement, block and the attribute list with its SEQEND.
class KA_EXPORT KaDbBlockReferenceImpl : public KaDbEntityImpl, public KaObjectContainer
{
public:
  KaDbBlockReferenceImpl() : KaObjectContainer(8) {}
  static KaDbBlockReferenceImpl* getImpl(const KaDbBlockReference* pReference);

  KaEntityContainer* entContainer() override { return this; }
  KaDbObjectImpl* dbObjectImpl() const override { return const_cast<KaDbBlockReferenceImpl*>(this); }
  // Attributes only.
  bool isValidSubentityClass(const KaRxClass* pClass) const override;
  // The SEQEND follows the last attribute.
  KaDbObjectId entNext(const KaDbObjectId& id) override;
  KaDbObjectId entLast() override { return m_seqEndId.isNull() ? KaObjectContainer::entLast() : m_seqEndId; }
  void dropCopiedSequenceEnd() override { m_seqEndId.setNull(); }
  // Attributes that join the drawing with their insert get their SEQEND.
  void makeDBROList() override;

  // A new insert exploded out of nested ones, in no database yet, keeps the extension-dictionary entries
  // of its sources by name (the first source to give a name wins) until it joins the drawing, where
  // copies of them go into its own extension dictionary ("ACAD_FIELD" only when fields are kept).
  static void putNestedXDictAfterExplode(KaDbBlockReference* pNew, const KaDbBlockReference* pSource);
  static void applyNestedXDictAfterExplode(KaDbBlockReference* pNew, bool keepFields);
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // After a load: the attributes and the SEQEND convert first, then the annotation data, and the
  // reference joins its block's list of inserts.
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version,
                      KaDbAuditInfo* pAudit) override;
  // After a load: an annotative reference keeps one default placement (the current scale's when it has
  // none); another one in a paper space takes the placement of the current scale's data it carries.
  void composeAnnotation(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version);
  // Only when asked to: the entity's, and the sequence end follows the reference's layer.
  void restoreAnnotativeLayer(KaDbObject* pObject, bool addContext) override;
  // Rotation, position and scale of the data at a scale.
  void copyFromContextData(KaDbObject* pObject, KaDbObjectContextData* pData, KaDbObjectContextData* pDefault) override;
  // The entity's audit, then the scale, a missing or erased block and the block's list of its inserts.
  void audit(KaDbAuditInfo* pAudit) override;
  // Strictly between 1e-15 and 1e99 in size; NaN is not.
  static bool isValidScaleComponent(double x);
  static bool isValidScale(const KaGeScale3d& s);
  // Into [0, 2pi] (a whole negative turn gives 2pi); beyond 1e15 or NaN: 0 and false.
  static bool validateRotation(double& rotation);
  // A factor of 0, too small, too large or NaN becomes 1.0, told to the audit or, without one, to the host.
  void fixScale(KaDbAuditInfo* pAudit);
  // A SEQEND for an attribute list that has none, with the reference's properties (not for a reference in no
  // database or erased).
  void addSeqEndIfNotPresent();
  // A list of attributes whose SEQEND is missing or of another class: named, and a new one made when fixing.
  void auditSeqEnd(KaDbAuditInfo* pAudit);
  // The block of the name read, once the drawing has it.
  KaDbObjectId resolveBlock() const;
  // The same, looked up without joining the block's list of inserts.
  KaDbObjectId blockOfName() const;
  // The drawing's block of the name, made empty when there is none (an anonymous name of a kind no drawing
  // holds becomes "*U", and the table numbers anonymous ones): *pMade gets the made block's name, else
  // stays empty. Null without a block table.
  static KaDbObjectId missingBlock(KaDbDatabase* pDb, const KaString& name, KaString* pMade);
  KaGeMatrix3d blockTransform() const;
  // The placement of the data of one annotation scale (null: the own one).
  KaGeMatrix3d blockTransform(const KaDbBlkRefObjectContextData* pData) const;
  // Between the plane of the normal, where the position is kept, and the world.
  KaGePoint3d toWorld(const KaGePoint3d& ocs) const;
  KaGePoint3d toPlane(const KaGePoint3d& wcs) const;
  // Whether the block shows at annotation scales (false when it does not open).
  bool isBlockAnnotative() const;
  KaResult setBlockTransform(const KaGeMatrix3d& xform);
  // The placement kept for each annotation scale follows a transform of the reference.
  void transformAnnotationData(const KaGeMatrix3d& xform);
  // The turn that shows a paper-oriented block upright: in its own plane (no view), or on the sheet of the
  // view drawn (mirrored when the view looks at the block's back).
  static KaGeMatrix3d paperOrientation(const KaGeMatrix3d& xform, const KaGiViewport* pViewport);
  // The reference's enabled spatial filter pushed as the geometry's clip boundary (inverted ones with their
  // outside form); whether the geometry took it.
  virtual bool applyClipBoundary(const KaDbBlockReference* pReference, KaGiWorldDraw* pWd, KaGiGeometry& geometry) const;
  // The common groups and the insert's own, R12 form included.
  bool readGroup(KaDbDxfFiler* pFiler, int groupCode);

  // What a kind of insert adds: its subclass marker, groups and DWG fields.
  virtual const wchar_t* dxfMarker() const { return L"AcDbBlockReference"; }
  virtual bool readOwnGroup(KaDbDxfFiler*, int) { return false; }
  virtual void writeOwnGroups(KaDbDxfFiler*, bool) const {}
  virtual void dwgInOwn(KaDbDwgFiler*) {}
  virtual void dwgOutOwn(KaDbDwgFiler*) const {}

  // ---- What few inserts have, kept apart: made by its first value other than the default, dropped when
  // all are back to theirs (the scale compared bit for bit: -0 and NaN are kept as given) ----
  const KaGeScale3d& scale() const { return m_rare ? m_rare.get()->scale : kUnitScale; }
  void setScale(const KaGeScale3d& scale);
  // The block's name as a file gives it, kept only until the drawing's block of that name is found
  // (every insert a file reads holds one until the load ends: in one block of its characters).
  bool hasBlockName() const { return m_pBlockName != nullptr; }
  KaString blockName() const
  {
    return m_pBlockName ? KaString(m_pBlockName.get() + 1, static_cast<std::size_t>(m_pBlockName[0])) : KaString();
  }
  void setBlockName(const KaString& name) const;
  // The entries an explode hands over (null: none).
  const std::map<KaString, KaDbObjectId>* nestedXDict() const { return m_rare ? m_rare.get()->pNestedXDict.get() : nullptr; }
  std::map<KaString, KaDbObjectId>& makeNestedXDict();
  void dropNestedXDict();
  bool hasRareParts() const { return static_cast<bool>(m_rare); }

  // First: in the room the attribute list's record leaves at its end.
  bool m_attributesFollow = false;
  bool m_inOwnData = false;
  mutable KaDbObjectId m_blockId;
  // Its length, then its characters and a terminating null.
  mutable std::unique_ptr<wchar_t[]> m_pBlockName;
  KaGePoint3d m_position;
  double m_rotation = 0.0;
  // The normal is in the entity's plane part.
  static constexpr bool kPlaneApart = true;
  KaDbObjectId m_seqEndId;

private:
  static const KaGeScale3d kUnitScale;
  struct Rare
  {
    KaGeScale3d scale{1.0, 1.0, 1.0};
    // Made by an explode that has entries to copy.
    std::unique_ptr<std::map<KaString, KaDbObjectId>> pNestedXDict;
    bool isDefault() const;
  };
  KaDbRarePart<Rare> m_rare;
};

#endif
