/*
 * Derives the matrices and transformers that relate the drawing to longitude and latitude, and
 * adapts the stored fields when a drawing is saved for or loaded from an older version. Loading
 * works in a fixed order: the definition text is upgraded, the coordinate type recovered, the
 * reference point and north reconciled with the drawing's header values, and
 * updateTransformationMatrix then recomputes the derived members. Saving converts only the
 * definition text, or leaves the object out for R12 and older. Both conversions need the
 * geographic module.
 */
#include "KaDbGeoDataImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbGeoCoordinateSystem.h"
#include "KaDbGeoCoordinateSystemTransformer.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbProxySave.h"
#include "KaDbXrecord.h"
#include "KaRxDynamicLinker.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// One degree divided by 111,120 metres.
constexpr double kDegreesPerMetre = 8.999280057595392e-06;
// Holds the cosine of the latitude off zero near the poles; at this limit it is still about
// 0.000436.
constexpr double kLatitudeLimit = 89.975;
// Step in degrees for sampling the north and east directions around the reference point.
constexpr double kProbe = 0.0001;

// Degrees and metres per drawing unit when no coordinate system says better.
void scalesOfUnknownSystem(KaDb::UnitsValue units, double unitScale, double& degreesPerUnit, double& metresPerUnit)
{
  // Units 1 to 7 use fixed figures and ignore unitScale: for unit 2 a drawing unit is 0.3048
  // metres, or about 2.743e-06 degrees.
  switch (static_cast<int>(units))
  {
  case 1: degreesPerUnit = 2.285817212797925e-07; metresPerUnit = 0.0254; return;
  case 2: degreesPerUnit = 2.742980028362413e-06; metresPerUnit = 0.3048; return;
  case 3: degreesPerUnit = 0.01449275362318841; metresPerUnit = 1609.344; return;
  case 4: degreesPerUnit = 8.999280057595392e-09; metresPerUnit = 0.001; return;
  case 5: degreesPerUnit = 8.999280057595393e-08; metresPerUnit = 0.01; return;
  case 6: degreesPerUnit = 8.999280057595392e-06; metresPerUnit = 1.0; return;
  case 7: degreesPerUnit = 0.008999280057595392; metresPerUnit = 1000.0; return;
  default: degreesPerUnit = unitScale * kDegreesPerMetre; metresPerUnit = 1.0 / unitScale; return;
  }
}

double clampedLatitude(double latitude)
{
  return std::clamp(latitude, -kLatitudeLimit, kLatitudeLimit);
}

bool ignoresSystem(int projectionCode)
{
  // For a system with one of these codes the frame alignment is skipped, and m_localToLLA and
  // m_localFromLLA stay identity.
  return projectionCode == 0 || projectionCode == 55 || projectionCode == 64;
}

// The transform taking frame (from; fx, fy, fz) onto frame (to; tx, ty, tz): a point with coordinates
// c in the first frame lands on the point with the same coordinates in the second.
bool alignFrames(const KaGePoint3d& from, const KaGeVector3d& fx, const KaGeVector3d& fy, const KaGeVector3d& fz,
                 const KaGePoint3d& to, const KaGeVector3d& tx, const KaGeVector3d& ty, const KaGeVector3d& tz,
                 KaGeMatrix3d& result)
{
  // Axes go in as columns and the origin as the fourth column, so source turns coordinates into
  // positions and its inverse turns them back. With equal unit axes, from (5, 0, 0) and to (100,
  // 0, 0), the point (7, 0, 0) has c = (2, 0, 0) and lands on (102, 0, 0).
  KaGeMatrix3d source;
  KaGeMatrix3d target;
  const KaGeVector3d* sa[3] = {&fx, &fy, &fz};
  const KaGeVector3d* ta[3] = {&tx, &ty, &tz};
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      source(r, c) = (*sa[c])[r];
      target(r, c) = (*ta[c])[r];
    }
    source(r, 3) = from[r];
    target(r, 3) = to[r];
  }
  KaGeMatrix3d inverse;
  // Zero or coplanar axes have no inverse. result is then left alone, so the caller keeps its
  // identity matrix.
  if (!source.inverse(inverse, 1e-12))
    return false;
  result = target * inverse;
  return true;
}
} // namespace

KaDbGeoDataImpl::KaDbGeoDataImpl() = default;
KaDbGeoDataImpl::~KaDbGeoDataImpl() = default;

KaDbGeoDataImpl* KaDbGeoDataImpl::getImpl(const KaDbGeoData* pGeo)
{
  return static_cast<KaDbGeoDataImpl*>(KaDbObjectImpl::getImpl(pGeo));
}

KaResult KaDbGeoDataImpl::updateTransformationMatrix()
{
  // Starting from identity means a route skipped or failed below cannot leave matrices that belong
  // to earlier field values.
  m_toLLA.setToIdentity();
  m_fromLLA.setToIdentity();
  m_localToLLA.setToIdentity();
  m_localFromLLA.setToIdentity();
  double sx = 1.0, sy = 1.0, sz = 1.0;
  KaGePoint3d origin = m_referencePoint;
  const int type = m_coordinateType;
  if (type == KaDbGeoData::kCoordTypLocal)
  {
    KaSmartPtr<KaDbGeoCoordinateSystem> pSystem;
    int code = 0;
    // The comma operator runs getProjectionCode for its effect on code and then tests that. If the
    // call leaves code at 0, ignoresSystem rejects the system.
    if (!m_coordinateSystem.isEmpty() && KaDbGeoCoordinateSystem::create(m_coordinateSystem, pSystem) == eOk &&
        !pSystem.isNull() && (pSystem->getProjectionCode(code), !ignoresSystem(code)))
    {
      try
      {
        KaString id;
        pSystem->getId(id);
        double unitScale = 1.0;
        if (pSystem->getUnitScale(unitScale) != eOk)
          unitScale = 1.0;
        // The reference point is in the system's own coordinates here, while m_toLLA needs its
        // origin in LL84.
        KaGePoint3d lla = origin;
        KaDbGeoCoordinateSystemTransformer::transformPoint(id, L"LL84", m_referencePoint, lla);
        origin = lla;
        // North and east need not run along the system's axes, so they are measured: points 0.0001
        // degrees to the north and east are taken back into the system, and their offsets from the
        // reference point give the directions.
        KaGePoint3d north = lla, east = lla;
        KaDbGeoCoordinateSystemTransformer::transformPoint(L"LL84", id, lla + KaGeVector3d(0, kProbe, 0), north);
        KaDbGeoCoordinateSystemTransformer::transformPoint(L"LL84", id, lla + KaGeVector3d(kProbe, 0, 0), east);
        KaGeVector3d yAxis = (north - m_referencePoint).normal();
        KaGeVector3d xAxis = (east - m_referencePoint).normal();
        KaGeVector3d zAxis = xAxis.crossProduct(yAxis).normal();
        xAxis = xAxis / unitScale;
        yAxis = yAxis / unitScale;
        zAxis = zAxis / unitScale;
        // The turn from the Y axis to m_north is measured about Z but applied about m_up, which
        // lets m_up differ from Z. Below, e is paired with the north direction and n with the east
        // one.
        const double a = KaGeVector3d::kYAxis.angleTo(KaGeVector3d(m_north.x, m_north.y, 0.0), KaGeVector3d::kZAxis);
        KaGeVector3d e = m_up.crossProduct(m_up.perpVector());
        e.transformBy(KaGeMatrix3d::rotation(a, m_up));
        const KaGeVector3d n = e.crossProduct(m_up);
        // The axes on each side are divided by their own scale, so the ratio counts: with
        // m_horizontalUnitScale 0.001 and unitScale 1.0, a move of 1000 drawing units becomes 1
        // system unit.
        if (alignFrames(m_designPoint, n / m_horizontalUnitScale, e / m_horizontalUnitScale,
                        m_up / m_verticalUnitScale, m_referencePoint, xAxis, yAxis, zAxis, m_localToLLA))
          m_localFromLLA = m_localToLLA.inverse();
      }
      catch (const KaError&)
      {
        // The exception may come between the two assignments, so both matrices are reset as a
        // pair.
        m_localToLLA.setToIdentity();
        m_localFromLLA.setToIdentity();
      }
    }
    if (m_coordinateSystem.isEmpty() && m_scaleEstimation == KaDbGeoData::kScaleEstMethodUserDefined)
      sy = m_userScale;
    sy = sy * m_horizontalUnitScale * kDegreesPerMetre;
  }
  else if (type == KaDbGeoData::kCoordTypGrid)
    sy = m_horizontalUnitScale * kDegreesPerMetre;
  if (type == KaDbGeoData::kCoordTypUnknown)
  {
    scalesOfUnknownSystem(m_horizontalUnits, m_horizontalUnitScale, sy, sz);
    // A degree of longitude shrinks with the cosine of the latitude, so more degrees fit one unit:
    // at 60 degrees sx is 2. The clamp bounds the quotient near the poles.
    sx = 1.0 / std::cos(clampedLatitude(m_referencePoint.y) * kPi / 180.0);
  }
  else
  {
    sz = m_verticalUnitScale;
    double latitude = origin.y;
    // The positive limit also replaces a far southern latitude; the cosine is the same for either
    // sign.
    if (std::fabs(latitude) > kLatitudeLimit)
      latitude = kLatitudeLimit;
    sx = std::cos(latitude * kPi / 180.0);
  }
  m_toLLA(0, 0) = sy * sx;
  m_toLLA(1, 1) = sy;
  m_toLLA(2, 2) = sz;
  m_toLLA(0, 3) = origin.x;
  m_toLLA(1, 3) = origin.y;
  m_toLLA(2, 3) = origin.z;
  // The scales are tiny: for unit 4 at the equator their product is about 8.1e-20. A usual
  // tolerance could take such a matrix for singular.
  if (!m_toLLA.inverse(m_fromLLA, 1e-300))
    m_fromLLA.setToIdentity();
  m_mesh.set(this);
  // Cleared first, so an early return below cannot leave transformers built for a previous system.
  // The matrices are already updated when an error is returned.
  m_transformerToLLA = KaSmartPtr<KaDbGeoCoordinateSystemTransformer>();
  m_transformerFromLLA = KaSmartPtr<KaDbGeoCoordinateSystemTransformer>();
  if (!m_coordinateSystem.isEmpty())
  {
    if (const KaResult res = KaDbGeoCoordinateSystemTransformer::create(L"LL84", m_coordinateSystem, m_transformerFromLLA);
        res != eOk)
      return res;
    if (const KaResult res = KaDbGeoCoordinateSystemTransformer::create(m_coordinateSystem, L"LL84", m_transformerToLLA);
        res != eOk)
      return res;
  }
  return eOk;
}

namespace
{
// The geographic module, asked of the dynamic linker by name (loaded when it is not yet); when it
// cannot be had the object stays as read, and the drawing's log says so.
bool geographicModulePresent(KaDbObject* pObject, const wchar_t* what)
{
  if (karxLoadApp(KaString(L"KaGeoData")))
    return true;
  // An object outside a database has no log to write to, so the caller just gets false.
  KaDbDatabase* pDb = pObject->database();
  if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
    pHost->warning(kaDbGetWarningName(pObject->objectId()) + L": kept as read, not converted " + what +
                   L": the geographic module KaGeoData is not available (" + karxLastLoadError() + L")");
  return false;
}

// The definition text changes form between versions; the log names it, as every change a conversion makes.
void noteDefinitionChanged(KaDbObject* pObject, const KaString& from, const KaString& to, const wchar_t* what)
{
  if (from == to)
    return;
  KaDbDatabase* pDb = pObject->database();
  if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
    pHost->warning(kaDbGetWarningName(pObject->objectId()) + L": coordinate system definition " + what +
                   L" as \"" + to + L"\"");
}

bool within(double a, double b, double tolerance)
{
  // Strict on both sides: a difference equal to the tolerance counts as outside.
  return a - b < tolerance && a - b > -tolerance;
}

// The coordinate type a 2007 or older file keeps in the round-trip record: 102 "COORDINATE_TYPE" then 90.
bool roundTripCoordinateType(KaDbObject* pObject, KaInt16& type)
{
  // type is assigned only on the way to true, so the caller's value survives every early return.
  const KaDbObjectId dictId = pObject->extensionDictionary();
  if (dictId.isNull())
    return false;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return false;
  KaDbXrecordPtr pRecord = KaDbXrecord::cast(pDict->getAt(L"ACAD_XREC_ROUNDTRIP", KaDb::kForRead).get());
  if (pRecord.isNull())
    return false;
  const KaResBufPtr pFirst = pRecord->rbChain();
  if (pFirst.isNull() || pFirst->restype() != 102 || pFirst->getString() != L"COORDINATE_TYPE")
    return false;
  const KaResBufPtr pValue = pFirst->next();
  if (pValue.isNull() || pValue->restype() != 90)
    return false;
  type = static_cast<KaInt16>(pValue->getInt32());
  return true;
}
} // namespace

bool KaDbGeoDataImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  if (version <= KaDb::kDHL_R12)
  {
    kadbLeaveOutForSave(pObject, saveType, version, L" cannot hold it");
    return false;
  }
  // Runs ahead of the module check, so the base class does its part even when the definition
  // cannot be converted.
  const bool ownedToo = KaDbObjectImpl::decomposeObject(pObject, saveType, version);
  if (version > KaDb::kDHL_2010 || !geographicModulePresent(pObject, L"for the older version"))
    return ownedToo;
  KaSmartPtr<KaDbGeoCoordinateSystem> pSystem;
  KaString downgraded;
  if (KaDbGeoCoordinateSystem::create(m_coordinateSystem, pSystem) == eOk && !pSystem.isNull() &&
      pSystem->downgradeDefinition(downgraded) == eOk)
  {
    // Logged before the assignment, while the old and the new text are both at hand.
    noteDefinitionChanged(pObject, m_coordinateSystem, downgraded, L"saved for the older version");
    m_coordinateSystem = downgraded;
  }
  return ownedToo;
}

void KaDbGeoDataImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbObjectImpl::composeForLoad(pObject, saveType, version);
  if (!geographicModulePresent(pObject, L"after the read"))
    return;
  pObject->assertWriteEnabled();
  KaSmartPtr<KaDbGeoCoordinateSystem> pSystem;
  if (version <= KaDb::kDHL_2010)
  {
    KaString upgraded;
    if (KaDbGeoCoordinateSystem::create(m_coordinateSystem, pSystem) == eOk && !pSystem.isNull() &&
        pSystem->upgradeDefinition(upgraded) == eOk)
    {
      noteDefinitionChanged(pObject, m_coordinateSystem, upgraded, L"read from the older version");
      m_coordinateSystem = upgraded;
    }
  }
  if (version <= KaDb::kDHL_2007)
  {
    KaInt16 type = 0;
    // The checks below depend on the coordinate type, so without the record the load stops here.
    if (!roundTripCoordinateType(pObject, type))
      return;
    m_coordinateType = static_cast<KaDbGeoData::TypeOfCoordinates>(type);
  }
  // Only these files have their reference point and north corrected from the header values below.
  const bool old = version == KaDb::kDHL_2007 && m_fileMaintenance <= 44;
  KaDbDatabase* pDb = database();
  const double lon = pDb ? pDb->getLONGITUDE() : 0.0;
  const double lat = pDb ? pDb->getLATITUDE() : 0.0;
  const double north = pDb ? pDb->getNORTHDIRECTION() : 0.0;
  bool keep = true;
  pSystem = KaSmartPtr<KaDbGeoCoordinateSystem>();
  if (m_coordinateType == KaDbGeoData::kCoordTypLocal && !m_coordinateSystem.isEmpty() &&
      KaDbGeoCoordinateSystem::create(m_coordinateSystem, pSystem) == eOk && !pSystem.isNull())
  {
    KaString id;
    pSystem->getId(id);
    KaGePoint3d p;
    // The design point already lands on the reference point through the system, so the drawing
    // lies in that system and counts as grid.
    if (KaDbGeoCoordinateSystemTransformer::transformPoint(id, L"LL84", m_designPoint, p) == eOk &&
        m_referencePoint.isEqualTo(p, KaGeTol(1e-6, 1e-6)))
      m_coordinateType = KaDbGeoData::kCoordTypGrid;
    if (m_coordinateType == KaDbGeoData::kCoordTypLocal)
    {
      // A reference point equal to the header's longitude and latitude is already in degrees.
      // Without the system, updateTransformationMatrix uses it as the origin unconverted.
      if (within(lat, m_referencePoint.y, 1e-6) && within(lon, m_referencePoint.x, 1e-6))
        m_coordinateSystem = KaString();
      else if (old && KaDbGeoCoordinateSystemTransformer::transformPoint(id, L"LL84", m_referencePoint, p) == eOk)
      {
        // p.z on both sides leaves height out of the test. A match means the reference point is
        // right but in system coordinates, so keep goes false to stop the header's degrees from
        // replacing it.
        if (p.isEqualTo(KaGePoint3d(lon, lat, p.z), KaGeTol(1e-6, 1e-6)))
          keep = false;
        else
          m_coordinateSystem = KaString();
      }
    }
  }
  if (old)
  {
    // The header wins where it differs: with latitude 50 and longitude 10, a stored (10, 49)
    // becomes (10, 50).
    if (keep)
    {
      if (!within(lat, m_referencePoint.y, 1e-6))
        m_referencePoint.y = lat;
      if (!within(lon, m_referencePoint.x, 1e-6))
        m_referencePoint.x = lon;
    }
    // The stored value the header's north is held against: the reference point's z.
    if (!within(north, m_referencePoint.z, 1e-6))
      m_north = KaGeVector2d(std::sin(north), std::cos(north));
  }
  // Comes last because it derives from the type, system, reference point and north that the steps
  // above may change.
  updateTransformationMatrix();
}
