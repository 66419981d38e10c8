#ifndef KA_DB_VERTEX_LIKE_IMPL_H
#define KA_DB_VERTEX_LIKE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"

class KaDbDwgFiler;

// The record every VERTEX kind shares: its location (in the plane's coordinates for a 2D polyline's
// vertex, world coordinates for the others), the flags of group 70, and what the 2D kind and the face
// record add (widths, bulge, tangent, identifier; the four vertex numbers of a face, negative for an
// invisible edge after it).
class KaDbVertexLikeImpl : public KaDbEntityImpl
{
public:
  enum Flags : KaInt16
  {
    kExtraFitVertex = 1,
    kTangent = 2,
    kSplineVertex = 8,
    kControlPoint = 16,
    k3dPolylineVertex = 32,
    kMeshVertex = 64,
    kPolyFaceVertex = 128,
  };

  // Group 50 (the tangent's angle in degrees) and group 210 of older writers (a vertex has no normal
  // of its own: read and left).
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  // The location and flags of the kinds other than 2D (DWG: flags as a byte, the point).
  KaResult dwgInPoint(KaDbDwgFiler* pFiler);
  void dwgOutPoint(KaDbDwgFiler* pFiler) const;
  // The location of the kinds other than the face record; the class bits of the flags.
  void auditVertex(KaDbAuditInfo* pAudit, KaInt16 classBits, KaInt16 classMask);

  KaGePoint3d m_position;
  KaInt16 m_flags = 0;
  double m_startWidth = 0.0;
  double m_endWidth = 0.0;
  double m_bulge = 0.0;
  double m_tangent = 0.0; // radians
  KaInt32 m_vertexId = 0;
  KaInt16 m_index1 = 0;
  KaInt16 m_index2 = 0;
  KaInt16 m_index3 = 0;
  KaInt16 m_index4 = 0;
};

#endif
