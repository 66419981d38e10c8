/*
 * Turns the writing side of the text filer into errors, which leaves a derived reader with the
 * pure reading operations and filerType to supply. The writer overrides throw through refuse
 * without looking at their arguments. The base's optional and marker writers end in these
 * overrides, so they fail as well, but an optional writer does so only when it has a group to
 * write.
 */
#ifndef KA_DB_DXF_INPUT_FILER_H
#define KA_DB_DXF_INPUT_FILER_H

#include "KaDbDxfFiler.h"

// The base of text filers that only read: every writer fails with 4 ("a DXF reader does not write"),
// so a reader overrides only the reading and positioning it does.
class KA_EXPORT KaDbDxfInputFiler : public KaDbDxfFiler
{
public:
  using KaDbDxfFiler::wrBinaryChunk;

  void wrName(int, const KaString&) override { refuse(); }
  void wrString(int, const KaString&) override { refuse(); }
  void wrBool(int, bool) override { refuse(); }
  void wrInt8(int, KaInt8) override { refuse(); }
  void wrUInt8(int, KaUInt8) override { refuse(); }
  void wrInt16(int, KaInt16) override { refuse(); }
  void wrUInt16(int, KaUInt16) override { refuse(); }
  void wrInt32(int, KaInt32) override { refuse(); }
  void wrUInt32(int, KaUInt32) override { refuse(); }
  void wrInt64(int, KaInt64) override { refuse(); }
  void wrUInt64(int, KaUInt64) override { refuse(); }
  void wrHandle(int, const KaDbHandle&) override { refuse(); }
  void wrObjectId(int, const KaDbObjectId&) override { refuse(); }
  void wrAngle(int, double, int) override { refuse(); }
  void wrDouble(int, double, int) override { refuse(); }
  void wrPoint2d(int, const KaGePoint2d&, int) override { refuse(); }
  void wrPoint3d(int, const KaGePoint3d&, int) override { refuse(); }
  void wrVector2d(int, const KaGeVector2d&, int) override { refuse(); }
  void wrVector3d(int, const KaGeVector3d&, int) override { refuse(); }
  void wrScale3d(int, const KaGeScale3d&, int) override { refuse(); }
  void wrBinaryChunk(int, const KaUInt8*, KaUInt32) override { refuse(); }

private:
  // Static, as it needs no filer state; noreturn, so overrides of any signature can consist of
  // this call alone.
  [[noreturn]] static void refuse();
};

#endif
