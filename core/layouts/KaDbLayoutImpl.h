#ifndef KA_DB_LAYOUT_IMPL_H
#define KA_DB_LAYOUT_IMPL_H

#include "KaDbPlotSettingsImpl.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaUCSInfo.h"

#include <vector>

class KaDbLayout;
class KaDbDictionary;

// The state of a layout: its plot settings, then its sheet's own header values, name, tab and block.
class KA_EXPORT KaDbLayoutImpl : public KaDbPlotSettingsImpl, public KaUCSInfo
{
public:
  static KaDbLayoutImpl* getImpl(const KaDbLayout* pLayout);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool isModelLayout() const override;
  void audit(KaDbAuditInfo* pAudit) override;

  // None of < > / \ " : ; ? * | , = and the back quote.
  static bool isValidLayoutName(const KaString& name, KaDbDatabase* pDb);
  // Enters the layout under its name, renamed "LayoutN" while the name is taken; it takes the last tab.
  static void insertIntoLayoutDictionary(KaDbLayout* pLayout, KaDbDictionary* pDict);
  // The viewport list without erased entries; its first entry is the overall viewport.
  std::vector<KaDbObjectId> liveViewports() const;
  // The first viewport of the activity list that is not erased.
  KaDbObjectId activeViewport() const;

  KaGePoint2d m_limMin;
  KaGePoint2d m_limMax;
  KaGePoint3d m_insBase;
  KaGePoint3d m_extMin;
  KaGePoint3d m_extMax;
  KaUInt16 m_layoutFlags = 1;
  KaUInt16 m_stateFlags = 0;
  KaInt32 m_tabOrder = 0;
  KaString m_layoutName;
  KaDbSoftPointerId m_blockId;
  std::vector<KaDbObjectId> m_viewports;
  std::vector<KaDbObjectId> m_activity;
  KaDbDxfReadState m_layoutDxfRead;
};

#endif
