#ifndef KA_DWG_R18_FILE_CONTROLLER_H
#define KA_DWG_R18_FILE_CONTROLLER_H

#include "KaDbFilerController.h"
#include "KaDwgR18PageMapWriter.h"

class KaDwgR18IncrementalInfo;

// The base of the file module's controllers of DWG files of the paged format (2004 and later): plain
// little-endian fields on the controller's stream, and the incremental-save record of its drawing.
class KA_EXPORT KaDwgR18FileController : public KaDbFilerController, public KaDwgR18PageMapWriter
{
public:
  using IncrementalInfo = KaDwgR18IncrementalInfo;

  ~KaDwgR18FileController() override;

  // The four bytes of the value, little-endian, at the stream's position; 20 without a stream.
  void wrInt32(KaInt32 value) override;
  // The record of the controller's database; null without a database or record.
  IncrementalInfo* incrementalInfo() const override;
};

#endif
