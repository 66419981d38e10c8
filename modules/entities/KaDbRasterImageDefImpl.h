#ifndef KA_DB_RASTER_IMAGE_DEF_IMPL_H
#define KA_DB_RASTER_IMAGE_DEF_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbFileDependency.h"
#include "KaDbObjectImpl.h"
#include "KaGeVector2d.h"

class KaDbRasterImageDef;

// The record of an image definition, filed as KaDbClassDescription<KaDbRasterImageDef> says.
class KaDbRasterImageDefImpl : public KaDbObjectImpl
{
public:
  static KaDbRasterImageDefImpl* getImpl(const KaDbRasterImageDef* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaInt32 m_classVersion = 0;
  KaString m_fileName;
  KaGeVector2d m_size{1.0, 1.0};
  KaGeVector2d m_pixelSize{1.0, 1.0};
  KaInt8 m_loaded = 0;
  KaUInt8 m_units = 0;
  // The image file in the drawing's file dependency list, entered as the name is read, changed or unerased.
  KaDb::FileDependency m_fileDependency{KaString(L"Acad:Image")};

  void updateFileDependency(KaDbDatabase* pDb);
};

#endif
