#ifndef KA_ERROR_FILE_EXCEPTION_H
#define KA_ERROR_FILE_EXCEPTION_H

#include "KaError.h"

// A failed read, seek or truncate of an open file; the detail is the file's name.
class KA_EXPORT KaError_FileException : public KaError
{
public:
  KaError_FileException(KaResult code, const KaString& fileName) : KaError(code, fileName) {}
  const KaString& fileName() const { return detail(); }
};

#endif
