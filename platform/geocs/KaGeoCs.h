#ifndef KA_GEO_CS_H
#define KA_GEO_CS_H

#include "KaRootExport.h"
#include "KaString.h"

#include <memory>

// A coordinate system that drawings name. The catalogue has "LL84" (longitude/latitude in degrees on
// WGS84) and "WORLD-MERCATOR" (the spherical Mercator of web maps, metres), with exact formulas. Every
// other text goes to the projection library PROJ: an authority code ("EPSG:32632"), a WKT or PROJ
// definition, or a UTM name of the form "UTM84-32N" (WGS84, zone 32, north; "S" for south).
class KA_EXPORT KaGeoCs
{
public:
  enum Kind
  {
    kGeographic,
    kMercator,
    kProjected // any other projected system, through PROJ
  };

  // Null for a text that neither the catalogue nor PROJ knows as a geographic or projected system.
  static std::shared_ptr<const KaGeoCs> find(const KaString& text);

  ~KaGeoCs();
  KaGeoCs(const KaGeoCs&) = delete;
  KaGeoCs& operator=(const KaGeoCs&) = delete;

  // The identifier, which find() takes back: the catalogue name, the UTM name, the authority code
  // ("EPSG:32632"), or the definition text itself when it has none.
  const KaString& id() const { return m_id; }
  Kind kind() const { return m_kind; }
  // 1 for longitude/latitude, other values for projections.
  int projectionCode() const;
  // Drawing-unit number of the linear unit (6 metres, 2 feet, 21 US survey feet...), 0 when it has
  // none of them (degrees, or a unit given only by its scale).
  int unit() const { return m_unit; }
  // Metres per unit of the system's coordinates.
  double unitScale() const { return m_unitScale; }
  // 3 for a projected system (with cartesian extents), 1 for a geographic one.
  int type() const { return m_kind == kGeographic ? 1 : 3; }
  // Where the system is meant to be used, in its own coordinates and as longitude/latitude; false when
  // it does not say.
  bool cartesianExtents(double& minX, double& minY, double& maxX, double& maxY) const;
  bool geodeticExtents(double& minLon, double& minLat, double& maxLon, double& maxLat) const;
  // The system as WKT (the 2019 form of ISO 19162); empty when it cannot be written.
  KaString wkt() const;

  // The system's coordinates to and from degrees of longitude and latitude; false outside its domain.
  bool toLonLat(double x, double y, double& lon, double& lat) const;
  bool fromLonLat(double lon, double lat, double& x, double& y) const;

  // From one named system to another; false when either is unknown or the point is outside.
  static bool transform(const KaString& source, const KaString& target, double x, double y, double& outX,
                        double& outY);

  struct Projection; // the PROJ objects of a system that is not in the catalogue

private:
  KaGeoCs(const KaString& id, Kind kind);
  // A system PROJ makes of the text, or null.
  static std::shared_ptr<const KaGeoCs> fromProj(const KaString& text);

  KaString m_id;
  Kind m_kind;
  int m_unit = 0;
  double m_unitScale = 1.0;
  std::unique_ptr<Projection> m_pProjection;
};

#endif
