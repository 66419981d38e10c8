/*
 * Turns a text that names a coordinate system into a shared constant object, and converts its
 * coordinates to and from degrees of longitude and latitude. find() answers the two catalogue
 * systems from static objects and passes other texts through a cache to fromProj(), which attaches
 * a Projection with the PROJ objects. After that m_pProjection decides the path: when set,
 * conversions run through PROJ under one process-wide lock; when null, they use closed formulas.
 * transform() joins two systems by way of longitude and latitude. Without KA_GEOCS_PROJ only the
 * catalogue is found.
 */
#include "KaGeoCs.h"

#ifdef KA_GEOCS_PROJ
#include <proj.h>
#endif

#include <cctype>
#include <cmath>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 6378137.0;
// The latitude where the spherical Mercator square ends.
constexpr double kMercatorLatitude = 85.05112877980659;
// Systems found through PROJ are kept for the next look-up of the same text, up to this many.
constexpr size_t kCacheLimit = 64;

#ifdef KA_GEOCS_PROJ
// PROJ objects are not to be used from two threads at once: one context, one lock for every call.
std::recursive_mutex& projLock()
{
  // Recursive because find() empties the cache while holding the lock, and a system destroyed
  // there takes it again in its destructor.
  static std::recursive_mutex lock;
  return lock;
}

PJ_CONTEXT* projContext()
{
  // Made on first use and kept until the process ends. Callers hold projLock() already.
  static PJ_CONTEXT* pContext = [] {
    PJ_CONTEXT* p = proj_context_create();
    proj_log_level(p, PJ_LOG_NONE); // an unknown text is answered by a null system, not by lines on stderr
    return p;
  }();
  return pContext;
}

// "UTM84-32N" as PROJ's "EPSG:32632"; empty for any other text.
std::string utmCode(const KaString& text)
{
  std::wstring t(text.c_str());
  for (wchar_t& c : t)
    c = static_cast<wchar_t>(std::towupper(c));
  const std::wstring prefix = L"UTM84-";
  // At least one zone digit and the hemisphere letter must follow the prefix.
  if (t.size() < prefix.size() + 2 || t.compare(0, prefix.size(), prefix) != 0)
    return std::string();
  const wchar_t hemisphere = t.back();
  const std::wstring digits = t.substr(prefix.size(), t.size() - prefix.size() - 1);
  if ((hemisphere != L'N' && hemisphere != L'S') || digits.empty() || digits.size() > 2)
    return std::string();
  int zone = 0;
  for (wchar_t c : digits)
  {
    if (c < L'0' || c > L'9')
      return std::string();
    zone = zone * 10 + (c - L'0');
  }
  if (zone < 1 || zone > 60)
    return std::string();
  // Zone 32 north gives 32600 + 32 = 32632, zone 5 south 32700 + 5 = 32705.
  return "EPSG:" + std::to_string((hemisphere == L'N' ? 32600 : 32700) + zone);
}

// Whether a text is in a form PROJ reads as a definition: an authority code ("EPSG:32632") or URN, WKT
// ("PROJCRS[...]"), PROJJSON ("{...}") or a PROJ string ("+proj=..."). Anything else would be looked up as a
// name through PROJ's whole database, slowly, and is no system here.
bool definitionForm(const std::string& text)
{
  if (text.empty())
    return false;
  if (text[0] == '{' || text[0] == '+' || text.compare(0, 5, "proj=") == 0)
    return true;
  // Tested before the colon, since WKT may hold colons in its quoted names. What precedes the
  // bracket must be one keyword: "PROJCRS[" passes, "my plan[" fails on the space.
  const size_t bracket = text.find('[');
  if (bracket != std::string::npos && bracket > 0)
  {
    for (size_t i = 0; i < bracket; ++i)
      if (!std::isalnum(static_cast<unsigned char>(text[i])) && text[i] != '_')
        return false;
    return true;
  }
  // The first colon needs text on both sides, so ":32632" and "EPSG:" are refused.
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
    return false;
  for (const char c : text) // "EPSG:32632", also as a URN ("urn:ogc:def:crs:EPSG::32632")
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' && c != ':')
      return false;
  return true;
}

// The drawing-unit number of a linear unit given in metres per unit; 0 when it is none of them.
int unitOfScale(double metres)
{
  struct Known
  {
    double metres;
    int unit;
  };
  static const Known kKnown[] = {{1.0, 6},    {0.3048, 2},          {1200.0 / 3937.0, 21}, {1000.0, 7},
                                 {0.0254, 1}, {0.9144, 10},         {1609.344, 3},         {0.001, 4},
                                 {0.01, 5}};
  // The match is relative and tight because the foot, 0.3048, and the US survey foot, 1200/3937 or
  // about 0.3048006, differ by only two millionths.
  for (const Known& k : kKnown)
    if (std::fabs(metres - k.metres) <= 1e-12 * k.metres)
      return k.unit;
  return 0;
}

struct PjDeleter
{
  void operator()(PJ* p) const
  {
    if (p)
      proj_destroy(p);
  }
};
using PjPtr = std::unique_ptr<PJ, PjDeleter>;
#endif
} // namespace

#ifdef KA_GEOCS_PROJ
// A system through PROJ: its definition and the conversion between it and longitude/latitude on WGS84.
struct KaGeoCs::Projection
{
  // Kept for the area of use and the WKT; the conversions need only toLonLat.
  PjPtr crs;
  PjPtr toLonLat; // forward: the system to (longitude, latitude) in degrees
};
#else
struct KaGeoCs::Projection
{
};
#endif

KaGeoCs::KaGeoCs(const KaString& id, Kind kind) : m_id(id), m_kind(kind)
{
  if (kind == kMercator)
    m_unit = 6;
}

KaGeoCs::~KaGeoCs()
{
#ifdef KA_GEOCS_PROJ
  if (m_pProjection) // the catalogue's systems, which have none, may end after the lock
  {
    std::lock_guard<std::recursive_mutex> guard(projLock());
    // Freed here because the member's own destruction would come after the guard has let go of the
    // lock.
    m_pProjection.reset();
  }
#endif
}

std::shared_ptr<const KaGeoCs> KaGeoCs::find(const KaString& text)
{
  static const std::shared_ptr<const KaGeoCs> kLL84(new KaGeoCs(KaString(L"LL84"), kGeographic));
  static const std::shared_ptr<const KaGeoCs> kMercatorSystem(new KaGeoCs(KaString(L"WORLD-MERCATOR"), kMercator));
  for (const auto& p : {kLL84, kMercatorSystem})
    if (text.iCompare(p->m_id.c_str()) == 0)
      return p;
#ifndef KA_GEOCS_PROJ
  return nullptr;
#else
  if (text.isEmpty())
    return nullptr;

  std::lock_guard<std::recursive_mutex> guard(projLock());
  // Constructed after the lock, so at exit the cached systems are destroyed while the mutex still
  // exists.
  static std::map<std::wstring, std::shared_ptr<const KaGeoCs>> cache;
  // The key is the text as given: "utm84-32n" and "UTM84-32N" get separate objects with the same
  // id, so compare ids, not pointers.
  if (auto it = cache.find(text.c_str()); it != cache.end())
    return it->second;

  // A text found to be no system is remembered as such too.
  std::shared_ptr<const KaGeoCs> pSystem = fromProj(text);
  // A full cache is emptied as a whole; systems still in use live on through their holders'
  // pointers.
  if (cache.size() >= kCacheLimit)
    cache.clear();
  cache[text.c_str()] = pSystem;
  return pSystem;
#endif
}

#ifdef KA_GEOCS_PROJ
// Needs the lock that find() holds. The text is narrowed step by step to a plain geographic or
// projected system, and null is returned as soon as a step fails.
std::shared_ptr<const KaGeoCs> KaGeoCs::fromProj(const KaString& text)
{
  PJ_CONTEXT* pContext = projContext();
  const std::string utm = utmCode(text);
  const std::string definition = utm.empty() ? text.toUtf8() : utm;
  if (!definitionForm(definition))
    return nullptr;
  PjPtr crs(proj_create(pContext, definition.c_str()));
  // A bound system is unwrapped first because what it wraps may itself be compound. Each
  // replacement is made before reset() frees the object it comes from.
  if (crs && proj_get_type(crs.get()) == PJ_TYPE_BOUND_CRS)
    crs.reset(proj_get_source_crs(pContext, crs.get()));
  if (crs && proj_get_type(crs.get()) == PJ_TYPE_COMPOUND_CRS)
    crs.reset(proj_crs_get_sub_crs(pContext, crs.get(), 0)); // the horizontal part
  if (!crs)
    return nullptr;
  const PJ_TYPE type = proj_get_type(crs.get());
  Kind kind = kProjected;
  if (type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS)
    kind = kGeographic;
  else if (type != PJ_TYPE_PROJECTED_CRS)
    return nullptr;
  PjPtr wgs84(proj_create(pContext, "EPSG:4326"));
  PjPtr operation(wgs84 ? proj_create_crs_to_crs_from_pj(pContext, crs.get(), wgs84.get(), nullptr, nullptr) : nullptr);
  // EPSG:4326 puts latitude first; this step puts longitude first, the order in which toLonLat()
  // and fromLonLat() read and pass coordinates.
  PjPtr toLonLat(operation ? proj_normalize_for_visualization(pContext, operation.get()) : nullptr);
  if (!toLonLat)
    return nullptr;

  KaString id = text;
  if (!utm.empty())
  {
    // The UTM name stays the id; the authority branch below would turn it into "EPSG:32632".
    std::wstring upper(text.c_str());
    for (wchar_t& c : upper)
      c = static_cast<wchar_t>(std::towupper(c));
    id = KaString(upper.c_str());
  }
  else if (const char* pAuthority = proj_get_id_auth_name(crs.get(), 0))
  {
    if (const char* pCode = proj_get_id_code(crs.get(), 0))
      id = KaString((std::string(pAuthority) + ":" + pCode).c_str());
  }
  std::shared_ptr<KaGeoCs> pNew(new KaGeoCs(id, kind));
  // A geographic system keeps unit 0 and scale 1, since its axis factor is an angle in radians,
  // not metres.
  if (kind == kProjected)
  {
    if (PjPtr cs{proj_crs_get_coordinate_system(pContext, crs.get())})
    {
      double factor = 1.0;
      if (proj_cs_get_axis_info(pContext, cs.get(), 0, nullptr, nullptr, nullptr, &factor, nullptr, nullptr,
                                nullptr) &&
          factor > 0.0)
      {
        // A factor of 0.3048 gives unit 2; one missing from the table leaves unit 0, and the scale
        // still tells its size.
        pNew->m_unitScale = factor;
        pNew->m_unit = unitOfScale(factor);
      }
    }
  }
  // The move empties crs, so every question to it has to be asked before this.
  pNew->m_pProjection.reset(new Projection{std::move(crs), std::move(toLonLat)});
  return pNew;
}
#endif

int KaGeoCs::projectionCode() const
{
  switch (m_kind)
  {
  case kGeographic: return 1;
  case kMercator: return 49;
  default: return 2;
  }
}

bool KaGeoCs::cartesianExtents(double& minX, double& minY, double& maxX, double& maxY) const
{
  if (m_kind == kMercator)
  {
    // Half the equator, about 20037508.34 m: the x of longitude 180 and the y of
    // kMercatorLatitude.
    const double half = kPi * kRadius;
    minX = minY = -half;
    maxX = maxY = half;
    return true;
  }
  if (m_kind == kGeographic)
    return geodeticExtents(minX, minY, maxX, maxY);
#ifndef KA_GEOCS_PROJ
  return false;
#else
  double west = 0.0, south = 0.0, east = 0.0, north = 0.0;
  if (!geodeticExtents(west, south, east, north))
    return false;
  std::lock_guard<std::recursive_mutex> guard(projLock());
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  // The inverse direction leads from longitude/latitude into the system. Each edge is followed at
  // 21 extra points, because a straight edge in degrees can bulge beyond its projected corners.
  if (!proj_trans_bounds(projContext(), m_pProjection->toLonLat.get(), PJ_INV, west, south, east, north, &x0, &y0, &x1,
                         &y1, 21) ||
      !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    return false;
  minX = x0;
  minY = y0;
  maxX = x1;
  maxY = y1;
  return true;
#endif
}

bool KaGeoCs::geodeticExtents(double& minLon, double& minLat, double& maxLon, double& maxLat) const
{
#ifdef KA_GEOCS_PROJ
  if (m_pProjection)
  {
    std::lock_guard<std::recursive_mutex> guard(projLock());
    double west = 0.0, south = 0.0, east = 0.0, north = 0.0;
    // PROJ reports unknown bounds as -1000, which must not pass for a longitude.
    if (proj_get_area_of_use(projContext(), m_pProjection->crs.get(), &west, &south, &east, &north, nullptr) &&
        west > -1000.0)
    {
      // For an area across the 180th meridian west is greater than east, so minLon can exceed
      // maxLon.
      minLon = west;
      minLat = south;
      maxLon = east;
      maxLat = north;
      return true;
    }
    // A geographic system without a stated area falls through to the whole globe; a projected one
    // has no such default.
    if (m_kind != kGeographic)
      return false;
  }
#endif
  minLon = -180.0;
  maxLon = 180.0;
  maxLat = m_kind == kMercator ? kMercatorLatitude : 90.0;
  minLat = -maxLat;
  return true;
}

KaString KaGeoCs::wkt() const
{
#ifndef KA_GEOCS_PROJ
  return KaString();
#else
  // Owns the looked-up system, so pSystem stays valid even if another thread empties the cache
  // meanwhile.
  std::shared_ptr<const KaGeoCs> pStandIn;
  const KaGeoCs* pSystem = this;
  if (!m_pProjection)
  {
    // The catalogue's systems are those of these codes.
    pStandIn = find(KaString(m_kind == kMercator ? L"EPSG:3857" : L"EPSG:4326"));
    if (!pStandIn)
      return KaString();
    pSystem = pStandIn.get();
  }
  std::lock_guard<std::recursive_mutex> guard(projLock());
  const char* pText = proj_as_wkt(projContext(), pSystem->m_pProjection->crs.get(), PJ_WKT2_2019, nullptr);
  // The text belongs to the PROJ object, so the KaString is made while the lock is held.
  return pText ? KaString(pText) : KaString();
#endif
}

bool KaGeoCs::toLonLat(double x, double y, double& lon, double& lat) const
{
#ifdef KA_GEOCS_PROJ
  if (m_pProjection)
  {
    std::lock_guard<std::recursive_mutex> guard(projLock());
    const PJ_COORD c = proj_trans(m_pProjection->toLonLat.get(), PJ_FWD, proj_coord(x, y, 0.0, 0.0));
    // PROJ marks a failed conversion with infinite coordinates; lon and lat then keep their old
    // values.
    if (!std::isfinite(c.xy.x) || !std::isfinite(c.xy.y))
      return false;
    lon = c.xy.x;
    lat = c.xy.y;
    return true;
  }
#endif
  if (m_kind == kGeographic)
  {
    // Both outputs are set even when the latitude is then refused, and the longitude has no limit.
    lon = x;
    lat = y;
    return std::fabs(y) <= 90.0;
  }
  lon = x / kRadius * 180.0 / kPi;
  // At y = 0 this is 2 * atan(1) - pi/2 = 0. For a huge y exp() overflows, yet atan() still yields
  // a finite latitude of 90.
  lat = (2.0 * std::atan(std::exp(y / kRadius)) - kPi / 2.0) * 180.0 / kPi;
  return std::isfinite(lon) && std::isfinite(lat);
}

bool KaGeoCs::fromLonLat(double lon, double lat, double& x, double& y) const
{
#ifdef KA_GEOCS_PROJ
  if (m_pProjection)
  {
    if (std::fabs(lat) > 90.0)
      return false;
    std::lock_guard<std::recursive_mutex> guard(projLock());
    const PJ_COORD c = proj_trans(m_pProjection->toLonLat.get(), PJ_INV, proj_coord(lon, lat, 0.0, 0.0));
    if (!std::isfinite(c.xy.x) || !std::isfinite(c.xy.y))
      return false;
    x = c.xy.x;
    y = c.xy.y;
    return true;
  }
#endif
  if (m_kind == kGeographic)
  {
    x = lon;
    y = lat;
    return std::fabs(lat) <= 90.0;
  }
  // Mercator puts the poles at infinity, so 90 itself is refused here, though the geographic
  // branch accepts it.
  if (std::fabs(lat) >= 90.0)
    return false;
  x = kRadius * lon * kPi / 180.0;
  // lat * pi / 360 is half the latitude in radians. Latitudes between kMercatorLatitude and 90
  // still convert, to a y outside cartesianExtents().
  y = kRadius * std::log(std::tan(kPi / 4.0 + lat * kPi / 360.0));
  return true;
}

bool KaGeoCs::transform(const KaString& source, const KaString& target, double x, double y, double& outX, double& outY)
{
  const std::shared_ptr<const KaGeoCs> pSource = find(source);
  const std::shared_ptr<const KaGeoCs> pTarget = find(target);
  double lon = 0.0, lat = 0.0;
  // The first failure ends the chain, so no system is used when either name is unknown. From
  // "LL84" to "WORLD-MERCATOR", (180, 0) becomes about (20037508.34, 0).
  return pSource && pTarget && pSource->toLonLat(x, y, lon, lat) && pTarget->fromLonLat(lon, lat, outX, outY);
}
