#ifndef KA_DB_PLOT_SETTINGS_IMPL_H
#define KA_DB_PLOT_SETTINGS_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbFileDependency.h"
#include "KaDbObjectId.h"
#include "KaDbObjectImpl.h"
#include "KaString.h"

class KaDbPlotSettings;

// The state of a page setup; filed as KaDbClassDescription<KaDbPlotSettings> says (KaDbPlotSettings.cpp).
// Paper lengths are millimetres (pixels for pixel paper).
class KA_EXPORT KaDbPlotSettingsImpl : public KaDbObjectImpl
{
public:
  static KaDbPlotSettingsImpl* getImpl(const KaDbPlotSettings* pSettings);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  // Shade-plot values the version cannot hold go into "ACAD_XREC_ROUNDTRIP" (with SAVEROUNDTRIP), else named.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // Flag bit 10; a layout answers from its block.
  virtual bool isModelLayout() const;

  // The device's configuration file; only a ".pc3" name (any letter case) is taken, others leave it as it was.
  class KA_EXPORT Pc3FileDependency : public KaDb::FileDependency
  {
  public:
    Pc3FileDependency() : FileDependency(KaString(L"Acad:PlotConfig")) {}
    void setFileName(const KaString& fileName, KaDbDatabase* pDb, bool updateManager);
  };

  KaString plotViewName() const;
  // The view of the name in the database's view table; a null id when there is none.
  void setPlotViewName(KaDbDatabase* pDb, const KaString& name);

  double m_imageOriginX = 0.0;
  double m_imageOriginY = 0.0;
  double m_stdScale = 1.0;
  KaInt16 m_stdScaleType = 16;
  KaString m_styleSheet;
  KaInt16 m_plotType = 5;
  KaInt16 m_rotation = 0;
  KaInt16 m_paperUnits = 0;
  double m_customDenominator = 1.0;
  double m_customNumerator = 1.0;
  double m_windowMaxX = 0.0;
  double m_windowMaxY = 0.0;
  double m_windowMinX = 0.0;
  double m_windowMinY = 0.0;
  double m_originX = 0.0;
  double m_originY = 0.0;
  double m_paperHeight = 0.0;
  double m_paperWidth = 0.0;
  double m_topMargin = 0.0;
  double m_rightMargin = 0.0;
  double m_bottomMargin = 0.0;
  double m_leftMargin = 0.0;
  KaDbHardPointerId m_plotViewId;
  KaDbSoftPointerId m_shadePlotId;
  KaString m_mediaName;
  KaString m_deviceName = L"none_device";
  KaString m_preferredMedia;
  KaString m_name;
  KaInt16 m_flags = 688;
  KaInt16 m_shadePlot = 0;
  KaInt16 m_shadeResLevel = 2;
  KaInt16 m_shadeDpi = 300;
  Pc3FileDependency m_deviceDependency;
  KaDb::FileDependency m_styleDependency{KaString(L"Acad:PlotStyle")};
  KaDbDxfReadState m_dxfRead;
};

#endif
