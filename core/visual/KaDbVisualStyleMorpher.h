#ifndef KA_DB_VISUAL_STYLE_MORPHER_H
#define KA_DB_VISUAL_STYLE_MORPHER_H

#include "KaGiVisualStyle.h"
#include "KaGiVisualStyleDataContainer.h"

// How a visual style object shows itself to the graphics system: its own properties, or, while its
// property 28 is set, a style of its own configured once as a 2D wireframe. The silhouette colour (20)
// always reads as none.
class KA_EXPORT KaDbVisualStyleMorpher : public KaGiVisualStyle
{
public:
  static KaSmartPtr<KaDbVisualStyleMorpher> createObject();

  // The style the adapter stands for (not owned: it lives as long as the object that owns both).
  void setBaseVisualStyle(KaGiVisualStyle* pBase);
  // Chooses the style to forward to by the base's property 28, read now.
  void updateVisualStyle();
  const KaGiVisualStyle* currentVisualStyle() const { return m_pCurrent; }

  // Forwarded to the current style; false, -1 or an empty value while there is none.
  bool setType(int type) override;
  int type() const override;
  using KaGiVisualStyle::setTrait;
  bool setTrait(int id, int operation) override;
  bool setTrait(int id, const KaGiVariant* pValue, int operation) override;
  KaGiVariant trait(int id, int* pOperation = nullptr) const override;
  int operation(int id) const override;

private:
  KaGiVisualStyle* m_pBase = nullptr;
  KaGiVisualStyle* m_pCurrent = nullptr;
  KaSmartPtr<KaGiVisualStyleDataContainer> m_pWireframe;
};

#endif
