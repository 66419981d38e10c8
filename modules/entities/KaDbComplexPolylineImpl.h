#ifndef KA_DB_COMPLEX_POLYLINE_IMPL_H
#define KA_DB_COMPLEX_POLYLINE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaGeVector3d.h"
#include "KaObjectContainer.h"

#include <functional>

class KaDbDwgFiler;
class KaDbEntity;

// The record the four POLYLINE kinds share (2D, 3D, polyface mesh, polygon mesh): the flags and
// values of the POLYLINE entity, and its vertices as an owned list closed by a SEQEND. Files give
// the vertices after the POLYLINE and end them with the SEQEND (DXF), or name them (DWG: R13 to 2000
// the first and last vertex, from 2004 every one) with the SEQEND's handle.
class KaDbComplexPolylineImpl : public KaDbEntityImpl, public KaObjectContainer
{
public:
  enum Flags : KaInt16
  {
    kClosed = 1, // in M for a mesh
    kCurveFit = 2,
    kSplineFit = 4,
    k3dPolyline = 8,
    kPolygonMesh = 16,
    kClosedN = 32,
    kPolyFaceMesh = 64,
    kPlinegen = 128,
  };

  KaDbComplexPolylineImpl() : KaObjectContainer(8) {}

  KaEntityContainer* entContainer() override { return this; }
  void dropCopiedSequenceEnd() override { m_seqEndId.setNull(); }
  // Vertices that join the drawing with their polyline get their SEQEND.
  void makeDBROList() override;
  KaDbObjectImpl* dbObjectImpl() const override { return const_cast<KaDbComplexPolylineImpl*>(this); }
  // The SEQEND follows the last vertex.
  KaDbObjectId entNext(const KaDbObjectId& id) override;
  KaDbObjectId entLast() override;
  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }

  // DXF: group 66 (vertices follow), the elevation in the z of group 10, group 210.
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  void dxfOutHead(KaDbDxfFiler* pFiler) const;
  // DWG: the vertices and the SEQEND.
  KaResult dwgInOwned(KaDbDwgFiler* pFiler);
  void dwgOutOwned(KaDbDwgFiler* pFiler) const;

  // A load gives the SEQEND its owner like the vertices: it is taken out of the list as the list's end.
  void settle();
  // A polyline read without its SEQEND (the file's own missing or unreadable) gets one, named: readers take
  // the vertices to run to it.
  using KaDbEntityImpl::composeForLoad;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // A vertex of the kind the list holds, or a new polyline's; its SEQEND is made with the first one.
  KaDbObjectId appendVertex(KaDbEntity* pOwner, KaDbEntity* pVertex);
  // Each vertex of the list in order (resident ones opened in the mode).
  void forEachVertex(KaDb::OpenMode mode, const std::function<void(KaDbEntity*)>& fn) const;
  unsigned vertexCount() const;
  // The save conversion of a kind that came with version first.
  void convertForVersion(KaDbEntity* pOwner, KaDb::DwgVersion version, KaDb::DwgVersion first);

  // The polyline's own fields, flags of its kind (classBits under classMask), and its list.
  void auditPolyline(KaDbAuditInfo* pAudit, KaInt16 classBits, KaInt16 classMask);
  // Vertices kept in world coordinates (3D polyline, meshes): moved by the matrix.
  KaResult transformWorldVertices(const KaGeMatrix3d& xform);
  KaResult worldVertexExtents(KaGeExtents3d& extents) const;

  KaInt16 m_flags = 0;
  KaInt16 m_curveType = 0; // group 75: 0 none, 5 quadratic, 6 cubic, 8 Bezier
  double m_startWidth = 0.0;
  double m_endWidth = 0.0;
  double m_elevation = 0.0;
  double m_thickness = 0.0;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  KaInt16 m_mCount = 0; // polygon mesh: vertices in M; polyface mesh: vertices
  KaInt16 m_nCount = 0; // polygon mesh: vertices in N; polyface mesh: faces
  KaInt16 m_mDensity = 0;
  KaInt16 m_nDensity = 0;
  KaDbObjectId m_seqEndId;
  std::size_t m_settledSlots = 0;
  // Set by the save conversion to a version without this kind (a 3D polyline or mesh before R10, a
  // polyface mesh before R11): left out of it, with its vertices.
  bool m_noFormInVersion = false;
};

// The custom steps of the descriptions, for each kind.
template <class Object>
KaResult kaComplexPolylineDwgInOwned(Object* pObject, KaDbDwgFiler* pFiler)
{
  return static_cast<KaDbComplexPolylineImpl*>(KaDbObjectImpl::getImpl(pObject))->dwgInOwned(pFiler);
}

template <class Object>
void kaComplexPolylineDwgOutOwned(const Object* pObject, KaDbDwgFiler* pFiler)
{
  static_cast<KaDbComplexPolylineImpl*>(KaDbObjectImpl::getImpl(pObject))->dwgOutOwned(pFiler);
}

template <class Object>
void kaComplexPolylineDxfOutHead(const Object* pObject, KaDbDxfFiler* pFiler)
{
  static_cast<KaDbComplexPolylineImpl*>(KaDbObjectImpl::getImpl(pObject))->dxfOutHead(pFiler);
}

template <class Object>
constexpr auto kaComplexPolylineHeadStep()
{
  return kaCustom<Object>("vertices follow, elevation", nullptr, nullptr, nullptr, kaComplexPolylineDxfOutHead<Object>);
}

template <class Object>
constexpr auto kaComplexPolylineOwnedStep()
{
  return kaCustom<Object>("vertices and SEQEND", kaComplexPolylineDwgInOwned<Object>,
                          kaComplexPolylineDwgOutOwned<Object>, nullptr, nullptr);
}

#endif
