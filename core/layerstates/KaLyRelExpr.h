#ifndef KA_LY_REL_EXPR_H
#define KA_LY_REL_EXPR_H

#include "KaDbHeaderTypes.h"
#include "KaRootExport.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbLayerTableRecord;

// One relation of a layer filter expression: a variable, "==" and a wildcard constant.
class KA_EXPORT KaLyRelExpr
{
public:
  virtual ~KaLyRelExpr() = default;
  virtual KaString getConstant() const = 0;
  virtual KaString getVariable() const = 0;
};

class KA_EXPORT KaLyRelExprImpl : public KaLyRelExpr
{
public:
  KaLyRelExprImpl(const KaString& constant, const KaString& variable);
  KaString getConstant() const override { return m_constant; }
  KaString getVariable() const override { return m_variable; }

  // A variable the layer has no value for (unknown names, viewport variables without an active
  // viewport or in model space) holds for every layer. Opening a linetype or viewport may throw.
  bool filter(const KaDbLayerTableRecord* pLayer, KaDbDatabase* pDb) const;
  bool compareWithLineWeight(KaDb::LineWeight lineWeight) const;

  // The texts a layer's colour and transparency are matched by.
  static KaString colorText(const class KaCmColor& color);
  static KaString transparencyText(const class KaCmTransparency& transparency);

private:
  bool filterInViewport(const KaDbLayerTableRecord* pLayer, KaDbDatabase* pDb) const;
  bool matches(const KaString& value) const;

  KaString m_constant;
  KaString m_variable;
};

#endif
