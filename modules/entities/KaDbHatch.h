#ifndef KA_DB_HATCH_H
#define KA_DB_HATCH_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector2d.h"
#include "KaGeVector3d.h"
#include "KaHatchPatternManager.h"

#include <vector>

// An area filled with a pattern of lines, a solid colour or a gradient, bounded by loops in the plane
// of its normal at its elevation: each loop a polyline with bulges or a chain of edges (lines, circular
// and elliptic arcs, splines), with the ids of the objects it was made from. Angles are radians. R12
// cannot hold it: saved to R12 it becomes an anonymous block of its fill (the pattern's lines, or
// SOLIDs for a solid or gradient fill) inserted in its place (named in the log).
class KaDbHatch : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbHatch);

  // Bits of a loop's type.
  enum LoopType
  {
    kExternal = 1,
    kPolyline = 2,
    kDerived = 4,
    kTextbox = 8,
    kOutermost = 16,
  };
  enum EdgeType
  {
    kLine = 1,
    kCirArc = 2,
    kEllArc = 3,
    kSpline = 4,
  };
  enum HatchStyle
  {
    kNormal = 0,
    kOuter = 1,
    kIgnore = 2,
  };

  struct Edge
  {
    int type = kLine;
    // Line: start and end. Circular arc: centre, radius, angles, direction. Elliptic arc: centre, the
    // major axis's end (from the centre), ratio, parameters, direction. Clockwise arcs give the angles
    // of the mirrored arc, as files do.
    KaGePoint2d start, end;
    KaGePoint2d center;
    KaGeVector2d majorAxis;
    double radius = 0.0; // the ratio of an elliptic arc
    double startAngle = 0.0, endAngle = 0.0;
    bool ccw = true;
    // Spline.
    int degree = 3;
    bool rational = false, periodic = false;
    std::vector<double> knots;
    std::vector<KaGePoint2d> controlPoints;
    std::vector<double> weights;
    std::vector<KaGePoint2d> fitPoints;
    KaGeVector2d startTangent, endTangent;
  };

  struct Loop
  {
    int type = kExternal;
    // Polyline loops.
    bool hasBulges = false;
    bool closed = true;
    std::vector<KaGePoint2d> vertices;
    std::vector<double> bulges;
    // Edge loops.
    std::vector<Edge> edges;
    std::vector<KaDbObjectId> sources;
  };

  struct GradientColor
  {
    double value = 0.0;
    KaInt16 colorIndex = 0;
    KaInt32 rgb = -1; // -1: an index colour only
  };

  KaDbHatch();

  double elevation() const;
  void setElevation(double elevation);
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);
  bool associative() const;
  void setAssociative(bool associative);
  const std::vector<Loop>& loops() const;
  // Invalid input for a loop without vertices or edges, or with bulges that do not match its vertices.
  KaResult appendLoop(const Loop& loop);
  void removeLoops();

  bool isSolidFill() const;
  KaString patternName() const;
  int patternType() const;
  double patternAngle() const;
  double patternScale() const;
  bool patternDouble() const;
  int hatchStyle() const;
  void setHatchStyle(int style);
  // The pattern by type and name: a predefined one is looked up through the host's pattern manager
  // and scaled and turned as this hatch says; a name it does not know keeps the lines the hatch has.
  // "SOLID" makes a solid fill.
  KaResult setPattern(int type, const KaString& name);
  KaResult setPatternAngle(double angle);
  KaResult setPatternScale(double scale);
  void setPatternDouble(bool isDouble);
  // The lines as the fill draws them (scaled and turned).
  const KaHatchPatternManager::Pattern& patternLines() const;
  void setPatternLines(const KaHatchPatternManager::Pattern& lines);

  bool isGradient() const;
  KaString gradientName() const;
  const std::vector<GradientColor>& gradientColors() const;
  double gradientAngle() const;
  double gradientShift() const;
  double gradientTint() const;
  bool gradientOneColor() const;
  KaResult setGradient(const KaString& name, const std::vector<GradientColor>& colors, double angle = 0.0,
                       double shift = 0.0, bool oneColor = false, double tint = 0.0);
  void removeGradient();

  const std::vector<KaGePoint2d>& seedPoints() const;
  void setSeedPoints(const std::vector<KaGePoint2d>& points);
  double pixelSize() const;
  void setPixelSize(double size);

  // The loops as closed point chains in the hatch's plane (arcs and splines followed within tol).
  std::vector<std::vector<KaGePoint2d>> loopPolygons(double tol) const;

  // What a version without hatches keeps of a hatch on the insert that stands for it: the section "HATCH"
  // of "ACAD" extended data (pattern, fill, plane and each loop's outline, curves followed closely), to be
  // put after the application name. Null when the outline would not fit the room of extended data.
  KaResBufPtr r12Section() const;
  // The hatch such a section (found among the items of "ACAD" data) describes, in no database, its pattern
  // lines not looked up yet; null when the data hold no section of that form.
  static KaSmartPtr<KaDbHatch> fromR12Section(const KaResBuf* pAcadData);
  // Whether a chain of "ACAD" data holds a "HATCH" section; the chain without it.
  static KaResBufPtr withoutR12Section(const KaResBuf* pAcadData, bool& found);

  bool isPlanar() const override { return true; }
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;

  KA_ENTITY_DECLARE_FILING;

private:
  // The R12 form: an anonymous block of the fill and an insert of it that takes this hatch's place.
  KaSmartPtr<KaDbObject> r12Block(KaDb::DwgVersion version);

protected:
  // Its boundary loops; a solid fill of one loop is filled (the pattern's lines and the fill of loops
  // with holes are not drawn).
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbHatchPtr = KaSmartPtr<KaDbHatch>;

#endif
