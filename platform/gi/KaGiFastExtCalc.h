#ifndef KA_GI_FAST_EXT_CALC_H
#define KA_GI_FAST_EXT_CALC_H

#include "KaGeExtents3d.h"
#include "KaGiIgnoredTraits.h"
#include "KaGiWorldDraw.h"

#include <vector>

// A world drawing that keeps only the box of everything drawn into it; traits are ignored.
// Arcs and circles add their exact box, also under a non-uniform transform.
class KA_EXPORT KaGiFastExtCalc : public KaGiWorldDraw, public KaGiGeometry, public KaGiIgnoredTraits
{
public:
  explicit KaGiFastExtCalc(KaRxObject* pContext = nullptr) : m_pContext(pContext) {}

  // Sets the drawable's traits, then lets it draw; answers the box gathered so far.
  void drawEntity(const KaGiDrawable* pDrawable);
  const KaGeExtents3d& extents() const { return m_extents; }
  void reset() { m_extents = KaGeExtents3d(); }

  KaGiGeometry& geometry() const override { return const_cast<KaGiFastExtCalc&>(*this); }
  KaGiSubEntityTraits& subEntityTraits() const override { return const_cast<KaGiFastExtCalc&>(*this); }
  KaRxObject* context() const override { return m_pContext; }

  bool polyline(int count, const KaGePoint3d* points, const KaGeVector3d* pNormal = nullptr) override;
  bool polygon(int count, const KaGePoint3d* points) override;
  bool circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal) override;
  bool circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                   const KaGeVector3d& startVector, double sweepAngle) override;
  bool pushModelTransform(const KaGeMatrix3d& xform) override;
  bool popModelTransform() override;
  bool draw(const KaGiDrawable* pDrawable) override;

private:
  void add(const KaGePoint3d& point);

  KaRxObject* m_pContext;
  KaGeExtents3d m_extents;
  std::vector<KaGeMatrix3d> m_xforms;
  int m_depth = 0;
};

#endif
