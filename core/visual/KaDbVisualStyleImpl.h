#ifndef KA_DB_VISUAL_STYLE_IMPL_H
#define KA_DB_VISUAL_STYLE_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaDbVisualStyleMorpher.h"
#include "KaGiVisualStyleImpl.h"

class KaDbVisualStyle;

// The state of a visual style: its properties in a container of their own, and what the object adds.
class KA_EXPORT KaDbVisualStyleImpl : public KaDbObjectImpl
{
public:
  static KaDbVisualStyleImpl* getImpl(const KaDbVisualStyle* pStyle);

  KaDbVisualStyleImpl();

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // Older versions: what their layout cannot hold goes into the record "ACAD_XREC_ROUNDTRIP" (with
  // SAVEROUNDTRIP on, else it is named as left out); before R2000 the style becomes a proxy or is erased.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  using KaDbObjectImpl::composeForLoad;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  // The adapter the graphics system draws with: made on the first call, brought up to date on each.
  KaDbVisualStyleMorpher* getVisualStyleMorpher();

  // Whether a view, viewport or layout of the drawing shows the style. The viewports live above the
  // visual styles; their subsystem installs this when the core starts and removes it when it stops.
  using ReferenceCheck = bool (*)(const KaDbDatabase* pDb, const KaDbObjectId& styleId);
  static void setReferenceCheck(ReferenceCheck check);

  KaGiVisualStyleImpl& props() { return *m_pProps; }
  const KaGiVisualStyleImpl& props() const { return *m_pProps; }

  KaSmartPtr<KaGiVisualStyleImpl> m_pProps;
  KaSmartPtr<KaDbVisualStyleMorpher> m_pMorpher;
  KaString m_description;
  bool m_internalUseOnly = false;
  double m_legacyReal = 0.0;
  KaDbDxfReadState m_dxfRead;
};

#endif
