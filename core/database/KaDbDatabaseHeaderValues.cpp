/*
 * Gives the database its typed access to the header values of a drawing. The getters mostly read
 * the implementation object directly, while the public setters follow one path: compare and
 * validate, announce, record the old value for undo, store, announce again. Undo runs that path
 * backwards: replayHeaderUndo reads back what a setter recorded and calls the same public setter.
 * The values tied to something else, such as TILEMODE with the current layout, CANNOSCALE with the
 * space and TEXTSIZE with the text style, have hand-written code. The kaDbSet functions step
 * around the path and store directly.
 */
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbUtils.h"
#include "KaDbAuditInfo.h"
#include "KaDbHostAppServices.h"
#include "KaDbDatabaseInternal.h"
#include "KaDbHeaderValueProtocol.h"
#include "KaDbLayoutSwitch.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaSysVarValidator.h"
#include "KaDbDictionary.h"
#include "KaDbEntitiesModule.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaDbSymbolTableAccess.h"

#include <cmath>

using KaDbDatabaseInternal::waitsFor;

namespace
{
// The six orthographic views must be consecutive enumerators from kTopView to kRightView for this
// range test to hold. The four switches below depend on it, because their default branch stands
// for the right view alone.
void checkOrthoView(KaDb::OrthographicView view)
{
  if (view < KaDb::kTopView || view > KaDb::kRightView)
    throw KaError(eInvalidInput);
}
} // namespace

// Reads the origin of one view from six separate header variables. A value outside the six views
// throws eInvalidInput before anything is read.
KaGePoint3d KaDbDatabase::getUCSBASEORG(KaDb::OrthographicView view) const
{
  checkOrthoView(view);
  switch (view)
  {
  case KaDb::kTopView:
    return m_pDbImpl->getUCSORGTOP();
  case KaDb::kBottomView:
    return m_pDbImpl->getUCSORGBOTTOM();
  case KaDb::kFrontView:
    return m_pDbImpl->getUCSORGFRONT();
  case KaDb::kBackView:
    return m_pDbImpl->getUCSORGBACK();
  case KaDb::kLeftView:
    return m_pDbImpl->getUCSORGLEFT();
  default:
    return m_pDbImpl->getUCSORGRIGHT();
  }
}

KaGePoint3d KaDbDatabase::getPUCSBASEORG(KaDb::OrthographicView view) const
{
  checkOrthoView(view);
  switch (view)
  {
  case KaDb::kTopView:
    return m_pDbImpl->getPUCSORGTOP();
  case KaDb::kBottomView:
    return m_pDbImpl->getPUCSORGBOTTOM();
  case KaDb::kFrontView:
    return m_pDbImpl->getPUCSORGFRONT();
  case KaDb::kBackView:
    return m_pDbImpl->getPUCSORGBACK();
  case KaDb::kLeftView:
    return m_pDbImpl->getPUCSORGLEFT();
  default:
    return m_pDbImpl->getPUCSORGRIGHT();
  }
}

// Unlike the getter, this goes through the database's own setter of the chosen variable and not to
// the implementation object, so whatever that setter does around the store happens here too.
void KaDbDatabase::setUCSBASEORG(KaDb::OrthographicView view, const KaGePoint3d& origin)
{
  checkOrthoView(view);
  switch (view)
  {
  case KaDb::kTopView:
    return setUCSORGTOP(origin);
  case KaDb::kBottomView:
    return setUCSORGBOTTOM(origin);
  case KaDb::kFrontView:
    return setUCSORGFRONT(origin);
  case KaDb::kBackView:
    return setUCSORGBACK(origin);
  case KaDb::kLeftView:
    return setUCSORGLEFT(origin);
  default:
    return setUCSORGRIGHT(origin);
  }
}

void KaDbDatabase::setPUCSBASEORG(KaDb::OrthographicView view, const KaGePoint3d& origin)
{
  checkOrthoView(view);
  switch (view)
  {
  case KaDb::kTopView:
    return setPUCSORGTOP(origin);
  case KaDb::kBottomView:
    return setPUCSORGBOTTOM(origin);
  case KaDb::kFrontView:
    return setPUCSORGFRONT(origin);
  case KaDb::kBackView:
    return setPUCSORGBACK(origin);
  case KaDb::kLeftView:
    return setPUCSORGLEFT(origin);
  default:
    return setPUCSORGRIGHT(origin);
  }
}

KaDbObjectId KaDbDatabase::tablestyle()
{
  // Must come before the read, so that the id returned is the one the verification leaves behind.
  // It takes the database as non-const, which is why this getter cannot be const.
  kadbVerifyDefTableStyle(this);
  return m_pDbImpl->getCTABLESTYLE();
}

void KaDbDatabase::setTablestyle(const KaDbObjectId& id)
{
  setCTABLESTYLE(id);
}

KaDbObjectId KaDbDatabase::mleaderstyle()
{
  kadbVerifyDefMLeaderStyle(this);
  return m_pDbImpl->getCMLEADERSTYLE();
}

namespace
{
// Whether the object is a multileader style (by the class name "AcDbMLeaderStyle", which the entity
// module registers), with what the header needs of it. An id that does not open is none.
bool mleaderStyleOf(KaDbDatabase* pDb, const KaDbObjectId& id, bool& annotative, double& scale)
{
  // Dismissed before any lookup: without the entity module there is no such class to compare with.
  if (id.isNull() || pDb->usingCoreOnly())
    return false;
  KaRxDictionary* pClasses = karxClassDictionary();
  // The class is found by name at run time, so this code needs no declaration of it from the
  // entity module. When it is not registered, no object can be a multileader style and the answer
  // is false.
  auto* pClass = pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(L"AcDbMLeaderStyle")).get()) : nullptr;
  if (!pClass)
    return false;
  KaDbObjectPtr pStyle;
  // An id that fails to open counts as no style instead of failing the caller, because both
  // callers only want to know whether there is a style to read a scale from.
  try
  {
    pStyle = id.openObject(KaDb::kForRead);
  }
  catch (const KaError&)
  {
    return false;
  }
  if (pStyle.isNull() || !pStyle->isKindOf(pClass))
    return false;
  // The outputs are filled here alone. On every earlier false return they keep the values the
  // caller gave them, so callers test the result before using them.
  return KaDbEntitiesModule::load()->mleaderStyleScale(pStyle.get(), annotative, scale);
}
} // namespace

void KaDbDatabase::setMLeaderstyle(const KaDbObjectId& id)
{
  // Written out by hand in the same shape as the generated setters: name, undo opcode, validation,
  // read, store and the two notifications. It is static, so it is built at the first call and
  // shared by all databases, which is why each function in it is handed the database or its
  // implementation. Setting the style this way leaves MLEADERSCALE alone; setCMLEADERSTYLE adds
  // that step.
  static const KaDbHeaderValueProtocol::Variable<KaDbObjectId> variable{
      L"CMLEADERSTYLE",
      KaDbHeaderVariables::opcode(KaDbHeaderVariables::Id::kCMLEADERSTYLE),
      [](KaDbDatabase* pDb, const KaDbObjectId& value) {
        KaSysVarValidator<KaDbObjectId>(pDb, L"CMLEADERSTYLE", value).ValidateMLeaderStyle();
      },
      [](const KaDbDatabaseImpl* pImpl) { return pImpl->getCMLEADERSTYLE(); },
      [](KaDbDatabaseImpl* pImpl, KaDbObjectId&& value) { pImpl->setCMLEADERSTYLE(std::move(value)); },
      &KaDbDatabaseImpl::fire_headerSysVar_CMLEADERSTYLE_WillChange,
      &KaDbDatabaseImpl::fire_headerSysVar_CMLEADERSTYLE_Changed};
  KaDbHeaderValueProtocol::change(this, variable, KaDbObjectId(id), false);
}

// The style is stored and recorded first; a scale the MLEADERSCALE check refuses fails after that.
void KaDbDatabase::setCMLEADERSTYLE(KaDbObjectId value)
{
  setMLeaderstyle(value);
  bool annotative = false;
  double scale = 1.0;
  // An annotative style puts 0 into MLEADERSCALE whatever its own scale is; a plain style with
  // scale 2.5 puts 2.5. An id that is no multileader style leaves MLEADERSCALE as it was.
  if (mleaderStyleOf(this, value, annotative, scale))
    setMLEADERSCALE(annotative ? 0.0 : scale);
}

KaDbObjectId KaDbDatabase::detailViewStyle() const
{
  return m_pDbImpl->getCVIEWDETAILSTYLE();
}

void KaDbDatabase::setDetailViewStyle(const KaDbObjectId& id)
{
  setCVIEWDETAILSTYLE(id);
}

KaDbObjectId KaDbDatabase::sectionViewStyle() const
{
  return m_pDbImpl->getCVIEWSECTIONSTYLE();
}

void KaDbDatabase::setSectionViewStyle(const KaDbObjectId& id)
{
  setCVIEWSECTIONSTYLE(id);
}

// Rounds to the closer of the two neighbouring standard weights, and upwards from the exact
// middle. Between 5 and 9 the limit is (5 + 9 + 1) / 2 = 7, so 6 gives 5 and 7 gives 9. Between 0
// and 5 it is 3, so 2 gives 0 and 3 gives 5. A weight that is itself standard comes back
// unchanged.
KaDb::LineWeight KaDbDatabase::getNearestLineWeight(int weight)
{
  // Indexes 0 to 23 of the one-byte lineweight index are the standard lineweights in ascending order.
  constexpr signed char kLast = 23;
  // Negative input ends here as well, so the special by-layer, by-block and default values do not
  // survive this function if they are negative.
  if (weight <= 0)
    return KaDbUtils::lineWeightByIndex(0);
  if (weight >= KaDbUtils::lineWeightByIndex(kLast))
    return KaDbUtils::lineWeightByIndex(kLast);
  // The two returns above leave a weight strictly between the first and last entries. The search
  // therefore stops at index 23 at the latest, and index i - 1 is never below 0.
  signed char i = 1;
  while (KaDbUtils::lineWeightByIndex(i) < weight)
    ++i;
  const int entry = KaDbUtils::lineWeightByIndex(i);
  const int before = KaDbUtils::lineWeightByIndex(static_cast<signed char>(i - 1));
  return weight < (before + entry + 1) / 2 ? static_cast<KaDb::LineWeight>(before)
                                           : static_cast<KaDb::LineWeight>(entry);
}

// Accepts exact matches only: the three special values or one of the 24 table entries. A weight
// between two entries is refused here, although getNearestLineWeight would round it.
bool KaDbDatabase::isValidLineWeight(int weight)
{
  if (weight == KaDb::kLnWtByLayer || weight == KaDb::kLnWtByBlock || weight == KaDb::kLnWtByLwDefault)
    return true;
  for (signed char i = 0; i <= 23; ++i)
    if (KaDbUtils::lineWeightByIndex(i) == weight)
      return true;
  return false;
}

// Reports a linetype that is missing and, when fix is set, adds it to the table and returns the
// new record's id. Without fix the result is a null id. The audit info may be null, and the repair
// is then made without a report.
KaDbObjectId KaDbDatabase::missingLineType(KaDbAuditInfo* pAuditInfo, bool fix, KaDbHostAppServices* pHostApp,
                                           KaDbObject* pLinetypeTable, const KaString& name, const KaString& comment)
{
  // Refused before the report, so that no repair is counted that cannot be made.
  if (fix && !pLinetypeTable)
    throw KaError(eNullObjectPointer);
  if (pAuditInfo)
  {
    pAuditInfo->errorsFound(1);
    // Without host services there is no message text, so the bare linetype name is reported.
    const KaString value = pHostApp ? pHostApp->formatMessage(524, name.c_str()) : name;
    const KaString created = pHostApp ? pHostApp->formatMessage(581) : KaString();
    pAuditInfo->printError(pLinetypeTable, value, KaString(), created);
  }
  if (!fix)
    return KaDbObjectId();
  const KaDbObjectId id = kadbSymbolTableAccessFor(L"missingLineType")
                              .addStandardRecord(pLinetypeTable, name, comment);
  // Counted only after the record has been added: if adding it throws, the problem stays counted
  // as found but not as fixed.
  if (pAuditInfo)
    pAuditInfo->errorsFixed(1);
  return id;
}

namespace
{
// Common entry of the kaDbSet functions and resetTimes. They write to the implementation object,
// so the validation, undo record and notifications of the public setters do not take place. A null
// database throws eNoDatabase.
KaDbDatabaseImpl* rawImpl(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaDbDatabaseImpl::getImpl(pDb);
}
} // namespace

void kaDbSetDWGCODEPAGE(KaDbDatabase* pDb, KaCodePageId value)
{
  rawImpl(pDb)->setDWGCODEPAGE(value);
}

void kaDbSetTDUCREATE(KaDbDatabase* pDb, const KaDbDate& value)
{
  rawImpl(pDb)->setTDUCREATE(value);
}

void kaDbSetTDUUPDATE(KaDbDatabase* pDb, const KaDbDate& value)
{
  rawImpl(pDb)->setTDUUPDATE(value);
}

void kaDbSetTDINDWG(KaDbDatabase* pDb, const KaDbDate& value)
{
  rawImpl(pDb)->setTDINDWG(value);
}

void kaDbSetTDUSRTIMER(KaDbDatabase* pDb, const KaDbDate& value)
{
  rawImpl(pDb)->setTDUSRTIMER(value);
}

// Sets the four time values from one reading of the clock, so they agree with each other: created
// at now, updated one millisecond later, and both running times at zero days and one millisecond.
// A second reading could put an unpredictable gap between the first two.
void KaDbDatabase::resetTimes()
{
  const KaDbDate now(KaTimeStamp::kInitUniversalTime);
  KaDbDate updated(now);
  updated.setJulianDate(now.julianDay(), now.msecsPastMidnight() + 1);
  KaDbDate timer(now);
  // The copy of now only supplies an object to overwrite: day 0 and 1 millisecond replace both of
  // its parts.
  timer.setJulianDate(0, 1);
  KaDbDatabaseImpl* pImpl = rawImpl(this);
  pImpl->setTDUCREATE(now);
  pImpl->setTDUUPDATE(updated);
  pImpl->setTDINDWG(timer);
  pImpl->setTDUSRTIMER(timer);
}

// Goes through the system variable lookup by name instead of a stored member; any nonzero number
// counts as true.
bool KaDbDatabase::getDIMANNO() const
{
  return getSysVar(KaString(L"DIMANNO"))->getInt16() != 0;
}

KaString KaDbDatabase::getCGEOCS() const
{
  return getSysVar(KaString(L"CGEOCS"))->getString();
}

void kaDbSetPSTYLEMODE(KaDbDatabase* pDb, bool value)
{
  rawImpl(pDb)->setPSTYLEMODE(value);
}

// The origin and the two axes of a UCS are three separate stores, and nothing here relates one to
// another, so a caller that changes the UCS must supply a matching set.
void kaDbSetUCSORG(KaDbDatabase* pDb, const KaGePoint3d& value)
{
  rawImpl(pDb)->setUCSORG(value);
}

void kaDbSetUCSXDIR(KaDbDatabase* pDb, const KaGeVector3d& value)
{
  rawImpl(pDb)->setUCSXDIR(value);
}

void kaDbSetUCSYDIR(KaDbDatabase* pDb, const KaGeVector3d& value)
{
  rawImpl(pDb)->setUCSYDIR(value);
}

void kaDbSetPUCSORG(KaDbDatabase* pDb, const KaGePoint3d& value)
{
  rawImpl(pDb)->setPUCSORG(value);
}

void kaDbSetPUCSXDIR(KaDbDatabase* pDb, const KaGeVector3d& value)
{
  rawImpl(pDb)->setPUCSXDIR(value);
}

void kaDbSetPUCSYDIR(KaDbDatabase* pDb, const KaGeVector3d& value)
{
  rawImpl(pDb)->setPUCSYDIR(value);
}

// ---- Typed header accessors ----

namespace
{
// Declared ahead because headerGet calls it with an argument that does not depend on the template
// parameters, so the name must be known where the template is defined.
KaDbAnnotationScalePtr spaceCannoscale(const KaDbDatabase* pDb);
void setSpaceCannoscale(KaDbDatabase* pDb, KaDbAnnotationScalePtr value);

// CANNOSCALE depends on the space: its getter and setter are written below; the others are the rows'.
template <KaDbHeaderVariables::Id id, class Raw>
auto headerGet(const KaDbDatabase* pDb, Raw raw)
{
  // The branch not taken is discarded at compile time. Each instance therefore deduces its own
  // return type, and the two branches need not agree on one.
  if constexpr (id == KaDbHeaderVariables::Id::kCANNOSCALE)
    return spaceCannoscale(pDb);
  else
    return raw();
}

template <KaDbHeaderVariables::Id id, class T>
void waitingSet(KaDbDatabase* pDb, T value, const wchar_t* name, const wchar_t* what)
{
  // For other variables nothing is stored: waitsFor is told which setter was called and what that
  // setter depends on.
  if constexpr (id == KaDbHeaderVariables::Id::kCANNOSCALE)
    setSpaceCannoscale(pDb, std::move(value));
  else
    waitsFor(name, what);
}
} // namespace

#define KA_DB_DEFINE_HEADER_GETTER(Name, Type, ...)                                                            \
  Type KaDbDatabase::get##Name() const                                                                         \
  {                                                                                                            \
    return headerGet<KaDbHeaderVariables::Id::k##Name>(this, [this] { return m_pDbImpl->get##Name(); });      \
  }
// Each row of the list becomes one getter, so a variable added to the list gets its getter without
// further code here.
KA_DB_HEADER_VARIABLES(KA_DB_DEFINE_HEADER_GETTER)
#undef KA_DB_DEFINE_HEADER_GETTER

#define KA_DB_HEADER_PROTOCOL_VARIABLE(Name, Type, Setter)                                                     \
  static const KaDbHeaderValueProtocol::Variable<Type> variable{                                              \
      L## #Name,                                                                                              \
      KaDbHeaderVariables::opcode(KaDbHeaderVariables::Id::k##Name),                                          \
      [](KaDbDatabase* pDb, const Type& value) { KaSysVarValidator<Type>(pDb, L## #Name, value).KA_HV_RULE(Setter); }, \
      [](const KaDbDatabaseImpl* pImpl) { return pImpl->get##Name(); },                                       \
      [](KaDbDatabaseImpl* pImpl, Type&& value) { pImpl->set##Name(std::move(value)); },                      \
      &KaDbDatabaseImpl::fire_headerSysVar_##Name##_WillChange,                                               \
      &KaDbDatabaseImpl::fire_headerSysVar_##Name##_Changed};

#define KA_DB_DEFINE_HEADER_SETTER(Name, Type, Imperial, Metric, Setter, ...)                                  \
  KA_HV_IF_PROTOCOL(Setter)(void KaDbDatabase::set##Name(Type value) {                                         \
    KA_DB_HEADER_PROTOCOL_VARIABLE(Name, Type, Setter)                                                          \
    KaDbHeaderValueProtocol::change(this, variable, std::move(value));                                         \
  })                                                                                                           \
  KA_HV_IF_WAITS(Setter)(void KaDbDatabase::set##Name(Type value) {                                           \
    waitingSet<KaDbHeaderVariables::Id::k##Name>(this, std::move(value), L"set" L## #Name, KA_HV_WAITS_FOR(Setter)); \
  })
KA_DB_HEADER_VARIABLES(KA_DB_DEFINE_HEADER_SETTER)
#undef KA_DB_DEFINE_HEADER_SETTER
#undef KA_DB_HEADER_PROTOCOL_VARIABLE

// ---- TILEMODE: the switch between the model layout and the paper-space block's layout ----

namespace
{
// The database whose TILEMODE setter is switching on this thread: the switch then stays silent.
thread_local const KaDbDatabase* t_settingTilemode = nullptr;
} // namespace

// Sends one half of the TILEMODE notification, before or after the change, to three audiences in a
// fixed order: the general header listeners, those of this variable, and the system variable
// events. A call for a database whose setter is running on this thread is dropped, because
// setTILEMODE sends both halves itself and listeners would otherwise hear of one change twice.
void kaDbAnnounceTILEMODE(KaDbDatabase* pDb, bool before)
{
  if (!pDb || t_settingTilemode == pDb)
    return;
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  const KaString name(L"TILEMODE");
  if (before)
  {
    pImpl->fire_headerSysVarWillChange(pDb, name);
    pImpl->fire_headerSysVar_TILEMODE_WillChange(pDb);
    KaDbHeaderValueProtocol::fireSysVarWillChange(pDb, name);
    return;
  }
  pImpl->fire_headerSysVarChanged(pDb, name);
  pImpl->fire_headerSysVar_TILEMODE_Changed(pDb);
  KaDbHeaderValueProtocol::fireSysVarChanged(pDb, name);
}

void KaDbDatabase::setTILEMODE(bool value)
{
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(this);
  // Setting the present value is no change, and a TRACEMODE of 2 makes the call do nothing.
  if (pImpl->getTILEMODE() == value || getTRACEMODE() == 2)
    return;
  const KaDbLayoutSwitch* pSwitch = kadbLayoutSwitch();
  // The pointer is used right after this, so waitsFor must not return.
  if (!pSwitch)
    waitsFor(L"setTILEMODE", L"the layouts (switching the current layout)");
  // A switch that cannot be made is refused before anyone hears of it.
  const KaDbObjectId layout = pSwitch->layoutFor(this, value);
  // Has to stand before t_settingTilemode is set; a moment later the same call would be dropped as
  // coming from within the switch.
  kaDbAnnounceTILEMODE(this, true);
  {
    // Remembers the previous pointer when it is created and puts it back when the block ends, also
    // when the switch throws. Restoring the old value instead of null keeps nesting right: if a
    // listener sets TILEMODE of a second database during the switch, the first one is still marked
    // afterwards.
    struct Setting
    {
      const KaDbDatabase* outer = t_settingTilemode;
      ~Setting() { t_settingTilemode = outer; }
    } setting;
    t_settingTilemode = this;
    // setCurrent is optional and preferred when present. The flag itself is not stored by this
    // setter, but left to the layout switch.
    if (pSwitch->setCurrent)
      pSwitch->setCurrent(this, layout);
    else
      pSwitch->switchTo(this, layout);
  }
  // Sent after the block has closed and the mark is gone, or it would be dropped.
  kaDbAnnounceTILEMODE(this, false);
}

// ---- CANNOSCALE: the model-space scale of the database, or the active viewport's in a layout ----

namespace
{
// Shared by the record written in kadbSetCannoscale and the case in replayHeaderUndo, which must
// agree.
constexpr KaInt16 kCannoscaleOpcode = KaDbHeaderVariables::opcode(KaDbHeaderVariables::Id::kCANNOSCALE);

// For operations that cannot go on without the annotation scales; the text names the operation for
// waitsFor. Code that can do without them calls kadbAnnotationScaleAccess and tests for null
// itself.
const KaDbAnnotationScaleAccess& scales(const wchar_t* what)
{
  const KaDbAnnotationScaleAccess* pAccess = kadbAnnotationScaleAccess();
  if (!pAccess)
    waitsFor(what, L"the annotation scales (KaDbAnnotationScale)");
  return *pAccess;
}

KaDbAnnotationScalePtr spaceCannoscale(const KaDbDatabase* pDb)
{
  // Without the annotation scales the stored scale is all there is.
  const KaDbAnnotationScaleAccess* pAccess = kadbAnnotationScaleAccess();
  if (!pAccess)
    return KaDbDatabaseImpl::getImpl(pDb)->getCANNOSCALE();
  if (!pDb->getTILEMODE())
  {
    KaRxObjectPtr pScale;
    // A false result means the layout has no scale of its own to offer, and the database's scale
    // is used instead.
    if (pAccess->layoutScale(pDb, pScale))
      return pScale;
  }
  return kadbCannoscale(pDb);
}

void setSpaceCannoscale(KaDbDatabase* pDb, KaDbAnnotationScalePtr value)
{
  const KaDbAnnotationScaleAccess& access = scales(L"setCANNOSCALE");
  // The order of the tests matters, because the last one does the work. In model space or during a
  // load, setLayoutScale is not called and the database's scale is set. In a layout it is called,
  // and the database's scale is touched only when it returns false.
  if (pDb->getTILEMODE() || pDb->isDatabaseLoading() || !access.setLayoutScale(pDb, value.get()))
    kadbSetCannoscale(pDb, value.get());
}
} // namespace

void kadbSetCannoscale(KaDbDatabase* pDb, KaRxObject* pScale)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  const KaDbAnnotationScaleAccess& access = scales(L"CANNOSCALE");
  // Runs before the old scale is read, so that the comparison and the undo record see the state it
  // leaves.
  access.initializeRuntime(pDb);
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  const KaRxObjectPtr pOld = pImpl->getCANNOSCALE();
  const KaString oldName = pOld.isNull() ? KaString() : access.nameOf(pOld.get());
  // The same scale by name: stored without a word.
  if (pScale && !pOld.isNull() && access.nameOf(pScale) == oldName)
  {
    pImpl->setCANNOSCALE(KaRxObjectPtr(pScale));
    access.followCurrent(pDb, pScale);
    return;
  }
  const KaString name(L"CANNOSCALE");
  pImpl->fire_headerSysVarWillChange(pDb, name);
  pImpl->fire_headerSysVar_CANNOSCALE_WillChange(pDb);
  KaDbHeaderValueProtocol::fireSysVarWillChange(pDb, name);
  // Comes before the undo filer is asked for, the same order as in recordHeaderUndo.
  pDb->assertWriteEnabled(false, true);
  if (KaDbUndoFiler* pFiler = pDb->undoFiler())
  {
    // The record holds the name of the old scale and not the object; an empty name means there was
    // none. Going from 1:50 to 1:100 records "1:50", which the replay turns back into a scale
    // through contextNamed.
    pFiler->wrClass(KaDbDatabase::desc());
    pFiler->wrInt16(kCannoscaleOpcode);
    pFiler->wrString(oldName);
  }
  pImpl->setCANNOSCALE(KaRxObjectPtr(pScale));
  access.followCurrent(pDb, pScale);
  access.fireChanged(pDb, pScale, pOld.isNull());
  pImpl->fire_headerSysVarChanged(pDb, name);
  pImpl->fire_headerSysVar_CANNOSCALE_Changed(pDb);
  KaDbHeaderValueProtocol::fireSysVarChanged(pDb, name);
}

// Returns the stored scale, or finds one on first use and keeps it. That store is why the const is
// cast away. It is made on the implementation object, so reading the scale notifies nobody here
// and writes no undo record.
KaRxObjectPtr kadbCannoscale(const KaDbDatabase* pConstDb)
{
  if (!pConstDb)
    throw KaError(eNoDatabase);
  KaDbDatabase* pDb = const_cast<KaDbDatabase*>(pConstDb);
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  if (KaRxObjectPtr pStored = pImpl->getCANNOSCALE(); !pStored.isNull())
    return pStored;
  const KaDbAnnotationScaleAccess& access = scales(L"CANNOSCALE");
  access.initializeRuntime(pDb);
  // Asked again because initializeRuntime may itself have stored a scale, which must not be
  // replaced by a resolved one.
  if (KaRxObjectPtr pStored = pImpl->getCANNOSCALE(); !pStored.isNull())
    return pStored;
  KaRxObjectPtr pResolved = access.resolve(pDb);
  pImpl->setCANNOSCALE(pResolved);
  access.followCurrent(pDb, pResolved.get());
  return pResolved;
}

// ---- TEXTSTYLE and TEXTSIZE: kept in step through the current style's prior size ----

namespace
{
// Their undo records, outside the run of the other setters.
constexpr KaInt16 kTextStyleOpcode = 9;
constexpr KaInt16 kTextSizeOpcode = 10;

// Writes class, opcode and old value, in that order. The type of oldValue decides what is written,
// so it must match the read in replayHeaderUndo: an object id for opcode 9, a double for opcode
// 10. Without an undo filer nothing is recorded, but write access is still asserted.
void recordHeaderUndo(KaDbDatabase* pDb, KaInt16 opcode, auto oldValue)
{
  pDb->assertWriteEnabled(false, true);
  if (KaDbUndoFiler* pFiler = pDb->undoFiler())
  {
    pFiler->wrClass(KaDbDatabase::desc());
    pFiler->wrInt16(opcode);
    KaDbHeaderValueProtocol::write(pFiler, oldValue);
  }
}

const KaDbSymbolTableAccess& textStyles()
{
  return kadbSymbolTableAccessFor(L"TEXTSTYLE and TEXTSIZE (the current text style's prior size)");
}
} // namespace

void KaDbDatabase::setTEXTSTYLE(KaDbObjectId id)
{
  // A replay must be able to restore an old value the check might refuse, such as the null id of a
  // drawing without a current style.
  if (!isUndoing())
    KaSysVarValidator<KaDbObjectId>(this, L"TEXTSTYLE", id).ValidateTextStyle(false);
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  const KaDbObjectId old = pImpl->getTEXTSTYLE();
  // Setting the current style again ends here, so it does not reload TEXTSIZE from the style
  // either.
  if (old == id)
    return;
  const KaString name(L"TEXTSTYLE");
  pImpl->fire_headerSysVarWillChange(this, name);
  pImpl->fire_headerSysVar_TEXTSTYLE_WillChange(this);
  KaDbHeaderValueProtocol::fireSysVarWillChange(this, name);
  recordHeaderUndo(this, kTextStyleOpcode, old);
  pImpl->setTEXTSTYLE(id);
  pImpl->fire_headerSysVarChanged(this, name);
  pImpl->fire_headerSysVar_TEXTSTYLE_Changed(this);
  KaDbHeaderValueProtocol::fireSysVarChanged(this, name);
  // The size follows the new style quietly. An undo back to a drawing that had no current style has no
  // style to follow: the size stays.
  const KaDbObjectId current = getTEXTSTYLE();
  // Stored without a record of its own, since the undo of the style brings the size back too. With
  // prior sizes 2.5 for style A and 5 for style B, switching from A to B makes TEXTSIZE 5; undoing
  // it sets A again and reads 2.5.
  if (!current.isNull())
    pImpl->setTEXTSIZE(textStyles().textStylePriorSize(current));
}

void KaDbDatabase::setTEXTSIZE(double size)
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  const double old = pImpl->getTEXTSIZE();
  // Sizes closer than 1e-10 count as equal: nothing is validated, announced or recorded, and the
  // style's prior size stays as it is.
  if (std::fabs(old - size) <= 1e-10)
    return;
  if (!isUndoing())
    KaSysVarValidator<double>(this, L"TEXTSIZE", size).ValidateGr(0);
  const KaString name(L"TEXTSIZE");
  pImpl->fire_headerSysVarWillChange(this, name);
  pImpl->fire_headerSysVar_TEXTSIZE_WillChange(this);
  KaDbHeaderValueProtocol::fireSysVarWillChange(this, name);
  recordHeaderUndo(this, kTextSizeOpcode, old);
  pImpl->setTEXTSIZE(size);
  pImpl->fire_headerSysVarChanged(this, name);
  pImpl->fire_headerSysVar_TEXTSIZE_Changed(this);
  KaDbHeaderValueProtocol::fireSysVarChanged(this, name);
  // Without a current style (a drawing that has named none) there is no style to keep in step.
  const KaDbObjectId current = getTEXTSTYLE();
  // The other half of the link with setTEXTSTYLE: the size is kept in the style, so that leaving
  // this style and coming back to it restores the size.
  if (!current.isNull())
    textStyles().setTextStylePriorSize(current, size);
}

// The opcode has already been read by the caller; each case reads the one value that follows it.
// Because the public setters are used, a replay sends notifications and, where an undo filer is
// present, records the value it replaces. An unknown opcode returns false with nothing read from
// the filer.
bool KaDbDatabaseInternal::replayHeaderUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, int opcode)
{
  using KaDbHeaderValueProtocol::read;
  switch (opcode)
  {
  case kTextStyleOpcode:
    pDb->setTEXTSTYLE(read<KaDbObjectId>(pFiler));
    return true;
  case kTextSizeOpcode:
    pDb->setTEXTSIZE(read<double>(pFiler));
    return true;
  // Uses the full setter, so MLEADERSCALE is set again from the restored style when that style can
  // be read.
  case KaDbHeaderVariables::opcode(KaDbHeaderVariables::Id::kCMLEADERSTYLE):
    pDb->setCMLEADERSTYLE(read<KaDbObjectId>(pFiler));
    return true;
  case kCannoscaleOpcode:
  {
    const KaString name = read<KaString>(pFiler);
    // An empty name restores the state without a scale, and needs no access to the annotation
    // scales.
    pDb->setCANNOSCALE(name.isEmpty() ? KaRxObjectPtr() : scales(L"CANNOSCALE").contextNamed(pDb, name));
    return true;
  }
#define KA_DB_HEADER_REPLAY(Name, Type, Imperial, Metric, Setter, ...)                                         \
  KA_HV_IF_PROTOCOL(Setter)(case KaDbHeaderVariables::opcode(KaDbHeaderVariables::Id::k##Name)                 \
                            : pDb->set##Name(read<Type>(pFiler));                                              \
                            return true;)
    // Adds a case for each row whose setter follows the common protocol. Opcodes must be distinct
    // from each other and from the cases above, or the switch does not compile.
    KA_DB_HEADER_VARIABLES(KA_DB_HEADER_REPLAY)
#undef KA_DB_HEADER_REPLAY
  }
  return false;
}

// ---- The checks of the validator that need the database ----

bool kaDbIsEntryOf(KaDbDatabase* pDb, KaSysVarDictionary dictionary, const KaDbObjectId& id)
{
  // Stays null for a dictionary value that has no case below, and is passed on like that.
  KaDbObjectId dictionaryId;
  switch (dictionary)
  {
  case kKaSysVarMLStyleDictionary:
    dictionaryId = pDb->getMLStyleDictionaryId(true);
    break;
  case kKaSysVarTableStyleDictionary:
    dictionaryId = pDb->getTableStyleDictionaryId(true);
    break;
  case kKaSysVarDetailViewStyleDictionary:
    dictionaryId = pDb->getDetailViewStyleDictionaryId(true);
    break;
  case kKaSysVarSectionViewStyleDictionary:
    dictionaryId = pDb->getSectionViewStyleDictionaryId(true);
    break;
  case kKaSysVarMLeaderStyleDictionary:
    dictionaryId = pDb->getMLeaderStyleDictionaryId(true);
    break;
  case kKaSysVarPlotStyleNameDictionary:
    dictionaryId = pDb->getPlotStyleNameDictionaryId(true);
    break;
  case kKaSysVarVisualStyleDictionary:
    dictionaryId = pDb->getVisualStyleDictionaryId(true);
    break;
  case kKaSysVarMaterialDictionary:
    dictionaryId = pDb->getMaterialDictionaryId(true);
    break;
  case kKaSysVarLayoutDictionary:
    dictionaryId = pDb->getLayoutDictionaryId(true);
    break;
  }
  return kaDbIsEntryOfDictionary(dictionaryId, id);
}

bool kaDbHasAnnotativeObjects(KaDbDatabase* pDb)
{
  return KaDbDatabaseImpl::getImpl(pDb)->checkAnnotativeObjects(pDb);
}

bool kaDbIsCurrentMLeaderStyleAnnotative(KaDbDatabase* pDb)
{
  bool annotative = false;
  double scale = 1.0;
  // The call must stand on the left, since it fills annotative. No current style, or one that does
  // not open, gives false just as a plain style does; the scale is needed only as an argument.
  return mleaderStyleOf(pDb, pDb->getCMLEADERSTYLE(), annotative, scale) && annotative;
}
