/*
 * Computes, changes and registers drawing variables that need more than one plain header field:
 * some are derived, some pick a model or paper twin, and some are answered by installed sources.
 * The table KA_DB_QUASI_VARIABLES is expanded three times: into a getEntry_ and, for writable
 * rows, a setEntry_ function, into the calls of registerAll(), and into count(). A setter passes
 * through change(), which reads the old value with the getter, validates the new one and brackets
 * the applyQ_ step with undo records and notifications. Sources are looked up at each use, so they
 * may be installed after registration.
 */
#include "KaDbQuasiVariables.h"
#include "KaDbSysVarNameConverters.h"

#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryVar.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbFrameSettingsAccess.h"
#include "KaDbHeaderValueProtocol.h"
#include "KaDbPlaceHolder.h"
#include "KaDbQuasiVariables.inc"
#include "KaDbSysVarDict.h"
#include "KaDbUndoFiler.h"
#include "KaDimensionInfo.h"
#include "KaError_InvalidSysvarValue.h"
#include "KaResBuf.h"
#include "KaRxEventImpl.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"
#include "KaSysVarValidator.h"
#include "KaVarValRef.h"

namespace
{
// The comparison type of each kind.
using Short = KaInt16;
using Int8 = KaInt8;
using Bool = bool;
using Real = double;
using Text = KaString;
using Point2d = KaGePoint2d;
using Point3d = KaGePoint3d;
using Id = KaDbHardPointerId;

// Marked noreturn so that getters can end with it without returning a value. The text is put
// together from both arguments, for example "CTAB needs the layouts of the block records, not
// installed".
[[noreturn]] void waits(const wchar_t* name, const wchar_t* what)
{
  throw KaError(eNotImplementedYet, KaString(name) + L" needs " + what + L", not installed");
}

KaDbDatabaseImpl* implOf(const KaDbDatabase* pDb)
{
  return KaDbDatabaseImpl::getImpl(pDb);
}

KaDbQuasiVariables::SpaceSource& spaceSourceSlot()
{
  // A local static is made on first use, so a source can be installed during static
  // initialisation, whichever module comes first.
  static KaDbQuasiVariables::SpaceSource s;
  return s;
}

// What the layouts and viewports answer; result 3 naming the variable until they are installed.
KaResBufPtr fromSpace(const KaDbDatabase* pDb, const wchar_t* name, const wchar_t* what)
{
  // get and apply are tested separately, here and in toSpace(): a source that only reads still
  // serves the getters, and just the attempt to write fails.
  if (!spaceSourceSlot().get)
    waits(name, what);
  return spaceSourceSlot().get(pDb, name);
}
void toSpace(KaDbDatabase* pDb, const wchar_t* name, const KaResBuf* pValue, const wchar_t* what)
{
  if (!spaceSourceSlot().apply)
    waits(name, what);
  spaceSourceSlot().apply(pDb, name, pValue);
}

// The space-dependent variables work on the model-space header variable while TILEMODE is on; in a layout
// on it while a floating viewport is active (CVPORT above 1), else on its paper-space twin.
bool onModelSide(const KaDbDatabase* pDb, const wchar_t* name)
{
  // Tested first so that a drawing in model space needs no installed source. In a layout, a cvport
  // answer of 1 selects the paper twin, such as PINSBASE, and an answer of 2 or more selects
  // INSBASE. Without a source the side is unknown, and the call fails rather than picking one.
  if (pDb->getTILEMODE())
    return true;
  if (!spaceSourceSlot().cvport)
    waits(name, L"the layouts and the paper-space viewports (the model side in a layout)");
  return spaceSourceSlot().cvport(pDb) > 1;
}

KaResBufPtr shortRb(int value)
{
  // The cast selects the 16-bit value that goes with type 5003, the type the integer variables
  // here are handed out in.
  return KaResBuf::newRb(5003, static_cast<KaInt16>(value));
}

KaResBufPtr idRb(const KaDbObjectId& id)
{
  KaResBufPtr pValue = KaResBuf::newRb(330);
  pValue->setObjectId(id);
  return pValue;
}

// The file name split at its last "/" (else its last "\"): the folder with its separator, and the name.
std::pair<KaString, KaString> splitFileName(const KaDbDatabase* pDb)
{
  // "C:/work/plan.dwg" has its last "/" at index 7, so the folder is the first 8 characters,
  // "C:/work/", and the name is the 16 - 7 - 1 = 8 that follow, "plan.dwg". A backslash counts
  // only when there is no "/" at all: "C:/a\b.dwg" splits into "C:/" and "a\b.dwg".
  const KaString file = pDb->getFilename();
  int at = -1;
  for (int i = 0; i < file.getLength(); ++i)
    if (file[i] == L'/')
      at = i;
  if (at < 0)
    for (int i = 0; i < file.getLength(); ++i)
      if (file[i] == L'\\')
        at = i;
  if (at < 0)
    return {file, file};
  return {file.left(at + 1), file.mid(at + 1, file.getLength() - at - 1)};
}

// ---- Current space ----

KaResBufPtr getQ_CTAB(const KaDbDatabase* pDb)
{
  return fromSpace(pDb, L"CTAB", L"the layouts of the block records");
}

// A name is looked up in the layout dictionary first (a layout named like a handle stays a name); only
// what no layout is called is read as a handle.
void applyQ_CTAB(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  toSpace(pDb, L"CTAB", pValue, L"the layouts (switching the current layout)");
}

KaDbObjectId layoutByName(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  // Only text can be a layout name. The null id returned here, or for a name no layout has, tells
  // setQ_CTAB() to leave the value as it came.
  if (!pValue || pValue->restype() != 5005)
    return KaDbObjectId();
  KaSmartPtr<KaDbDictionary> pLayouts =
      KaDbDictionary::cast(pDb->getLayoutDictionaryId(false).openObject(KaDb::kForRead).get());
  return pLayouts.isNull() ? KaDbObjectId() : pLayouts->getAt(pValue->getString());
}

// "ByColor" (with an empty item after it) in a colour-dependent drawing; else ByLayer, ByBlock, the
// default entry's name or the current style's name.
KaResBufPtr getQ_CPLOTSTYLE(const KaDbDatabase* pConstDb)
{
  KaDbDatabase* pDb = const_cast<KaDbDatabase*>(pConstDb);
  if (pDb->getPSTYLEMODE())
  {
    // The item linked behind the text has type 5000 and no value, so a caller that walks the chain
    // finds two items here but one in the other cases.
    KaResBufPtr pValue = KaResBuf::newRb(5005, L"ByColor");
    pValue->setNext(KaResBuf::newRb(5000).get());
    return pValue;
  }
  switch (pDb->getCEPSNTYPE())
  {
  case KaDb::kPlotStyleNameByLayer:
    return KaResBuf::newRb(5005, L"ByLayer");
  case KaDb::kPlotStyleNameByBlock:
    return KaResBuf::newRb(5005, L"ByBlock");
  case KaDb::kPlotStyleNameIsDictDefault:
  case KaDb::kPlotStyleNameById:
  {
    KaSmartPtr<KaDbDictionaryWithDefault> pNames = KaDbDictionaryWithDefault::cast(
        pDb->getPlotStyleNameDictionaryId(true).openObject(KaDb::kForRead).get());
    if (pNames.isNull())
      return KaResBuf::newRb(5005, L"");
    // With kPlotStyleNameById the header's own id names the entry. For the default,
    // applyQ_CPLOTSTYLE() clears that id, so the dictionary has to be asked. The text returned is
    // the key under which the entry is filed.
    const KaDbObjectId id =
        pDb->getCEPSNTYPE() == KaDb::kPlotStyleNameById ? KaDbObjectId(pDb->getCEPSNID()) : pNames->defaultId();
    return KaResBuf::newRb(5005, id.isNull() ? KaString() : pNames->nameAt(id));
  }
  default:
    throw KaError(eNotApplicable, KaString(L"CPLOTSTYLE"));
  }
}

void applyQ_CPLOTSTYLE(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  // Upper case makes the three keywords match in any spelling. The same upper-case text is then
  // used for the dictionary lookup and as the key of a new entry.
  KaString name = KaVarValRef(pValue, pDb, L"CPLOTSTYLE").as<KaString>();
  name.makeUpper();
  if (pDb->getPSTYLEMODE())
  {
    // A colour-dependent drawing accepts its one possible value and stores nothing; any other name
    // is refused. The opposite test follows below for drawings with named plot styles.
    if (name != KaString(L"BYCOLOR"))
      throw KaError(eNotApplicable, KaString(L"CPLOTSTYLE"));
    return;
  }
  if (name == KaString(L"BYCOLOR"))
    throw KaError(eNotApplicable, KaString(L"CPLOTSTYLE"));
  if (name == KaString(L"BYLAYER") || name == KaString(L"BYBLOCK"))
  {
    pDb->setCEPSNTYPE(name == KaString(L"BYLAYER") ? KaDb::kPlotStyleNameByLayer : KaDb::kPlotStyleNameByBlock);
    // The id has a meaning only with kPlotStyleNameById, so it is cleared here and for the default
    // entry, leaving no old style behind.
    pDb->setCEPSNID(KaDbObjectId());
    return;
  }
  // An empty name names no plot style (it would become an entry without a key).
  if (name.isEmpty())
    throw KaError_InvalidSysvarValue(KaString(L"CPLOTSTYLE"));
  KaSmartPtr<KaDbDictionaryWithDefault> pNames = KaDbDictionaryWithDefault::cast(
      pDb->getPlotStyleNameDictionaryId(true).openObject(KaDb::kForWrite).get());
  if (pNames.isNull())
    throw KaError(eNotApplicable, KaString(L"CPLOTSTYLE: the drawing has no plot style names"));
  KaDbObjectId id = pNames->getAt(name);
  // The default entry only when the dictionary has one: a missing name is not "the default".
  const KaDbObjectId defaultId = pNames->defaultId();
  // The null test matters: without a default entry defaultId is null, and so is the id of an
  // unknown name, so the two would compare equal.
  if (!defaultId.isNull() && id == defaultId)
  {
    pDb->setCEPSNTYPE(KaDb::kPlotStyleNameIsDictDefault);
    pDb->setCEPSNID(KaDbObjectId());
    return;
  }
  // An unknown name is not an error: it gets a placeholder entry, and the id of that entry becomes
  // the current style.
  if (id.isNull())
  {
    KaSmartPtr<KaDbPlaceHolder> pHolder = KaDbPlaceHolder::createObject();
    id = pNames->setAt(name, pHolder.get());
  }
  pDb->setCEPSNTYPE(KaDb::kPlotStyleNameById);
  pDb->setCEPSNID(id);
}

// Builds a getter from a pair of header getters whose names differ by a P. INSBASE gives
// getQ_INSBASE(), which reads getINSBASE() or getPINSBASE() as onModelSide() decides; Form wraps
// the result in a result buffer of the right type.
#define KA_DB_QUASI_SPACE_PAIR(Name, Form)                                                                    \
  KaResBufPtr getQ_##Name(const KaDbDatabase* pDb)                                                             \
  {                                                                                                            \
    return Form(onModelSide(pDb, L## #Name) ? pDb->get##Name() : pDb->getP##Name());                           \
  }
KaResBufPtr point3dRb(const KaGePoint3d& p)
{
  return KaResBuf::newRb(5009, p);
}
KaResBufPtr vectorRb(const KaGeVector3d& v)
{
  return KaResBuf::newRb(5009, v);
}
KaResBufPtr point2dRb(const KaGePoint2d& p)
{
  // A 2D point travels in a 3D value with z set to 0; the type 5002 marks it as 2D.
  return KaResBuf::newRb(5002, KaGePoint3d(p.x, p.y, 0.0));
}
KaResBufPtr flagRb(bool on)
{
  return shortRb(on ? 1 : 0);
}
// The extents and the UCS origin and axes get a getter only; INSBASE, LIMCHECK, LIMMIN and LIMMAX
// have an apply step below.
KA_DB_QUASI_SPACE_PAIR(INSBASE, point3dRb)
KA_DB_QUASI_SPACE_PAIR(EXTMIN, point3dRb)
KA_DB_QUASI_SPACE_PAIR(EXTMAX, point3dRb)
KA_DB_QUASI_SPACE_PAIR(LIMCHECK, flagRb)
KA_DB_QUASI_SPACE_PAIR(LIMMIN, point2dRb)
KA_DB_QUASI_SPACE_PAIR(LIMMAX, point2dRb)
KA_DB_QUASI_SPACE_PAIR(UCSORG, point3dRb)
KA_DB_QUASI_SPACE_PAIR(UCSXDIR, vectorRb)
KA_DB_QUASI_SPACE_PAIR(UCSYDIR, vectorRb)
#undef KA_DB_QUASI_SPACE_PAIR

void applyQ_INSBASE(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  // Converted before the side is chosen, so a value of the wrong type fails with the header
  // untouched. The side is found just as the getter finds it, so change() compares and writes the
  // same twin.
  const KaGePoint3d value = KaVarValRef(pValue, pDb, L"INSBASE").as<KaGePoint3d>();
  if (onModelSide(pDb, L"INSBASE"))
    pDb->setINSBASE(value);
  else
    pDb->setPINSBASE(value);
}
void applyQ_LIMCHECK(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  const bool value = KaVarValRef(pValue, pDb, L"LIMCHECK").as<bool>();
  if (onModelSide(pDb, L"LIMCHECK"))
    pDb->setLIMCHECK(value);
  else
    pDb->setPLIMCHECK(value);
}
void applyQ_LIMMIN(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  const KaGePoint2d value = KaVarValRef(pValue, pDb, L"LIMMIN").as<KaGePoint2d>();
  if (onModelSide(pDb, L"LIMMIN"))
    pDb->setLIMMIN(value);
  else
    pDb->setPLIMMIN(value);
}
void applyQ_LIMMAX(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  const KaGePoint2d value = KaVarValRef(pValue, pDb, L"LIMMAX").as<KaGePoint2d>();
  if (onModelSide(pDb, L"LIMMAX"))
    pDb->setLIMMAX(value);
  else
    pDb->setPLIMMAX(value);
}

// An orthographic UCS by its code 1..6, else the named UCS's id.
KaResBufPtr getQ_UCSNAME(const KaDbDatabase* pDb)
{
  // The result type tells a caller which answer it got: an orthographic view of 3 comes back as a
  // 5003 item holding 3, while a view of 0 gives a 330 item with the id of the named UCS.
  const bool model = onModelSide(pDb, L"UCSNAME");
  const KaInt16 view = model ? pDb->getUCSORTHOVIEW() : pDb->getPUCSORTHOVIEW();
  if (view >= 1 && view <= 6)
    return shortRb(view);
  return idRb(model ? pDb->getUCSNAME() : pDb->getPUCSNAME());
}

KaResBufPtr getQ_WORLDUCS(const KaDbDatabase* pDb)
{
  const bool model = onModelSide(pDb, L"WORLDUCS");
  const KaGeVector3d y = model ? KaGeVector3d(pDb->getUCSYDIR()) : KaGeVector3d(pDb->getPUCSYDIR());
  const KaGeVector3d x = model ? KaGeVector3d(pDb->getUCSXDIR()) : KaGeVector3d(pDb->getPUCSXDIR());
  const KaGePoint3d origin = model ? pDb->getUCSORG() : pDb->getPUCSORG();
  // The z axis needs no test of its own, since the x and y axes determine it. All three values
  // come from the same side, model or paper.
  const bool world = y.isEqualTo(KaGeVector3d(0.0, 1.0, 0.0)) && x.isEqualTo(KaGeVector3d(1.0, 0.0, 0.0)) &&
                     origin.isEqualTo(KaGePoint3d(0.0, 0.0, 0.0));
  return flagRb(world);
}

KaResBufPtr getQ_LOGINNAME(const KaDbDatabase*)
{
  return KaResBuf::newRb(5005, L"");
}

KaResBufPtr getQ_SYSCODEPAGE(const KaDbDatabase*)
{
  KaRxSystemServices* pSystem = karxSystemServices();
  // 0 stands for no answer when there are no system services.
  return shortRb(pSystem ? pSystem->systemCodePage() : 0);
}

// ---- The drawing, the clock, annotation ----

KaResBufPtr getQ_DWGNAME(const KaDbDatabase* pDb)
{
  return KaResBuf::newRb(5005, splitFileName(pDb).second);
}
KaResBufPtr getQ_DWGPREFIX(const KaDbDatabase* pDb)
{
  return KaResBuf::newRb(5005, splitFileName(pDb).first);
}
KaResBufPtr getQ_DWGTITLED(const KaDbDatabase* pDb)
{
  return flagRb(!pDb->getFilename().isEmpty());
}

KaResBufPtr getQ_DATE(const KaDbDatabase*)
{
  return KaResBuf::newRb(5001, KaDbDate(KaTimeStamp::kInitLocalTime).julianFraction());
}

// yyyymmdd.hhmmsscc
KaResBufPtr getQ_CDATE(const KaDbDatabase*)
{
  const KaDbDate now(KaTimeStamp::kInitLocalTime);
  short month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0, msec = 0;
  now.getDate(month, day, year);
  now.getTime(hour, minute, second, msec);
  // The time 15:09:26.530 adds 0.15, 0.0009, 0.000026 and 0.00000053 to the whole-number date, so
  // the fraction reads .15092653. The division by 10 cuts milliseconds down to hundredths. The
  // short operands are promoted to int, so year * 10000 does not overflow.
  double value = static_cast<double>(year * 10000 + month * 100 + day);
  value += 0.01 * hour;
  value += 0.0001 * minute;
  value += 0.000001 * second;
  value += 0.00000001 * (msec / 10);
  return KaResBuf::newRb(5001, value);
}

// The header's flag in model space, the current layout's in a layout.
KaResBufPtr getQ_ANNOALLVISIBLE(const KaDbDatabase* pDb)
{
  // The header alone answers in model space, so no source is needed there; in a layout the call
  // fails until one is installed.
  if (!pDb->getTILEMODE())
    return fromSpace(pDb, L"ANNOALLVISIBLE", L"the layouts (the current layout's flag)");
  return flagRb(pDb->getANNOALLVISIBLE());
}
void applyQ_ANNOALLVISIBLE(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  if (!pDb->getTILEMODE())
    return toSpace(pDb, L"ANNOALLVISIBLE", pValue, L"the layouts (the current layout's flag)");
  pDb->setANNOALLVISIBLE(KaVarValRef(pValue, pDb, L"ANNOALLVISIBLE").as<bool>());
}

// 1 without a current scale, else the scale's value (which the annotation scales answer).
KaResBufPtr getQ_CANNOSCALEVALUE(const KaDbDatabase* pDb)
{
  // Answered before the source is asked, so a drawing without a current scale can be read with no
  // source installed.
  if (pDb->getCANNOSCALE().isNull())
    return KaResBuf::newRb(5001, 1.0);
  return fromSpace(pDb, L"CANNOSCALEVALUE", L"the annotation scales (the value of a scale)");
}

// Whether the current dimension style is annotative: 0 without the dimension styles' annotative answer.
KaResBufPtr getQ_DIMANNO(const KaDbDatabase* pDb)
{
  // Unlike the variables that go through fromSpace(), this one has a usable answer without a
  // source, so it returns 0 and does not throw.
  if (!spaceSourceSlot().get)
    return flagRb(false);
  return spaceSourceSlot().get(pDb, L"DIMANNO");
}

KaDbQuasiVariables::GeoSource& geoSourceSlot()
{
  static KaDbQuasiVariables::GeoSource s = nullptr;
  return s;
}

KaResBufPtr getQ_CGEOCS(const KaDbDatabase* pDb)
{
  // The source is optional: with none installed the variable reads as an empty text.
  const KaDbQuasiVariables::GeoSource source = geoSourceSlot();
  return KaResBuf::newRb(5005, source ? source(pDb) : KaString());
}

KaResBufPtr getQ_STUDENTDRAWING(const KaDbDatabase* pDb)
{
  return flagRb(pDb->isEMR());
}

// ---- Text style, dimension unit ----

KaResBufPtr getQ_TEXTSTYLE(const KaDbDatabase* pDb)
{
  return idRb(pDb->getTEXTSTYLE());
}
void applyQ_TEXTSTYLE(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  pDb->setTEXTSTYLE(KaVarValRef(pValue, pDb, L"TEXTSTYLE").as<KaDbHardPointerId>());
}
KaResBufPtr getQ_TEXTSIZE(const KaDbDatabase* pDb)
{
  return KaResBuf::newRb(5001, pDb->getTEXTSIZE());
}
void applyQ_TEXTSIZE(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  pDb->setTEXTSIZE(KaVarValRef(pValue, pDb, L"TEXTSIZE").as<double>());
}

KaResBufPtr getQ_DIMUNIT(const KaDbDatabase* pDb)
{
  return shortRb(KaDbDatabaseFiling(pDb).dimensionInfo().dimunit());
}
// Through DIMLUNIT and DIMFRAC, each by its own setter.
void applyQ_DIMUNIT(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  // Read straight from the buffer, without KaVarValRef, so the value has to be a 16-bit item.
  const KaInt16 unit = pValue->getInt16();
  // The legacy codes are 1..8 (0 reads back as 2); any other would store the decimal pair unasked.
  if (unit < 0 || unit > 8)
    throw KaError_InvalidSysvarValue(KaString(L"DIMUNIT"), 0, 8);
  // A working copy: setDimunit() turns the one legacy code into the pair of linear unit and
  // fraction format, and the two header setters then store the halves. The drawing does not change
  // before those setters run.
  KaDimensionInfo split = KaDbDatabaseFiling(pDb).dimensionInfo();
  split.setDimunit(unit);
  pDb->setDimlunit(split.dimlunit());
  pDb->setDimfrac(split.dimfrac());
}

// ---- Frames ----

KaDbDictionaryPtr namedObjects(KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  return KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject(mode).get());
}

KaRxClass* classNamed(const wchar_t* name)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  // Null covers both a name that is not registered and an entry that is no class, so callers need
  // a single test.
  return pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(name)).get()) : nullptr;
}

// The raster and wipeout variables come from an outside module: until one registers their classes and
// installs their access, no such object can be made (the error names the missing class) and none that a
// drawing holds can be read. Checked before anything is stored.
const KaDbFrameSettingsAccess* settingsAccess(const wchar_t* className)
{
  // Both halves are needed, the registered class and the installed access; if either is absent the
  // result is null.
  const KaDbFrameSettingsAccess* pAccess = kadbFrameSettingsAccess();
  return classNamed(className) ? pAccess : nullptr;
}

[[noreturn]] void classNotFound(const wchar_t* className)
{
  throw KaError(eExtendedError, KaString(className) + L" class was not found");
}

const KaDbFrameSettingsAccess& needSettingsClass(const wchar_t* className)
{
  // The throwing form of settingsAccess(): it returns a reference, so its callers need no null
  // test.
  const KaDbFrameSettingsAccess* pAccess = settingsAccess(className);
  if (!pAccess)
    classNotFound(className);
  return *pAccess;
}

bool holdsEntry(const KaDbDatabase* pDb, const wchar_t* key)
{
  const KaDbDictionaryPtr pNamed = namedObjects(const_cast<KaDbDatabase*>(pDb), KaDb::kForRead);
  return !pNamed.isNull() && pNamed->has(KaString(key));
}

void frameRange(const wchar_t* name, int value)
{
  // The apply steps call this before they store anything, so a value such as 3 leaves the drawing
  // as it was.
  if (value < 0 || value > 2)
    throw KaError_InvalidSysvarValue(KaString(name), 0, 2);
}

// Reading may add the settings object (a drawing without "ACAD_IMAGE_VARS" gets one); another class under
// the key reads 1.
KaResBufPtr getQ_IMAGEFRAME(const KaDbDatabase* pDb)
{
  // Without the class, an entry the drawing holds is no raster variables object: it reads 1.
  if (!settingsAccess(L"AcDbRasterVariables") && holdsEntry(pDb, L"ACAD_IMAGE_VARS"))
    return shortRb(1);
  const KaDbFrameSettingsAccess& access = needSettingsClass(L"AcDbRasterVariables");
  KaDbObjectPtr pVariables = access.openRasterVariables(const_cast<KaDbDatabase*>(pDb), KaDb::kForRead);
  if (pVariables.isNull())
    return shortRb(1);
  // Folds the stored modes into the variable's 0 to 2: -1 and 0 read as 0, 3 reads as 2, and the
  // rest, with 1 and 2 among them, read as 1. applyQ_IMAGEFRAME() holds the reverse mapping, and
  // the two must be changed together.
  switch (access.frameMode(pVariables.get()))
  {
  case -1:
  case 0:
    return shortRb(0);
  case 3:
    return shortRb(2);
  default:
    return shortRb(1);
  }
}
void applyQ_IMAGEFRAME(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  const int value = pValue->getInt16();
  frameRange(L"IMAGEFRAME", value);
  const KaDbFrameSettingsAccess* pAccess = settingsAccess(L"AcDbRasterVariables");
  KaDbObjectPtr pVariables;
  // Three ways on: with access the object is opened; with no access and no entry the missing class
  // is named; with no access but an entry of that name, pVariables stays null and the next test
  // reports it.
  if (pAccess)
    pVariables = pAccess->openRasterVariables(pDb, KaDb::kForWrite);
  else if (!holdsEntry(pDb, L"ACAD_IMAGE_VARS"))
    classNotFound(L"AcDbRasterVariables");
  // Another class under the key: nothing to change, and nothing is stored.
  if (pVariables.isNull())
    throw KaError(eInvalidInput, KaString(L"IMAGEFRAME: \"ACAD_IMAGE_VARS\" holds no raster variables object"));
  // pAccess cannot be null here: without it pVariables is never set, and the test above has
  // already thrown.
  const KaDbFrameSettingsAccess& access = *pAccess;
  const int current = access.frameMode(pVariables.get());
  // 2 (shown, not plotted) reads as 1 and stays when 1 is set again.
  const int mode = value == 0 ? 0 : value == 2 ? 3 : current == 2 ? 2 : 1;
  access.setFrameMode(pVariables.get(), mode);
  // Once a single frame variable is set on its own, FRAME no longer speaks for them all. The 3
  // marks that state: applyQ_FRAME() accepts only 0 to 2, so no caller can set it directly.
  pDb->setFRAME(3);
}

// Form is the type of the result buffer and also decides how a new value is read: 280 takes
// getInt8(), 5003 takes getInt16(). DWFFRAME is thus an 8-bit item in both directions and PDFFRAME
// a 16-bit one. Type and Form must therefore be chosen to match.
#define KA_DB_QUASI_HEADER_FRAME(Name, Type, Form)                                                           \
  KaResBufPtr getQ_##Name(const KaDbDatabase* pDb)                                                             \
  {                                                                                                            \
    return KaResBuf::newRb(Form, static_cast<Type>(pDb->get##Name()));                                         \
  }                                                                                                            \
  void applyQ_##Name(KaDbDatabase* pDb, const KaResBuf* pValue)                                                \
  {                                                                                                            \
    const int value = Form == 280 ? pValue->getInt8() : pValue->getInt16();                                    \
    frameRange(L## #Name, value);                                                                              \
    pDb->set##Name(static_cast<Type>(value));                                                                  \
    pDb->setFRAME(3);                                                                                          \
  }
KA_DB_QUASI_HEADER_FRAME(PDFFRAME, KaInt16, 5003)
KA_DB_QUASI_HEADER_FRAME(XCLIPFRAME, KaInt16, 5003)
KA_DB_QUASI_HEADER_FRAME(DWFFRAME, KaInt8, 280)
KA_DB_QUASI_HEADER_FRAME(DGNFRAME, KaInt8, 280)
KA_DB_QUASI_HEADER_FRAME(POINTCLOUDCLIPFRAME, KaInt16, 5003)
#undef KA_DB_QUASI_HEADER_FRAME

KaResBufPtr getQ_WIPEOUTFRAME(const KaDbDatabase* pDb)
{
  return shortRb(pDb->getWIPEOUTFRAME());
}
void applyQ_WIPEOUTFRAME(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  const KaInt16 value = pValue->getInt16();
  frameRange(L"WIPEOUTFRAME", value);
  // The wipeout variables object shows the frames too: without its class nothing is stored.
  const KaDbFrameSettingsAccess& access = needSettingsClass(L"AcDbWipeoutVariables");
  // The object first (made when missing): a drawing that cannot hold one keeps its header as it was.
  KaDbObjectPtr pVariables = access.openWipeoutVariables(pDb, KaDb::kForWrite);
  if (pVariables.isNull())
    throw KaError(eInvalidInput, KaString(L"WIPEOUTFRAME: no wipeout variables object could be made"));
  pDb->setWIPEOUTFRAME(value);
  pDb->setFRAME(3);
  // The object knows only shown or hidden: 1 and 2 both show the frames and 0 hides them, while
  // the exact value stays in the header.
  access.setFrameVisible(pVariables.get(), value > 0);
}

KaResBufPtr getQ_FRAME(const KaDbDatabase* pDb)
{
  return shortRb(pDb->getFRAME());
}
// Every setting but OLEFRAME; the raster and wipeout settings objects are needed first, so that a drawing
// without their classes keeps all of its settings.
void applyQ_FRAME(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  const KaInt16 value = pValue->getInt16();
  frameRange(L"FRAME", value);
  // The same failure applyQ_IMAGEFRAME() would raise, brought forward so that both classes are
  // checked before the first setting changes.
  if (!settingsAccess(L"AcDbRasterVariables") && !holdsEntry(pDb, L"ACAD_IMAGE_VARS"))
    classNotFound(L"AcDbRasterVariables");
  needSettingsClass(L"AcDbWipeoutVariables");
  // Runs ahead of the plain header setters because it can still throw, namely when another kind of
  // object sits under "ACAD_IMAGE_VARS".
  applyQ_IMAGEFRAME(pDb, pValue);
  pDb->setDWFFRAME(static_cast<KaInt8>(value));
  pDb->setDGNFRAME(static_cast<KaInt8>(value));
  pDb->setPDFFRAME(value);
  pDb->setXCLIPFRAME(value);
  applyQ_WIPEOUTFRAME(pDb, pValue);
  pDb->setPOINTCLOUDCLIPFRAME(value);
  // Must stay last: applyQ_IMAGEFRAME() and applyQ_WIPEOUTFRAME() each set FRAME to 3, and this
  // line replaces that with the common value.
  pDb->setFRAME(value);
}

int oleFrame(KaDbDatabase* pDb)
{
  // The default, which stays in place when there is no dictionary or no OLEFRAME entry in it.
  int value = 2;
  // A drawing without a named-objects dictionary has no variables: the default.
  if (pDb->getNamedObjectsDictionaryId().isNull())
    return value;
  if (KaSmartPtr<KaDbDictionaryVar> pVar = kaDbGetDictionaryVar(pDb, KaString(L"OLEFRAME")); !pVar.isNull())
    pVar->valueAs(value);
  return value;
}
KaResBufPtr getQ_OLEFRAME(const KaDbDatabase* pDb)
{
  return KaResBuf::newRb(280, static_cast<KaInt8>(oleFrame(const_cast<KaDbDatabase*>(pDb))));
}
void applyQ_OLEFRAME(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  const int value = pValue->getInt8();
  frameRange(L"OLEFRAME", value);
  // Ends the call before anything is opened for writing, so setting the current value again leaves
  // the dictionaries alone.
  if (value == oleFrame(pDb))
    return;
  // The default is stored as the absence of an entry. Setting 2 over a stored 1 removes OLEFRAME
  // from the variable dictionary, and oleFrame() then falls back to 2.
  if (value == 2)
  {
    KaDbDictionaryPtr pNamed = namedObjects(pDb, KaDb::kForRead);
    if (pNamed.isNull())
      throw KaError(eNullObjectId, KaString(L"OLEFRAME: the drawing has no named-objects dictionary"));
    KaDbDictionaryPtr pVariables =
        KaDbDictionary::cast(pNamed->getAt(KaString(L"AcDbVariableDictionary"), KaDb::kForWrite).get());
    if (!pVariables.isNull())
      pVariables->remove(KaString(L"OLEFRAME"));
    return;
  }
  KaSmartPtr<KaDbDictionaryVar> pVar = kaDbGetDictionaryVar(pDb, KaString(L"OLEFRAME"), KaDb::kForWrite);
  if (pVar.isNull())
    throw KaError(eNullObjectPointer, KaString(L"OLEFRAME"));
  pVar->setValue(value);
}

// ---- The shared parts ----

template <class T>
bool same(const T& current, const T& proposed)
{
  // Ids are compared with their own operator. The other kinds use the comparison of the header
  // variables, so both families agree on what counts as no change.
  if constexpr (std::is_base_of_v<KaDbObjectId, T>)
    return !(current != proposed);
  else
    return KaDbHeaderValueProtocol::same(current, proposed);
}

// The change protocol: compared with the getter's value (equal: nothing at all), validated, bracketed by
// the two undo records and the before and after notifications around the apply step.
template <class T, class Rule>
void change(KaDbDatabase* pDb, const KaResBuf* pValue, const wchar_t* name, KaSysVarInfo::Getter get,
            void (*apply)(KaDbDatabase*, const KaResBuf*), const Rule& rule)
{
  if (!pDb)
    return;
  // The getter runs before anything else, so a variable whose source is not installed fails here,
  // with no undo record written and nobody notified.
  const KaResBufPtr pCurrent = get(pDb);
  const T current = KaVarValRef(pCurrent.get(), pDb, name).as<T>();
  // Old and new value are both converted to T, so the comparison does not depend on the buffer
  // types they arrived in. A value that cannot be converted fails here, before any side effect.
  const T proposed = KaVarValRef(pValue, pDb, name).as<T>();
  if (same(current, proposed))
    return;
  const KaString upper(name);
  // The rule throws on a bad value. It has to come before the first undo record and notification,
  // since those announce a change that is about to happen.
  rule(proposed);
  KaDbQuasiVariables::writeUndo(pDb, upper, true);
  implOf(pDb)->fire_headerSysVarWillChange(pDb, upper);
  KaDbHeaderValueProtocol::fireSysVarWillChange(pDb, upper);
  // The step gets the raw buffer, not the converted value, so each applyQ_ function does its own
  // conversion.
  apply(pDb, pValue);
  implOf(pDb)->fire_headerSysVarChanged(pDb, upper);
  KaDbHeaderValueProtocol::fireSysVarChanged(pDb, upper);
  KaDbQuasiVariables::writeUndo(pDb, upper, false);
}

// CTAB: a name is a layout's name before it could be a handle.
void setQ_CTAB(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  if (!pDb)
    return;
  // Owns the replacement buffer. It is declared outside the if because pValue points into it until
  // change() returns.
  KaResBufPtr pById;
  if (const KaDbObjectId layout = layoutByName(pDb, pValue); !layout.isNull())
  {
    pById = idRb(layout);
    pValue = pById.get();
  }
  // When no layout has the name, pValue is still the caller's text, and its conversion to Id
  // inside change() is where it gets read as a handle.
  change<Id>(pDb, pValue, L"CTAB", &getQ_CTAB, &applyQ_CTAB, [&](const Id& id) {
    KaSysVarValidator<KaDbObjectId>(pDb, L"CTAB", id).ValidateLayout();
  });
}

// Row by row: the getter, the setter of the writable ones and the registration. A waiting row's getter and
// apply step fail naming what they wait for (the apply step is never reached: the protocol reads first).
#define KA_DB_QUASI_ROW(Name, Kind, Rule, ...) KA_DB_QUASI_ROW_I(Name, Kind, Rule, __VA_ARGS__)
// The extra level lets the preprocessor expand the trailing arguments first. A table entry written
// as one macro that yields "Source, What" is then split into two parameters before ## pastes
// Source into a macro name.
#define KA_DB_QUASI_ROW_I(Name, Kind, Rule, Source, What)                                                   \
  KA_DB_QUASI_SOURCE_##Source(Name, What)                                                                      \
  KA_DB_QUASI_SETTER_##Kind(Name, Kind, Rule)
// For rows answered by the functions above. A null database yields a null buffer. The apply
// constant is maybe_unused because read-only rows generate no setter that would refer to it.
#define KA_DB_QUASI_SOURCE_Own(Name, What)                                                                     \
  KaResBufPtr getEntry_##Name(const KaDbDatabase* pDb) { return pDb ? getQ_##Name(pDb) : KaResBufPtr(); }     \
  [[maybe_unused]] constexpr auto applyEntry_##Name = KA_DB_QUASI_APPLY_OF(Name);
// For rows that nothing can answer yet: with a database, both functions throw through waits().
#define KA_DB_QUASI_SOURCE_Waits(Name, What)                                                                   \
  KaResBufPtr getEntry_##Name(const KaDbDatabase* pDb)                                                         \
  {                                                                                                            \
    if (!pDb)                                                                                                  \
      return KaResBufPtr();                                                                                    \
    waits(L## #Name, What);                                                                                    \
  }                                                                                                            \
  [[maybe_unused]] void applyEntry_##Name(KaDbDatabase*, const KaResBuf*) { waits(L## #Name, What); }
// For rows answered by the viewport source. It goes through the public accessor because
// viewportSourceSlot() is defined only further down. The source is asked for at each call, so one
// installed later takes effect at once.
#define KA_DB_QUASI_SOURCE_Viewport(Name, What)                                                                \
  KaResBufPtr getEntry_##Name(const KaDbDatabase* pDb)                                                         \
  {                                                                                                            \
    if (!pDb)                                                                                                  \
      return KaResBufPtr();                                                                                    \
    if (!KaDbQuasiVariables::viewportSource().get)                                                             \
      waits(L## #Name, What);                                                                                  \
    return KaDbQuasiVariables::viewportSource().get(pDb, L## #Name);                                           \
  }                                                                                                            \
  [[maybe_unused]] void applyEntry_##Name(KaDbDatabase* pDb, const KaResBuf* pValue)                           \
  {                                                                                                            \
    if (!KaDbQuasiVariables::viewportSource().apply)                                                           \
      waits(L## #Name, What);                                                                                  \
    KaDbQuasiVariables::viewportSource().apply(pDb, L## #Name, pValue);                                        \
  }
// For rows answered by the space source, which is passed the variable's name and so can serve many
// of them with one callback.
#define KA_DB_QUASI_SOURCE_Space(Name, What)                                                                   \
  KaResBufPtr getEntry_##Name(const KaDbDatabase* pDb) { return pDb ? fromSpace(pDb, L## #Name, What) : KaResBufPtr(); } \
  [[maybe_unused]] void applyEntry_##Name(KaDbDatabase* pDb, const KaResBuf* pValue)                           \
  {                                                                                                            \
    toSpace(pDb, L## #Name, pValue, What);                                                                     \
  }
// Expands to nothing, so a read-only row has no setEntry_ function; registerAll() registers
// nullptr in its place.
#define KA_DB_QUASI_SETTER_ReadOnly(Name, Kind, Rule)
// Kind serves twice: as the suffix that picks this macro and, through the aliases at the top, as
// the type compared and validated. Rule is pasted after "Validate" with nothing but a semicolon
// behind it, so the table has to write it with its parentheses and arguments.
#define KA_DB_QUASI_SETTER_WRITABLE(Name, Kind, Rule)                                                          \
  void setEntry_##Name(KaDbDatabase* pDb, const KaResBuf* pValue)                                              \
  {                                                                                                            \
    change<Kind>(pDb, pValue, L## #Name, &getEntry_##Name, applyEntry_##Name,                                  \
                 [&](const Kind& value) { KaSysVarValidator<Kind>(pDb, L## #Name, value).Validate##Rule; });   \
  }
// One line for each writable kind. A new kind needs a line here, a type alias at the top and a
// KA_DB_QUASI_REGISTER_SETTER_ line in registerAll(); leaving one out stops the build.
#define KA_DB_QUASI_SETTER_Short KA_DB_QUASI_SETTER_WRITABLE
#define KA_DB_QUASI_SETTER_Int8 KA_DB_QUASI_SETTER_WRITABLE
#define KA_DB_QUASI_SETTER_Bool KA_DB_QUASI_SETTER_WRITABLE
#define KA_DB_QUASI_SETTER_Real KA_DB_QUASI_SETTER_WRITABLE
#define KA_DB_QUASI_SETTER_Text KA_DB_QUASI_SETTER_WRITABLE
#define KA_DB_QUASI_SETTER_Point2d KA_DB_QUASI_SETTER_WRITABLE
#define KA_DB_QUASI_SETTER_Point3d KA_DB_QUASI_SETTER_WRITABLE
// CTAB has a setter of its own (a name first); TEXTSTYLE validates as an id.
#define KA_DB_QUASI_SETTER_Id(Name, Kind, Rule) KA_DB_QUASI_SETTER_ID_##Name(Rule)
// Empty because setEntry_CTAB() is written by hand after the table and forwards to setQ_CTAB().
#define KA_DB_QUASI_SETTER_ID_CTAB(Rule)
// Compared as the hard pointer type Id but validated as a plain KaDbObjectId, a split that the
// general setter with its single Kind cannot express.
#define KA_DB_QUASI_SETTER_ID_TEXTSTYLE(Rule)                                                                  \
  void setEntry_TEXTSTYLE(KaDbDatabase* pDb, const KaResBuf* pValue)                                           \
  {                                                                                                            \
    change<Id>(pDb, pValue, L"TEXTSTYLE", &getEntry_TEXTSTYLE, applyEntry_TEXTSTYLE, [&](const Id& id) {       \
      KaSysVarValidator<KaDbObjectId>(pDb, L"TEXTSTYLE", id).Validate##Rule;                                   \
    });                                                                                                        \
  }

// The apply step of each row of its own; read-only rows have none.
#define KA_DB_QUASI_APPLY_OF(Name) KA_DB_QUASI_APPLY_##Name
// The cast gives the applyEntry_ constants a function pointer type; with a bare nullptr, auto
// would deduce std::nullptr_t.
#define KA_DB_QUASI_NO_APPLY static_cast<void (*)(KaDbDatabase*, const KaResBuf*)>(nullptr)
// Each row with the source Own needs a line in this list. Without one the pasted name stays
// unexpanded and the build fails, so a new variable cannot silently go without its apply step.
#define KA_DB_QUASI_APPLY_CTAB &applyQ_CTAB
#define KA_DB_QUASI_APPLY_CPLOTSTYLE &applyQ_CPLOTSTYLE
#define KA_DB_QUASI_APPLY_INSBASE &applyQ_INSBASE
#define KA_DB_QUASI_APPLY_LIMCHECK &applyQ_LIMCHECK
#define KA_DB_QUASI_APPLY_LIMMIN &applyQ_LIMMIN
#define KA_DB_QUASI_APPLY_LIMMAX &applyQ_LIMMAX
#define KA_DB_QUASI_APPLY_ANNOALLVISIBLE &applyQ_ANNOALLVISIBLE
#define KA_DB_QUASI_APPLY_DIMUNIT &applyQ_DIMUNIT
#define KA_DB_QUASI_APPLY_IMAGEFRAME &applyQ_IMAGEFRAME
#define KA_DB_QUASI_APPLY_FRAME &applyQ_FRAME
#define KA_DB_QUASI_APPLY_PDFFRAME &applyQ_PDFFRAME
#define KA_DB_QUASI_APPLY_XCLIPFRAME &applyQ_XCLIPFRAME
#define KA_DB_QUASI_APPLY_DWFFRAME &applyQ_DWFFRAME
#define KA_DB_QUASI_APPLY_DGNFRAME &applyQ_DGNFRAME
#define KA_DB_QUASI_APPLY_OLEFRAME &applyQ_OLEFRAME
#define KA_DB_QUASI_APPLY_WIPEOUTFRAME &applyQ_WIPEOUTFRAME
#define KA_DB_QUASI_APPLY_POINTCLOUDCLIPFRAME &applyQ_POINTCLOUDCLIPFRAME
#define KA_DB_QUASI_APPLY_TEXTSTYLE &applyQ_TEXTSTYLE
#define KA_DB_QUASI_APPLY_TEXTSIZE &applyQ_TEXTSIZE
// From here on the rows are read-only. Making one writable takes an apply function here as well as
// a writable kind in the table.
#define KA_DB_QUASI_APPLY_DWGNAME KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_DWGPREFIX KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_DWGTITLED KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_EXTMAX KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_EXTMIN KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_SYSCODEPAGE KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_UCSNAME KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_UCSORG KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_UCSXDIR KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_UCSYDIR KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_WORLDUCS KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_LOGINNAME KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_DATE KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_CDATE KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_CGEOCS KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_CANNOSCALEVALUE KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_DIMANNO KA_DB_QUASI_NO_APPLY
#define KA_DB_QUASI_APPLY_STUDENTDRAWING KA_DB_QUASI_NO_APPLY

// Emits the functions of all rows. It has to stand below the macros and the getQ_ and applyQ_
// functions, as the expansion refers to them by name.
KA_DB_QUASI_VARIABLES(KA_DB_QUASI_ROW)
#undef KA_DB_QUASI_ROW

void setEntry_CTAB(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  setQ_CTAB(pDb, pValue);
}

KaSysVarInfo::MapType converterOf(const wchar_t* name)
{
  // The code page's and the text style's converters are the header entries' own.
  KaSmartPtr<KaSysVarInfo> pHeader = kadbSysVarInfo(KaString(name));
  // Null, meaning no converter, when the name has no registered entry.
  return pHeader.isNull() ? nullptr : pHeader->mapType;
}
} // namespace

namespace
{
KaDbQuasiVariables::ViewportSource& viewportSourceSlot()
{
  static KaDbQuasiVariables::ViewportSource s;
  return s;
}
} // namespace

void KaDbQuasiVariables::setSpaceSource(const SpaceSource& source)
{
  // Replaces the source as a whole. To change one callback and keep the others, start from a copy
  // of spaceSource().
  spaceSourceSlot() = source;
}

const KaDbQuasiVariables::SpaceSource& KaDbQuasiVariables::spaceSource()
{
  return spaceSourceSlot();
}

void KaDbQuasiVariables::setGeoSource(GeoSource source)
{
  geoSourceSlot() = source;
}

void KaDbQuasiVariables::setViewportSource(const ViewportSource& source)
{
  viewportSourceSlot() = source;
}

const KaDbQuasiVariables::ViewportSource& KaDbQuasiVariables::viewportSource()
{
  return viewportSourceSlot();
}

void KaDbQuasiVariables::registerAll()
{
  // Fetched before the table is registered, because TEXTSTYLE is registered again below under the
  // same name. The header entries must already exist at this point, else both converters are null.
  const KaSysVarInfo::MapType codePage = converterOf(L"DWGCODEPAGE");
  const KaSysVarInfo::MapType textStyle = converterOf(L"TEXTSTYLE");
// A macro cannot branch on a name, so each row compares its name at run time to find its
// converter; rows that match none get nullptr. The setter is chosen at compile time through Kind.
#define KA_DB_QUASI_REGISTER(Name, Kind, ...)                                                                  \
  kadbRegisterSysVar(KaString(L## #Name), &getEntry_##Name, KA_DB_QUASI_REGISTER_SETTER_##Kind(Name),          \
                     KaString(L## #Name) == KaString(L"SYSCODEPAGE") ? codePage                               \
                     : KaString(L## #Name) == KaString(L"TEXTSTYLE") ? textStyle                               \
                     : KaString(L## #Name) == KaString(L"CTAB")      ? &map_type_KATLAYOUTID                    \
                     : KaString(L## #Name) == KaString(L"UCSNAME")   ? &map_type_KATUCSNAME                     \
                                                                     : nullptr);
#define KA_DB_QUASI_REGISTER_SETTER_ReadOnly(Name) nullptr
#define KA_DB_QUASI_REGISTER_SETTER_Short(Name) &setEntry_##Name
#define KA_DB_QUASI_REGISTER_SETTER_Int8(Name) &setEntry_##Name
#define KA_DB_QUASI_REGISTER_SETTER_Bool(Name) &setEntry_##Name
#define KA_DB_QUASI_REGISTER_SETTER_Real(Name) &setEntry_##Name
#define KA_DB_QUASI_REGISTER_SETTER_Text(Name) &setEntry_##Name
#define KA_DB_QUASI_REGISTER_SETTER_Point2d(Name) &setEntry_##Name
#define KA_DB_QUASI_REGISTER_SETTER_Point3d(Name) &setEntry_##Name
#define KA_DB_QUASI_REGISTER_SETTER_Id(Name) &setEntry_##Name
  KA_DB_QUASI_VARIABLES(KA_DB_QUASI_REGISTER)
#undef KA_DB_QUASI_REGISTER
}

int KaDbQuasiVariables::count()
{
#define KA_DB_QUASI_COUNT(...) +1
  // Each row becomes "+1" whatever its arguments are, so a table of three rows would read "return
  // 0 +1 +1 +1".
  return 0 KA_DB_QUASI_VARIABLES(KA_DB_QUASI_COUNT);
#undef KA_DB_QUASI_COUNT
}

void KaDbQuasiVariables::writeUndo(KaDbDatabase* pDb, const KaString& name, bool before)
{
  // Comes before the filer is fetched, and runs even when there is no undo filer and so nothing to
  // record.
  pDb->assertWriteEnabled(false, true);
  KaDbUndoFiler* pFiler = pDb->undoFiler();
  if (!pFiler)
    return;
  // The class and the opcode identify the record. replayUndo() gets the opcode as an argument and
  // reads only the name, so the name must stay the last item and the only payload.
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(before ? kBeforeOpcode : kAfterOpcode);
  pFiler->wrString(name);
}

void KaDbQuasiVariables::replayUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, short opcode)
{
  const KaString name = pFiler->rdString();
  // Replayed newest first: the record written after the change opens its undoing.
  if (opcode == kAfterOpcode)
    KaDbHeaderValueProtocol::fireSysVarWillChange(pDb, name);
  else
    KaDbHeaderValueProtocol::fireSysVarChanged(pDb, name);
}

void kadbSetQVarDIMDSEP(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  // Unlike the table's setters, which quietly return on a null database, this one throws. It also
  // bypasses change(), so there is no comparison, validation or bracketing at this level, and the
  // value goes straight to setDimdsep().
  if (!pDb || !pValue)
    throw KaError(eNullObjectPointer);
  pDb->setDimdsep(pValue->getInt16());
}
