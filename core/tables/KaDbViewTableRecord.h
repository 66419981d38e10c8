#ifndef KA_DB_VIEW_TABLE_RECORD_H
#define KA_DB_VIEW_TABLE_RECORD_H

#include "KaBinaryData.h"
#include "KaDbAbstractViewTableRecord.h"
#include "KaDbFixedClassMembers.h"

// A named view: the view of its base, in model or paper space, with or without a UCS of its own, and
// what a named view keeps in its extension dictionary (category, layer state, layout, thumbnail).
class KA_EXPORT KaDbViewTableRecord : public KaDbAbstractViewTableRecord
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbViewTableRecord);

  KaDbViewTableRecord();

  bool isPaperspaceView() const;
  void setIsPaperspaceView(bool paper);
  bool isUcsAssociatedToView() const;
  // The UCS stays as it is; only its association goes.
  void disassociateUcsFromView();
  bool isCameraPlottable() const;
  void setIsCameraPlottable(bool plottable);
  // A new record, or one whose camera is there, has the camera module update its camera when closed
  // modified; an erased record erases its camera.
  KaResult subClose() override;
  KaDbObjectId camera() const;
  void setCamera(const KaDbObjectId& id);
  KaDbObjectId liveSection() const;
  void setLiveSection(const KaDbObjectId& id);

  KaString getCategoryName() const;
  void setCategoryName(const KaString& name);
  KaString getLayerState() const;
  void setLayerState(const KaString& name);
  KaDbObjectId getLayout() const;
  void setLayout(const KaDbObjectId& id);
  bool isViewAssociatedToViewport() const;
  void setViewAssociatedToViewport(bool associated);
  // The image bytes of the thumbnail, empty when there is none.
  void getThumbnail(KaBinaryData* pData) const;
  void setThumbnail(const KaBinaryData* pData);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbViewTableRecord(KaDbAbstractViewTableRecordImpl* pImpl);
};

using KaDbViewTableRecordPtr = KaSmartPtr<KaDbViewTableRecord>;

KA_EXPORT extern const wchar_t* const ZUZO_XREC_VTRVIEWINFO;
KA_EXPORT extern const wchar_t* const ZUZO_XREC_VTRTHUMBNAIL;

#endif
