#ifndef KA_DWG_OBJECT_TYPES_H
#define KA_DWG_OBJECT_TYPES_H

// The fixed object types of DWG files before 2004 (numbers below 500): the DXF name each stands
// for in messages, and whether its objects are entities (proxies included).
class KaDwgObjectTypes
{
public:
  static constexpr int kFirstClassNumber = 500;
  // The types of proxies: objects of classes their writer did not have.
  static constexpr int kProxyEntity = 498;
  static constexpr int kProxyObject = 499;
  // The DXF name of a fixed type; "UNKNOWN" for a number no type has.
  static const char* dxfName(int type);
  static bool isEntity(int type);
};

#endif
