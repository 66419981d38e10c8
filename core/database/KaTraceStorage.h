#ifndef KA_TRACE_STORAGE_H
#define KA_TRACE_STORAGE_H

#include "KaBinaryData.h"
#include "KaRxMembers.h"

// The trace data of a drawing, kept as bytes the core never interprets, and whether they changed
// since the drawing was read.
class KA_EXPORT KaTraceStorage : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaTraceStorage);

  // A copy that later changes leave alone.
  KaBinaryData getTraceStorageData() const { return m_data; }
  bool isModified() const { return m_modified; }
  void setTraceStorageData(const KaBinaryData& data);
  // The file's bytes through the system services; an empty path gives empty data. Open and read
  // errors pass on and leave the data as it was.
  void setTraceStorageData(const KaString& path);
  // The bytes read with the drawing: not a change.
  void onDrawingLoading(const KaBinaryData& data);

private:
  KaBinaryData m_data;
  bool m_modified = false;
};

#endif
