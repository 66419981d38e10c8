#ifndef KA_DB_UCS_TABLE_RECORD_H
#define KA_DB_UCS_TABLE_RECORD_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTableRecord.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// A named user coordinate system: origin, unit axes, elevation, its orthographic type with the base UCS
// it came from, and the origins of the orthographic views when it serves as a drawing's base UCS.
class KA_EXPORT KaDbUCSTableRecord : public KaDbSymbolTableRecord
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbUCSTableRecord);

  KaDbUCSTableRecord();

  KaGePoint3d origin() const;
  void setOrigin(const KaGePoint3d& origin);
  KaGeVector3d xAxis() const;
  // Stored as the unit vector of the argument.
  void setXAxis(const KaGeVector3d& axis);
  KaGeVector3d yAxis() const;
  void setYAxis(const KaGeVector3d& axis);
  // The origin of the view's orthographic UCS: its entry, else the record's origin.
  KaGePoint3d ucsBaseOrigin(KaDb::OrthographicView view) const;
  // The view's entry set, or removed by the origin (0,0,0).
  void setUcsBaseOrigin(const KaGePoint3d& origin, KaDb::OrthographicView view);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  // The entries of the views come back as filed; a 13 before any 71 fails with the array's index error.
  // Read from a result-buffer filer, faulty axes are repaired and the answer is 5.
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbUCSTableRecord(KaDbSymbolTableRecordImpl* pImpl);
};

using KaDbUCSTableRecordPtr = KaSmartPtr<KaDbUCSTableRecord>;

#endif
