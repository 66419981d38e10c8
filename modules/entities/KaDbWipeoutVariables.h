#ifndef KA_DB_WIPEOUT_VARIABLES_H
#define KA_DB_WIPEOUT_VARIABLES_H

#include "KaDbObject.h"

// The drawing-wide settings of wipeouts, kept in the named-objects dictionary under "ACAD_WIPEOUT_VARS":
// whether their frames show (with the header's WIPEOUTFRAME). Before 2000 a save makes it a proxy; R12
// has none.
class KaDbWipeoutVariables : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbWipeoutVariables);

  static constexpr const wchar_t* kDictionaryKey = L"ACAD_WIPEOUT_VARS";

  KaDbWipeoutVariables();

  // The drawing's settings opened in the mode; made under "ACAD_WIPEOUT_VARS" only when opening for
  // write finds none (an entry of another class under the key is replaced). Null for a null database,
  // and when opening for read finds none.
  static KaSmartPtr<KaDbWipeoutVariables> openWipeoutVariables(KaDbDatabase* pDb, KaDb::OpenMode mode);

  bool frameVisible() const;
  // Shows or hides the frames of every wipeout. Redrawing them at once (redraw) waits for the graphics
  // system.
  void setFrameVisible(bool visible, bool redraw = false);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbWipeoutVariablesPtr = KaSmartPtr<KaDbWipeoutVariables>;

#endif
