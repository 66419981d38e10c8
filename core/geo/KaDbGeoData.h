#ifndef KA_DB_GEO_DATA_H
#define KA_DB_GEO_DATA_H

#include "KaArray.h"
#include "KaDbHeaderTypes.h"
#include "KaDbObject.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector2d.h"
#include "KaGeVector3d.h"
#include "KaGeoMeshFace.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbGeoCoordinateSystemTransformer;

// The geographic location of a drawing: a design point in drawing coordinates, its place on the earth,
// units and directions to map the drawing onto a coordinate system, that system, and an optional mesh
// of point pairs correcting the mapping. A drawing holds at most one, in the model-space block's
// extension dictionary under "ACAD_GEOGRAPHICDATA".
class KA_EXPORT KaDbGeoData : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoData);

  // 0: no usable coordinate system; 1: reference point in the system's own coordinates; 2: reference
  // point as longitude/latitude, scale estimated from the units; 3: geographic.
  enum TypeOfCoordinates : KaInt16
  {
    kCoordTypUnknown = 0,
    kCoordTypLocal = 1,
    kCoordTypGrid = 2,
    kCoordTypGeographic = 3
  };
  enum ScaleEstimationMethod : KaInt32
  {
    kScaleEstMethodUnity = 1,
    kScaleEstMethodUserDefined = 2,
    kScaleEstMethodReferencePoint = 3,
    kScaleEstMethodPrismoidal = 4
  };

  KaDbGeoData();

  KaDbObjectId blockTableRecordId() const;
  // 122 for a null id, 5 for any block but the model space of the id's own drawing.
  KaResult setBlockTableRecordId(const KaDbObjectId& id);
  // Adds this object to the extension dictionary of its block (made when missing); id gets the new id.
  KaResult postToDb(KaDbObjectId& id);
  // Takes this object's entry out of its block's extension dictionary; the object itself stays.
  KaResult eraseFromDb();

  TypeOfCoordinates coordinateType() const;
  KaResult setCoordinateType(TypeOfCoordinates type);
  KaGePoint3d designPoint() const;
  KaResult setDesignPoint(const KaGePoint3d& point);
  KaGePoint3d referencePoint() const;
  KaResult setReferencePoint(const KaGePoint3d& point);

  // Drawing units to metres. Setting a scale forgets the units; setting units sets their scale.
  double horizontalUnitScale() const;
  KaResult setHorizontalUnitScale(double scale);
  KaDb::UnitsValue horizontalUnits() const;
  KaResult setHorizontalUnits(KaDb::UnitsValue units);
  double verticalUnitScale() const;
  KaResult setVerticalUnitScale(double scale);
  KaDb::UnitsValue verticalUnits() const;
  KaResult setVerticalUnits(KaDb::UnitsValue units);

  // Kept normalised; a zero vector is refused with 5.
  KaGeVector3d upDirection() const;
  KaResult setUpDirection(const KaGeVector3d& up);
  KaGeVector2d northDirectionVector() const;
  KaResult setNorthDirectionVector(const KaGeVector2d& north);
  // Radians from the north vector to the Y axis, counter-clockwise.
  double northDirection() const;

  ScaleEstimationMethod scaleEstimationMethod() const;
  KaResult setScaleEstimationMethod(ScaleEstimationMethod method);
  double scaleFactor() const;
  KaResult setScaleFactor(double factor);
  bool doSeaLevelCorrection() const;
  KaResult setDoSeaLevelCorrection(bool on);
  double seaLevelElevation() const;
  KaResult setSeaLevelElevation(double elevation);
  double coordinateProjectionRadius() const;
  KaResult setCoordinateProjectionRadius(double radius);

  KaString coordinateSystem() const;
  // Changes the system and all derived from it through the geographic module: 3 without it.
  KaResult setCoordinateSystem(const KaString& text);
  KaString geoRSSTag() const;
  KaResult setGeoRSSTag(const KaString& tag);
  KaString observationFrom() const;
  KaResult setObservationFrom(const KaString& text);
  KaString observationTo() const;
  KaResult setObservationTo(const KaString& text);
  KaString observationCoverage() const;
  KaResult setObservationCoverage(const KaString& text);

  // Point pairs: a grid point of the coordinate system and its longitude/latitude.
  int numMeshPoints() const;
  KaResult getMeshPointMap(int index, KaGePoint2d& source, KaGePoint2d& destination) const;
  KaResult getMeshPointMaps(KaArray<KaGePoint2d>& sources, KaArray<KaGePoint2d>& destinations) const;
  KaResult addMeshPointMap(int index, const KaGePoint2d& source, const KaGePoint2d& destination);
  KaResult setMeshPointMaps(const KaArray<KaGePoint2d>& sources, const KaArray<KaGePoint2d>& destinations);
  KaResult resetMeshPointMaps();
  int numMeshFaces() const;
  KaResult getMeshFace(int index, KaInt32& a, KaInt32& b, KaInt32& c) const;
  // 145 for a negative index; an index past the faces appends.
  KaResult addMeshFace(int index, KaInt32 a, KaInt32 b, KaInt32 c);

  // Recomputes the matrices, the interpolation mesh and the transformers from the stored fields.
  KaResult updateTransformationMatrix();
  KaGeMatrix3d getMatrixToLLA() const;
  KaGeMatrix3d getMatrixFromLLA() const;
  KaGeMatrix3d getMatrixLocalToLLA() const;
  KaGeMatrix3d getMatrixLocalFromLLA() const;
  // Through the mesh built by the last updateTransformationMatrix; 5 when no face holds the point.
  KaResult meshTransformToLLA(const KaGePoint2d& point, KaGePoint2d& result) const;
  KaResult meshTransformFromLLA(const KaGePoint2d& point, KaGePoint2d& result) const;
  // 420 while no transformer has been made.
  KaResult getSimpleTransformerToLLA(KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& transformer) const;
  KaResult getSimpleTransformerFromLLA(KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& transformer) const;
  // Through the geographic module's extension: 3 without it.
  KaResult transformToLonLatAlt(const KaGePoint3d& point, KaGePoint3d& lla) const;
  KaResult transformToLonLatAlt(double x, double y, double z, double& lon, double& lat, double& alt) const;
  KaResult transformFromLonLatAlt(const KaGePoint3d& lla, KaGePoint3d& point) const;
  KaResult transformFromLonLatAlt(double lon, double lat, double alt, double& x, double& y, double& z) const;

  // Through this object's setters; KaError 4 for a source that is no geographic data object.
  void copyFrom(const KaRxObject* pSource) override;
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbGeoDataPtr = KaSmartPtr<KaDbGeoData>;

// The drawing's geographic data object: 122 without a drawing, 26 when there is none.
KA_EXPORT KaResult kadbGetGeoDataObjId(KaDbDatabase* pDb, KaDbObjectId& id);
// Where the other drawing's design point lands in the host drawing, the turn between their north
// directions and the scale from the other's units to the host's.
KA_EXPORT KaResult kadbGetGeoDataTransform(KaDbDatabase* pHost, KaDbDatabase* pOther, KaGePoint3d& point,
                                           double& rotation, double& scale);
// The factor from one drawing unit to another; unitless counts as metres.
KA_EXPORT double kadbGetUnitsConversion(KaDb::UnitsValue from, KaDb::UnitsValue to);

#endif
