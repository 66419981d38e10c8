#ifndef KA_DB_RASTER_VARIABLES_H
#define KA_DB_RASTER_VARIABLES_H

#include "KaDbObject.h"

// The drawing-wide settings of raster images, kept in the named-objects dictionary under
// "ACAD_IMAGE_VARS": whether image frames show (IMAGEFRAME), the display quality and the units images
// are inserted in. Before R14 a save makes it a proxy; R12 has none.
class KaDbRasterVariables : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbRasterVariables);

  static constexpr const wchar_t* kDictionaryKey = L"ACAD_IMAGE_VARS";

  enum FrameMode : int
  {
    kFrameOff = 0,
    kFrameOn = 1,
    kFrameShownNotPlotted = 2,
    kFrameOnPlotted = 3
  };
  enum ImageQuality : int
  {
    kDraft = 0,
    kHigh = 1
  };
  // Units codes: 0 none, 1 mm, 2 cm, 3 m, 4 km, 5 inch, 6 foot, 7 yard, 8 mile, 9 microinch, 10 mil,
  // and 11..20 as INSUNITS numbers them.
  static constexpr int kMaxUnits = 20;

  KaDbRasterVariables();

  // Installs (removes) what the core's IMAGEFRAME, WIPEOUTFRAME and FRAME ask of the raster and wipeout
  // settings objects; after both classes are registered (before they are removed).
  static void rxInitFrameSettings();
  static void rxUninitFrameSettings();

  // The drawing's settings opened in the mode; made under "ACAD_IMAGE_VARS" with the units of INSUNITS
  // when the key is missing (also for read). Null for a null database and when the key holds something
  // else.
  static KaSmartPtr<KaDbRasterVariables> openRasterVariables(KaDbDatabase* pDb, KaDb::OpenMode mode);
  // The units code a new settings object takes from an INSUNITS value.
  static int unitsOfInsunits(int insunits);

  int frameMode() const;
  KaResult setFrameMode(int mode);
  int imageQuality() const;
  KaResult setImageQuality(int quality);
  int imageUnits() const;
  KaResult setImageUnits(int units);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbRasterVariablesPtr = KaSmartPtr<KaDbRasterVariables>;

#endif
