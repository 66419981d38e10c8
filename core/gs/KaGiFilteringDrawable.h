#ifndef KA_GI_FILTERING_DRAWABLE_H
#define KA_GI_FILTERING_DRAWABLE_H

#include "KaGiDrawable.h"
#include "KaSmartPtr.h"

class KaSelectionSet;

// Stands for a space's block record while a selection is drawn: the block draws only the members of
// the set at its top level; its viewport-dependent drawing passes unfiltered.
class KA_EXPORT KaGiFilteringDrawable : public KaGiDrawable
{
public:
  KaGiFilteringDrawable(const KaGiDrawable* pDrawable, const KaSelectionSet* pSet) : m_pDrawable(pDrawable), m_pSet(pSet) {}

  unsigned setAttributes(KaGiDrawableTraits* pTraits) const override { return m_pDrawable->setAttributes(pTraits); }
  bool worldDraw(KaGiWorldDraw* pWd) const override;
  void viewportDraw(KaGiViewportDraw* pVd) const override { m_pDrawable->viewportDraw(pVd); }
  const KaGiDrawable* wrapped() const { return m_pDrawable.get(); }

private:
  KaSmartPtr<KaGiDrawable> m_pDrawable;
  const KaSelectionSet* m_pSet;
};

#endif
