#ifndef KA_PROXY_GRAPHICS_WRITER_H
#define KA_PROXY_GRAPHICS_WRITER_H

#include "KaCmEntityColor.h"
#include "KaDb.h"
#include "KaDbObjectId.h"
#include "KaGiViewportDraw.h"

#include <map>
#include <optional>
#include <string>

class KaDbDatabase;
class KaGiDrawable;

// A drawing that keeps what it is given as stored graphics (the picture a file carries for an entity
// whose class a reader may lack): a header of two 32-bit values, the total size and the number of
// records, then one record per primitive or trait change, each its size, its opcode and its values,
// little-endian, every record a multiple of four bytes. KaProxyGraphicsReader draws them again.
//
// Layers and linetypes are kept as their position in their table, as other readers expect; traits a
// reader of the form has no record for (material, mapper, shadows, transparency, plot style, visual
// style) are not kept.
class KaProxyGraphicsWriter : public KaGiViewportDraw, public KaGiGeometry, public KaGiSubEntityTraits
{
public:
  enum Opcode : KaInt32
  {
    kExtents = 1,
    kCircle = 2,
    kCircle3P = 3,
    kCircularArc = 4,
    kCircularArc3P = 5,
    kPolyline = 6,
    kPolygon = 7,
    kMesh = 8,
    kShell = 9,
    kText = 10,
    kText2 = 11,
    kXline = 12,
    kRay = 13,
    kColor = 14,
    kLayer = 16,
    kLinetype = 18,
    kMarker = 19,
    kFill = 20,
    kTrueColor = 22,
    kLineWeight = 23,
    kLinetypeScale = 24,
    kThickness = 25,
    kPushClip = 27,
    kPopClip = 28,
    kPushModelTransform = 29,
    kPopModelTransform = 31,
    kPolylineWithNormal = 32
  };
  // The linetype numbers that stand for ByLayer and ByBlock; other linetypes count from 0 over the named ones.
  static constexpr KaInt32 kLinetypeByLayer = 32767;
  static constexpr KaInt32 kLinetypeByBlock = 32766;

  // The database gives the tables that layers and linetypes are counted in (none: they are not kept).
  // The version decides the colour record: the index before 2004, the full colour from 2004 on; and
  // lineweights are kept from 2000 on.
  KaProxyGraphicsWriter(KaDbDatabase* pDb, KaDb::DwgVersion version);

  // Draws the drawable (its traits, then its world drawing, and its viewport drawing when the world
  // drawing asks for it) into the records.
  void record(const KaGiDrawable* pDrawable);
  // The stored form of everything recorded; empty when no primitive was drawn.
  std::string bytes() const;
  KaUInt32 recordCount() const { return m_count; }

  // KaGiWorldDraw
  KaGiGeometry& geometry() const override { return const_cast<KaProxyGraphicsWriter&>(*this); }
  KaGiSubEntityTraits& subEntityTraits() const override { return const_cast<KaProxyGraphicsWriter&>(*this); }
  KaRxObject* context() const override;

  // KaGiGeometry
  bool polyline(int count, const KaGePoint3d* points, const KaGeVector3d* pNormal = nullptr) override;
  bool polygon(int count, const KaGePoint3d* points) override;
  bool mesh(int rows, int columns, const KaGePoint3d* pVertices) override;
  bool circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal) override;
  bool circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                   const KaGeVector3d& startVector, double sweepAngle) override;
  bool xline(const KaGePoint3d& firstPoint, const KaGePoint3d& secondPoint) override;
  bool ray(const KaGePoint3d& basePoint, const KaGePoint3d& throughPoint) override;
  bool pushModelTransform(const KaGeMatrix3d& xform) override;
  bool popModelTransform() override;
  bool draw(const KaGiDrawable* pDrawable) override;

  // KaGiSubEntityTraits
  void setTrueColor(const KaCmEntityColor& color) override;
  void setLayer(const KaDbObjectId& layerId) override;
  void setLineType(const KaDbObjectId& linetypeId) override;
  void setLineTypeScale(double scale) override;
  void setMaterial(const KaDbObjectId&) override {}
  void setMapper(const KaGiMapper*) override {}
  void setShadowFlags(ShadowFlags) override {}
  void setLineWeight(KaDb::LineWeight lineWeight) override;
  void setThickness(double thickness) override;
  void setTransparency(const KaCmTransparency&) override {}
  void setPlotStyleName(KaDb::PlotStyleNameType, const KaDbObjectId&) override {}
  void setVisualStyle(const KaDbObjectId&) override {}
  void setFillType(FillType type) override;
  void setSelectionMarker(std::intptr_t marker) override;

private:
  // The traits last written, put back after a drawable drawn inside changed them.
  struct Traits
  {
    std::optional<KaUInt32> color;
    std::optional<KaInt32> layer, linetype, lineWeight, fill;
    std::optional<double> linetypeScale, thickness;
  };

  void begin(Opcode opcode);
  void end();
  void putInt32(KaInt32 value);
  void putDouble(double value);
  void putPoint(const KaGePoint3d& point);
  void putVector(const KaGeVector3d& vector);
  void putPoints(int count, const KaGePoint3d* points);
  void traitInt32(std::optional<KaInt32>& last, Opcode opcode, KaInt32 value);
  void traitDouble(std::optional<double>& last, Opcode opcode, double value);
  void restore(const Traits& before);
  // The position of the record in its table; -1 when it is in none the writer can see.
  KaInt32 tableIndex(const KaDbObjectId& tableId, const KaDbObjectId& recordId, std::map<KaDbObjectId, KaInt32>& cache);

  KaDbDatabase* m_pDb;
  KaDb::DwgVersion m_version;
  std::string m_records;
  std::size_t m_recordStart = 0;
  KaUInt32 m_count = 0;
  KaUInt32 m_primitives = 0;
  int m_transforms = 0;
  Traits m_traits;
  std::map<KaDbObjectId, KaInt32> m_layers, m_linetypes;
};

#endif
