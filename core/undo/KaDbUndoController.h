#ifndef KA_DB_UNDO_CONTROLLER_H
#define KA_DB_UNDO_CONTROLLER_H

#include "KaRxIterator.h"

class KaStreamBuf;

// A host application's store of finished top-level undo steps. The undo filer hands each finished
// step over as the bytes of its stream (records and trailer) and takes the newest one back when an
// undo has used up what it holds.
class KA_EXPORT KaDbUndoController : public KaRxObject
{
public:
  // Keeps a copy of the first nBytes of the stream, which is positioned at 0, as the newest step.
  virtual void pushStep(KaStreamBuf* pStream, KaUInt64 nBytes, KaUInt32 blockingOption) = 0;
  virtual bool hasSteps() const = 0;
  // Writes the newest step into the stream from its position, leaves the position after the bytes
  // written, forgets the step and answers its blocking option.
  virtual KaUInt32 popStep(KaStreamBuf* pStream) = 0;
  // Over the kept steps, newest first; each object is a KaDbUndoControllerRecord.
  virtual KaRxIteratorPtr newStepIterator() const = 0;
  virtual void clearSteps() = 0;
};

#endif
