#ifndef KA_DB_ENTITY_IMPL_H
#define KA_DB_ENTITY_IMPL_H

#include "KaBinaryData.h"
#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaDbDxfReadState.h"
#include "KaDbHeaderTypes.h"
#include "KaDbObjectImpl.h"
#include "KaDbPlotStyleRef.h"
#include "KaDbRarePart.h"
#include "KaEntityStub.h"
#include "KaGeVector3d.h"
#include "KaGiMapper.h"
#include "KaDbObjectContextDataManager.h"
#include "KaRefCounter.h"
#include "KaSharedPtr.h"

#include <memory>
#include <utility>

class KaBitBinaryData;
class KaDbEntity;
class KaDbDxfFiler;
class KaDbFiler;
class KaGeMatrix3d;

// The state every entity shares. Records of entity classes derive from it.
class KA_EXPORT KaDbEntityImpl : public KaDbPlotStyleRef<KaDbObjectImpl>
{
public:
  // Entity flag bits: 0-4 persistent, 5-7 caches.
  enum EntityFlags : KaUInt8
  {
    kNoReceiveShadows = 0x01,
    kNoCastShadows = 0x02,
    kInvisible = 0x04,
    kMaterialMask = 0x18,
    kMapperCacheValid = 0x20,
    kDgnLsLookedUp = 0x40,
    kHasDgnLs = 0x80,
    kPersistentFlags = 0x1F,
  };
  // Which common properties were set explicitly (setDatabaseDefaults leaves them alone); bit 0 is the
  // temporary invisibility.
  enum PropertiesSet : KaUInt8
  {
    kTempInvisible = 0x01,
    kLinetypeScaleSet = 0x02,
    kColorSet = 0x04,
    kTransparencySet = 0x08,
    kLineWeightSet = 0x10,
    kPlotStyleSet = 0x20,
    kThicknessSet = 0x40,
    kAllSetFromFile = 0x7E,
    // Not a property: group 67 as read (paperSpaceAsRead), kept here to spare the record a field.
    kPaperSpaceAsRead = 0x80,
  };
  static constexpr KaInt8 kByLayerLineWeightIndex = 29;

  // A mapper shared by count between the entity's cache and its readers; freed with its last reference.
  class GiMapperTObj
  {
  public:
    void addRef() { ++m_refs; }
    void release()
    {
      if (--m_refs == 0)
        delete this;
    }
    KaGiMapper* giMapperPtr() { return &m_mapper; }

  private:
    KaGiMapper m_mapper;
    KaRefCounter m_refs{0};
  };
  // A counted reference to a mapper holder.
  class MapperRef
  {
  public:
    MapperRef() = default;
    explicit MapperRef(GiMapperTObj* p) : m_p(p)
    {
      if (m_p)
        m_p->addRef();
    }
    MapperRef(const MapperRef& other) : MapperRef(other.m_p) {}
    MapperRef& operator=(const MapperRef& other)
    {
      MapperRef copy(other);
      std::swap(m_p, copy.m_p);
      return *this;
    }
    ~MapperRef()
    {
      if (m_p)
        m_p->release();
    }
    const KaGiMapper* get() const { return m_p ? m_p->giMapperPtr() : nullptr; }
    bool isNull() const { return m_p == nullptr; }

  private:
    GiMapperTObj* m_p = nullptr;
  };

  KaDbEntityImpl();
  ~KaDbEntityImpl() override;

  static KaDbEntityImpl* getImpl(const KaDbEntity* pEntity);

  // ---- Resolving getters: a null field reads as the drawing's default, kept when it is of our drawing ----
  KaDbObjectId layerId();
  KaDbObjectId linetypeId() override;
  // A null material reads as the standard one its flags name; ByLayer's is never stored.
  KaDbObjectId materialId();
  KaString layerName();
  KaString linetypeName();
  KaString materialName();

  // ---- Record setters: no check, no undo (KaDbEntity's setters do those) ----
  virtual void setColorIndex(KaUInt16 index);
  virtual void setColor(const KaCmColor& color);
  virtual void setColorId(const KaDbObjectId& id);
  virtual void setLayer(const KaDbObjectId& id);
  void setLayerId(const KaDbObjectId& id) { m_layerId = id; }
  virtual double thickness() const { return 0.0; }
  virtual void setThickness(double) {}
  virtual void setPropertiesFrom(KaDbEntityImpl* pSource);
  virtual void setPlotStyleName(KaDb::PlotStyleNameType type, const KaDbObjectId& id);
  virtual void setLinetypeScale(double scale);
  virtual void setVisibility(bool visible);
  virtual void setLineWeight(KaDb::LineWeight weight);
  virtual void setMaterial(const KaDbObjectId& id);
  virtual void setVisualStyle(const KaDbObjectId& id, int type);
  virtual void setTransparency(const KaCmTransparency& transparency);
  virtual void correctTextCoding() {}
  // The material mapper of the extended data, decoded once until the entity changes; null for none.
  // With more than one thread running, the holder is stored before the cached bit is set.
  MapperRef materialMapper();
  // The mapper (null: none) into the extended data and the cache together.
  virtual void setMaterialMapper(const KaGiMapper* pMapper);
  virtual bool preferAnnotationDefaultContext() const { return false; }

  // ---- Annotative context data ----
  // A new, empty manager in place of the one the entity has.
  void createContextDataManager();
  KaDbObjectContextDataManager* contextDataManager() const
  {
    const Extras* p = extrasOrNull();
    return p ? p->contextData.get() : nullptr;
  }
  // The manager, made when missing from the data the extension dictionary holds (a file's stay).
  KaDbObjectContextDataManager* ensureContextDataManager(const KaDbObject* pObject);
  // A manager whose annotation-scale sub-manager holds data.
  bool isAnnotativeForRendering() const;
  // The data of the scale that applies now (model space: the collection's current context; a layout, not
  // while loading: CANNOSCALE), else the default, else the first, which becomes the default.
  KaDbObjectContextDataPtr getCurrentContextData(const KaDbObject* pObject) const;
  // After a load: one default data left (the last marked one when several may be, else the first of the
  // default's context), and the entity and its default data brought into step.
  void syncDefaultAnnotationContextData(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version,
                                        bool severalDefaults);
  void copyDefaultContext(KaDbObject* pObject);
  // An entity an older save put on a layer of one scale goes back to the layer it came from, with that
  // scale added through its class's context extension (when it has one and lacks the scale); a layer
  // whose scale is gone is brought back from erased, or the entity goes to layer "0".
  virtual void restoreAnnotativeLayer(KaDbObject* pObject, bool addContext);
  // Context data and the marker of extended data together.
  bool isAnnotative() const override;
  // Takes the values of a context data; the entity base has none to take.
  virtual void copyFromContextData(KaDbObject* pObject, KaDbObjectContextData* pData,
                                   KaDbObjectContextData* pDefault);
  // The annotation-scale data of an entity follow a transform the entity is about to take: its classes'
  // transforms call this before they change the entity (block references move their data themselves).
  static void transformContextData(KaDbEntity* pEntity, const KaGeMatrix3d& xform);

  // An entity a file version cannot hold as its pieces (the entity module's): several go into a new "*X"
  // block and an insert of it takes the entity's place (handed over) or is the answer; one piece takes
  // the entity's identity (null answer) or is the answer; none erases an entity open for write. A break
  // the module refuses throws its result and leaves the entity as it was. 122 where a database is needed.
  static KaDbObjectPtr BreakToBlock(KaDbEntity* pEntity, KaDb::DwgVersion version, bool handOver);

  // Stored graphics.
  virtual KaUInt8* getGrDataBuffer(KaUInt32 size);
  virtual const KaUInt8* getGrData(KaUInt32& length) const;
  // The entity's drawing in the stored form for the version, as the file module "XV_DbIO" records it
  // (loaded by name, not silently). Throws what the module or its loading throws; data is then empty.
  virtual void createGrData(const KaDbEntity* pEntity, KaBitBinaryData& data, KaDb::DwgVersion version) const;
  // The graphics a file save writes for the entity: those it carries; else, for an entity of a class the
  // drawing lists that has no fixed DWG type and is no proxy, those made into made for the version; else
  // none. A drawing the module cannot make gives none: the entity's own data is saved all the same.
  static const KaBinaryData& grDataToSave(const KaDbEntity* pEntity, KaDb::DwgVersion version, KaBitBinaryData& made);

  // ---- Flags ----
  void setInvisible(bool on) { setEntityFlag(kInvisible, on); }
  bool isInvisible() const { return (m_entityFlags & kInvisible) != 0; }
  void setTempInvisible(bool on) { m_propertiesSet = on ? (m_propertiesSet | kTempInvisible) : (m_propertiesSet & ~kTempInvisible); }
  bool isTempInvisible() const { return (m_propertiesSet & kTempInvisible) != 0; }
  bool castShadows() const { return (m_entityFlags & kNoCastShadows) == 0; }
  void setCastShadows(bool on) { setEntityFlag(kNoCastShadows, !on); }
  bool receiveShadows() const { return (m_entityFlags & kNoReceiveShadows) == 0; }
  void setReceiveShadows(bool on) { setEntityFlag(kNoReceiveShadows, !on); }
  KaUInt8 shadowsFlags() const { return m_entityFlags & 0x03; }
  void setShadowsFlags(KaUInt8 flags) { m_entityFlags = static_cast<KaUInt8>((m_entityFlags & ~0x03) | (flags & 0x03)); }
  // 0 ByLayer, 1 ByBlock, 2 Global, 3 by id.
  KaUInt8 materialFlags() const { return (m_entityFlags & kMaterialMask) >> 3; }
  void setMaterialFlags(KaUInt8 flags) { m_entityFlags = static_cast<KaUInt8>((m_entityFlags & ~kMaterialMask) | ((flags & 3) << 3)); }
  KaDb::PlotStyleNameType plotStyleNameType() const
  {
    return m_plotStyleNameType < 0 ? KaDb::kPlotStyleNameByLayer : static_cast<KaDb::PlotStyleNameType>(m_plotStyleNameType);
  }
  void setPlotStyleNameType(KaDb::PlotStyleNameType type)
  {
    m_plotStyleNameType = static_cast<KaInt8>(type);
    m_propertiesSet |= kPlotStyleSet;
  }
  bool hasByLayerMaterial();
  bool hasByBlockMaterial();
  bool hasGlobalMaterial();
  bool hasLinetypeByLayer();
  bool hasLinetypeByBlock();
  bool hasLinetypeContinuous();
  const KaDbObjectId& visualStyleId(int type) const;
  // The stored id of a type, without the checks and overrides of setVisualStyle.
  void setVisualStyleId(int type, const KaDbObjectId& id);

  // ---- Links of R2000 and older files ----
  void attachEntityStub(const KaDbObjectId& previous, const KaDbObjectId& next);
  // Links to the handles either side of the entity's own, both in the drawing when it was read: the tree
  // keeps every handle it had, so they are found there again when asked.
  void attachAdjacentLinks() { m_pStub.reset(KaEntityStub::adjacentMark()); }
  void attachEntityStub(KaEntityStub::Owner pStub) { m_pStub = std::move(pStub); }
  KaEntityStub::Owner detachEntityStub() { return std::move(m_pStub); }
  bool hasLinks() const { return m_pStub != nullptr; }
  bool hasAdjacentLinks() const { return m_pStub.get() == KaEntityStub::adjacentMark(); }
  // False (and both null) when the entity has no links.
  bool entityLinks(KaDbObjectId& previous, KaDbObjectId& next) const;
  // The links of a detached record (see detachEntityStub) of the entity with the id given.
  static void linksOf(const KaEntityStub* pStub, const KaDbObjectId& own, KaDbObjectId& previous, KaDbObjectId& next);
  // The neighbours in the old-format chain; null for a null entity or one without links.
  static KaDbObjectId getNextEntId(const KaDbEntity* pEntity);
  static KaDbObjectId getPrevEntId(const KaDbEntity* pEntity);

  // ---- Overrides of the object record ----
  void setModified(bool modified) override;
  bool subErasePermanently() override { return m_pStub == nullptr; }
  bool isEntity() const override { return true; }
  void audit(KaDbAuditInfo* pAudit) override;
  // Round-trip sections of the "ACAD" extended data for DWG versions that cannot hold a property.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  using KaDbObjectImpl::composeForLoad;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  // One common group of DXF; false for a group that is not one of them (R12 readers of entity classes
  // hand their groups here first).
  bool dxfReadCommon(KaDbDxfFiler* pFiler, int groupCode, KaBinaryData* pGraphics);
  // Group 8: the layer of the name, or (when the drawing does not have it yet) a resolver that finds
  // or makes it once the file is read.
  void readLayerName(KaDbDxfFiler* pFiler, const KaString& name);
  // Group 6: the linetype of the name; a name the drawing lacks gives ByLayer, reported.
  void setLinetypeWithCheck(KaDbFiler* pFiler, const KaString& name);
  // Groups 430: the colour object of the key, once the file is read.
  void readColorName(KaDbDxfFiler* pFiler, const KaString& key);

  // ---- The plane of a planar entity ----
  // Nearly every entity of a drawing lies flat in the XY plane: its normal, thickness, elevation and
  // constant width (a lightweight polyline's) are kept apart, only while one is not the default. The
  // defaults are compared by bits: a -0.0 read is kept and written back as read.
  struct Planar
  {
    KaGeVector3d normal{0.0, 0.0, 1.0};
    double thickness = 0.0;
    double elevation = 0.0;
    double constantWidth = 0.0;

    static bool isZero(double v) { return kaSameBits(v, 0.0); }
    static bool isZAxis(const KaGeVector3d& v) { return isZero(v.x) && isZero(v.y) && kaSameBits(v.z, 1.0); }
    bool isDefault() const { return isZAxis(normal) && isZero(thickness) && isZero(elevation) && isZero(constantWidth); }
  };
  // Null while every part is the default.
  const Planar* planar() const
  {
    const Extras* p = extrasOrNull();
    return p ? p->plane.get() : nullptr;
  }
  // The parts, the defaults included.
  Planar planeOrDefaults() const
  {
    const Planar* p = planar();
    return p ? *p : Planar();
  }
  double planeThickness() const { const Planar* p = planar(); return p ? p->thickness : 0.0; }
  KaGeVector3d planeNormal() const { const Planar* p = planar(); return p ? p->normal : KaGeVector3d(0.0, 0.0, 1.0); }
  double planeElevation() const { const Planar* p = planar(); return p ? p->elevation : 0.0; }
  double planeConstantWidth() const { const Planar* p = planar(); return p ? p->constantWidth : 0.0; }
  void setPlaneThickness(double v)
  {
    changePlane(!Planar::isZero(v), [&](Planar& plane) { plane.thickness = v; });
  }
  void setPlaneNormal(const KaGeVector3d& v)
  {
    changePlane(!Planar::isZAxis(v), [&](Planar& plane) { plane.normal = v; });
  }
  void setPlaneElevation(double v)
  {
    changePlane(!Planar::isZero(v), [&](Planar& plane) { plane.elevation = v; });
  }
  void setPlaneConstantWidth(double v)
  {
    changePlane(!Planar::isZero(v), [&](Planar& plane) { plane.constantWidth = v; });
  }
  // All parts at once.
  void setPlanar(const Planar& value)
  {
    changePlane(!value.isDefault(), [&](Planar& plane) { plane = value; });
  }

  // The linetype scale: 1 for nearly every entity, which keeps it out of the record.
  double linetypeScale() const { return extraOr(&Extras::linetypeScale, 1.0); }
  void storeLinetypeScale(double scale) { storeExtra(&Extras::linetypeScale, scale, !kaSameBits(scale, 1.0)); }

  // The material id as stored; null for nearly every entity (ByLayer, or the material flags say which
  // standard material), which keeps it out of the record.
  KaDbObjectId storedMaterialId() const { return extraOr(&Extras::materialId, KaDbObjectId()); }
  void setMaterialId(const KaDbObjectId& id) { storeExtra(&Extras::materialId, id, !id.isNull()); }

  // Fields after the plot style and linetype ids of KaDbPlotStyleRef, in an order that leaves no padding:
  // the record is repeated for every entity of a drawing.
  KaCmEntityColor m_color{KaCmEntityColor::kByLayer};
  KaInt8 m_lineWeightIndex = kByLayerLineWeightIndex;
  KaInt8 m_plotStyleNameType = 0;
  KaUInt8 m_entityFlags = 0;
  KaUInt8 m_propertiesSet = 0;
  KaDbObjectId m_layerId;
  KaEntityStub::Owner m_pStub; // one owner: a shared pointer would take twice the room
  // Group 67 as read: where paper space is not known by its block record yet, it says where the
  // entity is.
  // A file read sets every property explicitly (group 67 as read stays).
  void setAllPropertiesSetFromFile() { m_propertiesSet = static_cast<KaUInt8>(kAllSetFromFile | (m_propertiesSet & kPaperSpaceAsRead)); }
  bool paperSpaceAsRead() const { return (m_propertiesSet & kPaperSpaceAsRead) != 0; }
  void setPaperSpaceAsRead(bool on)
  {
    m_propertiesSet = static_cast<KaUInt8>(on ? (m_propertiesSet | kPaperSpaceAsRead) : (m_propertiesSet & ~kPaperSpaceAsRead));
  }
  // The transparency as stored (no flag set); by layer for most entities, which keeps it out of the record.
  KaCmTransparency transparency() const { return extraOr(&Extras::transparency, KaCmTransparency()); }
  void storeTransparency(const KaCmTransparency& transparency)
  {
    storeExtra(&Extras::transparency, transparency, !transparency.isByLayer());
  }
  void storeTransparencyBits(KaUInt32 bits)
  {
    KaCmTransparency transparency;
    transparency.serializeIn(bits);
    storeTransparency(transparency);
  }
  // The read state of the entity level (its marker read, the object being read) while its DXF groups are
  // read: kept apart from the record, which would carry it for every entity of a drawing. The default
  // state removes it.
  KaDbDxfReadState dxfReadState() const;
  void setDxfReadState(const KaDbDxfReadState& state);
  // The same as setting the section of the state read (0 or more), in one look-up: at the level's marker.
  void setDxfReadSection(int section);
  // The layer name read while the drawing has no layer table, and the linetype name read while it has no
  // linetype table: written back as read. Empty when there is none.
  const KaString& carriedLayerName() const;
  const KaString& carriedLinetypeName() const;
  void setCarriedLayerName(const KaString& name);
  void setCarriedLinetypeName(const KaString& name);
  // The colour object of a named colour (DBCOLOR); null for the others.
  const KaDbObjectId& colorObjectId() const;
  void setColorObjectId(const KaDbObjectId& id);
  // The stored graphics (a proxy's picture); empty for most entities.
  const KaBinaryData& grData() const;
  KaBinaryData& grDataForWrite() { return extras().grData; }
  // The groups 310 collected by dxfReadData become the stored graphics.
  void takeDxfGraphics();

private:
  // What few entities have, apart from the record (made when one of them is first set, kept till the
  // record goes): a linetype scale other than 1, the plane of a planar entity off its default, carried
  // names, visual styles, a material id, annotative context data, a colour object, a transparency other
  // than by layer, stored graphics, the groups 310 collected while the DXF groups are read and the
  // decoded material mapper. Held by the object's side record, which has room for it: the entity record
  // keeps no pointer of its own.
  struct Extras : KaDbObjectImpl::Side::Extension
  {
    ~Extras() override
    {
      if (pMapper)
        pMapper->release();
    }
    KaCmTransparency transparency;
    double linetypeScale = 1.0;
    KaDbRarePart<Planar> plane;
    KaString carriedLayer;
    KaString carriedLinetype;
    KaDbObjectId visualStyleIds[3];
    KaDbObjectId colorId;
    KaDbObjectId materialId;
    std::unique_ptr<KaDbObjectContextDataManager> contextData;
    KaBinaryData grData;
    KaBinaryData dxfGraphics;
    // Valid while kMapperCacheValid is set; holds one reference.
    GiMapperTObj* pMapper = nullptr;
  };
  Extras* extrasOrNull() const { return static_cast<Extras*>(sideExtension()); }
  Extras& extras()
  {
    Extras* p = extrasOrNull();
    if (!p)
    {
      p = new Extras;
      setSideExtension(p);
    }
    return *p;
  }
  // A value kept in the extras, or the one it stands for where the entity has none.
  template <class T>
  [[gnu::always_inline]] T extraOr(T Extras::*field, T whenNone) const
  {
    const Extras* p = extrasOrNull();
    return p ? p->*field : whenNone;
  }
  // The extras are made only for a value off its default; once made, they keep every value set.
  template <class T>
  [[gnu::always_inline]] void storeExtra(T Extras::*field, const T& value, bool offDefault)
  {
    if (extrasOrNull() || offDefault)
      extras().*field = value;
  }
  // The extras are made only for a plane part that is made.
  template <class Write>
  void changePlane(bool offDefault, Write write)
  {
    if (planar() || offDefault)
      extras().plane.change(true, write);
  }
  // The decoded material mapper; null for none or while not decoded.
  GiMapperTObj* cachedMapper() const { return extraOr<GiMapperTObj*>(&Extras::pMapper, nullptr); }

  void setEntityFlag(KaUInt8 bit, bool on)
  {
    m_entityFlags = static_cast<KaUInt8>(on ? (m_entityFlags | bit) : (m_entityFlags & ~bit));
  }
};

// A new, empty context data manager for the entity (the entity classes that are annotative call it).
KA_EXPORT void kadbCreateContextDataManagerForEntity(KaDbEntity* pEntity);

#endif
