#ifndef KA_GEO_CS_H
#define KA_GEO_CS_H

#include "KaRootExport.h"
#include "KaString.h"

// A coordinate system of the stand-in catalogue: "LL84" (longitude/latitude in degrees on WGS84) and
// "WORLD-MERCATOR" (the spherical Mercator of web maps, metres). A system is found by its identifier,
// which is also its definition text.
class KA_EXPORT KaGeoCs
{
public:
  enum Kind
  {
    kGeographic,
    kMercator
  };

  // Null for a text the catalogue does not know.
  static const KaGeoCs* find(const KaString& text);

  const wchar_t* id() const { return m_id; }
  Kind kind() const { return m_kind; }
  // 1 for longitude/latitude, other values for projections.
  int projectionCode() const { return m_kind == kGeographic ? 1 : 49; }
  // Drawing-unit number of the linear unit (6 metres), 0 when it has none (degrees).
  int unit() const { return m_kind == kGeographic ? 0 : 6; }
  // Metres per unit of the system's coordinates.
  double unitScale() const { return 1.0; }
  // 3 for a projected system (with cartesian extents), 1 for a geographic one.
  int type() const { return m_kind == kGeographic ? 1 : 3; }
  void cartesianExtents(double& minX, double& minY, double& maxX, double& maxY) const;
  void geodeticExtents(double& minLon, double& minLat, double& maxLon, double& maxLat) const;

  // The system's coordinates to and from degrees of longitude and latitude; false outside its domain.
  bool toLonLat(double x, double y, double& lon, double& lat) const;
  bool fromLonLat(double lon, double lat, double& x, double& y) const;

  // From one named system to another; false when either is unknown or the point is outside.
  static bool transform(const KaString& source, const KaString& target, double x, double y, double& outX,
                        double& outY);

private:
  KaGeoCs(const wchar_t* id, Kind kind) : m_id(id), m_kind(kind) {}

  const wchar_t* m_id;
  Kind m_kind;
};

#endif
