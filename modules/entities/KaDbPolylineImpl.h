#ifndef KA_DB_POLYLINE_IMPL_H
#define KA_DB_POLYLINE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint2d.h"
#include "KaGeVector3d.h"

#include <new>

class KaDbPolyline;

// The record of a light polyline, filed as KaDbClassDescription<KaDbPolyline> says (KaDbPolyline.cpp).
class KaDbPolylineImpl : public KaDbEntityImpl
{
public:
  // The vertices in one block: the points, then only the parts some vertex needs (bulges, widths,
  // identifiers). A sixth of a drawing's entities can be light polylines and nearly all of them are
  // points alone: 16 bytes a vertex, no more. A part is made when a value of it is first other than
  // +0.0 by bits (a -0.0 read is written back as read) and kept until clear; a vertex of a part not
  // made has 0 there.
  class Vertices
  {
  public:
    enum Part : KaUInt8
    {
      kBulges = 1,
      kWidths = 2,
      kIds = 4,
      // While reading DXF: which widths the file gave a vertex (1 start, 2 end).
      kWidthsRead = 8,
    };

    Vertices() = default;
    Vertices(const Vertices&) = delete;
    Vertices& operator=(const Vertices&) = delete;
    ~Vertices() { ::operator delete(m_pBlock); }

    unsigned size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    bool has(Part part) const { return (m_parts & part) != 0; }
    const KaGePoint2d& point(unsigned i) const { return m_pBlock[i]; }
    KaGePoint2d& point(unsigned i) { return m_pBlock[i]; }
    double bulge(unsigned i) const { return has(kBulges) ? bulges()[i] : 0.0; }
    double startWidth(unsigned i) const { return has(kWidths) ? widths()[2 * i] : 0.0; }
    double endWidth(unsigned i) const { return has(kWidths) ? widths()[2 * i + 1] : 0.0; }
    KaInt32 id(unsigned i) const { return has(kIds) ? ids()[i] : 0; }
    KaUInt8 widthsRead(unsigned i) const { return has(kWidthsRead) ? marks()[i] : 0; }
    // True when every point is finite, every bulge in [-1e12, 1e12] and every width in [0, 1e300]: what the
    // audit finds sound, looked at part by part.
    bool allInRange() const;
    void setBulge(unsigned i, double bulge);
    void setWidths(unsigned i, double startWidth, double endWidth);
    void setId(unsigned i, KaInt32 id);
    void markWidthsRead(unsigned i, KaUInt8 which);
    // Every vertex's widths; a part no longer needed goes.
    void setAllWidths(double width);
    void scaleWidths(double scale);
    void negateBulges();
    void dropPart(Part part);

    void clear();
    void reserve(unsigned capacity);
    void shrinkToFit();
    // A vertex with nothing but its point at the end.
    void append(const KaGePoint2d& point)
    {
      if (m_count == m_capacity)
        grow(m_count + 1, m_parts);
      m_pBlock[m_count] = point;
      if (m_parts)
        zeroParts(m_count);
      ++m_count;
    }
    void insert(unsigned at, const KaGePoint2d& point, double bulge, double startWidth, double endWidth, KaInt32 id);
    void erase(unsigned at);

  private:
    static bool isZero(double v) { return Planar::isZero(v); }
    // The bytes of a vertex with the parts: the parts follow the points in the order of their bits.
    static constexpr std::size_t bytesPerVertex(KaUInt8 parts)
    {
      return sizeof(KaGePoint2d) + ((parts & kBulges) ? sizeof(double) : 0) +
             ((parts & kWidths) ? 2 * sizeof(double) : 0) + ((parts & kIds) ? sizeof(KaInt32) : 0) +
             ((parts & kWidthsRead) ? sizeof(KaUInt8) : 0);
    }
    static std::size_t bytesOf(KaUInt32 capacity, KaUInt8 parts) { return bytesPerVertex(parts) * capacity; }
    // Where a part starts in a block of the capacity holding the parts.
    static std::size_t offsetOf(Part part, KaUInt32 capacity, KaUInt8 parts)
    {
      return bytesPerVertex(static_cast<KaUInt8>(parts & (part - 1))) * capacity;
    }
    template <class T>
    T* part(Part which) const
    {
      return reinterpret_cast<T*>(reinterpret_cast<char*>(m_pBlock) + offsetOf(which, m_capacity, m_parts));
    }
    double* bulges() const { return part<double>(kBulges); }
    double* widths() const { return part<double>(kWidths); }
    KaInt32* ids() const { return part<KaInt32>(kIds); }
    KaUInt8* marks() const { return part<KaUInt8>(kWidthsRead); }
    // A block of the capacity with the parts: the vertices kept, a part new to it all 0.
    void relayout(KaUInt32 capacity, KaUInt8 parts);
    // Room for the capacity (at least doubled when it grows) and the parts.
    void grow(KaUInt32 capacity, KaUInt8 parts);
    void zeroParts(unsigned i);

    KaGePoint2d* m_pBlock = nullptr;
    KaUInt32 m_count = 0;
    KaUInt32 m_capacity = 0;
    KaUInt8 m_parts = 0;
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

  // The small fields in the vertices' tail padding: the record is repeated for every polyline of a
  // drawing.
  [[no_unique_address]] Vertices m_vertices;
  KaInt16 m_flags = 0;
  // Set by the save conversion to R12: written as POLYLINE, VERTEX and SEQEND.
  bool m_r12Polyline = false;
};

#endif
