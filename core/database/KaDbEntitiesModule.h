#ifndef KA_DB_ENTITIES_MODULE_H
#define KA_DB_ENTITIES_MODULE_H

#include "KaArray.h"
#include "KaDbObjectId.h"
#include "KaRxModule.h"
#include "KaSmartPtr.h"
#include "KaString.h"

class KaDbAuditInfo;
class KaDbObject;
class KaResBuf;
class KaDbBlockReference;
class KaDbDatabase;
class KaDbMlineStyle;
class KaDbEntity;
class KaGeMatrix3d;
class KaGePoint3d;
class KaRxClass;
using KaDbEntityPtrArray = KaArray<KaSmartPtr<KaDbEntity>>;

// The entity module "XV_DbEntities" as the core calls it: the audit of a whole drawing and the
// audit context of a recovery live there.
class KA_EXPORT KaDbEntitiesModule : public KaRxModule
{
public:
  static constexpr const wchar_t* kModuleName = L"XV_DbEntities";

  ~KaDbEntitiesModule() override;

  // The loaded module. Throws 57 ("File not found", with the module name) when it cannot be loaded
  // and 63 when what loaded under the name is no entity module.
  static KaDbEntitiesModule* load();

  // Audits the header, the standard tables and dictionaries and every object of the drawing.
  virtual void auditDatabase(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo) = 0;
  // A new audit context owned by the caller.
  virtual KaDbAuditInfo* newAuditInfo() = 0;
  // Makes sure the drawing's multileader style "Standard" exists in ACAD_MLEADERSTYLE (made for its
  // MEASUREMENT when missing; with an audit context the finding is reported, and made only when fixing)
  // and answers its id (null when it is missing and not made). A module without it throws result 3.
  virtual KaDbObjectId verifyDefMLeaderStyle(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo);
  // The same for the table style "Standard" in ACAD_TABLESTYLE.
  virtual KaDbObjectId verifyDefTableStyle(KaDbDatabase* pDb);
  // Of a multileader style, what the header needs: whether it is annotative and its scale; false (and
  // nothing set) for another object.
  virtual bool mleaderStyleScale(const KaDbObject* pStyle, bool& annotative, double& scale);
  // The block of an arrow by name; the block of a built-in arrow the drawing lacks is made. Null for "."
  // and the empty name, and for another name the drawing has no block of.
  virtual KaDbObjectId arrowBlock(KaDbDatabase* pDb, const KaString& name);
  // The multiline style "Standard" of a new drawing, with the given linetype; in no database yet.
  virtual KaSmartPtr<KaDbMlineStyle> newDefaultMlineStyle(const KaDbObjectId& linetypeId);
  // An attribute on the reference (open for write) for each live, not constant attribute definition of
  // the block, each appended first and then set from its definition under the reference's placement. A
  // module without attributes fails as the class not being loaded.
  virtual void appendAttributeToBlockRef(KaDbBlockReference* pBlockRef, const KaDbObjectId& blockId);
  // The string, text style and height of a text of the module's class "AcDbText" (open for write); another
  // entity answers eNotThatKindOfClass. A module without texts answers 3.
  virtual KaResult setTextContent(KaDbEntity* pText, const KaString& text, const KaDbObjectId& styleId, double height);

  // Explode: the entities of a block reference's block placed by the reference, new and in no
  // database, without asking whether the block may be exploded. A module that does not explode
  // answers 3.
  virtual KaResult explodeBlockReference(const KaDbEntity* pReference, KaDbEntityPtrArray& pieces);
  // The geometry an entity is made of (a block reference's as above).
  virtual KaResult explodeGeometry(const KaDbEntity* pEntity, KaDbEntityPtrArray& pieces);
  // The pieces of an entity for a version before R13: its geometry as above, curves that version has no
  // entity for as 3D polylines of chords within the first deviation (0: a ten-thousandth of their size).
  // A module that does not break answers 3.
  virtual KaResult breakGeometry(const KaDbEntity* pEntity, const KaArray<double>& deviations, KaDbEntityPtrArray& pieces);

  // Puts an annotative entity that an older save decomposed together again while it is audited: its
  // per-scale layer undone, its scale's context added, its decomposition data dropped and its id out of the
  // drawing's recompose set. The entity must be open for write (eNotOpenForWrite otherwise, nothing done).
  // A module without it answers 3.
  virtual KaResult composeDecomposedAnnotative(KaDbEntity* pEntity);
  // A block reference that stands for a hatch in a version without hatches, as its "ACAD" extended data tells
  // (save type 0 DWG, 1 DXF, 2 binary DXF), hands its id over to the hatch made again; data of another form
  // changes nothing. A module without it answers 3.
  virtual KaResult restoreHatchFromBlockReference(int saveType, const KaResBuf* pAcadData, KaDbObject* pReference);

  // Viewport explode: model space as the floating viewport shows it, new paper-space entities clipped to
  // the loops (paper points, a vertex count per loop, inside by the even-odd rule); entities of the
  // classes given are kept whole. All or nothing: what cannot be clipped exactly is named in the log and
  // the answer is that failure, the pieces left as they were. A module that does not explode answers 3.
  virtual KaResult explodeViewport(const KaDbEntity* pViewport, const KaArray<int>& loopCounts,
                                   const KaArray<KaGePoint3d>& loopPoints, const KaArray<const KaRxClass*>& unclipped,
                                   KaDbEntityPtrArray& pieces);
  // The transform from model-space world coordinates to paper-space world coordinates of the viewport
  // (parallel views; its Z is the depth toward the eye). Throws 3 when the module lacks it.
  virtual KaGeMatrix3d msWcsToPsWcs(const KaDbEntity* pViewport);
  // A save's end, its file written or not: what the save's conversion changed of the drawing only to write
  // that version goes back as it was. A module without such conversions does nothing.
  virtual void restoreAfterSave(KaDbDatabase* pDb);
};

// Unless the drawing runs with the core only (then: null), the entity module's answer above.
KA_EXPORT KaDbObjectId kadbVerifyDefMLeaderStyle(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo = nullptr);
KA_EXPORT KaDbObjectId kadbVerifyDefTableStyle(KaDbDatabase* pDb);

#endif
