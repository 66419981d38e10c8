#ifndef KA_DB_RASTER_IMAGE_DEF_H
#define KA_DB_RASTER_IMAGE_DEF_H

#include "KaDbObject.h"
#include "KaGeVector2d.h"

// The definition of a raster image the drawing's images show, kept in the "ACAD_IMAGE_DICT" dictionary
// of the named-objects dictionary: the image file's path (data only: the file is never opened), its size
// in pixels, the size of one pixel and its units, and whether it was loaded when the drawing was saved.
// Its images reach it through their reactors (IMAGEDEF_REACTOR), listed among its persistent reactors.
class KaDbRasterImageDef : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbRasterImageDef);

  static constexpr const wchar_t* kDictionaryKey = L"ACAD_IMAGE_DICT";

  enum Units : int
  {
    kNone = 0,
    kMillimeter = 1,
    kCentimeter = 2,
    kMeter = 3,
    kKilometer = 4,
    kInch = 5,
    kFoot = 6,
    kYard = 7,
    kMile = 8
  };

  KaDbRasterImageDef();

  // The id of the drawing's "ACAD_IMAGE_DICT" dictionary; null when it has none. A null database fails
  // with eNoDatabase.
  static KaDbObjectId imageDictionary(KaDbDatabase* pDb);
  // That dictionary, made when missing.
  static KaDbObjectId createImageDictionary(KaDbDatabase* pDb);

  KaString sourceFileName() const;
  void setSourceFileName(const KaString& path);
  // Pixels.
  KaGeVector2d size() const;
  KaResult setSize(const KaGeVector2d& pixels);
  // The size of one pixel, in resolution units.
  KaGeVector2d resolutionMMPerPixel() const;
  KaResult setResolutionMMPerPixel(const KaGeVector2d& size);
  int resolutionUnits() const;
  KaResult setResolutionUnits(int units);
  // As the drawing was saved: this system never loads the file.
  bool isLoaded() const;
  void setLoaded(bool loaded);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult subClose() override;
  KaResult subErase(bool erasing) override;
};

using KaDbRasterImageDefPtr = KaSmartPtr<KaDbRasterImageDef>;

#endif
