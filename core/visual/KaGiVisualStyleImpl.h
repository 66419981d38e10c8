#ifndef KA_GI_VISUAL_STYLE_IMPL_H
#define KA_GI_VISUAL_STYLE_IMPL_H

#include "KaGiDisplayStyleImpl.h"
#include "KaGiEdgeStyleImpl.h"
#include "KaGiFaceStyleImpl.h"
#include "KaGiVisualStyle.h"
#include "KaStaticRxObject.h"

// True for the property ids a visual style has (0 to 57).
KA_EXPORT bool checkPropRange(int property);

// The core's visual style: the 58 properties with their operations. The values of ids 0 to 27 and 53
// live in the face, edge and display parts, the others here. The silhouette width (21) keeps a signed
// and the isolines (23) an unsigned 16-bit value, so that every version of a file reads back the same.
// A write through a property id never switches a modifier bit or the face colour mode; the parts'
// own setters do when asked to.
class KA_EXPORT KaGiVisualStyleImpl : public KaGiVisualStyle
{
public:
  KA_DECLARE_MEMBERS(KaGiVisualStyleImpl);

  KaGiVisualStyleImpl();

  KaGiFaceStyleImpl& faceStyle() { return m_face; }
  KaGiEdgeStyleImpl& edgeStyle() { return m_edge; }
  KaGiDisplayStyleImpl& displayStyle() { return m_display; }
  const KaGiFaceStyleImpl& faceStyle() const { return m_face; }
  const KaGiEdgeStyleImpl& edgeStyle() const { return m_edge; }
  const KaGiDisplayStyleImpl& displayStyle() const { return m_display; }
  void setFaceStyle(const KaGiFaceStyleImpl& style) { m_face.set(style); }
  void setEdgeStyle(const KaGiEdgeStyleImpl& style) { m_edge.set(style); }
  void setDisplayStyle(const KaGiDisplayStyleImpl& style) { m_display.set(style); }

  // Configures the values for the type and keeps it; false (old type kept) when the type is refused.
  bool setType(int type) override;
  int type() const override { return m_type; }
  // The type as read from a file: stored without configuring values.
  void setTypeOnly(int type) { m_type = type; }

  using KaGiVisualStyle::setTrait;
  bool setTrait(int id, int operation) override;
  bool setTrait(int id, const KaGiVariant* pValue, int operation) override;
  // A colour property with its colour and book names where the property keeps them (41, 44, 51);
  // false for an id that is no colour property.
  bool setTrait(int id, const KaCmColorBase& color, int operation);
  KaGiVariant trait(int id, int* pOperation = nullptr) const override;
  // Fills value (and operation when asked); false, both untouched, outside 0 to 57.
  bool trait(int id, KaGiVariant& value, int* pOperation) const;
  int operation(int id) const override;
  // The whole stored colour of a colour property, names included (the filing keeps them); a colour by
  // layer for any other id.
  KaCmColor colorOf(int id) const;

  // The edge part's own value, no property.
  int edgeStyleApply() const { return m_edge.edgeStyleApply(); }
  void setEdgeStyleApply(int value) { m_edge.setEdgeStyleApply(value); }

private:
  KaCmColor* ownColor(int id);
  const KaCmColor* ownColor(int id) const;

  KaStaticRxObject<KaGiFaceStyleImpl> m_face;
  KaStaticRxObject<KaGiEdgeStyleImpl> m_edge;
  KaStaticRxObject<KaGiDisplayStyleImpl> m_display;
  int m_type = 10;
  KaInt32 m_operations[kPropertyCount];
  // The values of ids held here, but for the colours 41, 44 and 51.
  KaGiVariant m_values[kPropertyCount];
  KaCmColor m_colors[3];
};

#endif
