#ifndef KA_DB_MLINE_H
#define KA_DB_MLINE_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

// A multiline: parallel lines drawn by its multiline style through world vertices, each vertex with
// its segment's direction and miter direction and, per line of the style, the parameters of the line's
// pieces and fill. R12 has no multiline: a save to R12 writes one 3D POLYLINE a line of its style
// through the line's points at the vertices (pieces, fill and caps left out, named).
class KaDbMline : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbMline);

  enum Justification : int
  {
    kTop = 0,
    kZero = 1,
    kBottom = 2
  };
  enum Flags : int
  {
    kHasVertices = 1,
    kClosed = 2,
    kNoStartCaps = 4,
    kNoEndCaps = 8
  };

  struct Vertex
  {
    KaGePoint3d position;
    KaGeVector3d direction;
    KaGeVector3d miter;
    // Per line of the style: the parameters of its pieces, and of its fill.
    std::vector<std::vector<double>> params;
    std::vector<std::vector<double>> fillParams;
  };

  KaDbMline();

  KaDbObjectId style() const;
  void setStyle(const KaDbObjectId& styleId);
  KaString styleName() const;
  double scale() const;
  KaResult setScale(double scale);
  Justification justification() const;
  KaResult setJustification(Justification justification);
  int flags() const;
  void setFlags(int flags);
  bool closedMline() const;
  KaGePoint3d basePoint() const;
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);
  // The number of lines of its style as the multiline keeps it.
  int numLines() const;
  void setNumLines(int lines);
  int numVertices() const;
  Vertex vertexAt(int index) const;
  // Appends a vertex (the base point follows the first one).
  void appendVertex(const Vertex& vertex);

  bool isPlanar() const override { return true; }
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;
  KaRxClass* saveAsClass(KaRxClass* pClass) const override;

  KA_ENTITY_DECLARE_FILING;

  static void rxInitR12Form();
  static void rxUninitR12Form();

protected:
  // Each line of its style through the line's point at every vertex (and back to the first when closed);
  // the breaks of its pieces, its caps and its fill are not drawn.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbMlinePtr = KaSmartPtr<KaDbMline>;

#endif
