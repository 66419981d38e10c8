#include "KaDwgObjectTypes.h"

namespace
{
// In type order; empty where the number names no type.
constexpr const char* kNames[] = {
    "",          "TEXT",          "ATTRIB",        "ATTDEF",          "BLOCK",          "ENDBLK",
    "SEQEND",    "INSERT",        "INSERT",        "",                "VERTEX",         "VERTEX",
    "VERTEX",    "VERTEX",        "VERTEX",        "POLYLINE",        "POLYLINE",       "ARC",
    "CIRCLE",    "LINE",          "DIMENSION",     "DIMENSION",       "DIMENSION",      "DIMENSION",
    "DIMENSION", "DIMENSION",     "DIMENSION",     "POINT",           "3DFACE",         "POLYLINE",
    "POLYLINE",  "SOLID",         "TRACE",         "SHAPE",           "VIEWPORT",       "ELLIPSE",
    "SPLINE",    "REGION",        "3DSOLID",       "BODY",            "RAY",            "XLINE",
    "DICTIONARY", "OLEFRAME",     "MTEXT",         "LEADER",          "TOLERANCE",      "MLINE",
    "TABLE",     "BLOCK_RECORD",  "TABLE",         "LAYER",           "TABLE",          "STYLE",
    "",          "",              "TABLE",         "LTYPE",           "",               "",
    "TABLE",     "VIEW",          "TABLE",         "UCS",             "TABLE",          "VPORT",
    "TABLE",     "APPID",         "TABLE",         "DIMSTYLE",        "TABLE",          "VX_TABLE_RECORD",
    "GROUP",     "MLINESTYLE",    "OLE2FRAME",     "DUMMY",           "LONG_TRANSACTION", "LWPOLYLINE",
    "HATCH",     "XRECORD",       "ACDBPLACEHOLDER", "VBA_PROJECT",   "LAYOUT",
};
constexpr int kCount = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
static_assert(kCount == 83);
} // namespace

const char* KaDwgObjectTypes::dxfName(int type)
{
  if (type == kProxyEntity)
    return "ACAD_PROXY_ENTITY";
  if (type == kProxyObject)
    return "ACAD_PROXY_OBJECT";
  if (type < 0 || type >= kCount || !*kNames[type])
    return "UNKNOWN";
  return kNames[type];
}

bool KaDwgObjectTypes::isEntity(int type)
{
  return type == kProxyEntity || (type >= 1 && type <= 41) || (type >= 43 && type <= 47) || type == 74 || type == 77 || type == 78;
}
