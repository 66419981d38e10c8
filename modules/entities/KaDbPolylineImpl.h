#ifndef KA_DB_POLYLINE_IMPL_H
#define KA_DB_POLYLINE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint2d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbPolyline;

// The record of a light polyline, filed as KaDbClassDescription<KaDbPolyline> says (KaDbPolyline.cpp).
class KaDbPolylineImpl : public KaDbEntityImpl
{
public:
  struct Vertex
  {
    KaGePoint2d point;
    double startWidth = 0.0;
    double endWidth = 0.0;
    double bulge = 0.0;
    KaInt32 id = 0;
    // While reading DXF: which widths the file gave (1 start, 2 end); in the padding, so free.
    KaUInt8 widthsRead = 0;
  };
  enum Flags : KaInt16
  {
    kClosed = 1,
    kPlinegen = 128,
  };

  static KaDbPolylineImpl* getImpl(const KaDbPolyline* pObject);

  // Thickness, normal, elevation and constant width are in the entity's plane part.
  static constexpr bool kPlaneApart = true;
  double thickness() const override { return planeThickness(); }
  void setThickness(double thickness) override { setPlaneThickness(thickness); }
  void audit(KaDbAuditInfo* pAudit) override;
  // The R12 form gives the extended data to its POLYLINE itself, before the vertices.
  bool hasXData(int version, int filerType) const override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  // After a DXF read: widths the file left to the constant width take it.
  void finishDxfRead();

  bool constantWidth(double& width) const;
  bool hasBulges() const;
  bool hasIds() const;

  // The small fields together: the record is repeated for every polyline of a drawing.
  std::vector<Vertex> m_vertices;
  KaInt16 m_flags = 0;
  // Set by the save conversion to R12: written as POLYLINE, VERTEX and SEQEND.
  bool m_r12Polyline = false;
};

#endif
