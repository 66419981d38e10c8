/*
 * Keeps a visual style's values and operations in two arrays indexed by property id. The face,
 * edge and display parts are bound to the container in its constructor, before the arrays get
 * their defaults. Setters and readers alike refuse an id outside the range.
 */
#include "KaGiVisualStyleDataContainer.h"
#include "KaError.h"

KaSmartPtr<KaGiVisualStyleDataContainer> KaGiVisualStyleDataContainer::createObject()
{
  return KaRxObjectImpl<KaGiVisualStyleDataContainer>::createObject();
}

KaGiVisualStyleDataContainer::KaGiVisualStyleDataContainer()
{
  m_face.setBase(this);
  m_edge.setBase(this);
  m_display.setBase(this);
  for (int id = 0; id < kPropertyCount; ++id)
  {
    m_values[id] = defaultValue(id);
    m_operations[id] = defaultOperation(id);
  }
}

bool KaGiVisualStyleDataContainer::setType(int type)
{
  try
  {
    configureForType(type);
  }
  catch (const KaError&)
  {
    return false;
  }
  m_type = type;
  return true;
}

bool KaGiVisualStyleDataContainer::setTrait(int id, int operation)
{
  if (id < 0 || id >= kPropertyCount)
    return false;
  m_operations[id] = operation;
  return true;
}

bool KaGiVisualStyleDataContainer::setTrait(int id, const KaGiVariant* pValue, int operation)
{
  // The value must already have the property's type; nothing is converted, and a refused call
  // changes neither value nor operation.
  if (id < 0 || id >= kPropertyCount || !pValue || pValue->type() != propertyType(id))
    return false;
  m_values[id] = *pValue;
  m_operations[id] = operation;
  return true;
}

KaGiVariant KaGiVisualStyleDataContainer::trait(int id, int* pOperation) const
{
  if (id < 0 || id >= kPropertyCount)
    return KaGiVariant();
  if (pOperation)
    *pOperation = m_operations[id];
  return m_values[id];
}

int KaGiVisualStyleDataContainer::operation(int id) const
{
  return id < 0 || id >= kPropertyCount ? -1 : m_operations[id];
}

void KaGiVisualStyleDataContainer::copyFrom(const KaGiVisualStyleDataContainer& other)
{
  m_type = other.m_type;
  for (int id = 0; id < kPropertyCount; ++id)
  {
    m_values[id] = other.m_values[id];
    m_operations[id] = other.m_operations[id];
  }
  // This value has no property id, so the loop above does not carry it.
  m_edge.setEdgeStyleApply(other.edgeStyleApply());
}
