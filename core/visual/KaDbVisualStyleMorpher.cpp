/*
 * Puts one of two styles behind a single interface: the base handed in, or a private wireframe
 * style. updateVisualStyle() picks one, and the accessors below work on that pick. A later change
 * of the base's property 28 therefore shows only after the next update.
 */
#include "KaDbVisualStyleMorpher.h"
#include "KaRxObjectImpl.h"

namespace
{
constexpr int kTwoDWireframeProperty = 28;
constexpr int kSilhouetteColor = 20;
constexpr int kTwoDWireframeType = 4;
} // namespace

KaSmartPtr<KaDbVisualStyleMorpher> KaDbVisualStyleMorpher::createObject()
{
  return KaRxObjectImpl<KaDbVisualStyleMorpher>::createObject();
}

void KaDbVisualStyleMorpher::setBaseVisualStyle(KaGiVisualStyle* pBase)
{
  m_pBase = pBase;
  updateVisualStyle();
}

void KaDbVisualStyleMorpher::updateVisualStyle()
{
  // A null base takes this branch too: the current style becomes null, and type() then gives -1.
  if (!m_pBase || !m_pBase->trait(kTwoDWireframeProperty).asBoolean())
  {
    m_pCurrent = m_pBase;
    return;
  }
  // Made and configured once; later updates reuse it as it is.
  if (m_pWireframe.isNull())
  {
    m_pWireframe = KaGiVisualStyleDataContainer::createObject();
    m_pWireframe->setType(kTwoDWireframeType);
  }
  // A plain pointer: m_pWireframe keeps the object alive, also while the base is current.
  m_pCurrent = m_pWireframe.get();
}

bool KaDbVisualStyleMorpher::setType(int type)
{
  return m_pCurrent && m_pCurrent->setType(type);
}

int KaDbVisualStyleMorpher::type() const
{
  return m_pCurrent ? m_pCurrent->type() : -1;
}

bool KaDbVisualStyleMorpher::setTrait(int id, int operation)
{
  return m_pCurrent && m_pCurrent->setTrait(id, operation);
}

bool KaDbVisualStyleMorpher::setTrait(int id, const KaGiVariant* pValue, int operation)
{
  return m_pCurrent && m_pCurrent->setTrait(id, pValue, operation);
}

KaGiVariant KaDbVisualStyleMorpher::trait(int id, int* pOperation) const
{
  // Answered ahead of the null check, so it holds even with no current style.
  if (id == kSilhouetteColor)
    return KaGiVariant(KaCmEntityColor(KaCmEntityColor::kNone));
  return m_pCurrent ? m_pCurrent->trait(id, pOperation) : KaGiVariant();
}

int KaDbVisualStyleMorpher::operation(int id) const
{
  return m_pCurrent ? m_pCurrent->operation(id) : -1;
}
