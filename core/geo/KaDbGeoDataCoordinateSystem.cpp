/*
 * Changes an object's coordinate system and derives its placement from it, and computes how one
 * located drawing fits into another. A change is checked by the attached extension, announced to
 * it, applied to the type, points, directions, units and mesh, and then announced again with the
 * old identifiers. Fitting two drawings goes through longitude and latitude as the common ground
 * between their systems.
 */
#include "KaDbDatabase.h"
#include "KaDbGeoCompoundCoordinateSystem.h"
#include "KaDbGeoCoordinateSystem.h"
#include "KaDbGeoCoordinateSystemTransformer.h"
#include "KaDbGeoData.h"
#include "KaDbGeoDataImpl.h"
#include "KaDbGeoDataPE.h"
#include "KaDbGeoObservationMesh.h"
#include "KaDbGeoVerticalCoordinateSystem.h"

#include <cmath>

namespace
{
// Step in longitude or latitude used to find which way north and east run at the reference point.
constexpr double kProbe = 0.0001;

// The horizontal and vertical identifiers of a system text; parts that cannot be had stay empty.
void identifiersOf(const KaString& text, KaString& horizontal, KaString& vertical)
{
  KaSmartPtr<KaDbGeoCompoundCoordinateSystem> pCompound;
  if (KaDbGeoCompoundCoordinateSystem::create(text, pCompound) != eOk || pCompound.isNull())
    return;
  KaSmartPtr<KaDbGeoCoordinateSystem> pHorizontal;
  if (pCompound->getHorizontalCoordinateSystem(pHorizontal) == eOk && !pHorizontal.isNull())
    pHorizontal->getId(horizontal);
  KaSmartPtr<KaDbGeoVerticalCoordinateSystem> pVertical;
  if (pCompound->getVerticalCoordinateSystem(pVertical) == eOk && !pVertical.isNull())
    pVertical->getId(vertical);
}

bool unitOfItsOwn(int unit)
{
  return (unit >= 1 && unit <= 7) || unit == 10 || unit == 15 || unit == 16 || (unit >= 21 && unit <= 24);
}
} // namespace

KaResult KaDbGeoData::setCoordinateSystem(const KaString& text)
{
  assertWriteEnabled();
  KaDbGeoDataImpl* pImpl = KaDbGeoDataImpl::getImpl(this);
  // Equal text returns before the extension is looked up, so repeating the current system works
  // without the module and sends no notices.
  if (pImpl->m_coordinateSystem == text)
    return eOk;
  KaSmartPtr<KaDbGeoDataPE> pPE = KaDbGeoDataPE::attached();
  if (pPE.isNull())
    return eNotImplementedYet;
  if (!pPE->validateCoordinateSystem(text))
    return eInvalidInput;
  // The old identifiers are taken now because the closing notice needs them after the stored text
  // has been replaced.
  KaString oldHorizontal, oldVertical;
  identifiersOf(pImpl->m_coordinateSystem, oldHorizontal, oldVertical);
  // Clearing replaces only the text here; the points, units, directions and matrices keep their
  // values.
  if (text.isEmpty())
  {
    pPE->geoCoordinateSystemWillChange(this, KaString(), KaString());
    pImpl->m_coordinateSystem = KaString();
    pPE->geoCoordinateSystemChanged(this, oldHorizontal, oldVertical);
    return eOk;
  }
  KaSmartPtr<KaDbGeoCompoundCoordinateSystem> pCompound;
  if (const KaResult res = KaDbGeoCompoundCoordinateSystem::create(text, pCompound); res != eOk)
    return res;
  KaString definition;
  if (const KaResult res = pCompound->getDefinition(definition); res != eOk)
    return res;
  KaSmartPtr<KaDbGeoCoordinateSystem> pHorizontal;
  if (const KaResult res = pCompound->getHorizontalCoordinateSystem(pHorizontal); res != eOk)
    return res;
  if (pHorizontal.isNull())
    return static_cast<KaResult>(420);
  KaString newHorizontal, newVertical;
  pHorizontal->getId(newHorizontal);
  KaSmartPtr<KaDbGeoVerticalCoordinateSystem> pVertical;
  if (pCompound->getVerticalCoordinateSystem(pVertical) == eOk && !pVertical.isNull())
    pVertical->getId(newVertical);
  pPE->geoCoordinateSystemWillChange(this, newHorizontal, newVertical);

  int projection = 0;
  if (pHorizontal->getProjectionCode(projection) != eOk)
    projection = 0;
  // The geographic projection code gives type 3, codes 0, 55 and 64 give type 0, and the rest give
  // type 2. A failed query was turned into 0 above, so it also counts as unknown.
  const TypeOfCoordinates type = projection == KaDbGeoCoordinateSystem::kProjectionCodeLL ? kCoordTypGeographic
                                 : projection == 0 || projection == 55 || projection == 64 ? kCoordTypUnknown
                                                                                           : kCoordTypGrid;
  // The unit square stands in for systems without projected extents and puts the first design
  // point at (0.5, 0.5, 0).
  KaGePoint2d minimum(0.0, 0.0), maximum(1.0, 1.0);
  int systemType = 0;
  if (pHorizontal->getType(systemType) == eOk && systemType == KaDbGeoCoordinateSystem::kTypeProjected)
    pHorizontal->getCartesianExtents(minimum, maximum);
  KaGePoint3d reference;
  KaGePoint3d design((minimum.x + maximum.x) / 2.0, (minimum.y + maximum.y) / 2.0, 0.0);
  KaGeVector3d up = KaGeVector3d::kZAxis;
  KaGeVector2d north(0.0, 1.0);
  KaSmartPtr<KaDbGeoCoordinateSystemTransformer> pFromLL, pToLL;
  if (type != kCoordTypUnknown)
  {
    // Both directions are needed: one places the design point and probes the directions, the other
    // finds the reference point when there are no geodetic extents and feeds the mesh.
    if (KaDbGeoCoordinateSystemTransformer::create(L"LL84", definition, pFromLL) != eOk ||
        KaDbGeoCoordinateSystemTransformer::create(definition, L"LL84", pToLL) != eOk || pFromLL.isNull() ||
        pToLL.isNull())
      return eNotApplicable;
    KaGePoint2d geoMinimum, geoMaximum;
    // With geodetic extents their centre is the reference and the design point follows from it:
    // longitudes 6 to 12 and latitudes 40 to 50 give (9, 45). Otherwise the centre of the
    // Cartesian extents is converted the other way.
    if (pHorizontal->getGeodeticExtents(geoMinimum, geoMaximum) == eOk)
    {
      reference = KaGePoint3d((geoMinimum.x + geoMaximum.x) / 2.0, (geoMinimum.y + geoMaximum.y) / 2.0, 0.0);
      pFromLL->transformPoint(reference, design);
    }
    else
      pToLL->transformPoint(design, reference);
    // Both probes start at the design point, so one that writes nothing gives a zero vector, which
    // the direction setters refuse.
    KaGePoint3d northPoint = design, eastPoint = design;
    pFromLL->transformPoint(reference + KaGeVector3d(0.0, kProbe, 0.0), northPoint);
    pFromLL->transformPoint(reference + KaGeVector3d(kProbe, 0.0, 0.0), eastPoint);
    const KaGeVector3d nVec = northPoint - design;
    const KaGeVector3d eVec = eastPoint - design;
    // East crossed with north points up: (1, 0, 0) and (0, 1, 0) give (0, 0, 1). Swapping them
    // would turn the drawing upside down.
    up = eVec.crossProduct(nVec);
    north = KaGeVector2d(nVec.x, nVec.y);
    pImpl->m_referencePoint = reference;
  }
  pImpl->m_coordinateType = type;
  // The definition is stored and not the caller's text, so the equality test at the top compares
  // later input with the definition.
  pImpl->m_coordinateSystem = definition;
  pImpl->m_designPoint = design;
  setNorthDirectionVector(north); // a zero vector leaves the old direction
  setUpDirection(up);
  KaDb::UnitsValue delivered = KaDb::kUnitsUndefined;
  const int unit = pHorizontal->getUnit(delivered) == eOk ? static_cast<int>(delivered) : 0;
  const KaDb::UnitsValue metres = static_cast<KaDb::UnitsValue>(6);
  const bool geographic = projection == KaDbGeoCoordinateSystem::kProjectionCodeLL;
  if (unitOfItsOwn(unit))
  {
    setHorizontalUnits(static_cast<KaDb::UnitsValue>(unit));
    // A geographic system measures its horizontal axes as angles, which cannot serve for heights,
    // so those are set to metres.
    setVerticalUnits(geographic ? metres : static_cast<KaDb::UnitsValue>(unit));
  }
  else
  {
    double scale = 1.0;
    if (pHorizontal->getUnitScale(scale) != eOk)
      scale = 1.0;
    setHorizontalUnitScale(scale);
    if (geographic)
      setVerticalUnits(metres);
    else
      setVerticalUnitScale(scale);
  }
  resetMeshPointMaps();
  pImpl->updateTransformationMatrix();
  // An unknown type has no transformer to sample with, and extents that are exactly equal span no
  // area, so neither gets mesh pairs.
  if (type != kCoordTypUnknown && !minimum.isEqualTo(maximum, KaGeTol(0.0, 0.0)))
    KaDbGeoObservationMesh(pToLL, minimum, maximum, pImpl->m_meshSources, pImpl->m_meshDestinations);
  if (KaDbDatabase* pDb = pImpl->database())
  {
    if (type != kCoordTypUnknown)
    {
      pDb->setLONGITUDE(pImpl->m_referencePoint.x);
      pDb->setLATITUDE(pImpl->m_referencePoint.y);
    }
    pDb->setNORTHDIRECTION(northDirection());
  }
  pPE->geoCoordinateSystemChanged(this, oldHorizontal, oldVertical);
  return eOk;
}

KaResult kadbGetGeoDataTransform(KaDbDatabase* pHost, KaDbDatabase* pOther, KaGePoint3d& point, double& rotation,
                                 double& scale)
{
  KaDbObjectId hostId, otherId;
  if (const KaResult res = kadbGetGeoDataObjId(pHost, hostId); res != eOk)
    return res;
  if (const KaResult res = kadbGetGeoDataObjId(pOther, otherId); res != eOk)
    return res;
  if (hostId.isNull() || otherId.isNull())
    return eNullObjectId;
  KaDbGeoDataPtr pHostGeo = KaDbGeoData::cast(hostId.openObject(KaDb::kForRead).get());
  KaDbGeoDataPtr pOtherGeo = KaDbGeoData::cast(otherId.openObject(KaDb::kForRead).get());
  if (pHostGeo.isNull() || pOtherGeo.isNull())
    return static_cast<KaResult>(24);
  KaGePoint3d lla;
  if (const KaResult res = pOtherGeo->transformToLonLatAlt(pOtherGeo->designPoint(), lla); res != eOk)
    return res;
  if (const KaResult res = pHostGeo->transformFromLonLatAlt(lla, point); res != eOk)
    return res;
  // Positive values turn the other drawing counter-clockwise, since both angles run from north to
  // the Y axis.
  rotation = pOtherGeo->northDirection() - pHostGeo->northDirection();
  const int hostUnits = pHost->getINSUNITS();
  const int otherUnits = pOther->getINSUNITS();
  // The drawings' insertion units decide only when both are set and the host names no system.
  // Otherwise the stored scales are divided: 0.3048 over 1.0 gives 0.3048.
  if (hostUnits != 0 && otherUnits != 0 && pHostGeo->coordinateSystem().isEmpty())
    scale = kadbGetUnitsConversion(static_cast<KaDb::UnitsValue>(otherUnits), static_cast<KaDb::UnitsValue>(hostUnits));
  else
    scale = pOtherGeo->horizontalUnitScale() / pHostGeo->horizontalUnitScale();
  // So far the point is where the other design point lands. Stepping back by its scaled offset and
  // turning about p0 gives the landing place of the other drawing's origin. With p0 (100, 50),
  // offset (10, 0), scale 2 and a quarter turn, it moves to (80, 50) and then to (100, 30).
  const KaGePoint3d p0 = point;
  point = point - (pOtherGeo->designPoint() - KaGePoint3d::kOrigin) * scale;
  if (rotation != 0.0)
    point = KaGeMatrix3d::rotation(rotation, KaGeVector3d::kZAxis, p0) * point;
  return eOk;
}
