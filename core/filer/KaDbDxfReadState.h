#ifndef KA_DB_DXF_READ_STATE_H
#define KA_DB_DXF_READ_STATE_H

// What a described class keeps while its DXF groups are read (KaDbDescribedFiling.h): which of its
// markers was read last (-1: none yet) and the object being read, for its custom steps.
struct KaDbDxfReadState
{
  int section = -1;
  void* pObject = nullptr;
};

#endif
