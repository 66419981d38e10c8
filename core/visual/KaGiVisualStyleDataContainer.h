#ifndef KA_GI_VISUAL_STYLE_DATA_CONTAINER_H
#define KA_GI_VISUAL_STYLE_DATA_CONTAINER_H

#include "KaGiDisplayStyleDataContainer.h"
#include "KaGiEdgeStyleDataContainer.h"
#include "KaGiFaceStyleDataContainer.h"
#include "KaGiVisualStyle.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

// A visual style that is no database object: the type, the 58 values and their operations, all held
// here; its face, edge and display parts read and write them. Made on the heap through createObject and
// freed with its last reference.
class KA_EXPORT KaGiVisualStyleDataContainer : public KaGiVisualStyle
{
public:
  static KaSmartPtr<KaGiVisualStyleDataContainer> createObject();

  KaGiVisualStyleDataContainer();
  KaGiVisualStyleDataContainer(const KaGiVisualStyleDataContainer&) = delete;
  KaGiVisualStyleDataContainer& operator=(const KaGiVisualStyleDataContainer&) = delete;

  KaGiFaceStyleImpl& faceStyle() { return m_face; }
  KaGiEdgeStyleImpl& edgeStyle() { return m_edge; }
  KaGiDisplayStyleImpl& displayStyle() { return m_display; }
  const KaGiFaceStyleImpl& faceStyle() const { return m_face; }
  const KaGiEdgeStyleImpl& edgeStyle() const { return m_edge; }
  const KaGiDisplayStyleImpl& displayStyle() const { return m_display; }
  // Every value of the given part, through this style's properties.
  void setFaceStyle(const KaGiFaceStyleImpl& style) { m_face.set(style); }
  void setEdgeStyle(const KaGiEdgeStyleImpl& style) { m_edge.set(style); }
  void setDisplayStyle(const KaGiDisplayStyleImpl& style) { m_display.set(style); }

  using KaGiVisualStyle::setTrait;
  // Configures the values for the type and keeps it; false (old type kept) when the type is refused.
  bool setType(int type) override;
  int type() const override { return m_type; }
  bool setTrait(int id, int operation) override;
  bool setTrait(int id, const KaGiVariant* pValue, int operation) override;
  KaGiVariant trait(int id, int* pOperation = nullptr) const override;
  int operation(int id) const override;

  // The type as read from a file: stored without configuring values.
  void setTypeOnly(int type) { m_type = type; }
  // The edge part's own value, no property.
  int edgeStyleApply() const { return m_edge.edgeStyleApply(); }
  void setEdgeStyleApply(int value) { m_edge.setEdgeStyleApply(value); }
  // Every value, operation, the type and the edge-style-apply value of another container.
  void copyFrom(const KaGiVisualStyleDataContainer& other);

private:
  KaStaticRxObject<KaGiFaceStyleDataContainer> m_face;
  KaStaticRxObject<KaGiEdgeStyleDataContainer> m_edge;
  KaStaticRxObject<KaGiDisplayStyleDataContainer> m_display;
  int m_type = 10;
  KaGiVariant m_values[kPropertyCount];
  KaInt32 m_operations[kPropertyCount];
};

#endif
