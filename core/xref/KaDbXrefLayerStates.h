#ifndef KA_DB_XREF_LAYER_STATES_H
#define KA_DB_XREF_LAYER_STATES_H

#include "KaDbDatabase.h"

#include <set>

class KaDbIdMapping;

// The saved layer states of a reference's drawing in its host. A load lists each state S of the
// drawing in the host as "block__S", its layers named as the host names them; the host's layer-state
// manager knows these as taken over from a reference. Unload, detach and bind take them out again, and
// a bind copies the drawing's states in, named as the bind names the symbols ("block$n$name", or the
// state's own name for an insert).
class KA_EXPORT KaDbXrefLayerStates
{
public:
  // The set of the host's states taken over from references (the layer-state manager's); installed by
  // the core module. Without it the states are taken over and cleaned all the same, only not marked.
  using TakenOverSet = std::set<KaDbObjectId>* (*)(KaDbDatabase* pHost);
  static void setTakenOverSet(TakenOverSet pGet);

  // The drawing's layer-state dictionary and the host's (made when missing, with the layer table's
  // extension dictionary); false, with both null, when the drawing has none.
  static bool xrefLayerStatesDic(KaDbIdMapping& mapping, KaDbObjectId& xrefDictionary, KaDbObjectId& hostDictionary);
  // Each state of the mapping's origin the host lacks under "blockName__name" is taken over; layers
  // are named by what the mapping makes of them (the drawing's own name when it maps them nowhere).
  static void xrefLayerStates(KaDbIdMapping& mapping, const KaString& blockName);
  // The host's states taken over from the drawing of the block blockName go; with dropFromManager the
  // host's layer-state manager forgets them too (a save keeps them known as taken over).
  static void clean(KaDbDatabase* pHost, KaDbDatabase* pXref, const KaString& blockName, bool dropFromManager = true);
  // Every state of the mapping's origin copied into the host's dictionary as "blockName$n$name" (the
  // first n free), or with insert under its own name unless the host has that; layers are named as the
  // mapping's translated copies are.
  static void bindLayerStates(KaDbIdMapping& mapping, const KaString& blockName, bool insert);
};

#endif
