/*
 * Reads and writes a history node's common data in the order a DWG file has it, which differs from
 * the order of copyIn and copyOut. Reading stops with eNotImplementedYet at data the struct has no
 * field for, and the caller must pass that result on.
 */
#include "KaDbShNodeData.h"

#include "KaCmColor.h"
#include "KaDbEvalVariant.h"

namespace
{
constexpr KaInt32 kExprLead = -1;
} // namespace

KaResult KaDbShNodeData::dwgInFile(KaDbDwgFiler* pFiler)
{
  if (pFiler->rdInt32() != kExprLead)
    return eNotImplementedYet;
  exprMajor = pFiler->rdInt32();
  exprMinor = pFiler->rdInt32();
  // Only a null value passes, since the struct has no field for a value and dwgOutFile writes the
  // null code again.
  if (pFiler->rdInt16() != KaDbEvalVariant::kNullCode)
    return eNotImplementedYet;
  nodeId = pFiler->rdInt32();
  major = pFiler->rdInt32();
  minor = pFiler->rdInt32();
  for (double& value : transform)
    value = pFiler->rdDouble();
  KaCmColor read;
  read.dwgIn(pFiler);
  KaCmColor indexed;
  // Rebuilds a colour from the index alone and compares: any difference means the file's colour
  // holds more than an index, which the 16-bit field would lose.
  indexed.setColorIndex(read.colorIndex());
  if (read != indexed)
    return eNotImplementedYet;
  color = static_cast<KaInt16>(read.colorIndex());
  step = pFiler->rdInt32();
  material = pFiler->rdHardPointerId();
  return eOk;
}

void KaDbShNodeData::dwgOutFile(KaDbDwgFiler* pFiler) const
{
  pFiler->wrInt32(kExprLead);
  pFiler->wrInt32(exprMajor);
  pFiler->wrInt32(exprMinor);
  pFiler->wrInt16(static_cast<KaInt16>(KaDbEvalVariant::kNullCode));
  pFiler->wrInt32(nodeId);
  pFiler->wrInt32(major);
  pFiler->wrInt32(minor);
  for (double value : transform)
    pFiler->wrDouble(value);
  KaCmColor indexed;
  indexed.setColorIndex(static_cast<KaUInt16>(color));
  indexed.dwgOut(pFiler);
  pFiler->wrInt32(step);
  pFiler->wrHardPointerId(material);
}
