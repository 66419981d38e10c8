#ifndef KA_GI_VISUAL_STYLE_DATA_CONTAINER_H
#define KA_GI_VISUAL_STYLE_DATA_CONTAINER_H

#include "KaGiVisualStyle.h"
#include "KaRxObjectImpl.h"

// A visual style that is no database object: the type, the 58 values and their operations, all held
// here. Made on the heap through createObject and freed with its last reference.
class KA_EXPORT KaGiVisualStyleDataContainer : public KaGiVisualStyle
{
public:
  static KaSmartPtr<KaGiVisualStyleDataContainer> createObject();

  KaGiVisualStyleDataContainer();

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
  int edgeStyleApply() const { return m_edgeStyleApply; }
  void setEdgeStyleApply(int value) { m_edgeStyleApply = value; }
  // Every value, operation, the type and the edge-style-apply value of another container.
  void copyFrom(const KaGiVisualStyleDataContainer& other);

private:
  int m_type = 10;
  KaGiVariant m_values[kPropertyCount];
  KaInt32 m_operations[kPropertyCount];
  int m_edgeStyleApply = 0;
};

#endif
