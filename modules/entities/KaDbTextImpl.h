#ifndef KA_DB_TEXT_IMPL_H
#define KA_DB_TEXT_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaDbRarePart.h"
#include "KaDbTextString.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbText;

// The record of a text, filed as KaDbClassDescription<KaDbText> says (KaDbText.cpp).
class KaDbTextImpl : public KaDbEntityImpl
{
public:
  static KaDbTextImpl* getImpl(const KaDbText* pObject);

  // Thickness and normal are in the entity's plane part.
  static constexpr bool kPlaneApart = true;
  double thickness() const override { return planeThickness(); }
  void setThickness(double thickness) override { setPlaneThickness(thickness); }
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
  // The style named while a file loads: from the file's style table read before, else once it is read
  // (the name kept until then).
  void findStyleOnLoad(KaDbObject* pText, KaDbDxfFiler* pFiler, const KaString& name);
  // Defined with its context data (KaDbTextObjectContextData.cpp).
  void copyFromContextData(KaDbObject* pObject, KaDbObjectContextData* pData, KaDbObjectContextData* pDefault) override;

  // ---- What few texts set, kept apart: made by its first value other than the default, dropped when all
  // are back to theirs (compared bit for bit: -0 and NaN are kept as given) ----
  // Origin when unset.
  const KaGePoint3d& alignmentPoint() const { return m_rare ? m_rare.get()->alignment : KaGePoint3d::kOrigin; }
  void setAlignmentPoint(const KaGePoint3d& point);
  double widthFactor() const { return m_rare ? m_rare.get()->widthFactor : 1.0; }
  void setWidthFactor(double factor);
  double oblique() const { return m_rare ? m_rare.get()->oblique : 0.0; }
  void setOblique(double angle);
  // The style's name as read, kept only while the name has no style of the drawing.
  const KaString& styleName() const { return m_rare ? m_rare.get()->styleName : KaString::kEmpty; }
  void setStyleName(KaString name);
  // The style the name stands for: the name is no longer kept.
  void setResolvedStyle(const KaDbObjectId& id);
  // The parts another text set.
  void copyRareFrom(const KaDbTextImpl& other) { m_rare.copyFrom(other.m_rare); }
  bool hasRareParts() const { return static_cast<bool>(m_rare); }

  // In the plane's coordinates.
  KaGePoint3d m_position;
  KaDbTextString m_text;
  double m_height = 0.2;
  double m_rotation = 0.0;
  KaDbObjectId m_styleId;
  KaInt16 m_generation = 0;
  KaInt16 m_hAlign = 0;
  KaInt16 m_vAlign = 0;
  bool m_alignmentRead = false;

private:
  struct Rare
  {
    KaGePoint3d alignment;
    double widthFactor = 1.0;
    double oblique = 0.0;
    KaString styleName;
    bool isDefault() const;
  };
  KaDbRarePart<Rare> m_rare;
};

#endif
