#ifndef KA_DB_DXF_OUTPUT_FILER_H
#define KA_DB_DXF_OUTPUT_FILER_H

#include "KaDbDxfFiler.h"

// The base of text filers that only write: every reader fails with 4 ("a DXF writer does not read"),
// so a writer overrides only the writing it does (and a writer that can read back, the readers).
class KA_EXPORT KaDbDxfOutputFiler : public KaDbDxfFiler
{
public:
  using KaDbDxfFiler::rdString;

  void rdString(KaString&) override { refuse(); }
  bool rdBool() override { refuse(); }
  KaInt8 rdInt8() override { refuse(); }
  KaInt16 rdInt16() override { refuse(); }
  KaInt32 rdInt32() override { refuse(); }
  KaInt64 rdInt64() override { refuse(); }
  KaUInt8 rdUInt8() override { refuse(); }
  KaUInt16 rdUInt16() override { refuse(); }
  KaUInt32 rdUInt32() override { refuse(); }
  KaUInt64 rdUInt64() override { refuse(); }
  KaDbHandle rdHandle() override { refuse(); }
  KaDbObjectId rdObjectId() override { refuse(); }
  double rdAngle() override { refuse(); }
  double rdDouble() override { refuse(); }
  void rdPoint2d(KaGePoint2d&) override { refuse(); }
  void rdPoint3d(KaGePoint3d&) override { refuse(); }
  void rdVector2d(KaGeVector2d&) override { refuse(); }
  void rdVector3d(KaGeVector3d&) override { refuse(); }
  void rdScale3d(KaGeScale3d&) override { refuse(); }
  void rdBinaryChunk(KaBinaryData&) override { refuse(); }

private:
  [[noreturn]] static void refuse();
};

#endif
