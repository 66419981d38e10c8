#ifndef KA_DB_QUASI_VARIABLES_H
#define KA_DB_QUASI_VARIABLES_H

#include "KaResBuf.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbDwgFiler;
class KaResBuf;

// The quasi system variables (KaDbQuasiVariables.inc): their entries in the system-variable dictionary, the
// change protocol their setters share and the two undo records that bracket a change.
class KA_EXPORT KaDbQuasiVariables
{
public:
  // The undo records of a change: before (454) and after (453), each with the variable's name.
  static constexpr short kBeforeOpcode = 454;
  static constexpr short kAfterOpcode = 453;

  // Enters every quasi variable into the dictionary, after the stored ones.
  static void registerAll();
  // How many there are.
  static int count();
  // Writes the record before (true) or after (false) a change; nothing without an undo filer.
  static void writeUndo(KaDbDatabase* pDb, const KaString& name, bool before);
  // Replays one of the two records (the opcode read): only the event source hears of it.
  static void replayUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, short opcode);

  // The variables of the active viewport are answered by the viewports, which sit above the database
  // and install their answers at start; until then those variables fail naming what they wait for.
  struct ViewportSource
  {
    KaResBufPtr (*get)(const KaDbDatabase* pDb, const wchar_t* name) = nullptr;
    void (*apply)(KaDbDatabase* pDb, const wchar_t* name, const KaResBuf* pValue) = nullptr;
  };
  static void setViewportSource(const ViewportSource& source);
  static const ViewportSource& viewportSource();

  // The variables of the current space (CTAB, CVPORT, the layout's ANNOALLVISIBLE, the visual style of the
  // active viewport, the current annotation scale's value) are answered by the layouts and viewports the
  // same way; cvport gives the number of the active viewport the space-dependent variables choose by.
  struct SpaceSource
  {
    KaResBufPtr (*get)(const KaDbDatabase* pDb, const wchar_t* name) = nullptr;
    void (*apply)(KaDbDatabase* pDb, const wchar_t* name, const KaResBuf* pValue) = nullptr;
    KaInt16 (*cvport)(const KaDbDatabase* pDb) = nullptr;
  };
  static void setSpaceSource(const SpaceSource& source);
  static const SpaceSource& spaceSource();

  // CGEOCS, the identifier of the drawing's geographic coordinate system, is answered by the geographic
  // data, which lies above; empty until it is installed.
  using GeoSource = KaString (*)(const KaDbDatabase* pDb);
  static void setGeoSource(GeoSource source);
};

// DIMDSEP from a value buffer's 16-bit integer through the database's own setter (its check, undo and
// notifications), for callers outside the dictionary; nothing of the quasi protocol.
KA_EXPORT void kadbSetQVarDIMDSEP(KaDbDatabase* pDb, const KaResBuf* pValue);

#endif
