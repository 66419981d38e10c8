/*
 * Plays the viewport draw, the geometry and the traits in one object, so whatever an entity calls
 * through any of them lands in the same recorder. Geometry calls append a Primitive; trait setters
 * overwrite single fields, and the primitives made of points also copy the colour, fill type and
 * draw flags of that moment. draw() lets nested drawables call back into the recorder, with a
 * depth counter and an optional path telling who drew what. The recorder doesn't clear itself, so
 * results of successive drawings pile up until a test empties them.
 */
#ifndef KA_GI_RECORDING_DRAW_H
#define KA_GI_RECORDING_DRAW_H

// A world drawing that keeps what it is given: the primitives in world coordinates (under the pushed
// transforms) and the last traits set, so a test can check what an entity draws.

#include "KaCmEntityColor.h"
#include "KaCmTransparency.h"
#include "KaDbHeaderTypes.h"
#include "KaDbObjectId.h"
#include "KaDbGsPath.h"
#include "KaDbObject.h"
#include "KaGiDrawable.h"
#include "KaGiPathNode.h"
#include "KaGiViewportDraw.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class KaGiRecordingDraw : public KaGiViewportDraw, public KaGiGeometry, public KaGiSubEntityTraits
{
public:
  struct Primitive
  {
    std::string kind; // "polyline", "polygon", "mesh", "circle", "arc", "xline", "ray" (its two points)
    int rows = 0, columns = 0; // of a mesh, whose points are its vertices row by row
    // Two for an xline or ray; left empty for a circle or arc, which use the centre and the fields
    // after it.
    std::vector<KaGePoint3d> points;
    KaGePoint3d center;
    double radius = 0.0;
    KaGeVector3d normal;
    KaGeVector3d startVector;
    double sweep = 0.0;
    int depth = 0; // 0: the drawable itself, 1: drawn through draw() by it, ...
    // The traits in force when it was drawn.
    int fillType = 0;
    unsigned drawFlags = 0;
    std::optional<KaCmEntityColor> color;
    // The selection marker in force (0 for none).
    std::intptr_t marker = 0;
  };

  std::vector<Primitive> primitives;
  // The answer setupForEntity() gives, set by a test to steer its caller.
  unsigned setupAnswer = 0;
  int setupCalls = 0;
  // These stay empty until their setter is called, so a test can tell a trait that was not set
  // from one set to a null id or a zero.
  std::optional<KaDbObjectId> layer, linetype, material, visualStyle, plotStyleId;
  std::optional<KaCmEntityColor> color;
  std::optional<double> linetypeScale, thickness;
  std::optional<int> shadows, lineWeight, plotStyleType;
  std::optional<KaCmTransparency> transparency;
  const KaGiMapper* mapper = nullptr;
  // setMapper() may be given null, so this flag tells a call with null from no call.
  bool mapperSet = false;
  // What the drawing is for, as the drawer says it.
  int regen = KaGiWorldDraw::kStandardDisplay;
  bool plotting = false;
  KaRxObject* pContext = nullptr;
  unsigned background = 0;
  int fillType = 0;
  unsigned flags = 0;
  // Keeps each value in order of the calls, unlike the marker, which holds just the last one.
  std::vector<unsigned> selections;
  std::intptr_t marker = 0;

  KaRxObject* context() const override { return pContext; }
  int regenType() const override { return regen; }
  bool isPlotGeneration() const override { return plotting; }
  unsigned paletteBackground() const override { return background; }
  // With keepPath, every drawable handed to draw() is a node of the current path while it draws.
  bool keepPath = false;
  // Null unless keepPath is on and a draw() is running; otherwise the innermost drawable's node.
  const KaGiPathNode* currentGiPath() const override { return m_path.empty() ? nullptr : m_path.back().get(); }
  void setFillType(FillType type) override { fillType = type; }
  unsigned drawFlags() const override { return flags; }
  void setDrawFlags(unsigned f) override { flags = f; }
  void setSelectionFlags(unsigned f) override { selections.push_back(f); }
  void setSelectionMarker(std::intptr_t m) override { marker = m; }

  // The interface asks for a writable geometry from a const method, and the recorder is its own
  // geometry, hence the cast. The traits below work the same way.
  KaGiGeometry& geometry() const override { return const_cast<KaGiRecordingDraw&>(*this); }
  KaGiSubEntityTraits& subEntityTraits() const override { return const_cast<KaGiRecordingDraw&>(*this); }

  bool polyline(int count, const KaGePoint3d* points, const KaGeVector3d* = nullptr) override
  {
    add("polyline", count, points);
    return false;
  }
  bool polygon(int count, const KaGePoint3d* points) override
  {
    add("polygon", count, points);
    return false;
  }
  bool mesh(int rows, int columns, const KaGePoint3d* pVertices) override
  {
    add("mesh", rows * columns, pVertices);
    // add() has just appended this mesh, so back() is the right primitive. A mesh of 2 rows and 3
    // columns has 6 points, and the vertex at row r, column c is points[r * 3 + c].
    primitives.back().rows = rows;
    primitives.back().columns = columns;
    return false;
  }
  bool circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal) override
  {
    Primitive p;
    p.kind = "circle";
    p.center = xform() * center;
    p.radius = radius;
    p.normal = normal;
    p.depth = m_depth;
    p.marker = marker;
    primitives.push_back(p);
    return false;
  }
  bool circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal, const KaGeVector3d& start,
                   double sweep) override
  {
    Primitive p;
    p.kind = "arc";
    p.center = xform() * center;
    p.radius = radius;
    p.normal = normal;
    p.startVector = start;
    p.sweep = sweep;
    p.depth = m_depth;
    p.marker = marker;
    primitives.push_back(p);
    return false;
  }
  bool xline(const KaGePoint3d& first, const KaGePoint3d& second) override
  {
    const KaGePoint3d points[2] = {first, second};
    add("xline", 2, points);
    return false;
  }
  bool ray(const KaGePoint3d& base, const KaGePoint3d& through) override
  {
    const KaGePoint3d points[2] = {base, through};
    add("ray", 2, points);
    return false;
  }
  bool pushModelTransform(const KaGeMatrix3d& m) override
  {
    // Keeps the product with the current transform, not m alone, so the top of the stack is
    // already the whole way to world coordinates and a pop brings back the outer one. After
    // pushing A and then B, a point p is recorded as A * B * p.
    m_xforms.push_back(xform() * m);
    return false;
  }
  bool popModelTransform() override
  {
    // A pop without a matching push changes nothing; the transform stays the identity.
    if (!m_xforms.empty())
      m_xforms.pop_back();
    return false;
  }
  bool draw(const KaGiDrawable* pDrawable) override
  {
    if (keepPath)
    {
      auto pNode = std::make_unique<PathNode>();
      // The parent is the node of the drawable now drawing, so it must be read before the new node
      // is pushed.
      pNode->pParent = m_path.empty() ? nullptr : m_path.back().get();
      pNode->pDrawable = pDrawable;
      // A drawable that isn't a database object keeps id 0, and its node then answers with the
      // drawable pointer.
      if (const auto* pObject = dynamic_cast<const KaDbObject*>(pDrawable))
        pNode->id = KaDbGsPath::persistIdOf(pObject->objectId());
      m_path.push_back(std::move(pNode));
    }
    // Takes the node off when draw() is left, by an exception as well. The push and this pop each
    // test keepPath, so its value must not change while a draw is running.
    struct PathPop
    {
      KaGiRecordingDraw* pDraw;
      ~PathPop()
      {
        if (pDraw->keepPath)
          pDraw->m_path.pop_back();
      }
    } pop{this};
    // A test that calls an entity's worldDraw() on the recorder directly gets depth 0; what that
    // entity passes to draw() records at 1, and the next level at 2.
    ++m_depth;
    // The attributes come first, so the traits are in place before any geometry, and their flags
    // can hide the drawable. viewportDraw() runs only when worldDraw() returns false. Traits set
    // here stay in force after the return.
    if (!(pDrawable->setAttributes(this) & KaGiDrawable::kDrawableIsInvisible) && !pDrawable->worldDraw(this))
      pDrawable->viewportDraw(this);
    --m_depth;
    return false;
  }

  unsigned setupForEntity() override
  {
    ++setupCalls;
    return setupAnswer;
  }
  void setTrueColor(const KaCmEntityColor& c) override { color = c; }
  void setLayer(const KaDbObjectId& id) override { layer = id; }
  void setLineType(const KaDbObjectId& id) override { linetype = id; }
  void setLineTypeScale(double s) override { linetypeScale = s; }
  void setMaterial(const KaDbObjectId& id) override { material = id; }
  void setMapper(const KaGiMapper* p) override
  {
    mapper = p;
    mapperSet = true;
  }
  void setShadowFlags(ShadowFlags f) override { shadows = f; }
  void setLineWeight(KaDb::LineWeight lw) override { lineWeight = lw; }
  void setThickness(double t) override { thickness = t; }
  void setTransparency(const KaCmTransparency& t) override { transparency = t; }
  void setPlotStyleName(KaDb::PlotStyleNameType type, const KaDbObjectId& id) override
  {
    plotStyleType = type;
    plotStyleId = id;
  }
  void setVisualStyle(const KaDbObjectId& id) override { visualStyle = id; }

private:
  KaGeMatrix3d xform() const { return m_xforms.empty() ? KaGeMatrix3d::kIdentity : m_xforms.back(); }
  void add(const char* kind, int count, const KaGePoint3d* points)
  {
    // The state is copied into the primitive, so later trait calls don't change what was recorded.
    // A count of 0 still records a primitive, without points.
    Primitive p;
    p.kind = kind;
    p.depth = m_depth;
    p.fillType = fillType;
    p.drawFlags = flags;
    p.color = color;
    p.marker = marker;
    for (int i = 0; i < count; ++i)
      p.points.push_back(xform() * points[i]);
    primitives.push_back(p);
  }

  struct PathNode : KaGiPathNode
  {
    const KaGiPathNode* parent() const override { return pParent; }
    std::intptr_t persistId() const override { return id; }
    // A node gives either a persistent id or a drawable pointer, not both.
    const KaGiDrawable* transientDrawable() const override { return id ? nullptr : pDrawable; }
    std::intptr_t selectionMarker() const override { return 0; }
    const KaGiPathNode* pParent = nullptr;
    const KaGiDrawable* pDrawable = nullptr;
    std::intptr_t id = 0;
  };

  std::vector<KaGeMatrix3d> m_xforms;
  // Nodes are held by pointer so that their addresses, kept as pParent by their children, survive
  // growth of the vector.
  std::vector<std::unique_ptr<PathNode>> m_path;
  int m_depth = 0;
};

#endif
