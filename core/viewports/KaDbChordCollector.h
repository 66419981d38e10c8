#ifndef KA_DB_CHORD_COLLECTOR_H
#define KA_DB_CHORD_COLLECTOR_H

#include "KaGeMatrix3d.h"
#include "KaGePoint3d.h"
#include "KaGiIgnoredTraits.h"
#include "KaGiWorldDraw.h"

#include <vector>

// A world drawing that turns what an entity draws into runs of world points: circles and arcs as chords
// within the deviation (a ten-thousandth of the radius without one), every run through the model
// transforms pushed. What becomes of the runs, and of anything else drawn, is the deriving class's.
class KA_EXPORT KaDbChordCollector : public KaGiWorldDraw, public KaGiGeometry, public KaGiIgnoredTraits
{
public:
  explicit KaDbChordCollector(double deviation) : m_deviation(deviation) {}

  KaGiGeometry& geometry() const override { return const_cast<KaDbChordCollector&>(*this); }
  KaGiSubEntityTraits& subEntityTraits() const override { return const_cast<KaDbChordCollector&>(*this); }
  double deviation() const override { return m_deviation; }

  bool circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal) override;
  bool circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                   const KaGeVector3d& startVector, double sweepAngle) override;
  bool pushModelTransform(const KaGeMatrix3d& xform) override;
  bool popModelTransform() override;

protected:
  // Model points, taken to world and handed to takeRun.
  void addRun(std::vector<KaGePoint3d> run);
  virtual void takeRun(std::vector<KaGePoint3d> run) = 0;

private:
  void arc(const KaGePoint3d& center, double radius, const KaGeVector3d& n, const KaGeVector3d& start, double sweep);

  double m_deviation;
  std::vector<KaGeMatrix3d> m_xforms;
};

#endif
