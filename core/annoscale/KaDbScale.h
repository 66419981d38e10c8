#ifndef KA_DB_SCALE_H
#define KA_DB_SCALE_H

#include "KaDbObject.h"

class KaDbDatabase;

// One annotation scale of a drawing's scale list ("ACAD_SCALELIST"): a name and the ratio of paper
// units to drawing units. Names compare exactly, case included.
class KA_EXPORT KaDbScale : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbScale);

  KaDbScale();

  KaString scaleName() const;
  // Renaming a scale of a database records its old name for undo.
  void setScaleName(const KaString& name);
  double paperUnits() const;
  void setPaperUnits(double units);
  double drawingUnits() const;
  void setDrawingUnits(double units);
  bool isUnitScale() const;
  void setIsUnitScale(bool unitScale);
  bool isTemporaryScale() const;
  void setIsTemporaryScale(bool temporary);
  // Paper units over drawing units; 0 when the drawing units are (nearly) zero.
  double scale() const;

  // Whether a scale of the list has the name. With pNewName: also a free name made of it, with
  // "(n)" (parenthesised) or "_n" appended until no scale has it.
  static bool nameExists(const KaString& name, bool parenthesised, KaString* pNewName, KaDbDatabase* pDb);
  static void getXRefMangledName(const KaString& name, KaString& mangled, KaDbDatabase* pDb);

  KaResult subErase(bool erasing) override;
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  void applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass) override;
  // A cloned scale joins the destination's scale list, or maps onto a scale there of its name (or of
  // the name a clone of it would get) with the same units; KaError 187 for an owner that is no dictionary.
  void appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping) override;
};

using KaDbScalePtr = KaSmartPtr<KaDbScale>;

// Sets the name alone: no open check, no undo record.
KA_EXPORT void kadbSetScaleNameOnly(KaDbScale* pScale, const KaString& name);

#endif
