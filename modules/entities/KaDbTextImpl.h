#ifndef KA_DB_TEXT_IMPL_H
#define KA_DB_TEXT_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbText;

// The record of a text, filed as KaDbClassDescription<KaDbText> says (KaDbText.cpp).
class KaDbTextImpl : public KaDbEntityImpl
{
public:
  static KaDbTextImpl* getImpl(const KaDbText* pObject);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  void audit(KaDbAuditInfo* pAudit) override;
  // The DXF type its findings name.
  virtual const wchar_t* auditName() const { return L"TEXT"; }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  // One group of the described fields, in any section (false: not one of them).
  bool dxfReadDescribed(KaDbDxfFiler* pFiler, int groupCode);
  bool isJustified() const { return m_hAlign != 0 || m_vAlign != 0; }
  // After the groups are read: justified text without an alignment point takes its position (named).
  void finishDxfRead(KaDbText* pText, KaDbDxfFiler* pFiler);
  // The style named while a file loads: from the file's style table read before, else once it is read.
  void findStyleOnLoad(KaDbObject* pText, KaDbDxfFiler* pFiler);
  // Defined with its context data (KaDbTextObjectContextData.cpp).
  void copyFromContextData(KaDbObject* pObject, KaDbObjectContextData* pData, KaDbObjectContextData* pDefault) override;

  // In the plane's coordinates.
  KaGePoint3d m_position;
  KaGePoint3d m_alignment;
  KaString m_text;
  double m_height = 0.2;
  double m_widthFactor = 1.0;
  double m_rotation = 0.0;
  double m_oblique = 0.0;
  double m_thickness = 0.0;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  KaDbObjectId m_styleId;
  // The style's name as read, kept while the drawing's styles are not in place.
  KaString m_styleName;
  KaInt16 m_generation = 0;
  KaInt16 m_hAlign = 0;
  KaInt16 m_vAlign = 0;
  bool m_alignmentRead = false;
};

#endif
