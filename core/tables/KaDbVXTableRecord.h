#ifndef KA_DB_VX_TABLE_RECORD_H
#define KA_DB_VX_TABLE_RECORD_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTableRecord.h"

// The record of one paper-space viewport entity in the viewport-entity table of 2000 and older
// drawings: the viewport, its on state (bit 0x01 of the flags) and the record of the viewport that was
// active before it. Any name is accepted and stored as it is.
class KA_EXPORT KaDbVXTableRecord : public KaDbSymbolTableRecord
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbVXTableRecord);

  KaDbVXTableRecord();

  bool isViewportOn() const;
  void setViewportOn(bool on);
  KaDbObjectId viewportEntityId() const;
  void setViewportEntityId(const KaDbObjectId& id);
  KaDbObjectId prevActiveRecordId() const;
  void setPrevActiveRecordId(const KaDbObjectId& id);

  void setName(const KaString& name) override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbVXTableRecord(KaDbSymbolTableRecordImpl* pImpl);
};

using KaDbVXTableRecordPtr = KaSmartPtr<KaDbVXTableRecord>;

#endif
