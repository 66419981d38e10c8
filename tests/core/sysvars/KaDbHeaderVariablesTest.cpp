/*
 * Checks the drawing header variables record against a table of expected defaults kept here as
 * text, and checks how its setters, getters and reference-held scale behave. The list macro
 * KA_DB_HEADER_VARIABLES drives most of it: dump() expands it into one row of name, type and value
 * text per variable. The tests then compare those rows with the table or with another dump.
 * Matching is by position, so the table and the macro must list the variables in the same order.
 * The raw setters are exercised by a second expansion of the same macro, which feeds each variable
 * a value from otherValue().
 */
#include "KaDbHeaderVariables.h"

#include <gtest/gtest.h>

#include <charconv>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

// Used only as a pointer target in the object id casts, so the incomplete type is enough. It must
// stand outside the unnamed namespace below: declared inside, it would be a different type and the
// conversions to and from KaDbObjectId would no longer match.
class KaDbStub;

namespace
{
// The header defaults of a new drawing as a new drawing's defaults table gives them, written out
// independently of the implementation's table: name, type, imperial value, metric value where it
// differs. Values are in the form text() below gives.
struct Expected
{
  // Compared with the name dump() makes from the macro argument, and with variableName() at the
  // same index.
  const char* name;
  // Must be spelled as typeName() returns it, so a KaInt8 is "signed char" here and a KaInt64 is
  // "long".
  const char* type;
  // Also the metric expectation when metric is null. The exact characters count: 0.2 can't be
  // written 0.20, enums appear as their number, and strings carry their own double quotes.
  const char* imperial;
  // Null means both sets share the imperial text. LIMMAX needs "(420, 297)" here against "(12,
  // 9)", while LIMMIN is "(0, 0)" in both sets and leaves this null.
  const char* metric;
};

// A row's index is the variable's index, so a row put in the wrong place fails along with those it
// displaces, and a variable added to the macro without a row trips the size checks. "<new GUID>"
// is a marker, not a value: expectDefaults() then checks only the form of the GUID, because its
// content changes with each defaults call. VERSIONGUID is fixed and is compared literally.
const Expected kExpected[] = {
    {"HPPATHWIDTH", "double", "0.25", nullptr},
    {"HPCACHEAREA", "bool", "true", nullptr},
    {"ANGBASE", "double", "0", nullptr},
    {"ANGDIR", "bool", "false", nullptr},
    {"INSBASE", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"EXTMIN", "KaGePoint3d", "(1e+20, 1e+20, 1e+20)", nullptr},
    {"EXTMAX", "KaGePoint3d", "(-1e+20, -1e+20, -1e+20)", nullptr},
    {"LIMMIN", "KaGePoint2d", "(0, 0)", nullptr},
    {"LIMMAX", "KaGePoint2d", "(12, 9)", "(420, 297)"},
    {"ORTHOMODE", "bool", "false", nullptr},
    {"REGENMODE", "bool", "true", nullptr},
    {"FILLMODE", "bool", "true", nullptr},
    {"QTEXTMODE", "bool", "false", nullptr},
    {"MIRRTEXT", "bool", "false", nullptr},
    {"LTSCALE", "double", "1", nullptr},
    {"ATTMODE", "short", "1", nullptr},
    {"TEXTSIZE", "double", "0.2", "2.5"},
    {"TRACEWID", "double", "0.05", "1"},
    {"TEXTSTYLE", "KaDbObjectId", "null", nullptr},
    {"CLAYER", "KaDbObjectId", "null", nullptr},
    {"CELTYPE", "KaDbObjectId", "null", nullptr},
    {"CECOLOR", "KaCmColor", "colour method 192", nullptr},
    {"CELTSCALE", "double", "1", nullptr},
    {"CHAMFERA", "double", "0", nullptr},
    {"CHAMFERB", "double", "0", nullptr},
    {"CHAMFERC", "double", "0", nullptr},
    {"CHAMFERD", "double", "0", nullptr},
    {"DISPSILH", "bool", "false", nullptr},
    {"DIMSTYLE", "KaDbObjectId", "null", nullptr},
    {"DIMASO", "bool", "true", nullptr},
    {"DIMSHO", "bool", "true", nullptr},
    {"LUNITS", "short", "2", nullptr},
    {"LUPREC", "short", "4", nullptr},
    {"SKETCHINC", "double", "0.1", "1"},
    {"FILLETRAD", "double", "0", nullptr},
    {"AUNITS", "short", "0", nullptr},
    {"AUPREC", "short", "0", nullptr},
    {"MENUNAME", "KaString", "\".\"", nullptr},
    {"ELEVATION", "double", "0", nullptr},
    {"PELEVATION", "double", "0", nullptr},
    {"THICKNESS", "double", "0", nullptr},
    {"LIMCHECK", "bool", "false", nullptr},
    {"SKPOLY", "bool", "false", nullptr},
    {"TDUCREATE", "KaDbDate", "day 0 ms 0", nullptr},
    {"TDUUPDATE", "KaDbDate", "day 0 ms 0", nullptr},
    {"TDINDWG", "KaDbDate", "day 0 ms 0", nullptr},
    {"TDUSRTIMER", "KaDbDate", "day 0 ms 0", nullptr},
    {"USRTIMER", "bool", "true", nullptr},
    {"PDMODE", "short", "0", nullptr},
    {"PDSIZE", "double", "0", nullptr},
    {"PLINEWID", "double", "0", nullptr},
    {"SPLFRAME", "bool", "false", nullptr},
    {"SPLINETYPE", "short", "6", nullptr},
    {"SPLINESEGS", "short", "8", nullptr},
    {"SURFTAB1", "short", "6", nullptr},
    {"SURFTAB2", "short", "6", nullptr},
    {"SURFTYPE", "short", "6", nullptr},
    {"SURFU", "short", "6", nullptr},
    {"SURFV", "short", "6", nullptr},
    {"USERI1", "short", "0", nullptr},
    {"USERI2", "short", "0", nullptr},
    {"USERI3", "short", "0", nullptr},
    {"USERI4", "short", "0", nullptr},
    {"USERI5", "short", "0", nullptr},
    {"USERR1", "double", "0", nullptr},
    {"USERR2", "double", "0", nullptr},
    {"USERR3", "double", "0", nullptr},
    {"USERR4", "double", "0", nullptr},
    {"PDFUNDERLAYSHADEDMODE", "bool", "false", nullptr},
    {"USERR5", "double", "0", nullptr},
    {"WORLDVIEW", "bool", "true", nullptr},
    {"SHADEDGE", "short", "3", nullptr},
    {"SHADEDIF", "short", "70", nullptr},
    {"TILEMODE", "bool", "true", nullptr},
    {"MAXACTVP", "short", "64", nullptr},
    {"PINSBASE", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"PLIMCHECK", "bool", "false", nullptr},
    {"PEXTMIN", "KaGePoint3d", "(1e+20, 1e+20, 1e+20)", nullptr},
    {"PEXTMAX", "KaGePoint3d", "(-1e+20, -1e+20, -1e+20)", nullptr},
    {"PLIMMIN", "KaGePoint2d", "(0, 0)", nullptr},
    {"PLIMMAX", "KaGePoint2d", "(12, 9)", "(420, 297)"},
    {"UCSNAME", "KaDbObjectId", "null", nullptr},
    {"PUCSNAME", "KaDbObjectId", "null", nullptr},
    {"UNITMODE", "short", "0", nullptr},
    {"VISRETAIN", "bool", "true", nullptr},
    {"PLINEGEN", "bool", "false", nullptr},
    {"PSLTSCALE", "bool", "true", nullptr},
    {"TREEDEPTH", "short", "3020", nullptr},
    {"CMLSTYLE", "KaDbObjectId", "null", nullptr},
    {"CMLJUST", "short", "0", nullptr},
    {"CMLSCALE", "double", "1", "20"},
    {"PROXYGRAPHICS", "short", "1", nullptr},
    {"MEASUREMENT", "KaDb::MeasurementValue", "0", "1"},
    {"CELWEIGHT", "KaDb::LineWeight", "-1", nullptr},
    {"ENDCAPS", "KaDb::EndCaps", "0", nullptr},
    {"JOINSTYLE", "KaDb::JoinStyle", "0", nullptr},
    {"LWDISPLAY", "bool", "false", nullptr},
    {"INSUNITS", "KaDb::UnitsValue", "1", "4"},
    {"TSTACKALIGN", "unsigned short", "1", nullptr},
    {"TSTACKSIZE", "unsigned short", "70", nullptr},
    {"HYPERLINKBASE", "KaString", "\"\"", nullptr},
    {"STYLESHEET", "KaString", "\"\"", nullptr},
    {"XEDIT", "bool", "true", nullptr},
    {"CEPSNTYPE", "KaDb::PlotStyleNameType", "0", nullptr},
    {"CEPSNID", "KaDbObjectId", "null", nullptr},
    {"PSTYLEMODE", "bool", "true", nullptr},
    {"FINGERPRINTGUID", "KaString", "<new GUID>", nullptr},
    {"VERSIONGUID", "KaString", "\"{FAEB1C32-E019-11D5-929B-00C0DF256EC4}\"", nullptr},
    {"EXTNAMES", "bool", "true", nullptr},
    {"PSVPSCALE", "double", "0", nullptr},
    {"OLESTARTUP", "bool", "false", nullptr},
    {"PELLIPSE", "bool", "false", nullptr},
    {"ISOLINES", "unsigned short", "4", nullptr},
    {"TEXTQLTY", "unsigned short", "50", nullptr},
    {"FACETRES", "double", "0.5", nullptr},
    {"UCSORG", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"UCSXDIR", "KaGeVector3d", "(1, 0, 0)", nullptr},
    {"UCSYDIR", "KaGeVector3d", "(0, 1, 0)", nullptr},
    {"PUCSBASE", "KaDbObjectId", "null", nullptr},
    {"PUCSORG", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"PUCSXDIR", "KaGeVector3d", "(1, 0, 0)", nullptr},
    {"PUCSYDIR", "KaGeVector3d", "(0, 1, 0)", nullptr},
    {"PUCSORTHOVIEW", "short", "0", nullptr},
    {"PUCSORGTOP", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"PUCSORGBOTTOM", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"PUCSORGLEFT", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"PUCSORGRIGHT", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"PUCSORGFRONT", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"PUCSORGBACK", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"UCSBASE", "KaDbObjectId", "null", nullptr},
    {"UCSORTHOVIEW", "short", "0", nullptr},
    {"UCSORGTOP", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"UCSORGBOTTOM", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"UCSORGLEFT", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"UCSORGRIGHT", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"UCSORGFRONT", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"UCSORGBACK", "KaGePoint3d", "(0, 0, 0)", nullptr},
    {"DWGCODEPAGE", "KaCodePageId", "30", nullptr},
    {"CTABLESTYLE", "KaDbObjectId", "null", nullptr},
    {"CMLEADERSTYLE", "KaDbObjectId", "null", nullptr},
    {"CANNOSCALE", "KaSmartPtr<KaDbAnnotationScale>", "null", nullptr},
    {"ANNOALLVISIBLE", "bool", "true", nullptr},
    {"ANNOTATIVEDWG", "signed char", "0", nullptr},
    {"MSLTSCALE", "bool", "true", nullptr},
    {"LAYEREVAL", "short", "1", nullptr},
    {"LAYERNOTIFY", "short", "15", nullptr},
    {"LIGHTINGUNITS", "short", "2", nullptr},
    {"LIGHTSINBLOCKS", "short", "1", nullptr},
    {"DBCSTATE", "short", "0", nullptr},
    {"INTERSECTIONCOLOR", "short", "257", nullptr},
    {"INTERSECTIONDISPLAY", "bool", "false", nullptr},
    {"HALOGAP", "short", "0", nullptr},
    {"OBSCUREDCOLOR", "short", "257", nullptr},
    {"OBSCUREDLTYPE", "short", "0", nullptr},
    {"INDEXCTL", "short", "0", nullptr},
    {"PROJECTNAME", "KaString", "\"\"", nullptr},
    {"SORTENTS", "short", "127", nullptr},
    {"DIMASSOC", "short", "2", nullptr},
    {"HIDETEXT", "bool", "true", nullptr},
    {"DRAWORDERCTL", "signed char", "3", nullptr},
    {"HPINHERIT", "bool", "false", nullptr},
    {"HPORIGIN", "KaGePoint2d", "(0, 0)", nullptr},
    {"FIELDEVAL", "short", "31", nullptr},
    {"MSOLESCALE", "double", "1", nullptr},
    {"UPDATETHUMBNAIL", "short", "15", nullptr},
    {"SOLIDHIST", "signed char", "0", nullptr},
    {"SHOWHIST", "signed char", "1", nullptr},
    {"PSOLWIDTH", "double", "0.25", "5"},
    {"LOFTPARAM", "KaDb::LoftParamType", "7", nullptr},
    {"LOFTNORMALS", "KaDb::LoftNormalsType", "1", nullptr},
    {"LOFTANG1", "double", "1.5707963267948966", nullptr},
    {"LOFTANG2", "double", "1.5707963267948966", nullptr},
    {"LOFTMAG1", "double", "0", nullptr},
    {"LOFTMAG2", "double", "0", nullptr},
    {"LATITUDE", "double", "37.795", nullptr},
    {"LONGITUDE", "double", "-122.394", nullptr},
    {"NORTHDIRECTION", "double", "0", nullptr},
    {"TIMEZONE", "KaDb::TimeZone", "-8000", nullptr},
    {"LIGHTGLYPHDISPLAY", "signed char", "1", nullptr},
    {"TILEMODELIGHTSYNCH", "signed char", "1", nullptr},
    {"INTERFERECOLOR", "KaCmColor", "colour method 192", nullptr},
    {"INTERFEREOBJVS", "KaDbObjectId", "null", nullptr},
    {"INTERFEREVPVS", "KaDbObjectId", "null", nullptr},
    {"DRAGVS", "KaDbObjectId", "null", nullptr},
    {"CSHADOW", "KaGiSubEntityTraits::ShadowFlags", "0", nullptr},
    {"SHADOWPLANELOCATION", "double", "0", nullptr},
    {"CAMERADISPLAY", "bool", "false", nullptr},
    {"LENSLENGTH", "double", "50", nullptr},
    {"CAMERAHEIGHT", "double", "0", nullptr},
    {"STEPSPERSEC", "double", "2", nullptr},
    {"STEPSIZE", "double", "6", nullptr},
    {"3DDWFPREC", "double", "2", nullptr},
    {"PSOLHEIGHT", "double", "4", "80"},
    {"CMATERIAL", "KaDbObjectId", "null", nullptr},
    {"DWFFRAME", "signed char", "2", nullptr},
    {"DGNFRAME", "signed char", "2", nullptr},
    {"REALWORLDSCALE", "bool", "true", nullptr},
    {"DXEVAL", "short", "12", nullptr},
    {"GEOLATLONGFORMAT", "short", "1", nullptr},
    {"GEOMARKERVISIBILITY", "short", "1", nullptr},
    {"PREVIEWTYPE", "short", "0", nullptr},
    {"EXPORTMODELSPACE", "short", "0", nullptr},
    {"EXPORTPAPERSPACE", "short", "0", nullptr},
    {"EXPORTPAGESETUP", "short", "0", nullptr},
    {"FRAME", "short", "3", nullptr},
    {"PDFFRAME", "short", "1", nullptr},
    {"XCLIPFRAME", "short", "2", nullptr},
    {"MESHTYPE", "short", "1", nullptr},
    {"SKYSTATUS", "short", "0", nullptr},
    {"HPLAYER", "KaString", "\".\"", nullptr},
    {"MIRRHATCH", "short", "0", nullptr},
    {"HPTRANSPARENCY", "KaCmTransparency", "transparency method 3", nullptr},
    {"HPCOLOR", "KaCmColor", "colour method 200", nullptr},
    {"HPBACKGROUNDCOLOR", "KaCmColor", "colour method 200", nullptr},
    {"REQUIREDVERSIONS", "long", "0", nullptr},
    {"CETRANSPARENCY", "KaCmTransparency", "transparency method 0", nullptr},
    {"CVIEWDETAILSTYLE", "KaDbObjectId", "null", nullptr},
    {"CVIEWSECTIONSTYLE", "KaDbObjectId", "null", nullptr},
    {"WIPEOUTFRAME", "short", "1", nullptr},
    {"POINTCLOUDCLIPFRAME", "short", "2", nullptr},
    {"MLEADERSCALE", "double", "1", nullptr},
    {"DYNCONSTRAINTDISPLAY", "bool", "false", nullptr},
    {"VIEWUPDATEAUTO", "short", "1", nullptr},
    {"VSACURVATUREHIGH", "double", "1", nullptr},
    {"VSACURVATURELOW", "double", "-1", nullptr},
    {"VSACURVATURETYPE", "short", "0", nullptr},
    {"VSADRAFTANGLEHIGH", "double", "3", nullptr},
    {"VSADRAFTANGLELOW", "double", "-3", nullptr},
    {"VSAZEBRACOLOR1", "KaString", "\"RGB:255,255,255\"", nullptr},
    {"VSAZEBRACOLOR2", "KaString", "\"RGB:0,0,0\"", nullptr},
    {"VSAZEBRADIRECTION", "short", "90", nullptr},
    {"VSAZEBRASIZE", "short", "45", nullptr},
    {"VSAZEBRATYPE", "short", "1", nullptr},
    {"GEOMARKPOSITIONSIZE", "double", "1", nullptr},
    {"POINTCLOUDPOINTSIZE", "short", "2", nullptr},
    {"DIMLAYER", "KaString", "\".\"", nullptr},
    {"SECTIONOFFSETINC", "double", "6", nullptr},
    {"SECTIONTHICKNESSINC", "double", "1", nullptr},
    {"XREFOVERRIDE", "short", "0", nullptr},
    {"CENTERCROSSGAP", "KaString", "\"0.05x\"", nullptr},
    {"CENTERCROSSSIZE", "KaString", "\"0.1x\"", nullptr},
    {"CENTEREXE", "double", "0.12", "3.5"},
    {"CENTERLAYER", "KaString", "\".\"", nullptr},
    {"CENTERLTSCALE", "double", "1", nullptr},
    {"CENTERLTYPE", "KaString", "\"CENTER2\"", nullptr},
    {"CENTERLTYPEFILE", "KaString", "\"acad.lin\"", "\"acadiso.lin\""},
    {"CENTERMARKEXE", "bool", "true", nullptr},
    {"TRACECURRENT", "KaString", "\"\"", nullptr},
    {"TRACEMODE", "unsigned char", "0", nullptr},
    {"TRACEDISPLAYMODE", "unsigned char", "0", nullptr},
    {"MATERIALFBX", "bool", "true", nullptr},
};

// The variables the database only reads (no typed setter).
const std::set<std::string> kReadOnly = {"TDUCREATE", "TDUUPDATE",   "TDINDWG",     "TDUSRTIMER",       "PSTYLEMODE",
                                         "UCSORG",    "UCSXDIR",     "UCSYDIR",     "PUCSORG",          "PUCSXDIR",
                                         "PUCSYDIR",  "DWGCODEPAGE", "REQUIREDVERSIONS", "TRACECURRENT", "TRACEMODE",
                                         "TRACEDISPLAYMODE"};

// False for every T, but dependent on T, so a static_assert on it fires only when the final else
// branch is instantiated. A plain false there could stop the build for handled types too. The
// effect is that a variable of a new type fails to compile until typeName(), text() and
// otherValue() each have a branch for it.
template <class>
constexpr bool kUnknownType = false;

// The stored type in the spelling of the defaults table.
template <class T>
std::string typeName()
{
  // The matches are exact, with no conversions, and aliases of one type can't be told apart. That
  // is why the fixed-width Ka integer names are mapped back to the plain C++ spellings the table
  // uses.
  if constexpr (std::is_same_v<T, double>)
    return "double";
  else if constexpr (std::is_same_v<T, bool>)
    return "bool";
  else if constexpr (std::is_same_v<T, KaInt8>)
    return "signed char";
  else if constexpr (std::is_same_v<T, KaUInt8>)
    return "unsigned char";
  else if constexpr (std::is_same_v<T, KaInt16>)
    return "short";
  else if constexpr (std::is_same_v<T, KaUInt16>)
    return "unsigned short";
  else if constexpr (std::is_same_v<T, KaInt64>)
    return "long";
  else if constexpr (std::is_same_v<T, KaGePoint2d>)
    return "KaGePoint2d";
  else if constexpr (std::is_same_v<T, KaGePoint3d>)
    return "KaGePoint3d";
  else if constexpr (std::is_same_v<T, KaGeVector3d>)
    return "KaGeVector3d";
  else if constexpr (std::is_same_v<T, KaDbObjectId>)
    return "KaDbObjectId";
  else if constexpr (std::is_same_v<T, KaString>)
    return "KaString";
  else if constexpr (std::is_same_v<T, KaDbDate>)
    return "KaDbDate";
  else if constexpr (std::is_same_v<T, KaCmColor>)
    return "KaCmColor";
  else if constexpr (std::is_same_v<T, KaCmTransparency>)
    return "KaCmTransparency";
  else if constexpr (std::is_same_v<T, KaCodePageId>)
    return "KaCodePageId";
  else if constexpr (std::is_same_v<T, KaDb::MeasurementValue>)
    return "KaDb::MeasurementValue";
  else if constexpr (std::is_same_v<T, KaDb::LineWeight>)
    return "KaDb::LineWeight";
  else if constexpr (std::is_same_v<T, KaDb::EndCaps>)
    return "KaDb::EndCaps";
  else if constexpr (std::is_same_v<T, KaDb::JoinStyle>)
    return "KaDb::JoinStyle";
  else if constexpr (std::is_same_v<T, KaDb::UnitsValue>)
    return "KaDb::UnitsValue";
  else if constexpr (std::is_same_v<T, KaDb::PlotStyleNameType>)
    return "KaDb::PlotStyleNameType";
  else if constexpr (std::is_same_v<T, KaDb::LoftParamType>)
    return "KaDb::LoftParamType";
  else if constexpr (std::is_same_v<T, KaDb::LoftNormalsType>)
    return "KaDb::LoftNormalsType";
  else if constexpr (std::is_same_v<T, KaDb::TimeZone>)
    return "KaDb::TimeZone";
  // Stand-ins until the graphics interface and the annotation scales provide the real types.
  else if constexpr (std::is_same_v<T, KaDbShadowFlagsStandIn>)
    return "KaGiSubEntityTraits::ShadowFlags";
  else if constexpr (std::is_same_v<T, KaDbAnnotationScalePtr>)
    return "KaSmartPtr<KaDbAnnotationScale>";
  else
    static_assert(kUnknownType<T>);
}

// Gives the shortest text that reads back as the same double, independent of locale. Equal text
// therefore means an equal finite value, which lets the tests compare strings without a tolerance.
// The shortest form may be scientific: 1e20 becomes "1e+20", as in the EXTMIN row.
std::string num(double d)
{
  // The shortest form of a double takes far fewer than 64 characters, so the conversion can't run
  // out of room and the error code isn't looked at. No terminator is written, hence the string is
  // built from the range up to r.ptr.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof(buf), d);
  return std::string(buf, r.ptr);
}

template <class T>
std::string text(const T& v)
{
  // The bool branch has to come before the integral one, since bool is an integral type and would
  // otherwise print as 1 or 0 instead of true or false. Colours and transparencies are reduced to
  // their method, so two colours that differ only in other parts give the same text and count as
  // equal in these tests.
  if constexpr (std::is_same_v<T, double>)
    return num(v);
  else if constexpr (std::is_same_v<T, bool>)
    return v ? "true" : "false";
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return std::to_string(static_cast<long long>(v));
  else if constexpr (std::is_same_v<T, KaGePoint2d>)
    return "(" + num(v.x) + ", " + num(v.y) + ")";
  else if constexpr (std::is_same_v<T, KaGePoint3d> || std::is_same_v<T, KaGeVector3d>)
    return "(" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + ")";
  else if constexpr (std::is_same_v<T, KaDbObjectId>)
    return v.isNull() ? "null" : "id " + std::to_string(reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(v)));
  else if constexpr (std::is_same_v<T, KaString>)
    return "\"" + v.toUtf8() + "\"";
  else if constexpr (std::is_same_v<T, KaDbDate>)
    return "day " + std::to_string(v.julianDay()) + " ms " + std::to_string(v.msecsPastMidnight());
  else if constexpr (std::is_same_v<T, KaCmColor>)
    return "colour method " + std::to_string(int(v.colorMethod()));
  else if constexpr (std::is_same_v<T, KaCmTransparency>)
    return "transparency method " + std::to_string(int(v.method()));
  else if constexpr (std::is_same_v<T, KaDbAnnotationScalePtr>)
    return v.isNull() ? "null" : "scale " + std::to_string(reinterpret_cast<std::uintptr_t>(v.get()));
  else
    static_assert(kUnknownType<T>);
}

struct Dumped
{
  // The value is the output of text(), so rows from different records can be compared without
  // knowing the variable's type.
  std::string name, type, value;
};

// Rows come out in the macro's order, which is what makes an index into the result usable in
// kExpected and in any other dump.
std::vector<Dumped> dump(const KaDbHeaderVariables& h)
{
  std::vector<Dumped> rows;
// Only the first two macro arguments matter here; the ellipsis swallows the rest of each entry.
// Pasting get in front of the name also makes 3DDWFPREC work, which couldn't be an identifier by
// itself. The type column comes from the macro's Type argument, while the value goes through
// whatever type the getter returns.
#define KA_TEST_DUMP_ROW(Name, Type, ...) rows.push_back({#Name, typeName<Type>(), text(h.get##Name())});
  KA_DB_HEADER_VARIABLES(KA_TEST_DUMP_ROW)
#undef KA_TEST_DUMP_ROW
  return rows;
}

// Expects the surrounding double quotes as part of the value, because text() puts them round every
// KaString. Only upper-case hexadecimal digits in braces pass, and regex_match requires the whole
// string to fit.
bool isGuidText(const std::string& value)
{
  // Static, so the pattern is compiled once and not on each call.
  static const std::regex guid(R"re("\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}")re");
  return std::regex_match(value, guid);
}

// codePage: the DWGCODEPAGE expected instead of the table's (the constructor leaves it 0).
void expectDefaults(const KaDbHeaderVariables& h, bool metric, const char* codePage = nullptr)
{
  const std::vector<Dumped> rows = dump(h);
  // A fatal assertion leaves only this function, not the calling test. It has to come before the
  // loop, which indexes kExpected by the row count of the dump.
  ASSERT_EQ(rows.size(), std::size(kExpected));
  for (std::size_t i = 0; i < rows.size(); ++i)
  {
    const Expected& e = kExpected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(rows[i].name, e.name);
    EXPECT_EQ(rows[i].type, e.type);
    // Groups as (metric && e.metric) ? e.metric : e.imperial. With metric set, TEXTSIZE wants
    // "2.5", while LTSCALE has no metric text and falls back to "1"; with metric false, TEXTSIZE
    // wants "0.2".
    std::string want = metric && e.metric ? e.metric : e.imperial;
    if (codePage && rows[i].name == "DWGCODEPAGE")
      want = codePage;
    if (want == "<new GUID>")
      EXPECT_TRUE(isGuidText(rows[i].value)) << rows[i].value;
    else
      EXPECT_EQ(rows[i].value, want);
  }
}

// A value different from the given one, and where there is a range, outside it; a scale is the
// given object.
template <class T>
T otherValue(const T& v, KaRxObject* pScale)
{
  // The results are derived from v so that they differ from the defaults in the table: 0 gives
  // -7.25 for a double, 3020 gives 3121 for a short, and -8000 gives 92001 for an enum. The
  // formulas aren't universal: a double of -3.625 would map to itself, and a signed char fits only
  // up to 26, where the largest default now is 3 and gives 104. The bool branch must precede the
  // integral one, because v + 101 cast to bool is true for either input.
  if constexpr (std::is_same_v<T, KaDbAnnotationScalePtr>)
    return KaDbAnnotationScalePtr(pScale);
  else if constexpr (std::is_same_v<T, double>)
    return -v - 7.25;
  else if constexpr (std::is_same_v<T, bool>)
    return !v;
  else if constexpr (std::is_integral_v<T>)
    return static_cast<T>(v + 101);
  else if constexpr (std::is_enum_v<T>)
    return static_cast<T>(static_cast<int>(v) + 100001);
  else if constexpr (std::is_same_v<T, KaGePoint2d>)
    return KaGePoint2d(1.5 - v.x, 2.5 - v.y);
  else if constexpr (std::is_same_v<T, KaGePoint3d>)
    return KaGePoint3d(1.5 - v.x, 2.5 - v.y, 3.5 - v.z);
  else if constexpr (std::is_same_v<T, KaGeVector3d>)
    return KaGeVector3d(1.5 - v.x, 2.5 - v.y, 3.5 - v.z);
  else if constexpr (std::is_same_v<T, KaDbObjectId>)
  {
    // Only stored, never followed.
    alignas(8) static char stub[8];
    // The buffer is static, so the address is non-null and stays the same for all the object id
    // variables. Their default is the null id, so the result always differs from it.
    return KaDbObjectId(reinterpret_cast<KaDbStub*>(stub));
  }
  else if constexpr (std::is_same_v<T, KaString>)
    return v + L"-changed";
  else if constexpr (std::is_same_v<T, KaDbDate>)
  {
    // Dates, colours and transparencies get a fixed value instead of one computed from v. This
    // works as long as no default has the same text; the round-trip test checks that for each
    // variable.
    KaDbDate d;
    d.setJulianDate(2451545, 1234);
    return d;
  }
  else if constexpr (std::is_same_v<T, KaCmColor>)
    return KaCmColor(KaCmEntityColor::kByBlock);
  else if constexpr (std::is_same_v<T, KaCmTransparency>)
    return KaCmTransparency(KaUInt8(77));
  else
    static_assert(kUnknownType<T>);
}

// A run-time object that counts its references.
class CountedObject : public KaRxObject
{
public:
  // Counting is all these two do: reaching zero deletes nothing. That lets the tests keep the
  // object on the stack and still read the count after the last pointer has gone.
  void addRef() override { ++m_refs; }
  void release() override { --m_refs; }
  long numRefs() const override { return m_refs; }

private:
  // Starts at 0, not 1, so the count equals the number of smart pointers holding the object at
  // that moment.
  long m_refs = 0;
};

// variableName() returns null for an index out of range. Mapping null to a visible text turns an
// unexpected one into a failed comparison instead of a string built from a null pointer.
std::string nameText(const wchar_t* name)
{
  return name ? KaString(name).toUtf8() : std::string("<null>");
}
} // namespace

TEST(KaDbHeaderVariables, ConstructionHoldsTheImperialSetWithoutACodePage)
{
  KaDbHeaderVariables h;
  // The "0" replaces only the DWGCODEPAGE row's expected "30". The defaults tests pass no
  // override, so together they pin down that construction leaves the code page at 0 and
  // setHeaderDefaults() sets it to 30.
  expectDefaults(h, false, "0");
}

TEST(KaDbHeaderVariables, DefaultsFollowTheMeasurementValueAndReplaceEveryValue)
{
  struct Case
  {
    int measurement;
    bool metric;
  };
  // Only 0 selects the imperial set; any other number tried, even the out-of-range 2 and -1,
  // selects the metric one. Since the table expects MEASUREMENT to read "1" in the metric set,
  // these cases also require that the stored value is 1 and not the number passed in.
  const Case cases[] = {{0, false}, {1, true}, {2, true}, {-1, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.measurement);
    KaDbHeaderVariables h;
    // The other set first, so that a value left over from it shows.
    h.setHeaderDefaults(c.metric ? KaDb::kEnglish : KaDb::kMetric);
    h.setHeaderDefaults(static_cast<KaDb::MeasurementValue>(c.measurement));
    expectDefaults(h, c.metric);
  }
}

TEST(KaDbHeaderVariables, EachDefaultsCallMakesANewFingerprintAndNothingElseDiffers)
{
  KaDbHeaderVariables h;
  h.setHeaderDefaults(KaDb::kEnglish);
  const std::vector<Dumped> first = dump(h);
  // Called on the same record, so this also shows that a repeated call replaces the earlier
  // fingerprint instead of keeping it.
  h.setHeaderDefaults(KaDb::kEnglish);
  const std::vector<Dumped> second = dump(h);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i)
  {
    SCOPED_TRACE(first[i].name);
    if (first[i].name == "FINGERPRINTGUID")
      EXPECT_NE(first[i].value, second[i].value);
    else
      EXPECT_EQ(first[i].value, second[i].value);
  }
}

TEST(KaDbHeaderVariables, NamesAndTypedSettersFollowTheDefinitionOrder)
{
  // Fatal on a mismatch, because the loop below uses kCount as the bound for indexing kExpected.
  ASSERT_EQ(KaDbHeaderVariables::kCount, int(std::size(kExpected)));
  for (int i = 0; i < KaDbHeaderVariables::kCount; ++i)
  {
    const std::string name = nameText(KaDbHeaderVariables::variableName(i));
    EXPECT_EQ(name, kExpected[i].name);
    // The flag must be false exactly for the names in kReadOnly. It says nothing about the raw
    // setters, which exist for those variables as well: the round-trip test calls one for each
    // entry of the macro.
    EXPECT_EQ(KaDbHeaderVariables::hasTypedSetter(i), !kReadOnly.count(name)) << name;
  }
  // The two indexes just outside the valid range 0 to kCount - 1. Both functions must answer them
  // with null and false.
  for (int outside : {-1, KaDbHeaderVariables::kCount})
  {
    EXPECT_EQ(KaDbHeaderVariables::variableName(outside), nullptr);
    EXPECT_FALSE(KaDbHeaderVariables::hasTypedSetter(outside));
  }
}

TEST(KaDbHeaderVariables, RawSettersStoreAnyValueInTheirOwnFieldOnly)
{
  // Every record gets a GUID of its own; one fixed value keeps the records comparable.
  const KaString fixedGuid(L"{fixed}");
  // Never changed after this, so its dump serves as the baseline for every variable's fresh
  // record.
  KaDbHeaderVariables reference;
  reference.setFINGERPRINTGUID(fixedGuid);
  const std::vector<Dumped> before = dump(reference);
  // Declared outside the macro blocks so that it outlives each record and value that may hold a
  // pointer to it.
  CountedObject scale;
  std::size_t index = 0;
  // Relies on being called once per variable in macro order, since index is what links a call to
  // its row in before. An extra or missing call would shift all the later comparisons, and the
  // count is checked at the end.
  auto check = [&](const KaDbHeaderVariables& h, const std::string& stored) {
    const std::vector<Dumped> after = dump(h);
    SCOPED_TRACE(before[index].name);
    // Looks at all rows, not only the changed one, so a setter that writes to a neighbour's field
    // is caught. For ANGBASE the row at index must read "-7.25" and every other row must still
    // match the baseline.
    for (std::size_t j = 0; j < after.size(); ++j)
      EXPECT_EQ(after[j].value, j == index ? stored : before[j].value) << after[j].name;
    // Guards the test itself: if otherValue() gave back the default, a setter that did nothing
    // would pass the loop above.
    EXPECT_NE(stored, before[index].value);
    ++index;
  };
// Each variable gets its own block and a fresh record, so changes don't pile up from one variable
// to the next. The fixed GUID is set first and the tested value after it, so FINGERPRINTGUID goes
// from "{fixed}" to "{fixed}-changed" like any other string.
#define KA_TEST_ROUND_TRIP(Name, Type, ...)                                                                       \
  {                                                                                                               \
    KaDbHeaderVariables h;                                                                                        \
    h.setFINGERPRINTGUID(fixedGuid);                                                                              \
    const Type value = otherValue(h.get##Name(), &scale);                                                         \
    h.set##Name(value);                                                                                           \
    check(h, text(value));                                                                                        \
  }
  KA_DB_HEADER_VARIABLES(KA_TEST_ROUND_TRIP)
#undef KA_TEST_ROUND_TRIP
  EXPECT_EQ(index, before.size());
}

TEST(KaDbHeaderVariables, TheCurrentScaleFieldHoldsOneReference)
{
  CountedObject scale;
  {
    KaDbHeaderVariables h;
    h.setCANNOSCALE(KaDbAnnotationScalePtr(&scale));
    // The temporary pointer passed to the setter is gone by the end of that statement, so the one
    // reference left belongs to the field.
    EXPECT_EQ(scale.numRefs(), 1);
    {
      KaDbAnnotationScalePtr held = h.getCANNOSCALE();
      EXPECT_EQ(held.get(), &scale);
      // The getter's result holds a reference of its own beside the field's; leaving the inner
      // block must bring the count back to 1.
      EXPECT_EQ(scale.numRefs(), 2);
    }
    EXPECT_EQ(scale.numRefs(), 1);
    // Resetting to the defaults has to release the old scale as well as clear the field.
    // Overwriting the pointer without a release would leave the count at 1.
    h.setHeaderDefaults(KaDb::kEnglish);
    EXPECT_EQ(scale.numRefs(), 0);
    EXPECT_TRUE(h.getCANNOSCALE().isNull());
    // Stored again so that the record still holds the scale when it is destroyed. The check after
    // the block then tests the destructor's release, which an empty field wouldn't exercise.
    h.setCANNOSCALE(KaDbAnnotationScalePtr(&scale));
  }
  EXPECT_EQ(scale.numRefs(), 0);
}

TEST(KaDbHeaderVariables, GettersHandOutCopies)
{
  KaDbHeaderVariables h;
  KaString menu = h.getMENUNAME();
  // Both local values are changed in place and the record is read again afterwards. It must still
  // give the constructed defaults, "." and a by-layer colour, so nothing written to a fetched
  // value may reach the stored one.
  menu += L"changed";
  KaCmColor color = h.getCECOLOR();
  color.setColorMethod(KaCmEntityColor::kByBlock);
  EXPECT_EQ(h.getMENUNAME(), KaString(L"."));
  EXPECT_TRUE(h.getCECOLOR().isByLayer());
}
