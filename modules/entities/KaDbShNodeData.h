#ifndef KA_DB_SH_NODE_DATA_H
#define KA_DB_SH_NODE_DATA_H

#include "KaDbAssocFilingSteps.h"
#include "KaDbEntityFilingSteps.h"

// What every node of a solid's history holds before its own groups: under AcDbEvalExpr its id in the
// evaluation graph and the expression's version; under AcDbShHistoryNode the node's version, its transform
// (16 reals, row by row; DXF gives the last six under the angle codes 50..55, in degrees), its colour, a
// step number and its material. AcDbShPrimitive adds nothing.
// A DWG file gives the expression as a long (-1), its version, its value (a variant, null) and then the
// node's id; the colour up to 2000 as an index, after as a colour of its own (index, packed value, flags).
struct KaDbShNodeData
{
  KaInt32 nodeId = 1;
  KaInt32 exprMajor = 33;
  KaInt32 exprMinor = 29;
  KaInt32 major = 33;
  KaInt32 minor = 29;
  double transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  KaInt16 color = 256;
  KaInt32 step = 1;
  KaDbObjectId material;

  static constexpr const wchar_t* kExprMarker = L"AcDbEvalExpr";
  static constexpr const wchar_t* kNodeMarker = L"AcDbShHistoryNode";
  static constexpr const wchar_t* kPrimitiveMarker = L"AcDbShPrimitive";

  // The transform's entry i goes under 40 + i; from 50 on DXF takes an angle.
  static bool isAngleCode(int code) { return code >= 50; }

  void dxfInExpr(KaDbDxfFiler* pFiler)
  {
    KaDbAssocDxfCursor in(pFiler, kExprMarker);
    nodeId = in.int32(90);
    exprMajor = in.int32(98);
    exprMinor = in.int32(99);
    in.end();
  }
  void dxfOutExpr(KaDbDxfFiler* pFiler) const
  {
    pFiler->wrInt32(90, nodeId);
    pFiler->wrInt32(98, exprMajor);
    pFiler->wrInt32(99, exprMinor);
  }
  void dxfInNode(KaDbDxfFiler* pFiler)
  {
    KaDbAssocDxfCursor in(pFiler, kNodeMarker);
    major = in.int32(90);
    minor = in.int32(91);
    for (int i = 0; i < 16; ++i)
      transform[i] = isAngleCode(40 + i) ? kaEntityRadians(in.real(40 + i)) : in.real(40 + i);
    color = in.int16(62);
    step = in.int32(92);
    material = in.id(347);
    in.end();
  }
  void dxfOutNode(KaDbDxfFiler* pFiler) const
  {
    pFiler->wrInt32(90, major);
    pFiler->wrInt32(91, minor);
    for (int i = 0; i < 16; ++i)
      if (isAngleCode(40 + i))
        pFiler->wrAngle(40 + i, kaEntityDegrees(transform[i]));
      else
        pFiler->wrDouble(40 + i, transform[i]);
    pFiler->wrInt16(62, color);
    pFiler->wrInt32(92, step);
    pFiler->wrObjectId(347, material);
  }
  // A DWG file's form. What DXF cannot hold (another lead long than -1, a value, a colour that is not an
  // index) was seen in no drawing: such data waits (eNotImplementedYet), the file's data stays a proxy.
  KaResult dwgInFile(KaDbDwgFiler* pFiler);
  void dwgOutFile(KaDbDwgFiler* pFiler) const;
  // Other filers than a file's take the fields in the DXF order.
  void copyIn(KaDbDwgFiler* pFiler)
  {
    for (KaInt32* p : {&nodeId, &exprMajor, &exprMinor, &major, &minor})
      *p = pFiler->rdInt32();
    for (double& value : transform)
      value = pFiler->rdDouble();
    color = pFiler->rdInt16();
    step = pFiler->rdInt32();
    material = pFiler->rdHardPointerId();
  }
  void copyOut(KaDbDwgFiler* pFiler) const
  {
    for (KaInt32 value : {nodeId, exprMajor, exprMinor, major, minor})
      pFiler->wrInt32(value);
    for (double value : transform)
      pFiler->wrDouble(value);
    pFiler->wrInt16(color);
    pFiler->wrInt32(step);
    pFiler->wrHardPointerId(material);
  }
};

#endif
